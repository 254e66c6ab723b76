/*
 * Keeps values in a Json object keyed by name, texts as {"text": …} and bytes as {"data": Base64},
 * and turns that object into one JSON document stamped with format and version, and back. Each
 * decode checks its own entry, giving none for a missing key or one holding the other kind.
 */
#include "services/KeyedArchive.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 3 bytes become 4 characters; a tail of one or two bytes is padded with "==" or "=", e.g.
// "Ma" gives "TWE=".
std::string toBase64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size so that a short input never makes size - 2 wrap around.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < bytes.size()) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> fromBase64(std::string_view text)
{
    // Alphabet characters map to 0 to 63, all others to -1.
    std::array<int, 256> values;
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[uint8_t(kAlphabet[i])] = i;
    // Strict: the length must be a multiple of 4, so whitespace or missing padding fails; empty
    // text gives an empty result.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        int quad[4];
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // "=" counts as padding only in the third or fourth place of the last group; anywhere
            // else it is an invalid character.
            if (c == '=' && i + 4 == text.size() && j >= 2) {
                quad[j] = 0;
                ++padding;
                continue;
            }
            // A real character after padding, as in "AB=C", is refused.
            if (padding > 0 || values[uint8_t(c)] < 0)
                return std::nullopt;
            quad[j] = values[uint8_t(c)];
        }
        const uint32_t n = (uint32_t(quad[0]) << 18) | (uint32_t(quad[1]) << 12) | (uint32_t(quad[2]) << 6) | uint32_t(quad[3]);
        out += char((n >> 16) & 0xFF);
        // One "=" drops the last byte and two drop the last two.
        if (padding < 2)
            out += char((n >> 8) & 0xFF);
        if (padding < 1)
            out += char(n & 0xFF);
    }
    return out;
}

} // namespace

void KeyedArchive::encodeText(const std::string& text, const std::string& key)
{
    // Overwrites any earlier entry under the key, data included.
    m_values[key] = Json { { "text", text } };
}

void KeyedArchive::encodeData(std::string_view bytes, const std::string& key)
{
    m_values[key] = Json { { "data", toBase64(bytes) } };
}

bool KeyedArchive::containsValueForKey(const std::string& key) const
{
    return m_values.contains(key);
}

std::optional<std::string> KeyedArchive::decodeText(const std::string& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end() || !found->is_object())
        return std::nullopt;
    const auto text = found->find("text");
    if (text == found->end() || !text->is_string())
        return std::nullopt;
    return text->get<std::string>();
}

std::optional<std::string> KeyedArchive::decodeData(const std::string& key) const
{
    const auto found = m_values.find(key);
    if (found == m_values.end() || !found->is_object())
        return std::nullopt;
    const auto data = found->find("data");
    if (data == found->end() || !data->is_string())
        return std::nullopt;
    // Also none when the stored text is not valid Base64.
    return fromBase64(data->get_ref<const std::string&>());
}

std::string KeyedArchive::archivedData() const
{
    const Json document { { "format", kFormat }, { "version", kVersion }, { "values", m_values } };
    // A text that is not UTF-8 is written with replacement characters rather than refused.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<KeyedArchive> KeyedArchive::fromArchivedData(std::string_view bytes)
{
    const auto document = JsonText::parse(bytes, JsonText::Fragments::Refused);
    // Anything but a JSON object, including text that fails to parse, gives none.
    if (!document || !document->is_object())
        return std::nullopt;
    const auto format = document->find("format");
    const auto version = document->find("version");
    const auto values = document->find("values");
    if (format == document->end() || *format != kFormat || version == document->end() || *version != kVersion
        || values == document->end() || !values->is_object())
        return std::nullopt;
    KeyedArchive archive;
    // The values object is copied whole; its entries are checked only when decoded, and other
    // top-level keys are ignored.
    archive.m_values = *values;
    return archive;
}
