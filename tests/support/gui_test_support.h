#pragma once

class wxApp;

// Sets the toolkit up around a GoogleTest run: app becomes the application
// object, warnings go to stderr instead of modal boxes, and a wx assertion
// fails the test that triggered it. Returns RUN_ALL_TESTS()'s result.
int RunWxTests(int argc, char** argv, wxApp* app);
