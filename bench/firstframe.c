// Ends a program at its first frame, for timing start-up: preloaded, it stands in for raylib's
// EndDrawing(), lets the real one finish the frame, writes the nanoseconds since ORRERY_STARTNS
// (the wall clock's, set as the program was started) to the file ORRERY_FIRSTFRAME, and exits
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

void EndDrawing(void) {
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "EndDrawing");
    if (real != NULL) real();
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* start = getenv("ORRERY_STARTNS");
    const char* into = getenv("ORRERY_FIRSTFRAME");
    if (start != NULL && into != NULL) {
        FILE* f = fopen(into, "w");
        if (f != NULL) {
            fprintf(f, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec - atoll(start));
            fclose(f);
        }
    }
    _exit(0);
}
