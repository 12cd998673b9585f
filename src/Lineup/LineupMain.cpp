// The toolkit's entry point of the program Lineup.
#include "LineupApp.h"

wxIMPLEMENT_APP(lineup::luApp);
