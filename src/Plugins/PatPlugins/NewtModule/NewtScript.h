#pragma once
// The built-in image script that turns a newt photograph's blue channel into
// a mask of the central body region (black on white).

extern const char NewtScript[];
