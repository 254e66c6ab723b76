/*
 * Exercises the home screen's store version check against a local lookup server loaded from the
 * sample store JSON. SetUp starts that server and points the lookup address and identifier
 * settings at it. The UI tests then tap the check button and wait for its progress overlay to go.
 * After that they inspect the alert, the product sheet, the toasts and the requests the server
 * recorded. The verdict tests call StoreVersionCheck::judge directly on parsed JSON, without any
 * screen.
 */
#include "platform/foundation/Bundle.h"
#include "platform/packages/StoreProductViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/StoreVersionCheck.h"
#include "tests/screens/HomeScreenFixture.h"
#include "tools/store_lookup/StoreLookupServer.h"

namespace {

constexpr const char* kStoreIdentifier = "000000000";

} // namespace

// The home screen's version check against the stand-in store.
class VersionCheckTest : public HomeScreenTest {
protected:
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        // start returns the bound port, and a non-positive value means it failed. The address
        // override comes after it, because baseURL holds that port.
        ASSERT_GT(store.start(), 0) << store.error();
        Settings::shared().setOverride("store_lookup_url", store.baseURL());
        Settings::shared().setOverride("store_identifier", kStoreIdentifier);
    }

    void TearDown() override
    {
        // The home screen is torn down before the server stops.
        HomeScreenTest::TearDown();
        store.stop();
    }

    // Taps "版本检测" and waits until the overlay is gone again.
    bool checkVersion()
    {
        // The button is found by its title. A missing button returns false, so the caller's ASSERT
        // fails instead of tapping nothing.
        std::shared_ptr<Button> check;
        for (const auto& child : home->view()->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(child); button && button->title(ControlState::Normal) == "版本检测")
                check = button;
        if (!check)
            return false;
        tapOn(*check);
        // Each check shows exactly one overlay while the lookup runs.
        EXPECT_EQ(overlayCount(), 1U);
        // waitFor returns false on timeout, which fails the caller's ASSERT.
        return waitFor([&] { return overlayCount() == 0; });
    }

    StoreLookupServer store { TINGXI_SOURCE_DIR "/tools/store_lookup/sample/store.json" };
};

TEST_F(VersionCheckTest, TheSameVersionSaysItIsTheNewestAndItsButtonDoesNothingMore)
{
    // The same version as the running app gives the "newest" alert with a single button.
    store.setVersion(Bundle::main().version());
    ASSERT_TRUE(checkVersion());
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), MainViewController::kNewestAlertTag);
    EXPECT_EQ(alert->title(), "更新");
    EXPECT_EQ(alert->message(), MainViewController::kNewestMessage);
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // The lookup went to the configured address, as a POST with the identifier in the query.
    EXPECT_EQ(store.requests(), std::vector<std::string> { std::string("POST /lookup?id=") + kStoreIdentifier });

    tapOn(*alert->buttonAtIndex(0));
    advance(1);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    // Confirming that alert only closes it; no sheet is presented.
    EXPECT_EQ(stack->presentedViewController(), nullptr);
}

TEST_F(VersionCheckTest, AnotherVersionTextOffersTheUpdateAndUpdateOpensTheProductSheetAtOnce)
{
    // "1.0" against "1.0.0": the versions are compared as text, not as numbers.
    ASSERT_EQ(Bundle::main().version(), "1.0.0");
    store.setVersion("1.0");
    ASSERT_TRUE(checkVersion());
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), MainViewController::kUpdateAlertTag);
    EXPECT_EQ(alert->message(), MainViewController::kUpdateMessage);
    ASSERT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "关闭");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "更新");

    tapOn(*alert->buttonAtIndex(1));
    // The sheet is presented as soon as the update button is tapped, before its product data has
    // loaded.
    auto sheet = std::dynamic_pointer_cast<StoreProductViewController>(stack->presentedViewController());
    ASSERT_TRUE(sheet) << "presented without waiting for the load";
    // The test waits for the load to finish, then for the presentation animation, before reading
    // the name.
    ASSERT_TRUE(waitFor([&] { return !sheet->isLoading(); }));
    advance(1);
    EXPECT_EQ(sheet->nameLabel()->text(), "汀溪眼镜试戴");
    EXPECT_TRUE(sheet->view()->window());

    tapOn(*sheet->closeButton());
    // Close clears presentedViewController at once, but the sheet's view leaves the window only
    // after the dismissal animation.
    EXPECT_EQ(stack->presentedViewController(), nullptr);
    advance(1);
    EXPECT_FALSE(sheet->view()->window()) << "dismissed";
    EXPECT_EQ(stack->topViewController(), home);
}

