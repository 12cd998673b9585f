/*
 * Runs the GoogleTest suite inside a plain wxApp through RunWxTests.
 */
#include <wx/app.h>

#include "gui_test_support.h"

int main(int argc, char** argv)
{
    return RunWxTests(argc, argv, new wxApp);
}
