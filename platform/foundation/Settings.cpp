/*
 * Builds one flat key-to-text map from the bundle's settings.json, then from the file named by the
 * override environment variable, with nested JSON objects turned into dotted keys. It then
 * replaces each loaded key's value with its environment variable when that is set, and swaps the
 * map in under the mutex. value() answers from test overrides first, then the loaded map, then the
 * environment at call time. The named accessors sit on top of value(): some strip trailing
 * slashes, some parse numbers, and the byte limits check a range.
 */
#include "platform/foundation/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// Nested objects become dotted keys: {"sharing": {"app_key": …}} is "sharing.app_key".
void flatten(const Json& object, const std::string& prefix, Values& into)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // At the top level the prefix is empty, so no leading dot appears.
        const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        // Objects recurse, nulls are skipped so the key stays absent, and every other value is
        // stored through JsonText::describe.
        if (it->is_object())
            flatten(*it, key, into);
        else if (!it->is_null())
            into[key] = JsonText::describe(*it);
    }
}

// Reads one settings file into `into`. Only the path is ever logged, never a value.
void readFile(const std::filesystem::path& path, Values& into)
{
    std::ifstream in(path);
    if (!in) {
        Log::write("Settings: cannot read " + path.string());
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto parsed = JsonText::parse(text.str());
    // A parse failure or a non-object file leaves `into` as it was, so values from an earlier file
    // survive.
    if (!parsed || !parsed->is_object()) {
        Log::write("Settings: " + path.string() + " is not a JSON object");
        return;
    }
    // Both files fill the same map, so a key the override file names replaces the bundle's value
    // for that key only.
    flatten(*parsed, {}, into);
}

std::string withoutTrailingSlashes(std::string text)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// A byte limit from the settings; anything but a whole number in a sane range takes the default,
// said in the log by key (the value itself is never logged).
std::size_t byteLimit(const Settings& settings, std::string_view key, std::size_t fallback)
{
    constexpr std::uint64_t kSmallest = 1024;
    constexpr std::uint64_t kLargest = std::uint64_t { 1 } << 30;
    const std::string text = settings.value(key);
    if (text.empty())
        return fallback;
    std::uint64_t bytes = 0;
    // Unsigned from_chars takes no sign, space or '+'; overflow reports an error. "2048" passes,
    // "2048 " fails the end check, and "512" is below kSmallest.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error != std::errc() || end != text.data() + text.size() || bytes < kSmallest || bytes > kLargest) {
        Log::write("Settings: " + std::string(key) + " is not a byte count from 1 KiB to 1 GiB; using the default");
        return fallback;
    }
    return static_cast<std::size_t>(bytes);
}

} // namespace

Settings& Settings::shared()
{
    // Built on first call, with thread-safe static initialization; the constructor loads at once.
    static Settings settings;
    return settings;
}

Settings::Settings()
{
    load();
}

std::string Settings::environmentName(std::string_view key)
{
    std::string name = "TINGXI_";
    // "sharing.app_key" gives the prefix plus "SHARING_APP_KEY"; the cast to unsigned char keeps
    // toupper defined for bytes above 127.
    for (const char c : key)
        name += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void Settings::load()
{
    Values values;
    readFile(Bundle::main().resourceDirectory() / "settings.json", values);
    // An empty variable counts as unset, as it does for every environment lookup here.
    if (const char* overrideFile = std::getenv("TINGXI_SETTINGS"); overrideFile && *overrideFile)
        readFile(overrideFile, values);
    // Only keys some file names are looked up here; other keys reach the environment in value().
    for (auto& [key, value] : values) {
        if (const char* env = std::getenv(environmentName(key).c_str()); env && *env)
            value = env;
    }
    // Reading and parsing happen outside the lock; readers see either the old map or the new one
    // whole. A key dropped from the files disappears, while m_overrides is untouched.
    std::lock_guard lock(m_mutex);
    m_values = std::move(values);
}

void Settings::reload()
{
    load();
}

void Settings::setOverride(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_overrides[key] = value;
}

void Settings::clearOverrides()
{
    std::lock_guard lock(m_mutex);
    m_overrides.clear();
}

std::string Settings::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    if (auto it = m_overrides.find(key); it != m_overrides.end())
        return it->second;
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
    // A key the files do not name can still come from its environment variable.
    if (const char* env = std::getenv(environmentName(key).c_str()); env && *env)
        return env;
    // An absent key and an empty value both come back as "".
    return {};
}

std::string Settings::shopBaseURL() const
{
    // A value ending in "//" loses both slashes, so callers can append a path that starts with
    // '/'.
    return withoutTrailingSlashes(value("shop_base_url"));
}

std::string Settings::shopDomain() const
{
    return withoutTrailingSlashes(value("shop_domain"));
}

std::string Settings::faceApiEndpoint() const
{
    return withoutTrailingSlashes(value("face_endpoint"));
}

std::string Settings::faceApiKey() const
{
    return value("face_key");
}

std::string Settings::faceApiSecret() const
{
    return value("face_secret");
}

int Settings::faceApiRegion() const
{
    const std::string text = value("face_region");
    int region = 0;
    // The error is ignored: empty or non-numeric text leaves 0, and "1x" gives 1.
    std::from_chars(text.data(), text.data() + text.size(), region);
    return region;
}

std::string Settings::storeIdentifier() const
{
    return value("store_identifier");
}

std::string Settings::storeLookupURL() const
{
    return withoutTrailingSlashes(value("store_lookup_url"));
}

std::string Settings::photoLibrary() const
{
    return value("photo_library");
}

std::string Settings::faceCascadeFolder() const
{
    return value("face_cascade_folder");
}

std::string Settings::sharingValue(std::string_view name) const
{
    // Matches the dotted keys flatten() makes for the "sharing" object.
    return value("sharing." + std::string(name));
}

std::size_t Settings::maxReplyBytes() const
{
    return byteLimit(*this, "max_reply_bytes", kDefaultMaxReplyBytes);
}

std::size_t Settings::maxPictureBytes() const
{
    return byteLimit(*this, "max_picture_bytes", kDefaultMaxPictureBytes);
}
