// Marks allocations made by system libraries (GL driver, SDL's desktop services) while it lives
// as not ours, so the leak checker of sanitizer builds does not blame them on the engine.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::detail {

struct ForeignAllocations {
#if defined(__SANITIZE_ADDRESS__)
    ForeignAllocations() {
        __lsan_disable();
    }
    ~ForeignAllocations() {
        __lsan_enable();
    }
#else
    // User-provided, so a scope guard of this type is never an unused variable.
    ForeignAllocations() {}
    ~ForeignAllocations() {}
#endif
    ForeignAllocations(const ForeignAllocations&) = delete;
    ForeignAllocations& operator=(const ForeignAllocations&) = delete;
};

}  // namespace platform::detail
