#include <thread>

#include <gtest/gtest.h>

#include "services/HttpRequest.h"

#if TINGXI_MAIN_THREAD_CHECKS

// Requests are started on the main thread only: their callbacks come back there.
TEST(HttpRequestMainThreadDeathTest, StartingARequestOffTheMainThreadAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto http = HttpRequest::create();
    EXPECT_DEATH(std::thread([&] { http->postWithURLString("http://127.0.0.1:9/", std::nullopt, {}, {}); }).join(),
        "HttpRequest::makeOperation called off the main thread");
}

#endif
