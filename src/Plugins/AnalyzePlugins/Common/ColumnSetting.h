#pragma once
// Reading an analysis plugin's column name from the module settings, with the
// prompt for a missing one. Plain logic: the caller supplies the question.

#include <functional>
#include <string>

class ISettings;

// The texts of one plugin's prompt, already translated by the caller.
struct ColumnPrompt {
    std::string Key;          // module settings key, e.g. "SexTag/Column"
    std::string Preset;       // proposed name
    std::string Message;      // the question
    std::string EmptyText;    // thrown when the answer is empty
    std::string MissingText;  // thrown when the box was not ended with OK
};

// Shows the question with the preset; true with the answer when the user
// ended it with OK.
typedef std::function<bool(const ColumnPrompt& prompt, std::string& answer)> AskColumnName;

// The stored name; a missing, unreadable or empty one is asked for once, and
// a given answer is stored under the key. Throws std::runtime_error with the
// prompt's texts when no name comes of it.
std::string LoadColumnName(ISettings& settings, const ColumnPrompt& prompt, const AskColumnName& ask);
