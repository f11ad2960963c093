// Test helper: standard output captured in memory
#ifndef ORRERY_TESTS_CAPTURE_H
#define ORRERY_TESTS_CAPTURE_H

#include <cstdio>
#include <string>

// Points stdout at a memory stream for its lifetime; text() is what was written so far
class capturedstdout {
public:
    capturedstdout();
    ~capturedstdout();
    capturedstdout(const capturedstdout&) = delete;
    capturedstdout& operator=(const capturedstdout&) = delete;
    std::string text();

private:
    FILE* saved;
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream;
};

#endif  // ORRERY_TESTS_CAPTURE_H
