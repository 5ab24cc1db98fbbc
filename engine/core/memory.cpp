#include "engine/core/memory.h"

#include <cstdlib>  // names the C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng::memory {

void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    // Setting the limit at all is what stops glibc from moving it.
    [[maybe_unused]] static const bool set = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
#endif
}

void releaseFreed() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace eng::memory
