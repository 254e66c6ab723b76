/*
 * Tests a key-value store kept in a SQLite file. Values of each kind are written and synchronized,
 * then read back through a new instance on the same file. It also covers readers that convert
 * between kinds and clamp numbers that are out of range, concurrent writers, and the process-wide
 * standard store and its path. Finally it covers what happens when the file cannot be opened or
 * another connection holds its lock. Each fixture gets a fresh TempDir, and the file sits in a
 * "nested" folder that the test does not create beforehand.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/foundation/Json.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "platform/foundation/UserDefaults.h"

class UserDefaultsTest : public testing::Test {
protected:
    TempDir m_dir;
    // The "nested" folder does not exist yet, so the store itself has to create it.
    std::filesystem::path file() const { return m_dir / "nested" / "UserDefaults.sqlite"; }
};

TEST_F(UserDefaultsTest, EveryKindRoundTripsAcrossAReopen)
{
    // The explicit length of 7 keeps the zero byte inside the data.
    const std::string bytes("\x89PNG\0\x01\xff", 7);
    const Json list = Json::array({ "a", 1, true });
    // A key with quotes and SQL text in it must be stored and found as plain data.
    const std::string awkwardKey = "name'); DROP TABLE defaults; --";
    {
        UserDefaults store(file());
        store.setBool(true, "everLaunched");
        store.setBool(false, "firstLaunch");
        store.setInteger(-1234567890123LL, "integer");
        store.setDouble(0.1, "double");
        store.setString("汀溪 glasses", "text");
        store.setData(bytes, "frame.png");
        store.setObject(list, "list");
        store.setString("survives", awkwardKey);
        store.setString("gone", "removed");
        store.removeObject("removed");
        // The store is synchronized and then destroyed at the end of the block, so every read
        // below comes from the file.
        EXPECT_TRUE(store.synchronize());
    }
    UserDefaults reopened(file());
    EXPECT_TRUE(reopened.boolForKey("everLaunched"));
    EXPECT_FALSE(reopened.boolForKey("firstLaunch"));
    // A stored false is still present, which lets objectForKey tell it apart from a missing key.
    EXPECT_TRUE(reopened.objectForKey("firstLaunch").has_value());
    EXPECT_EQ(reopened.integerForKey("integer"), -1234567890123LL);
    EXPECT_EQ(reopened.doubleForKey("double"), 0.1);
    EXPECT_EQ(reopened.stringForKey("text"), "汀溪 glasses");
    EXPECT_EQ(reopened.dataForKey("frame.png"), bytes);
    EXPECT_EQ(reopened.objectForKey("list"), list);
    EXPECT_EQ(reopened.stringForKey(awkwardKey), "survives");
    EXPECT_FALSE(reopened.objectForKey("removed"));
}

TEST_F(UserDefaultsTest, MissingValuesReadAsNothing)
{
    UserDefaults store(file());
    EXPECT_FALSE(store.boolForKey("everLaunched"));
    // Missing keys read as false, 0, 0.0 or an empty optional.
    EXPECT_EQ(store.integerForKey("missing"), 0);
    EXPECT_EQ(store.doubleForKey("missing"), 0.0);
    EXPECT_FALSE(store.stringForKey("missing"));
    EXPECT_FALSE(store.dataForKey("missing"));
    EXPECT_FALSE(store.objectForKey("missing"));
}

TEST_F(UserDefaultsTest, ReadersConvertBetweenKinds)
{
    UserDefaults store(file());
    store.setInteger(7, "seven");
    store.setString("YES", "yes");
    store.setString("12.5", "number text");
    store.setDouble(2.5, "real");
    store.setObject(Json(true), "json bool");
    // Integer 7 reads as true and as "7". "12.5" reads as 12 and 12.5, and 2.5 reads as 2, so
    // conversion to integer truncates. A number gives no data.
    EXPECT_TRUE(store.boolForKey("seven"));
    EXPECT_EQ(store.stringForKey("seven"), "7");
    EXPECT_TRUE(store.boolForKey("yes"));
    EXPECT_EQ(store.integerForKey("number text"), 12);
    EXPECT_EQ(store.doubleForKey("number text"), 12.5);
    EXPECT_EQ(store.integerForKey("real"), 2);
    EXPECT_EQ(store.stringForKey("real"), "2.5");
    EXPECT_TRUE(store.boolForKey("json bool"));
    EXPECT_FALSE(store.dataForKey("seven"));
}

TEST_F(UserDefaultsTest, NumbersAtTheEdgesOfTheirKindsSurviveAReopenAndReadWithoutWrapping)
{
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integer reads clamp instead of wrapping. 1e300, infinity and 2^63 read as the largest long
    // long, -1e300 reads as the smallest, and -2.75 truncates to -2.
    const struct {
        const char* key;
        Json stored;
        long long asInteger;
        double asDouble;
    } rows[] = {
        { "huge", 1e300, kMax, 1e300 },
        { "huge negative", -1e300, kMin, -1e300 },
        { "infinite", kInfinity, kMax, kInfinity },
        { "first double past the integers", 9223372036854775808.0, kMax, 9223372036854775808.0 },
        { "largest unsigned", 18446744073709551615ULL, kMax, 18446744073709551615.0 },
        { "largest integer", kMax, kMax, static_cast<double>(kMax) },
        { "smallest integer", kMin, kMin, static_cast<double>(kMin) },
        { "fraction", -2.75, -2, -2.75 },
    };
    {
        UserDefaults store(file());
        for (const auto& row : rows)
            store.setObject(row.stored, row.key);
        store.setDouble(nan, "nan");
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaults reopened(file());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        // objectForKey compares equal to what was stored, so each number keeps its Json kind
        // across the reopen.
        EXPECT_EQ(reopened.objectForKey(row.key), row.stored);
        EXPECT_EQ(reopened.integerForKey(row.key), row.asInteger);
        EXPECT_EQ(reopened.doubleForKey(row.key), row.asDouble);
    }
    EXPECT_EQ(reopened.stringForKey("largest unsigned"), "18446744073709551615");
    EXPECT_TRUE(std::isnan(reopened.doubleForKey("nan")));
    // NaN has no integer value and reads as 0.
    EXPECT_EQ(reopened.integerForKey("nan"), 0);
}

TEST_F(UserDefaultsTest, WritersOnSeveralThreadsAllLand)
{
    constexpr int kThreads = 6;
    constexpr int kKeys = 20;
    {
        UserDefaults store(file());
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            // Each thread writes only its own keys and reads each value back at once. Six threads
            // times 20 keys gives 120 integers and 120 data values.
            writers.emplace_back([&store, t] {
                for (int k = 0; k < kKeys; ++k) {
                    const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
                    store.setInteger(t * 1000 + k, key);
                    // The data is 64 copies of one letter per thread: 'a' for thread 0 up to 'f'
                    // for thread 5.
                    store.setData(std::string(64, static_cast<char>('a' + t)), key + "Tui");
                    EXPECT_EQ(store.integerForKey(key), t * 1000 + k);
                }
            });
        }
        for (auto& writer : writers)
            writer.join();
        EXPECT_TRUE(store.synchronize());
    }
    UserDefaults reopened(file());
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "t" + std::to_string(t) + "k" + std::to_string(k);
            EXPECT_EQ(reopened.integerForKey(key), t * 1000 + k) << key;
            EXPECT_EQ(reopened.dataForKey(key + "Tui"), std::string(64, static_cast<char>('a' + t))) << key;
        }
    }
}

TEST_F(UserDefaultsTest, StandardStoreFollowsThePathOverride)
{
    UserDefaults::setStandardPath(file());
    // standard() is checked against the file it now uses.
    EXPECT_EQ(UserDefaults::standard().path(), file());
    UserDefaults::standard().setBool(true, "everLaunched");
    EXPECT_TRUE(UserDefaults::standard().synchronize());
    // A separate instance on the same file sees the value, so the standard store did write to it.
    EXPECT_TRUE(UserDefaults(file()).boolForKey("everLaunched"));

    const auto other = m_dir / "other.sqlite";
    UserDefaults::setStandardPath(other);
    // After the path changes again, standard() reads the new, empty file.
    EXPECT_FALSE(UserDefaults::standard().boolForKey("everLaunched"));
}

TEST_F(UserDefaultsTest, StoreThatCannotOpenItsFileSaysSoOnSynchronize)
{
    // A folder where the file should be.
    std::filesystem::create_directories(file());
    // Values set on a store that could not open its file are still readable from memory, but
    // synchronize reports false.
    UserDefaults store(file());
    store.setBool(true, "everLaunched");
    EXPECT_TRUE(store.boolForKey("everLaunched"));
    EXPECT_FALSE(store.synchronize());
}

// Another process holding the file's lock through a whole first launch: the store waits a second
// in all, not once per statement, then the launch goes on with its values in memory; once the lock
// is gone, synchronize() writes them.
TEST_F(UserDefaultsTest, AFileLockedByAnotherProcessCostsASecondAtMostInAll)
{
    std::filesystem::create_directories(file().parent_path());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
    // The table creation makes sure the file is a database. The exclusive transaction stays open,
    // which locks out other connections until COMMIT.
    ASSERT_EQ(sqlite3_exec(holder, "CREATE TABLE other (x); BEGIN EXCLUSIVE; INSERT INTO other VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto start = std::chrono::steady_clock::now();
    UserDefaults store(file());
    store.setBool(true, "everLaunched");
    store.setBool(true, "firstLaunch");
    // Each synchronize fails while the lock is held. The open and both attempts together must stay
    // within kMaxBusyWaitSeconds plus 1.5.
    EXPECT_FALSE(store.synchronize());
    EXPECT_FALSE(store.synchronize());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Every statement above waited its own two seconds before.
    EXPECT_LT(waited, UserDefaults::kMaxBusyWaitSeconds + 1.5);
    EXPECT_TRUE(store.boolForKey("everLaunched"));

    // Once the lock is released, the same store's synchronize writes both values it had kept in
    // memory.
    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    EXPECT_TRUE(store.synchronize());
    const UserDefaults reopened(file());
    EXPECT_TRUE(reopened.boolForKey("everLaunched"));
    EXPECT_TRUE(reopened.boolForKey("firstLaunch"));
}

TEST(UserDefaultsPathTest, DefaultPathIsUnderTheUsersDataFolder)
{
    {
        const ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
        // The path is XDG_DATA_HOME, then a fixed app folder, then the file name.
        EXPECT_EQ(UserDefaults::defaultPath(), "/data/home/tingxi/UserDefaults.sqlite");
    }
    // A made-up home: the path is only computed, yet it never names the real user's folder.
    const ScopedEnvironment data("XDG_DATA_HOME", std::nullopt);
    const ScopedEnvironment home("HOME", "/home/someone");
    EXPECT_EQ(UserDefaults::defaultPath(), "/home/someone/.local/share/tingxi/UserDefaults.sqlite");
}

TEST(UserDefaultsPathTest, TestProgramsKeepTheirStoreInAFolderOfTheirOwn)
{
    const std::filesystem::path path = UserDefaults::defaultPath();
    const auto temporary = std::filesystem::temp_directory_path();
    // mismatch reaching temporary.end() means every component of the temp folder starts the path,
    // so test programs keep their store under it.
    EXPECT_EQ(std::mismatch(temporary.begin(), temporary.end(), path.begin(), path.end()).first, temporary.end())
        << path;
    if (const char* home = std::getenv("HOME")) {
        // rfind(prefix, 0) == 0 would mean the path starts with HOME/.local; that must not hold.
        EXPECT_NE(path.string().rfind(std::string(home) + "/.local", 0), 0u) << path;
    }
}
