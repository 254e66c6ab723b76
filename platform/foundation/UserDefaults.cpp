/*
 * Keeps key/value settings in a map in memory, backed by one SQLite table whose rows hold a key, a
 * kind and a value. open() loads every row into m_values. Each setter goes through store(), which
 * changes the map first and then writes that one row in its own transaction. A key whose write
 * fails is kept in m_unwritten until synchronize() retries it and checkpoints the write-ahead log.
 * Readers copy the value out under m_mutex and convert loosely between kinds. open, close, load
 * and write take no lock themselves; their callers hold m_mutex or have the store to themselves.
 */
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <strings.h>
#include <system_error>
#include <thread>
#include <type_traits>

#include <sqlite3.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

// kMaxBusyWaitSeconds as steady_clock ticks: the total a busy spell may sleep, refilled in open()
// and after each commit.
const auto kBusyWait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
    std::chrono::duration<double>(UserDefaults::kMaxBusyWaitSeconds));

// The kind column: how the value column is to be read.
enum Kind : int { kBool = 0, kInteger = 1, kDouble = 2, kString = 3, kData = 4, kJson = 5 };

// Guards g_standardPath and g_standard; setStandardPath takes it before the store's own m_mutex.
std::mutex g_standardMutex;
// Empty means defaultPath().
fs::path g_standardPath;
UserDefaults* g_standard = nullptr;

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // On a failed prepare the handle stays null, so operator bool is false and each use checks it
    // first; sqlite3_finalize on null does nothing.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Runs SQL that returns no rows; on failure the reason is left for sqlite3_errmsg.
