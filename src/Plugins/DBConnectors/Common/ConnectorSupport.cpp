/*
 * Small helpers the connectors share. Each tolerates a null app, or a host without the needed
 * interface, by falling back: a message box, the default value, doing nothing, or null.
 */
#include "ConnectorSupport.h"

#include <wx/msgdlg.h>

#include "IApp.h"
#include "ISettings.h"
#include "IUserPrompt.h"
#include "TranslatedFormat.h"

std::string TrFormat(const char* source, const std::string& arg)
{
    return FormatTranslated(source, wxString::FromUTF8(arg)).utf8_string();
}

bool AskUserYesNo(IApp* app, const std::string& text, const std::string& title)
{
    // A host implementing IUserPrompt, such as the test host, answers without a box being shown.
    if (auto* prompt = dynamic_cast<IUserPrompt*>(app))
        return prompt->AskYesNo(text, title);
    return wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(title), wxYES_NO | wxICON_QUESTION) == wxYES;
}

std::string ModuleOption(IApp* app, const std::string& key, const std::string& def)
{
    // A null app or missing settings yields the default.
    ISettings* settings = app ? app->GetSettings() : nullptr;
    if (!settings)
        return def;
    return settings->GetOptionString(settings->GetModuleSettingsFileName(), key, def);
}

void SetModuleOption(IApp* app, const std::string& key, const std::string& value)
{
    if (ISettings* settings = app ? app->GetSettings() : nullptr)
        settings->SetOption(settings->GetModuleSettingsFileName(), key, value);
}

ILog* HostLog(IApp* app)
{
    return app ? app->GetLog() : nullptr;
}

bool LooksLikeMSAccess(const std::string& bytes)
{
    static const std::string jet("\0\1\0\0Standard Jet DB", 19);
    static const std::string ace("\0\1\0\0Standard ACE DB", 19);
    // Compares the first 19 bytes with two fixed signatures. Shorter input, empty included, never
    // matches, and position 0 never throws.
    return bytes.compare(0, 19, jet) == 0 || bytes.compare(0, 19, ace) == 0;
}
