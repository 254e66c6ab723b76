#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

// The application bundle: the resources/ folder. It is found, in this order, from the environment
// variable TINGXI_RESOURCES, from the program's folder upward (a "resources" folder holding
// settings.json next to the program or next to one of its parents), and in the source tree the
// program was built from.
class Bundle {
public:
    static Bundle& main();

    [[nodiscard]] std::filesystem::path resourceDirectory() const;
    // Points the bundle at another folder (tests); an empty path goes back to the search above.
    void setResourceDirectory(std::filesystem::path directory);

    // The file `name` + "." + `extension` (the extension may be empty or start with '.'), at the top
    // of the bundle or in one of its first-level folders. `name` may hold a relative folder; a name
    // that climbs out of the bundle ("..") finds nothing.
    [[nodiscard]] std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view extension = {}) const;

    // The translation of `key` in the strings table resources/strings/<table>.json (a flat JSON
    // object of key to text). Without a translation: `defaultValue`, or when that is empty, the key
    // itself.
    [[nodiscard]] std::string localizedString(std::string_view key, std::string_view defaultValue = {},
        std::string_view table = "Localizable") const;

    // The information dictionary: "CFBundleVersion" and "CFBundleShortVersionString" hold the
    // project version of the build.
    [[nodiscard]] std::optional<std::string> infoValue(std::string_view key) const;
    [[nodiscard]] std::string version() const;

private:
    Bundle() = default;
    std::filesystem::path locate() const;
    const Json& table(std::string_view name) const;

    mutable std::mutex m_mutex;
    mutable std::optional<std::filesystem::path> m_directory;
    mutable Json m_tables = Json::object();
};