bool execute(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Base 10 up to the first non-digit: "12abc" gives 12, "abc" gives 0, and a clamped number also
// sets errno to ERANGE, which numberFrom reads.
long long parseInteger(const std::string& text)
{
    // strtoll clamps a number beyond the range to the nearest end.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// "1.5e3x" gives 1500; text with no number gives 0.
double parseDouble(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// A number as an integer: a fraction is dropped; what lies beyond the range (or is no number) is
// clamped, never converted blindly, which would be undefined. Clamping is said in the log.
long long clampedInteger(double number, std::string_view key)
{
    // 2^63: the first double beyond long long's range.
    constexpr double kLimit = 9223372036854775808.0;
    // Truncates toward zero: 3.7 gives 3, -3.7 gives -3. -2^63 is itself in range, so only below
    // it clamps to min; 1e19 gives max, NaN gives 0.
    long long integer = 0;
    if (std::isnan(number))
        integer = 0;
    else if (number >= kLimit)
        integer = std::numeric_limits<long long>::max();
    else if (number < -kLimit)
        integer = std::numeric_limits<long long>::min();
    else
        return static_cast<long long>(number);
    // Reached only on the clamped paths.
    Log::write("UserDefaults: " + std::string(key) + " holds " + JsonText::describe(Json(number))
        + ", no integer; read as " + std::to_string(integer));
    return integer;
}

// For JSON unsigned numbers: 2^63 and above read as max, with a log line.
long long clampedInteger(unsigned long long number, std::string_view key)
{
    if (number <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return static_cast<long long>(number);
    Log::write("UserDefaults: " + std::string(key) + " holds " + std::to_string(number)
        + ", beyond an integer; read as " + std::to_string(std::numeric_limits<long long>::max()));
    return std::numeric_limits<long long>::max();
}

} // namespace

// XDG_DATA_HOME counts only when set, non-empty and absolute; HOME set to /h gives
// /h/.local/share/tingxi/UserDefaults.sqlite; with neither set the file lands in the temp
// directory.
fs::path UserDefaults::defaultPath()
{
    fs::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && fs::path(data).is_absolute())
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::temp_directory_path();
    return base / "tingxi" / "UserDefaults.sqlite";
}

// Created and opened under g_standardMutex, before any other caller can see it.
UserDefaults& UserDefaults::standard()
{
    std::lock_guard lock(g_standardMutex);
    if (!g_standard) {
        // Never destroyed: background work may still write while static objects go away at exit.
        g_standard = new UserDefaults();
        g_standard->open(g_standardPath.empty() ? defaultPath() : g_standardPath);
    }
    return *g_standard;
}

// Reopening clears m_values and m_unwritten, so changes still unwritten to the old file are
// dropped and the values come from the new file; an empty path goes back to defaultPath().
void UserDefaults::setStandardPath(const fs::path& file)
{
    std::lock_guard lock(g_standardMutex);
    g_standardPath = file;
    if (g_standard) {
        std::lock_guard storeLock(g_standard->m_mutex);
        g_standard->close();
        g_standard->open(file.empty() ? defaultPath() : file);
    }
}

// A file that cannot be opened leaves m_db null; the store then works in memory only, every set
// lands in m_unwritten and synchronize() returns false.
UserDefaults::UserDefaults(const fs::path& file)
{
    std::lock_guard lock(m_mutex);
    open(file);
}

// Keys still in m_unwritten are not retried here.
UserDefaults::~UserDefaults()
{
    std::lock_guard lock(m_mutex);
    close();
}

fs::path UserDefaults::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

// The map and the queue are reset first, so a failed open leaves an empty store. Errors from
// create_directories are ignored; sqlite3_open_v2 then reports the failure.
void UserDefaults::open(const fs::path& file)
{
    m_path = file;
    m_values.clear();
    m_unwritten.clear();
    std::error_code error;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Log::write("UserDefaults: cannot open " + file.string() + ": " + sqlite3_errmsg(m_db));
        // sqlite3_open_v2 can return a handle even when it fails, so it is closed before being
        // dropped.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    // Another process (or another store on the same file) may hold the lock for a moment.
    m_busyWaitLeft = kBusyWait;
    // The handler gets this store and spends its m_busyWaitLeft.
    sqlite3_busy_handler(m_db, &UserDefaults::waitWhileBusy, this);
    // Commits go to the write-ahead log without waiting for the disk; synchronize() checkpoints,
    // which syncs. The log is folded back into the one file when the last connection closes.
    execute(m_db, "PRAGMA journal_mode=WAL");
    execute(m_db, "PRAGMA synchronous=NORMAL");
    // A failure here (say, a lock held past the budget) is logged, yet open goes on: load finds no
    // table and write tries to create it again.
    if (!prepareTable())
        Log::write("UserDefaults: cannot prepare " + file.string() + ": " + sqlite3_errmsg(m_db));
    load();
}

// Returning 1 makes SQLite retry, 0 makes the call fail with SQLITE_BUSY. Attempt 0 sleeps 1 ms,
// attempt 3 sleeps 10 ms, attempt 20 or later 100 ms, each capped by the budget left; the time
// measured, oversleeping included, is subtracted.
int UserDefaults::waitWhileBusy(void* store, int attempt)
{
    // Short waits first, as a lock is usually held for a moment only; called with m_mutex held.
    static constexpr int kStepsMs[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
    auto& self = *static_cast<UserDefaults*>(store);
    if (self.m_busyWaitLeft <= std::chrono::steady_clock::duration::zero())
        return 0;
    const std::size_t step = std::min(static_cast<std::size_t>(std::max(attempt, 0)), std::size(kStepsMs) - 1);
    const auto wait = std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(kStepsMs[step]), self.m_busyWaitLeft);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(wait);
    self.m_busyWaitLeft -= std::chrono::steady_clock::now() - start;
    return 1;
}

// The short-circuit runs CREATE only until it first succeeds on this connection; close() clears
// the flag so a reopened file is checked again.
bool UserDefaults::prepareTable()
{
    m_tableReady = m_tableReady
        || execute(m_db, "CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
    return m_tableReady;
}

void UserDefaults::close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_tableReady = false;
}

// Rows with a NULL key, an unknown kind or JSON that does not parse are skipped, so those keys
// read as absent.
void UserDefaults::load()
{
    Statement select(m_db, "SELECT key, kind, value FROM defaults");
    if (!select)
        return;
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        if (!keyText)
            continue;
        // sqlite3_column_bytes is called after sqlite3_column_text so it gives the length of that
        // text.
        const std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(row, 0)));
        const auto text = [&] {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
            // The blob accessor reads the value column whether it was stored as TEXT or BLOB, with
            // embedded zero bytes kept.
            return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(row, 2))) : std::string();
        };
        switch (sqlite3_column_int(row, 1)) {
        case kBool:
            m_values[key] = sqlite3_column_int64(row, 2) != 0;
            break;
        case kInteger:
            m_values[key] = static_cast<long long>(sqlite3_column_int64(row, 2));
            break;
        case kDouble:
            // SQLite keeps a NaN as NULL.
            m_values[key] = sqlite3_column_type(row, 2) == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                                       : sqlite3_column_double(row, 2);
            break;
        case kString:
            m_values[key] = text();
            break;
        case kData:
            m_values[key] = Data { text() };
            break;
        case kJson:
            // Fragments allowed so that a top-level number, as setObject stores for unsigned
            // values past long long, parses back.
            if (auto parsed = JsonText::parse(text(), JsonText::Fragments::Allowed))
                m_values[key] = Object { std::make_shared<const Json>(std::move(*parsed)) };
            break;
        default:
            break;
        }
    }
}

