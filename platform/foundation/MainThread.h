#pragma once

// The main-thread rule: views, the animator, the image downloader and the request layer are used
// on the main thread only, the thread of RunLoop::main(). Builds with TINGXI_MAIN_THREAD_CHECKS on
// (the default, and every Debug build) check it where every change to them passes; a release
// package may leave the check out.
#if TINGXI_MAIN_THREAD_CHECKS
// Logs `where` and aborts when called on any thread but the main one.
void assertMainThread(const char* where);
#else
inline void assertMainThread(const char*) { }
#endif
