#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/LoopbackServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLSession.h"
#include "platform/packages/WebEngineErrors.h"
#include "platform/packages/WebEngineModule.h"
#include "platform/packages/WebView.h"

namespace {

class FailureCodes : public WebViewDelegate {
public:
    void webViewDidFailLoadWithError(WebView&, const URLError& error) override { codes.push_back(error.code); }
    std::vector<int> codes;
};

// This program never makes the application object the browser engine needs (drawing text makes
// a plain one): its web views must turn every load and script down instead of crashing.
TEST(WebViewWithoutEngineTest, LoadsFailAsUnavailableAndScriptsAnswerEmpty)
{
    RunLoop::main().reset();
    ASSERT_FALSE(WebView::runtimeAvailable());
    auto view = WebView::create(Rect::make(0, 0, 100, 100));
    auto delegate = std::make_shared<FailureCodes>();
    view->setDelegate(delegate);

    view->loadRequest(URLRequest(URL::fromString("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/")));
    view->loadHTMLString("<p>page</p>");
    std::optional<std::string> script;
    view->evaluateScript("1 + 1", [&](std::string result) { script = std::move(result); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return script && delegate->codes.size() == 2; }, 10));

    EXPECT_EQ(delegate->codes, (std::vector<int> {WebEngineErrors::kEngineUnavailable, WebEngineErrors::kEngineUnavailable}));
    EXPECT_EQ(*script, "");
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->nativeWidget(), nullptr);
    RunLoop::main().reset();
}

bool engineLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libQt6WebEngineCore") != std::string::npos)
            return true;
    return false;
}

// The engine's libraries are not linked into programs that have web views: they come with the
// engine's module, which nothing here asks for, and readying the engine asks for nothing either.
TEST(WebViewWithoutEngineTest, TheEnginesLibrariesAreNotLoadedWithThePlatform)
{
    RunLoop::main().reset();
    auto view = WebView::create(Rect::make(0, 0, 100, 100));
    view->loadHTMLString("<p>page</p>");
    EXPECT_FALSE(WebView::prepareEngine());
    RunLoop::main().runFor(0.05);
    EXPECT_FALSE(WebEngineModule::shared().isReady());
    EXPECT_FALSE(engineLibraryMapped());
    RunLoop::main().reset();
}

struct EngineFailure {
    const char* name;
    int engineCode;
    bool certificateError;
    int expectedCode;
};

class WebEngineErrorsTest : public testing::TestWithParam<EngineFailure> { };

// A page that could not load reads like any other request that could not: the URL session's codes.
TEST_P(WebEngineErrorsTest, MapsTheEnginesFailureToTheURLSessionsCode)
{
    const URLError error = WebEngineErrors::fromEngine(GetParam().engineCode, GetParam().certificateError, "net::X");
    EXPECT_EQ(error.code, GetParam().expectedCode);
    EXPECT_NE(error.description.find("(net::X)"), std::string::npos) << "the engine's own words are kept";
}

INSTANTIATE_TEST_SUITE_P(Failures, WebEngineErrorsTest,
    testing::Values(EngineFailure {"NameNotResolved", -105, false, 6}, EngineFailure {"ConnectionRefused", -102, false, 7},
        EngineFailure {"ConnectionTimedOut", -118, false, 28}, EngineFailure {"EmptyResponse", -324, false, 52},
        EngineFailure {"ConnectionReset", -101, false, 56}, EngineFailure {"Certificate", -202, true, 35},
        EngineFailure {"Unknown", -999999, false, 56}),
    [](const testing::TestParamInfo<EngineFailure>& info) { return std::string(info.param.name); });

TEST(WebEngineErrorsAgainstTheSessionTest, ARefusedConnectionHasTheSessionsCode)
{
    const URLResult result = URLSession::shared().sendSynchronous(
        URLRequest(URL::fromString("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/"), 5));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(WebEngineErrors::fromEngine(-102, false, {}).code, result.error->code);
    EXPECT_EQ(WebEngineErrors::timedOut().code, WebEngineErrors::fromEngine(-118, false, {}).code);
}

} // namespace