// Writes one row, or deletes it for nullopt; deleting a missing key still succeeds. True only once
// COMMIT succeeds; any failure is logged and rolled back.
bool UserDefaults::write(const std::string& key, const std::optional<Value>& value)
{
    // A file that was locked when the store opened it may still lack the table.
    if (!m_db || !prepareTable())
        return false;
    // IMMEDIATE takes the write lock up front, so busy waits happen here rather than in the middle
    // of the transaction.
    if (!execute(m_db, "BEGIN IMMEDIATE"))
        return false;
    bool ok = false;
    if (!value) {
        Statement remove(m_db, "DELETE FROM defaults WHERE key = ?1");
        ok = remove && sqlite3_bind_text(remove.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK
            && sqlite3_step(remove.get()) == SQLITE_DONE;
    } else {
        // OR REPLACE relies on the primary key: a key never has more than one row.
        Statement insert(m_db, "INSERT OR REPLACE INTO defaults (key, kind, value) VALUES (?1, ?2, ?3)");
        if (insert) {
            sqlite3_stmt* statement = insert.get();
            sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            const auto bindText = [&](const std::string& text) {
                return sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            };
            int bound = SQLITE_OK;
            if (const auto* flag = std::get_if<bool>(&*value)) {
                sqlite3_bind_int(statement, 2, kBool);
                bound = sqlite3_bind_int(statement, 3, *flag ? 1 : 0);
            } else if (const auto* integer = std::get_if<long long>(&*value)) {
                sqlite3_bind_int(statement, 2, kInteger);
                bound = sqlite3_bind_int64(statement, 3, *integer);
            } else if (const auto* number = std::get_if<double>(&*value)) {
                sqlite3_bind_int(statement, 2, kDouble);
                // SQLite turns a NaN into NULL itself; said here so that reading it back agrees.
                bound = std::isnan(*number) ? sqlite3_bind_null(statement, 3) : sqlite3_bind_double(statement, 3, *number);
            } else if (const auto* text = std::get_if<std::string>(&*value)) {
                sqlite3_bind_int(statement, 2, kString);
                bound = bindText(*text);
            } else if (const auto* data = std::get_if<Data>(&*value)) {
                sqlite3_bind_int(statement, 2, kData);
                bound = sqlite3_bind_blob(statement, 3, data->bytes.data(), static_cast<int>(data->bytes.size()), SQLITE_TRANSIENT);
            } else if (const auto* object = std::get_if<Object>(&*value)) {
                sqlite3_bind_int(statement, 2, kJson);
                // Kept as JSON text and read back through the kJson case of load.
                bound = bindText(object->value->dump());
            }
            ok = bound == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE;
        }
    }
    if (ok && execute(m_db, "COMMIT")) {
        m_busyWaitLeft = kBusyWait;
        return true;
    }
    Log::write("UserDefaults: write failed: " + std::string(sqlite3_errmsg(m_db)));
    execute(m_db, "ROLLBACK");
    return false;
}

// Memory changes first, so readers see the value even when the disk write fails. A successful
// write also clears an earlier failure queued for the same key.
void UserDefaults::store(std::string_view key, std::optional<Value> value)
{
    std::lock_guard lock(m_mutex);
    const std::string name(key);
    if (value)
        m_values[name] = *value;
    else
        m_values.erase(name);
    if (write(name, value))
        m_unwritten.erase(name);
    else
        m_unwritten.insert(name);
}

// Each queued key is written with its current value, or deleted if it is gone by now; failures
// stay queued. True only when the queue is empty and the FULL checkpoint succeeded; with no
// database the retries all fail and it returns false.
bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_unwritten.begin(); it != m_unwritten.end();) {
        const auto found = m_values.find(*it);
        const std::optional<Value> value = found == m_values.end() ? std::nullopt : std::optional<Value>(found->second);
        if (write(*it, value))
            it = m_unwritten.erase(it);
        else
            ++it;
    }
    if (!m_db)
        return false;
    const bool synced = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr) == SQLITE_OK;
    return synced && m_unwritten.empty();
}

