#pragma once
// Opening a document with the program the desktop associates with it.

#include <functional>
#include <string>
#include <vector>

// Starts a program from an argument vector (argv[0] looked up on PATH) without
// waiting for it; false when it could not be started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The launcher wxDisplayFile uses; returns the previous one. Tests put in a
// launcher that only records what it was asked to run.
ProgramLauncher SetDocumentLauncher(ProgramLauncher launcher);

// The default launcher: spawns the program directly (no shell) and reaps it.
bool LaunchProgram(const std::vector<std::string>& argv);

// Makes the path absolute (environment variables, "~", "." and "..") and hands
// it to the desktop's opener. Throws file_not_found when the file is missing,
// std::runtime_error "File %s cannot be opened!" (translated) when the opener
// cannot be started.
void wxDisplayFile(const std::string& file);
