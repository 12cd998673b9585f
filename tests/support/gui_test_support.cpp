/*
 * Hosts a GoogleTest run inside wxWidgets and lets tests drive its events. RunWxTests parses the
 * test flags, installs the given app and starts the toolkit, and only then runs the tests. Toolkit
 * assertions become test failures through FailOnAssert. WaitFor lets the event loop progress until
 * a condition holds or a deadline passes.
 */
#include "gui_test_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE() << "wx assertion at " << file.utf8_string() << ":" << line << " in "
                  << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

}  // namespace

int RunWxTests(int argc, char** argv, wxApp* app)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(app);  // a GUI app, so that GTK gets set up
    // Without a display the toolkit cannot start; exit code 2 keeps this apart from a failed run.
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "wx could not be initialised (no display?)\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    // SetActiveTarget returns the previous target, which is deleted here.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxSetAssertHandler(FailOnAssert);
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

bool WaitFor(const std::function<bool()>& done)
{
    const char* given = std::getenv("BP_GUI_DEADLINE");
    // A missing, non-numeric or non-positive value falls back to 300 seconds.
    const int seconds = given && std::atoi(given) > 0 ? std::atoi(given) : 300;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        if (wxTheApp)
            wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
