/*
 * Checks ShopData's validation and the shipped sample data. goodShop builds a minimal valid data
 * set, which the first test confirms fromJson accepts. Then, for each case, it replaces one value
 * at a JSON pointer and expects fromJson to fail with an error text containing the given reason.
 * The second test loads the sample folder and checks that each frame picture has a small-glass
 * record under glass_small/ and that every star has a name with the expected prefix and at least
 * one photo.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tools/shop_server/ShopData.h"

using nlohmann::json;

namespace {

// One category with one frame, one star group with one star, and a small_glass entry keyed by that
// frame's picture; each case below breaks exactly one of these.
json goodShop()
{
    return {
        { "categories",
            json::array({ { { "title", "全框" },
                { "frames",
                    json::array({ { { "picture", "glass/a.png" }, { "price", "1" }, { "bn", "b" }, { "goodsid", "1" }, { "taobao_url", "" },
                        { "web_url", "{base}/?product-1.html" } } }) } } }) },
        { "stars", json::array({ { { "index", "A" }, { "names", json::array({ { { "name", "样例模特一" }, { "photos", { "stars/1.jpg" } } } }) } } }) },
        { "small_glass", { { "glass/a.png", { { "url_small_glass", "glass_small/a.png" }, { "glass_size", "140" } } } } },
        { "share_content", "分享" },
        { "face_key", "k" },
    };
}

TEST(ShopDataTest, ReportsWhatIsWrongWithABrokenDataSet)
{
    struct Case {
        const char* name;
        // Pointer where the broken value is written; ~1 escapes '/' in a pointer, so glass~1a.png
        // names the key glass/a.png.
        json::json_pointer at;
        json value;
        const char* reason;
    };
    const std::vector<Case> cases = {
        { "no categories", json::json_pointer("/categories"), nullptr, "\"categories\" is not a list" },
        { "title twice", json::json_pointer("/categories/1"), goodShop()["categories"][0], "appears twice" },
        { "comma in a link", json::json_pointer("/categories/0/frames/0/taobao_url"), "http://a,b", "comma" },
        { "number as price", json::json_pointer("/categories/0/frames/0/price"), 12, "\"price\" is not a text" },
        { "empty goods id", json::json_pointer("/categories/0/frames/0/goodsid"), "", "\"goodsid\" is empty" },
        { "climbing picture", json::json_pointer("/categories/0/frames/0/picture"), "../a.png", "not a plain relative path" },
        { "absolute photo", json::json_pointer("/stars/0/names/0/photos/0"), "/etc/passwd", "not a plain relative path" },
        { "star twice", json::json_pointer("/stars/0/names/1"), goodShop()["stars"][0]["names"][0], "appears twice" },
        { "unknown lookup field", json::json_pointer("/small_glass/glass~1a.png/colour"), "red", "unknown field \"colour\"" },
        { "number in lookup", json::json_pointer("/small_glass/glass~1a.png/glass_size"), 140, "not a text" },
        { "lookup without path", json::json_pointer("/small_glass/glass~1b.png"), json::object(), "missing \"url_small_glass\"" },
        { "no share text", json::json_pointer("/share_content"), nullptr, "\"share_content\" is not a text" },
    };
    std::string error;
    ASSERT_TRUE(ShopData::fromJson(goodShop(), error)) << error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json shop = goodShop();
        // Assigning through a pointer creates missing keys and list slots, which is how the
        // duplicate cases append a copy at index 1 and the lookup case adds a new glass/b.png
        // entry; null replaces a value rather than removing the key.
        shop[c.at] = c.value;
        error.clear();
        EXPECT_FALSE(ShopData::fromJson(shop, error));
        // Errors are matched by substring, so the wording around the reason may change without
        // breaking the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// The sample shop is what scripts/run and later screens rely on: check its promises once.
TEST(ShopDataTest, SampleShopIsConsistent)
{
    std::string error;
    const auto shop = ShopData::load(std::filesystem::path(TINGXI_SOURCE_DIR) / "tools/shop_server/sample", error);
    ASSERT_TRUE(shop) << error;
    ASSERT_GE(shop->categories().size(), 4u);
    EXPECT_EQ(shop->categories()[0].frames.size(), 30u);
    for (const auto& category : shop->categories()) {
        for (const auto& frame : category.frames) {
            const json* record = shop->smallGlassRecord(frame.picture);
            ASSERT_NE(record, nullptr) << frame.picture;
            std::string expected = frame.picture;
            // Replaces the picture's first six characters with glass_small/, so glass/a.png
            // becomes glass_small/a.png.
            expected.replace(0, std::string("glass/").size(), "glass_small/");
            EXPECT_EQ((*record)["url_small_glass"], expected);
        }
    }
    for (const auto& group : shop->starGroups()) {
        for (const auto& star : group.stars) {
            // rfind starting at position 0 tests a prefix: it returns 0 only when the name starts
            // with the text.
            EXPECT_EQ(star.name.rfind("样例模特", 0), 0u) << star.name;
            EXPECT_FALSE(star.photos.empty()) << star.name;
        }
    }
}

} // namespace
