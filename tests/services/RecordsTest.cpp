/*
 * Tests the record types and helpers of the services layer. The current-user lookup must give one
 * shared record to every thread, and localized text must fall back to its key. The JSON-built
 * records must require or default their fields as checked below. SaveTool and KeyedArchive must
 * carry their values through archived bytes and back. The localization test points the main bundle
 * at a temporary directory and clears that setting before it checks fonts.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "services/GetItem.h"
#include "services/KeyedArchive.h"
#include "services/SaveTool.h"
#include "services/SmallGlassEntity.h"
#include "services/Util.h"
#include "tests/support/TempDir.h"

// Four threads fetch the current user at the same time. Comparing shared_ptrs compares identity,
// so all four must hold the very object that a later call on this thread returns.
TEST(Util, CurrentUserIsOneRecordFromAnyThread)
{
    std::vector<std::shared_ptr<UserEntity>> seen(4);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = Util::getCurrentUserInfo(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& user : seen)
        EXPECT_EQ(user, Util::getCurrentUserInfo());
}

TEST(Util, LocalizedTextFallsBackToTheKeyAndFontIsHelvetica)
{
    TempDir bundle;
    // The temporary bundle holds a string table with a single key, which is enough to tell a found
    // key from a missing one.
    std::filesystem::create_directories(bundle / "strings");
    std::ofstream(bundle / "strings" / "Localizable.json") << R"({"webfail": "网络不给力"})";
    std::ofstream(bundle / "settings.json") << "{}";
    Bundle::main().setResourceDirectory(bundle.path());
    EXPECT_EQ(Util::getLocalized("webfail"), "网络不给力");
    // A key that is absent from the table comes back unchanged as its own text.
    EXPECT_EQ(Util::getLocalized("正在加载..."), "正在加载...");
    // Clearing the resource directory keeps later tests in the same process from reading this
    // temporary bundle.
    Bundle::main().setResourceDirectory({});

    const Font font = Util::getFont(14);
    EXPECT_EQ(font.family(), "Helvetica");
    EXPECT_DOUBLE_EQ(font.pointSize(), 14.0);
}

TEST(SmallGlassEntity, NeedsSuccessAndLeavesAbsentTextsEmpty)
{
    JsonModelError error;
    // Creation fails without "success" even when other keys are present, and the error reports the
    // missing key by name.
    EXPECT_FALSE(SmallGlassEntity::create(Json { { "url_small_glass", "glass_small/a.png" } }, &error));
    EXPECT_EQ(error.kind, JsonModelError::Kind::MissingKey);
    EXPECT_EQ(error.key, "success");

    const auto bare = SmallGlassEntity::create(Json { { "success", 1 } });
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->success(), 1);
    // Each text field that the input leaves out reads back as an empty string, and creation still
    // succeeds.
    for (const std::string* text : { &bare->url_small_glass(), &bare->glass_size(), &bare->upper_left_x(),
             &bare->upper_left_y(), &bare->lower_left_x(), &bare->lower_left_y(), &bare->upper_right_x(),
             &bare->upper_right_y(), &bare->lower_right_x(), &bare->lower_right_y(), &bare->upper_left_x_cemian(),
             &bare->upper_left_y_cemian(), &bare->upper_right_x_cemian(), &bare->upper_right_y_cemian() })
        EXPECT_TRUE(text->empty());

    // A lookup reply as the server writes it: the flag as text, coordinates as texts or numbers.
    const auto full = SmallGlassEntity::create(Json { { "success", "1" }, { "url_small_glass", "glass_small/a.png" },
        { "glass_size", 140 }, { "upper_right_y_cemian", "7" }, { "unknown", true } });
    // The unrecognised "unknown" key does not stop creation.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->success(), 1);
    EXPECT_EQ(full->url_small_glass(), "glass_small/a.png");
    EXPECT_EQ(full->glass_size(), "140");
    EXPECT_EQ(full->upper_right_y_cemian(), "7");
}

TEST(GetItem, TakesValuesAsTheyComeAndLeavesMissingOnesEmpty)
{
    // The expectations show the mapping: ship_name goes to Sname, order_id to Snum, createtime to
    // Sdate and total_amount to Ssum. Each value keeps its JSON type, so order_id stays a number,
    // and Sstate has no source key and reads as JSON null.
    const auto item = GetItem::getItemFromDic(
        Json { { "ship_name", "张三" }, { "order_id", 20140501 }, { "createtime", "2014-05-01" }, { "total_amount", "198.00" } });
    EXPECT_EQ(item->Sname(), "张三");
    EXPECT_EQ(item->Snum(), 20140501);
    EXPECT_EQ(item->Sdate(), "2014-05-01");
    EXPECT_EQ(item->Ssum(), "198.00");
    EXPECT_TRUE(item->Sstate().is_null());
}

TEST(SaveTool, ArchiveRoundTripKeepsTitleAndPicture)
{
    // The test compares the whole rgba vector at the end, so every pixel of this 3x2 buffer must
    // survive the round trip, the unset ones included.
    PixelBuffer pixels(3, 2);
    pixels.set(0, 0, { 255, 0, 0, 255 });
    pixels.set(2, 1, { 10, 20, 30, 128 });
    auto tool = SaveTool::create();
    tool->setMyTitle("汀溪眼镜 try-on");
    tool->setMyImage(Picture::fromPixels(pixels));

    KeyedArchive archive;
    tool->encodeWithCoder(archive);
    // archivedData turns the archive into the byte string that fromArchivedData parses back into
    // an archive.
    const std::string bytes = archive.archivedData();

    const auto read = KeyedArchive::fromArchivedData(bytes);
    ASSERT_TRUE(read);
    const auto back = SaveTool::create(*read);
    EXPECT_EQ(back->myTitle(), "汀溪眼镜 try-on");
    ASSERT_TRUE(back->myImage());
    EXPECT_EQ(back->myImage()->pixels().rgba, pixels.rgba);

    // Bytes that are not an archive give none; an empty tool round-trips empty.
    EXPECT_FALSE(KeyedArchive::fromArchivedData("not an archive"));
    // Valid JSON with a values object is still refused, so parsing needs more than well-formed
    // JSON.
    EXPECT_FALSE(KeyedArchive::fromArchivedData(R"({"values":{}})"));
    KeyedArchive empty;
    SaveTool::create()->encodeWithCoder(empty);
    // The result is dereferenced without a check because an archive of an empty tool is expected
    // to parse.
    const auto blank = SaveTool::create(*KeyedArchive::fromArchivedData(empty.archivedData()));
    EXPECT_TRUE(blank->myTitle().empty());
    EXPECT_FALSE(blank->myImage());
}

TEST(KeyedArchive, KeepsAnyBytesAndTellsTextFromData)
{
    const struct {
        std::string bytes;
    } cases[] = { { "" }, { "a" }, { "ab" }, { "abc" }, { std::string("\0\xff\x80 \n", 5) } };
    for (const auto& c : cases) {
        KeyedArchive archive;
        archive.encodeData(c.bytes, "d");
        archive.encodeText("t", "t");
        const auto read = KeyedArchive::fromArchivedData(archive.archivedData());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->decodeData("d"), c.bytes);
        // Values are typed by how they were stored: decodeText does not return data, and
        // decodeData does not return text.
        EXPECT_FALSE(read->decodeText("d"));
        EXPECT_FALSE(read->decodeData("t"));
        EXPECT_FALSE(read->containsValueForKey("missing"));
    }
    std::string all;
    // A blob holding every byte value from 0 to 255 checks that none is altered or dropped.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    KeyedArchive archive;
    archive.encodeData(all, "all");
    EXPECT_EQ(KeyedArchive::fromArchivedData(archive.archivedData())->decodeData("all"), all);
}
