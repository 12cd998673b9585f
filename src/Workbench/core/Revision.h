#pragma once
// The git revision the program was configured from (40 hexadecimal digits;
// zeros when the sources were not a git checkout).

namespace bp {
const char* BuildRevision();
}
