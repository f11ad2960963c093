// Test helper: standard output captured in memory, and the log level every test binary defines once
#include "capture.h"

#include <crier/term>
#include <cstdlib>

crier::ErrorLevel crier::level(6);

capturedstdout::capturedstdout() : saved(stdout), stream(open_memstream(&buffer, &length)) {
    fflush(stdout);
    stdout = stream;
}

capturedstdout::~capturedstdout() {
    stdout = saved;
    fclose(stream);
    free(buffer);
}

std::string capturedstdout::text() {
    fflush(stream);
    return std::string(buffer, length);
}
