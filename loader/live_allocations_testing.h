#ifndef KNOBFLIP_LOADER_LIVE_ALLOCATIONS_TESTING_H
#define KNOBFLIP_LOADER_LIVE_ALLOCATIONS_TESTING_H

#include <cstddef>

/// A measure of everything alive on the heap of the test process: every object, array, string and
/// error of the system is allocated with new, so a released tree must bring it back where it was.
/// Counts the blocks of the global operator new, or, under AddressSanitizer or ThreadSanitizer (whose
/// allocator must stay in charge), the bytes that the sanitizer's allocator has handed out and not
/// taken back.
std::size_t liveAllocations();

#endif
