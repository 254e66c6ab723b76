/*
 * Tests for the main resource bundle: where it finds its resource folder, how it looks up
 * localized strings and info values, and how resource names resolve to paths. Tests that repoint
 * the bundle rely on TearDown to clear TINGXI_RESOURCES and then reset the directory with an empty
 * path, so the next test starts from the default folder. writeFile builds small resource trees in
 * a temporary folder for those tests.
 */
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "platform/foundation/Bundle.h"

class BundleTest : public testing::Test {
protected:
    void TearDown() override
    {
        // The variable is cleared before the reset below, because an empty directory makes the
        // bundle resolve its folder again, and that resolution follows the variable.
        unsetenv("TINGXI_RESOURCES");
        Bundle::main().setResourceDirectory({});
    }

    static void writeFile(const std::filesystem::path& path, const std::string& text)
    {
        // Parent folders are made first, so nested names such as strings/Localizable.json can be
        // written into an empty temporary folder.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

TEST_F(BundleTest, FindsTheProjectsResources)
{
    const auto directory = Bundle::main().resourceDirectory();
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "settings.json")) << directory;
    EXPECT_TRUE(std::filesystem::is_regular_file(directory / "strings" / "Localizable.json")) << directory;
}

TEST_F(BundleTest, KeyWithoutTranslationReadsAsItself)
{
    struct Case {
        const char* key;
        const char* text;
    };
    // Keys with an entry in the strings table read as their entry; a key the table lacks reads
    // back unchanged.
    const Case cases[] = {
        { "webfail", "网络请求失败" },
        { "Photo Album", "相册" },
        { "Camera", "拍照" },
        { "Cancel", "取消" },
        { "网络异常", "网络异常" },
        { "no such key", "no such key" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bundle::main().localizedString(c.key), c.text) << c.key;
    // The fallback replaces the key only when no entry exists; a found entry still wins over it.
    EXPECT_EQ(Bundle::main().localizedString("no such key", "fallback"), "fallback");
    EXPECT_EQ(Bundle::main().localizedString("webfail", "fallback"), "网络请求失败");
}

TEST_F(BundleTest, VersionComesFromTheBuild)
{
    // TINGXI_VERSION is a build definition; the raw info entry and version() must both match it.
    EXPECT_EQ(Bundle::main().infoValue("CFBundleVersion"), TINGXI_VERSION);
    EXPECT_EQ(Bundle::main().version(), TINGXI_VERSION);
    EXPECT_FALSE(Bundle::main().infoValue("NoSuchKey"));
}

TEST_F(BundleTest, EnvironmentPointsAtAnotherBundle)
{
    TempDir dir;
    writeFile(dir / "strings/Localizable.json", R"({"webfail": "other"})");
    writeFile(dir / "images/frame.png", "png");
    writeFile(dir / "about.html", "<p>");
    // The final 1 overwrites any value already set. The empty directory on the next line makes the
    // bundle pick up the new folder.
    setenv("TINGXI_RESOURCES", dir.path().c_str(), 1);
    Bundle::main().setResourceDirectory({});

    EXPECT_EQ(Bundle::main().resourceDirectory(), dir.path());
    EXPECT_EQ(Bundle::main().localizedString("webfail"), "other");
    EXPECT_EQ(Bundle::main().pathForResource("about", "html"), dir / "about.html");
    // An extension with or without its leading dot finds the same file, and the lookup also
    // reaches files under subfolders such as images.
    EXPECT_EQ(Bundle::main().pathForResource("frame", ".png"), dir / "images/frame.png");
    EXPECT_EQ(Bundle::main().pathForResource("images/frame.png"), dir / "images/frame.png");
    EXPECT_FALSE(Bundle::main().pathForResource("frame", "jpg"));
    // A name that climbs out with .. and back into the same folder is refused, even though it
    // would end at an existing file.
    EXPECT_FALSE(Bundle::main().pathForResource("../" + dir.path().filename().string() + "/about", "html"));
}

TEST_F(BundleTest, BrokenStringsTableReadsAsNoTranslations)
{
    TempDir dir;
    // An unparseable table makes lookups fall back to the key instead of failing.
    writeFile(dir / "strings/Localizable.json", "{ not json");
    Bundle::main().setResourceDirectory(dir.path());
    EXPECT_EQ(Bundle::main().localizedString("webfail"), "webfail");
}
