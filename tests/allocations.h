// Counts the heap allocations a test binary makes through operator new, and reads its
// resident memory
#ifndef ORRERY_TESTS_ALLOCATIONS_H
#define ORRERY_TESTS_ALLOCATIONS_H

#include <cstddef>

// Allocations so far; linking allocations.cpp replaces every form of operator new
// and delete with malloc and free, so sanitizers see one matching pair
size_t allocations();

// Bytes of the process resident in memory now, from /proc/self/statm; -1 if unreadable
long residentbytes();

#endif  // ORRERY_TESTS_ALLOCATIONS_H