TEST_F(VersionCheckTest, CloseOnTheUpdateOfferDoesNothing)
{
    // An older store version also gets the update offer. Button 0 is the close button.
    store.setVersion("0.9");
    ASSERT_TRUE(checkVersion());
    auto alert = AlertView::visibleAlert();
    ASSERT_TRUE(alert);
    tapOn(*alert->buttonAtIndex(0));
    advance(1);
    EXPECT_EQ(stack->presentedViewController(), nullptr);
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
}

struct FailureCase {
    const char* name;
    StoreLookupServer::Behaviour behaviour;
    bool connectionError; // the toast is the connection error's own description
};

inline void PrintTo(const FailureCase& value, std::ostream* out) { *out << value.name; }

class VersionCheckFailureTest : public VersionCheckTest, public testing::WithParamInterface<FailureCase> { };

TEST_P(VersionCheckFailureTest, ToastsAndShowsNoAlert)
{
    store.setBehaviour(GetParam().behaviour);
    ASSERT_TRUE(checkVersion());
    // Pending run-loop work is flushed so the failure toast has been added before it is counted.
    RunLoop::main().runPending();
    EXPECT_EQ(AlertView::visibleAlert(), nullptr);
    const auto toasts = toastTexts(*home->view());
    ASSERT_EQ(toasts.size(), 1U);
    // A dropped connection shows the error's own non-empty description. An empty list or an error
    // page shows kCheckFailedText.
    if (GetParam().connectionError) {
        EXPECT_NE(toasts[0], MainViewController::kCheckFailedText);
        EXPECT_FALSE(toasts[0].empty());
    } else {
        EXPECT_EQ(toasts[0], MainViewController::kCheckFailedText);
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, VersionCheckFailureTest,
    testing::Values(FailureCase { "EmptyList", StoreLookupServer::Behaviour::EmptyList, false },
        FailureCase { "ErrorPage500", StoreLookupServer::Behaviour::ErrorPage, false },
        FailureCase { "DroppedConnection", StoreLookupServer::Behaviour::DropConnection, true }),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(VersionCheckTest, ANoServiceAtTheAddressToastsTheConnectionError)
{
    // Nothing listens on this loopback port, so the connection fails and the server records no
    // request.
    Settings::shared().setOverride("store_lookup_url", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()));
    ASSERT_TRUE(checkVersion());
    RunLoop::main().runPending();
    const auto toasts = toastTexts(*home->view());
    ASSERT_EQ(toasts.size(), 1U);
    EXPECT_NE(toasts[0], MainViewController::kCheckFailedText);
    EXPECT_EQ(store.requests().size(), 0U);
}

struct VerdictCase {
    const char* name;
    const char* results;
    StoreVersionCheck::Verdict verdict;
};

inline void PrintTo(const VerdictCase& value, std::ostream* out) { *out << value.name; }

class StoreVerdictTest : public testing::TestWithParam<VerdictCase> { };

// The running version is "1.2" throughout.
TEST_P(StoreVerdictTest, ComparesTheFirstEntrysVersionAsText)
{
    // Fragments are allowed so a top-level "null" parses and reaches judge.
    const auto results = JsonText::parse(GetParam().results, JsonText::Fragments::Allowed);
    ASSERT_TRUE(results);
    EXPECT_EQ(StoreVersionCheck::judge(*results, "1.2"), GetParam().verdict);
}

// Only the first entry's "version" is compared, and only when it is a string equal to the running
// version. A missing or numeric version or a non-object entry still offers an update. An empty
// list, null or a non-list gives CheckFailed.
INSTANTIATE_TEST_SUITE_P(Replies, StoreVerdictTest,
    testing::Values(VerdictCase { "Same", R"([{"version": "1.2"}])", StoreVersionCheck::Verdict::UpToDate },
        VerdictCase { "LongerText", R"([{"version": "1.2.0"}])", StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "Older", R"([{"version": "1.1"}])", StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "OnlyTheFirstCounts", R"([{"version": "1.3"}, {"version": "1.2"}])",
            StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "NoVersion", R"([{"trackName": "x"}])", StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "NumberVersion", R"([{"version": 1.2}])", StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "EntryNoObject", R"(["1.2"])", StoreVersionCheck::Verdict::UpdateOffered },
        VerdictCase { "Empty", "[]", StoreVersionCheck::Verdict::CheckFailed },
        VerdictCase { "Missing", "null", StoreVersionCheck::Verdict::CheckFailed },
        VerdictCase { "NoList", R"({"version": "1.2"})", StoreVersionCheck::Verdict::CheckFailed }),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });
