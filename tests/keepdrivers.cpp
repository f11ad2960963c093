// Sanitized builds only: keeps the GL library and Mesa's software driver loaded from start
// to exit. Closing a window unloads both, and what they leave allocated is then reported
// by LeakSanitizer from frames that no longer have a name, so it can be neither read nor
// suppressed; kept loaded, it stays reachable.
#include <dlfcn.h>   // Required for: dlopen()
#include <stdlib.h>  // Required for: setenv()

namespace {

[[gnu::constructor]] void keepdrivers() {
    // With llvmpipe, GCC 12's LeakSanitizer meets a dynamic TLS range in the main thread that
    // starts near address 0, and its tracer crashes at exit ("Tracer caught signal 11") in
    // about half the runs of a program that draws much. softpipe draws the same pixels
    // without that; a driver asked for by name is left as asked
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
#ifdef ORRERY_MESA_SWRAST
    dlopen(ORRERY_MESA_SWRAST, RTLD_NOW | RTLD_NODELETE);
#endif
}

}  // namespace
