// Sanitized builds only: keeps the GL library and Mesa's software driver loaded from start
// to exit. Closing a window unloads both, and what they leave allocated is then reported
// by LeakSanitizer from frames that no longer have a name, so it can be neither read nor
// suppressed; kept loaded, it stays reachable.
#include <dlfcn.h>

namespace {

[[gnu::constructor]] void keepdrivers() {
    dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
#ifdef ORRERY_MESA_SWRAST
    dlopen(ORRERY_MESA_SWRAST, RTLD_NOW | RTLD_NODELETE);
#endif
}

}  // namespace
