#pragma once
// What the connector libraries share: translated texts, questions to the user
// through the host, and the host's settings and log.

#include <string>

class IApp;
class ILog;
class ISettings;

// The translation with its one "%s" filled by a UTF-8 text.
std::string TrFormat(const char* source, const std::string& arg);

// Asks through the host's IUserPrompt; a host without one gets a message box.
bool AskUserYesNo(IApp* app, const std::string& text, const std::string& title);

// The module settings of the host: an option read with a default (the default
// also without a settings object), and one written (nothing without settings).
std::string ModuleOption(IApp* app, const std::string& key, const std::string& def);
void SetModuleOption(IApp* app, const std::string& key, const std::string& value);

// The host's log, or null.
ILog* HostLog(IApp* app);

// True when the bytes begin like an MS Access database file.
bool LooksLikeMSAccess(const std::string& bytes);
