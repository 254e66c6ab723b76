/*
 * Parses an absolute URL text into scheme, host, port, path and query, and escapes texts for use
 * in URLs. fromString first rejects any text that escapeWholeURL would change, since both test
 * each character with kAllowedInURL and each '%' with beginsEscape. It then splits the text from
 * left to right: the scheme before the first ':', the fragment dropped, the query after the first
 * '?', and for the "//" form the authority up to the next '/'. escapeQueryValue is stricter and
 * keeps only unreserved characters.
 */
#include "platform/foundation/URL.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/foundation/HexDigit.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Tests only ASCII letter ranges, whatever the locale, and is constexpr so that the table below
// can be built at compile time.
constexpr bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isUnreserved(char c)
{
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Characters that may stand in a complete URL as they are: the unreserved ones and every delimiter.
constexpr std::array<bool, 256> kAllowedInURL = [] {
    std::array<bool, 256> allowed {};
    // Bytes 128 to 255 become negative chars here and fall in no range of isUnreserved, so every
    // non-ASCII byte stays disallowed.
    for (int c = 0; c < 256; ++c)
        allowed[static_cast<std::size_t>(c)] = isUnreserved(static_cast<char>(c));
    for (const unsigned char c : std::string_view(":/?#[]@!$&'()*+,;="))
        allowed[c] = true;
    return allowed;
}();

// A table rather than a chain of comparisons: every request's URL is checked twice, byte by byte.
bool isAllowedInURL(char c)
{
    // The unsigned cast maps a negative char onto 128 to 255, which keeps the index inside the
    // table.
    return kAllowedInURL[static_cast<unsigned char>(c)];
}

bool beginsEscape(std::string_view text, size_t i)
{
    // Needs two more characters with a non-negative hexDigit each. The bounds test comes first, so
    // text[i + 2] is read only when it exists; a "%4" at the end of a text gives false.
    return i + 2 < text.size() && text[i] == '%' && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0;
}

void appendEscaped(std::string& out, unsigned char byte)
{
    out += '%';
    // High nibble first, then low: byte 0xE4 gives "%E4" and a space (0x20) gives "%20".
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

std::string lowercase(std::string_view text)
{
    std::string out(text);
    // Each char passes through unsigned char, because std::tolower on a negative value other than
    // EOF is undefined.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

std::optional<URL> URL::fromString(std::string_view text)
{
    // A text that still needs escaping is no URL: every character must be allowed, and every '%'
    // must begin an escape.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (!beginsEscape(text, i))
                return std::nullopt;
        } else if (!isAllowedInURL(c)) {
            return std::nullopt;
        }
    }

    // scheme ":"
    const size_t colon = text.find(':');
    // The npos test comes first, so text[0] is read only when the text is not empty.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0]))
        return std::nullopt;
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!(isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    }

    URL url;
    url.m_text = std::string(text);
    // Only the scheme is lowercased; m_text keeps the text exactly as given, fragment included,
    // and operator== compares that text.
    url.m_scheme = lowercase(text.substr(0, colon));
    std::string_view rest = text.substr(colon + 1);

    // Fragment, then query.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    // The fragment is cut first, so a '?' inside it starts no query: in "a:b#x?y" the query stays
    // empty.
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        url.m_query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        url.m_path = slash == std::string_view::npos ? std::string() : std::string(rest.substr(slash));
        // rfind drops everything up to the last '@', so "user:p@ss@host" leaves "host".
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        std::string_view portText;
        if (authority.starts_with('[')) {
            const size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            // A bracketed host keeps its inner text, unbracketed and not lowercased: "[::1]:8080"
            // gives host "::1" and port text "8080".
            url.m_host = std::string(authority.substr(1, close - 1));
            const std::string_view after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after[0] != ':')
                    return std::nullopt;
                portText = after.substr(1);
            }
        } else {
            if (authority.find_first_of("[]") != std::string_view::npos)
                return std::nullopt;
            const size_t portColon = authority.find(':');
            // "host:" leaves an empty port text, so the port stays -1.
            url.m_host = lowercase(authority.substr(0, portColon));
            if (portColon != std::string_view::npos)
                portText = authority.substr(portColon + 1);
        }
        if (!portText.empty()) {
            // With at most five digits std::stoi can neither overflow nor throw; "65536" passes
            // this test and fails the next.
            if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), isDigit))
                return std::nullopt;
            const int port = std::stoi(std::string(portText));
            if (port > 65535)
                return std::nullopt;
            url.m_port = port;
        }
    } else {
        url.m_path = std::string(rest);
    }

    if ((url.m_scheme == "http" || url.m_scheme == "https") && url.m_host.empty())
        return std::nullopt;
    return url;
}

std::string URLEscaping::escapeWholeURL(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Runs of characters that stay are copied whole.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A '%' stays only when it begins an escape, so "100%" becomes "100%25" while "%41" stays
        // as it is.
        if (c == '%' ? beginsEscape(text, i) : isAllowedInURL(c))
            continue;
        out.append(text.substr(runStart, i - runStart));
        appendEscaped(out, static_cast<unsigned char>(c));
        runStart = i + 1;
    }
    out.append(text.substr(runStart));
    return out;
}

std::string URLEscaping::escapeQueryValue(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Delimiters are escaped too: "a b&c=d" gives "a%20b%26c%3Dd".
        if (isUnreserved(c))
            out += c;
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}
