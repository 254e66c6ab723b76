#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"

// A keyed archive: texts and byte strings under keys, written as one JSON document whose byte
// values are base64, so any bytes (a PNG) survive. Objects encode themselves into one and are made
// again from one.
class KeyedArchive {
public:
    void encodeText(const std::string& text, const std::string& key);
    void encodeData(std::string_view bytes, const std::string& key);

    [[nodiscard]] bool containsValueForKey(const std::string& key) const;
    // Nothing when the key is missing or holds the other kind of value.
    [[nodiscard]] std::optional<std::string> decodeText(const std::string& key) const;
    [[nodiscard]] std::optional<std::string> decodeData(const std::string& key) const;

    // The archive's bytes, and the archive read back from them (nothing for bytes that are no archive).
    [[nodiscard]] std::string archivedData() const;
    static std::optional<KeyedArchive> fromArchivedData(std::string_view bytes);

private:
    static constexpr const char* kFormat = "tingxi.keyed-archive";
    static constexpr int kVersion = 1;
    Json m_values = Json::object();
};
