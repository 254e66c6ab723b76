/*
 * Finds the resource folder lazily and once, then serves files and translated strings from it. One
 * mutex guards the cached folder and the parsed string tables: resourceDirectory,
 * setResourceDirectory and localizedString take it, and table expects its caller to hold it.
 * Version answers come from a build-time macro, not from a file.
 */
#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/foundation/Log.h"

#ifndef TINGXI_SOURCE_DIR
// With an empty source directory, the last search looks at a relative "resources" folder under the
// working directory.
#define TINGXI_SOURCE_DIR ""
#endif
#ifndef TINGXI_VERSION
#define TINGXI_VERSION "0"
#endif

namespace fs = std::filesystem;

namespace {

fs::path executableDirectory()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // If the link cannot be read, the working directory is used instead, and that call returns an
    // empty path if it fails too.
    return error ? fs::current_path(error) : exe.parent_path();
}

bool isBundleFolder(const fs::path& folder)
{
    std::error_code error;
    return fs::is_regular_file(folder / "settings.json", error);
}

bool climbsOut(const fs::path& relative)
{
    // Joining an absolute path with / would replace the root, so it counts as leaving the bundle.
    if (relative.is_absolute())
        return true;
    for (const auto& part : relative) {
        if (part == "..")
            return true;
    }
    return false;
}

} // namespace

Bundle& Bundle::main()
{
    static Bundle bundle;
    return bundle;
}

fs::path Bundle::locate() const
{
    if (const char* env = std::getenv("TINGXI_RESOURCES"); env && *env)
        return fs::path(env);
    // Climbs one parent at a time; the root check ends the loop, because the root is its own
    // parent.
    for (fs::path folder = executableDirectory(); !folder.empty(); folder = folder.parent_path()) {
        if (isBundleFolder(folder / "resources"))
            return folder / "resources";
        if (folder == folder.root_path())
            break;
    }
    const fs::path source = fs::path(TINGXI_SOURCE_DIR) / "resources";
    if (isBundleFolder(source))
        return source;
    Log::write("Bundle: no resources folder found");
    return executableDirectory() / "resources";
}

fs::path Bundle::resourceDirectory() const
{
    std::lock_guard lock(m_mutex);
    if (!m_directory)
        m_directory = locate();
    return *m_directory;
}

void Bundle::setResourceDirectory(fs::path directory)
{
    std::lock_guard lock(m_mutex);
    if (directory.empty())
        m_directory.reset();
    else
        m_directory = std::move(directory);
    // Tables read from the old folder are dropped, so the next lookup reads them from the new one.
    m_tables = Json::object();
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view extension) const
{
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + std::string.
    std::string file(name);
    // Example: name "a" with extension "png" or ".png" gives "a.png"; an empty extension gives
    // "a".
    if (!extension.empty() && extension.front() != '.')
        file += '.';
    file += extension;
    const fs::path relative(file);
    if (file.empty() || climbsOut(relative))
        return std::nullopt;

    const fs::path root = resourceDirectory();
    std::error_code error;
    if (fs::is_regular_file(root / relative, error))
        return root / relative;
    // Only first-level folders are searched. A directory_iterator that fails sets error and yields
    // no entries.
    for (const auto& entry : fs::directory_iterator(root, error)) {
        if (entry.is_directory(error) && fs::is_regular_file(entry.path() / relative, error))
            return entry.path() / relative;
    }
    return std::nullopt;
}

const Json& Bundle::table(std::string_view name) const
{
    // Caller holds m_mutex. A table is read once; a missing or broken file reads as an empty table.
    const std::string key(name);
    if (auto it = m_tables.find(key); it != m_tables.end())
        return *it;
    // Located here rather than through resourceDirectory, which would lock m_mutex again while the
    // caller holds it.
    if (!m_directory)
        m_directory = locate();
    Json loaded = Json::object();
    const fs::path file = *m_directory / "strings" / (key + ".json");
    if (std::ifstream in(file); in) {
        std::ostringstream text;
        text << in.rdbuf();
        if (auto parsed = JsonText::parse(text.str()); parsed && parsed->is_object())
            loaded = std::move(*parsed);
        else
            Log::write("Bundle: strings table " + key + " does not parse");
    }
    // A missing or unparsable table is cached as empty, so its file is read, and any parse failure
    // logged, only once.
    return m_tables[key] = std::move(loaded);
}

std::string Bundle::localizedString(std::string_view key, std::string_view defaultValue, std::string_view tableName) const
{
    {
        std::lock_guard lock(m_mutex);
        const Json& strings = table(tableName);
        if (auto it = strings.find(std::string(key)); it != strings.end() && it->is_string())
            return it->get<std::string>();
    }
    return std::string(defaultValue.empty() ? key : defaultValue);
}

std::optional<std::string> Bundle::infoValue(std::string_view key) const
{
    if (key == "CFBundleVersion" || key == "CFBundleShortVersionString")
        return std::string(TINGXI_VERSION);
    return std::nullopt;
}

std::string Bundle::version() const
{
    return TINGXI_VERSION;
}
