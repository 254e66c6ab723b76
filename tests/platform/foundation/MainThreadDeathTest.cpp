/*
 * Checks, when TINGXI_MAIN_THREAD_CHECKS is on, that assertMainThread passes on the main thread
 * and aborts, naming its caller, elsewhere.
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/MainThread.h"

#if TINGXI_MAIN_THREAD_CHECKS

TEST(MainThreadDeathTest, UseOffTheMainThreadAbortsNamingThePlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    assertMainThread("Sample::onMain");
    EXPECT_DEATH(std::thread([] { assertMainThread("Sample::entry"); }).join(),
        "main-thread rule broken: Sample::entry called off the main thread");
}

#endif
