// The log and raylib in one unit, raylib's header first
#include <raylib.h>

#include <crier/term>

#include "macros.h"

TEST(macros, raylibfirst) { expectbothintact(); }
