#pragma once
// What the program's windows reach without being handed it: the loaded
// pattern plugin and the host's log. Only app and ui use these.

#include <string>

class cPatPlugin;
class ILog;

// The one pattern plugin, set once it is bound; never reset.
extern cPatPlugin* g_PatPlugin;

// The application's log, or null before it exists (or in a program whose
// application object is no IApp).
ILog* HostLog();
// A trace marker or step, written as a message when there is a log.
void LogMessage(const std::string& text, const std::string& component = "");
