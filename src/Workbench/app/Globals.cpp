/*
 * Holds the bound pattern plugin pointer and reaches the host log through wxTheApp, writing
 * messages only when that log exists.
 */
#include "Globals.h"

#include <wx/app.h>

#include "IApp.h"
#include "ILog.h"

cPatPlugin* g_PatPlugin = nullptr;

ILog* HostLog()
{
    IApp* app = dynamic_cast<IApp*>(wxTheApp);
    return app ? app->GetLog() : nullptr;
}

void LogMessage(const std::string& text, const std::string& component)
{
    if (ILog* log = HostLog())
        log->Message(text, component);
}
