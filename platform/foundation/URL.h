#pragma once

#include <optional>
#include <string>
#include <string_view>

// An absolute URL that parsed: a scheme, and for http(s) a host. A text that does not parse gives
// no URL (std::nullopt), never a half-valid one.
class URL {
public:
    static std::optional<URL> fromString(std::string_view text);

    [[nodiscard]] const std::string& absoluteString() const { return m_text; }
    [[nodiscard]] const std::string& scheme() const { return m_scheme; }
    [[nodiscard]] const std::string& host() const { return m_host; }
    [[nodiscard]] int port() const { return m_port; } // -1 when the URL names none
    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::string& query() const { return m_query; } // without the '?'
    [[nodiscard]] bool isFileURL() const { return m_scheme == "file"; }

    bool operator==(const URL& other) const { return m_text == other.m_text; }

private:
    URL() = default;
    std::string m_text;
    std::string m_scheme;
    std::string m_host;
    int m_port = -1;
    std::string m_path;
    std::string m_query;
};

class URLEscaping {
public:
    // Escapes a complete URL text the way the platform escapes a whole URL string: every UTF-8 byte
    // that may not stand in a URL (space, non-ASCII, '"', '<', '>', '\\', '^', '`', '{', '|', '}', and a
    // '%' that does not begin a valid %XX escape) becomes %XX; delimiters and other allowed characters
    // (':', '/', '?', '#', '[', ']', '@', '!', '$', '&', '\'', '(', ')', '*', '+', ',', ';', '=', '-',
    // '.', '_', '~', letters, digits) stay. An existing %XX escape stays as it is, so text escaped
    // once is never escaped twice.
    static std::string escapeWholeURL(std::string_view text);

    // Escapes a value for one query component: everything but the unreserved characters
    // (letters, digits, '-', '.', '_', '~') becomes %XX, so '&', '=', '+', '#', '%' and space inside
    // the value cannot change the query.
    static std::string escapeQueryValue(std::string_view value);
};
