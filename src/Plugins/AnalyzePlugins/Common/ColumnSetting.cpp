/*
 * Reads a plugin's column name from the module settings file. When the name is absent, unreadable
 * or empty, it asks once through the caller's callback and stores a non-empty answer. Otherwise it
 * throws one of the prompt's texts.
 */
#include "ColumnSetting.h"

#include <stdexcept>

#include "ISettings.h"

std::string LoadColumnName(ISettings& settings, const ColumnPrompt& prompt, const AskColumnName& ask)
{
    const std::string file = settings.GetModuleSettingsFileName();
    std::string column;
    try {
        column = settings.GetOptionString(file, prompt.Key);
    } catch (const std::exception&) {
        column.clear();  // a missing file or key counts as no name
    }
    if (!column.empty())
        return column;

    std::string answer;
    // A refused box and an empty answer both throw before anything is stored.
    if (!ask(prompt, answer))
        throw std::runtime_error(prompt.MissingText);
    if (answer.empty())
        throw std::runtime_error(prompt.EmptyText);
    settings.SetOption(file, prompt.Key, answer);
    return answer;
}
