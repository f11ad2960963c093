// The log and raylib in one unit, the log's header first
#include <crier/term>

#include <raylib.h>

#include "macros.h"

TEST(macros, logfirst) { expectbothintact(); }
