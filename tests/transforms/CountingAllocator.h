// This test program replaces the global operator new and delete (every form)
// with versions on malloc and free that count, per thread, the allocations
// made on the calling thread. Allocation-free code leaves the count alone.
#pragma once

#include <cstddef>

namespace vantorix::test {

// Allocations made by operator new (any form) on this thread so far.
size_t allocationsOnThisThread();

}  // namespace vantorix::test
