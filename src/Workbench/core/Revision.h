#pragma once
// What the build knows about itself: the git revision it was configured from
// (40 hexadecimal digits; zeros outside a git checkout), the version and the
// build date.

namespace bp {
const char* BuildRevision();
// The program's full version ("2.0.7").
const char* ProgramVersion();
// The day the build was configured, as the compiler's __DATE__ writes it:
// "Jul 23 2020", the day padded with a blank.
const char* BuildDate();
}
