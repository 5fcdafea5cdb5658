#pragma once
// Hand-offs between threads that pass through code ThreadSanitizer cannot see into. Qt is not
// built with the sanitizer, so the locking by which one of its thread pools gives a job to a pool
// thread, or tells a waiter that the pool's jobs are done, is hidden from it: without these marks
// every such hand-off shows as a race, and with a blanket suppression a real one in our code would
// go unseen. `handOver` on the sending side, before the hand-off, and `tookOver` on the receiving
// side, after it, order what the sender did before what the receiver does. Both are nothing in a
// build without the sanitizer.

#if defined(__SANITIZE_THREAD__)
#define TALLOWMARK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TALLOWMARK_THREAD_SANITIZER 1
#endif
#endif

#if defined(TALLOWMARK_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace foundation {

// What this thread did so far is seen by any thread after its `tookOver(token)`.
inline void handOver([[maybe_unused]] const void* token) {
#if defined(TALLOWMARK_THREAD_SANITIZER)
    __tsan_release(const_cast<void*>(token));
#endif
}

// What every thread did before its `handOver(token)` so far is seen by this one from here on.
inline void tookOver([[maybe_unused]] const void* token) {
#if defined(TALLOWMARK_THREAD_SANITIZER)
    __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace foundation
