// The test host's main: the test application object becomes the toolkit's
// application; a database server started for the run is stopped at its end.

#include "ConnectorHost.h"
#include "gui_test_support.h"
#include "test_databases.h"

int main(int argc, char** argv)
{
    const int rc = RunWxTests(argc, argv, new TestApp());
    StopPostgres();
    return rc;
}
