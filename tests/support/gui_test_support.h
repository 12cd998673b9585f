#pragma once

#include <functional>

class wxApp;

// Sets the toolkit up around a GoogleTest run: app becomes the application
// object, warnings go to stderr instead of modal boxes, and a wx assertion
// fails the test that triggered it. Returns RUN_ALL_TESTS()'s result.
int RunWxTests(int argc, char** argv, wxApp* app);

// Runs the toolkit's events until done() holds, for at most BP_GUI_DEADLINE
// seconds (default 300): a busy machine may take that long to start a process
// or to size a window. Returns done().
bool WaitFor(const std::function<bool()>& done);
