// The test host's main: the fake application object becomes the toolkit's
// application, so the plugin finds its host through wxTheApp.

#include "gui_test_support.h"
#include "host_fakes.h"

int main(int argc, char** argv)
{
    return RunWxTests(argc, argv, new FakeApp());
}