// Returns a copy, so callers convert it without holding m_mutex.
std::optional<UserDefaults::Value> UserDefaults::find(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

// Text counts as true for "yes" or "true" in any case, or when it starts with a non-zero integer:
// "2" is true, "0.5" false. Data reads false, and JSON only when it is a boolean.
bool UserDefaults::boolForKey(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return false;
    if (const auto* flag = std::get_if<bool>(&*value))
        return *flag;
    if (const auto* integer = std::get_if<long long>(&*value))
        return *integer != 0;
    if (const auto* number = std::get_if<double>(&*value))
        return *number != 0;
    if (const auto* text = std::get_if<std::string>(&*value))
        return strcasecmp(text->c_str(), "yes") == 0 || strcasecmp(text->c_str(), "true") == 0 || parseInteger(*text) != 0;
    if (const auto* object = std::get_if<Object>(&*value))
        return object->value->is_boolean() ? object->value->get<bool>() : false;
    return false;
}

// Absent and Data read 0; bool reads 1 or 0. Text "1e3" gives 1 as an integer but 1000 as a
// double.
template <typename Number>
Number UserDefaults::numberFrom(const std::optional<Value>& value, std::string_view key)
{
    constexpr bool integral = std::is_integral_v<Number>;
    // Into an integer a number goes through clampedInteger, never a blind conversion.
    const auto convert = [&](auto number) -> Number {
        if constexpr (integral)
            return clampedInteger(number, key);
        else
            return static_cast<Number>(number);
    };
    // The unsigned case comes first because is_number is also true for unsigned values: 2^64-1
    // reads as max for an integer, about 1.8e19 for a double.
    if (!value)
        return 0;
    if (const auto* flag = std::get_if<bool>(&*value))
        return *flag ? 1 : 0;
    if (const auto* integer = std::get_if<long long>(&*value))
        return static_cast<Number>(*integer);
    if (const auto* number = std::get_if<double>(&*value))
        return convert(*number);
    if (const auto* text = std::get_if<std::string>(&*value)) {
        if constexpr (integral) {
            // Cleared first so ERANGE can only come from this parse.
            errno = 0;
            const long long integer = parseInteger(*text);
            if (errno == ERANGE)
                Log::write("UserDefaults: " + std::string(key) + " holds a text beyond an integer; read as " + std::to_string(integer));
            return integer;
        } else {
            return parseDouble(*text);
        }
    }
    if (const auto* object = std::get_if<Object>(&*value)) {
        if (object->value->is_number_unsigned())
            return convert(object->value->template get<unsigned long long>());
        if (object->value->is_number())
            return convert(object->value->template get<double>());
    }
    return 0;
}

long long UserDefaults::integerForKey(std::string_view key) const
{
    return numberFrom<long long>(find(key), key);
}

double UserDefaults::doubleForKey(std::string_view key) const
{
    return numberFrom<double>(find(key), key);
}

// Bool gives "1" or "0"; doubles and JSON numbers are formatted by JsonText::describe; Data and
// JSON that is no number give nullopt.
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&*value))
        return *text;
    if (const auto* flag = std::get_if<bool>(&*value))
        return std::string(*flag ? "1" : "0");
    if (const auto* integer = std::get_if<long long>(&*value))
        return std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&*value))
        return JsonText::describe(Json(*number));
    if (const auto* object = std::get_if<Object>(&*value); object && object->value->is_number())
        return JsonText::describe(*object->value);
    return std::nullopt;
}

