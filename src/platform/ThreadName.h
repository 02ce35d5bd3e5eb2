#pragma once
#include <pthread.h>

namespace eng {

// Names the calling thread (at most 15 characters), so that top, gdb and /proc tell the workers apart.
inline void name_this_thread([[maybe_unused]] const char* name) {
#ifdef __GLIBC__
    pthread_setname_np(pthread_self(), name);
#endif
}

} // namespace eng
