#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/foundation/JsonFwd.h"

struct sqlite3;

// The user-defaults store: typed values by key in one SQLite file. Values are kept in memory and
// each set is written through to the file in its own transaction, so a value that was set survives
// the end of the process; synchronize() writes again whatever could not be written (a busy or
// failing file), syncs the file to the disk and tells whether everything set so far is there.
// Safe from any thread.
class UserDefaults {
public:
    // Another process (or another store on the same file) may hold the file's lock. The store waits
    // for it this long at most, over all its calls, until it finds the file free again; past that a
    // call gives up at once (a value set meanwhile stays in memory, unwritten until synchronize()).
    static constexpr double kMaxBusyWaitSeconds = 1.0;

    // The standard store: $XDG_DATA_HOME/tingxi/UserDefaults.sqlite, or
    // ~/.local/share/tingxi/UserDefaults.sqlite.
    static UserDefaults& standard();
    // Moves the standard store to another file (tests); an empty path goes back to the default.
    static void setStandardPath(const std::filesystem::path& file);
    [[nodiscard]] static std::filesystem::path defaultPath();

    // A store on its own file (created with its folder when missing).
    explicit UserDefaults(const std::filesystem::path& file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    [[nodiscard]] std::filesystem::path path() const;

    // Readers convert between the number kinds; a missing key reads NO, 0, 0.0 or nothing.
    [[nodiscard]] bool boolForKey(std::string_view key) const;
    [[nodiscard]] long long integerForKey(std::string_view key) const;
    [[nodiscard]] double doubleForKey(std::string_view key) const;
    // A text; a number reads as its text form.
    [[nodiscard]] std::optional<std::string> stringForKey(std::string_view key) const;
    // Bytes, only for a value that was set as bytes.
    [[nodiscard]] std::optional<std::string> dataForKey(std::string_view key) const;
    // Any value as JSON (bytes as a JSON binary value).
    [[nodiscard]] std::optional<Json> objectForKey(std::string_view key) const;

    void setBool(bool value, std::string_view key);
    void setInteger(long long value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string_view value, std::string_view key);
    void setData(std::string_view bytes, std::string_view key);
    // Booleans, numbers, texts and binary values are stored as their own kind; lists and
    // dictionaries as JSON text; null removes the key.
    void setObject(const Json& value, std::string_view key);
    void removeObject(std::string_view key);

    // Writes what is still unwritten. True when every value set so far is in the file.
    bool synchronize();

private:
    struct Data {
        std::string bytes;
        bool operator==(const Data&) const = default;
    };
    // A list, a dictionary, or a number beyond the other kinds; shared, as it never changes.
    struct Object {
        std::shared_ptr<const Json> value;
    };
    using Value = std::variant<bool, long long, double, std::string, Data, Object>;

    UserDefaults() = default;
    void open(const std::filesystem::path& file);
    void close();
    void load();
    void store(std::string_view key, std::optional<Value> value);
    // Makes the table when the file lacks it; true when it is there.
    bool prepareTable();
    // SQLite's busy handler: waits a little for a locked file while the store's wait lasts.
    static int waitWhileBusy(void* store, int attempt);
    bool write(const std::string& key, const std::optional<Value>& value);
    [[nodiscard]] std::optional<Value> find(std::string_view key) const;
    // A stored value as a number: a flag is 1 or 0, a text read as a number, lists and
    // dictionaries 0; what an integer cannot hold is clamped and said in the log.
    template <typename Number>
    [[nodiscard]] static Number numberFrom(const std::optional<Value>& value, std::string_view key);

    mutable std::mutex m_mutex;
    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    bool m_tableReady = false;
    // What is left of the wait for a locked file; full again once a write finds the file free.
    std::chrono::steady_clock::duration m_busyWaitLeft {};
    std::map<std::string, Value, std::less<>> m_values;
    std::set<std::string, std::less<>> m_unwritten;
};
