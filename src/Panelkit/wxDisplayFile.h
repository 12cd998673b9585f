#pragma once
// Opening a document with the program the desktop associates with it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Starts a program from an argument vector (argv[0] looked up on PATH); false
// when it could not be started or reported a failure.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The launcher wxDisplayFile uses; returns the previous one. Tests put in a
// launcher that only records what it was asked to run.
ProgramLauncher SetDocumentLauncher(ProgramLauncher launcher);

// How long an opener gets to report that it found nothing to open a file
// with. One still running then may be the viewer itself.
inline constexpr std::chrono::milliseconds OpenerVerdictTime{5000};

// The default launcher: spawns the program directly (no shell) and waits up to
// verdictTime for it. False when it cannot be started or ends with a failure
// (non-zero status or a signal) within that time; one still running then
// counts as started and is reaped when it ends.
bool LaunchProgram(const std::vector<std::string>& argv,
                   std::chrono::milliseconds verdictTime = OpenerVerdictTime);

// Makes the path absolute (environment variables, "~", "." and "..") and hands
// it to the desktop's opener. Throws file_not_found when the file is missing,
// std::runtime_error "File %s cannot be opened!" (translated) when the opener
// is missing or reports a failure.
void wxDisplayFile(const std::string& file);