// Only a value stored as Data; other kinds give nullopt.
std::optional<std::string> UserDefaults::dataForKey(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    if (const auto* data = std::get_if<Data>(&*value))
        return data->bytes;
    return std::nullopt;
}

// Data becomes JSON binary. The last line takes Object as the only remaining alternative; std::get
// throws bad_variant_access otherwise.
std::optional<Json> UserDefaults::objectForKey(std::string_view key) const
{
    const auto value = find(key);
    if (!value)
        return std::nullopt;
    if (const auto* flag = std::get_if<bool>(&*value))
        return Json(*flag);
    if (const auto* integer = std::get_if<long long>(&*value))
        return Json(*integer);
    if (const auto* number = std::get_if<double>(&*value))
        return Json(*number);
    if (const auto* text = std::get_if<std::string>(&*value))
        return Json(*text);
    if (const auto* data = std::get_if<Data>(&*value))
        return Json::binary(std::vector<std::uint8_t>(data->bytes.begin(), data->bytes.end()));
    return *std::get<Object>(*value).value;
}

void UserDefaults::setBool(bool value, std::string_view key)
{
    store(key, Value(value));
}

void UserDefaults::setInteger(long long value, std::string_view key)
{
    store(key, Value(value));
}

void UserDefaults::setDouble(double value, std::string_view key)
{
    store(key, Value(value));
}

void UserDefaults::setString(std::string_view value, std::string_view key)
{
    store(key, Value(std::string(value)));
}

void UserDefaults::setData(std::string_view bytes, std::string_view key)
{
    store(key, Value(Data { std::string(bytes) }));
}

// Null and discarded remove the key; an unsigned number within range is stored as an integer, one
// beyond is kept as JSON (18446744073709551615 then reads as max through integerForKey, with a log
// line); arrays and objects are kept whole.
void UserDefaults::setObject(const Json& value, std::string_view key)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        store(key, std::nullopt);
        break;
    case Json::value_t::boolean:
        setBool(value.get<bool>(), key);
        break;
    case Json::value_t::number_integer:
        setInteger(value.get<long long>(), key);
        break;
    case Json::value_t::number_unsigned:
        // One beyond long long's range is kept exactly, as JSON text, rather than wrapped.
        if (value.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
            store(key, Value(Object { std::make_shared<const Json>(value) }));
        else
            setInteger(static_cast<long long>(value.get<unsigned long long>()), key);
        break;
    case Json::value_t::number_float:
        setDouble(value.get<double>(), key);
        break;
    case Json::value_t::string:
        setString(value.get_ref<const std::string&>(), key);
        break;
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        setData(std::string(bytes.begin(), bytes.end()), key);
        break;
    }
    case Json::value_t::array:
    case Json::value_t::object:
        store(key, Value(Object { std::make_shared<const Json>(value) }));
        break;
    }
}

// Erases the key from memory and deletes its row; a failed delete is queued like any other write.
void UserDefaults::removeObject(std::string_view key)
{
    store(key, std::nullopt);
}
