#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Header field names compare without regard to ASCII case.
[[nodiscard]] bool isSameHeaderName(std::string_view a, std::string_view b);

// A request to load: a URL (or none, which fails when sent), method, header fields, body, time-out.
class URLRequest {
public:
    // Whether the session follows the server's redirects. A request with a body follows them only
    // within its own origin (scheme, host and port) in any case: the body and the header fields
    // were meant for that origin alone.
    enum class Redirects { Followed, NotFollowed };

    URLRequest() = default;
    explicit URLRequest(std::optional<URL> url, double timeoutSeconds = 60.0)
        : m_url(std::move(url)), m_timeout(timeoutSeconds) { }

    [[nodiscard]] const std::optional<URL>& url() const { return m_url; }
    void setURL(std::optional<URL> url) { m_url = std::move(url); }

    [[nodiscard]] const std::string& method() const { return m_method; }
    void setMethod(std::string method) { m_method = std::move(method); }

    [[nodiscard]] const std::optional<std::string>& body() const { return m_body; }
    void setBody(std::optional<std::string> body) { m_body = std::move(body); }

    [[nodiscard]] double timeout() const { return m_timeout; }
    void setTimeout(double seconds) { m_timeout = seconds; }

    // The most bytes of body the answer may bring, counted after any content decoding; a larger one
    // fails with URLError::kDataLengthExceedsMaximum. 0 (the default) takes Settings' maxReplyBytes().
    [[nodiscard]] std::size_t maximumBodySize() const { return m_maximumBodySize; }
    void setMaximumBodySize(std::size_t bytes) { m_maximumBodySize = bytes; }

    // NotFollowed: a redirect comes back as the answer itself (its 3xx status and Location field).
    [[nodiscard]] Redirects redirects() const { return m_redirects; }
    void setRedirects(Redirects redirects) { m_redirects = redirects; }

    // Header fields in the order they were first set; names compare case-insensitively.
    [[nodiscard]] const HeaderFields& headerFields() const { return m_headers; }
    [[nodiscard]] std::optional<std::string> valueForHeaderField(const std::string& name) const;
    // Replaces the field's value.
    void setValue(const std::string& value, const std::string& name);
    // Adds a value to the field: a field that already holds one gets "old,new".
    void addValue(const std::string& value, const std::string& name);

private:
    std::optional<URL> m_url;
    std::string m_method = "GET";
    std::optional<std::string> m_body;
    double m_timeout = 60.0;
    std::size_t m_maximumBodySize = 0;
    Redirects m_redirects = Redirects::Followed;
    HeaderFields m_headers;
};

// What the server answered: status, header fields (in the order received) and the final URL.
struct URLResponse {
    int statusCode = 0;
    HeaderFields headerFields;
    std::string url;
    [[nodiscard]] std::optional<std::string> valueForHeaderField(const std::string& name) const;
};

// The outcome of one request: either a response with its body, or an error.
struct URLResult {
    std::optional<URLResponse> response;
    std::string body;
    std::optional<URLError> error;
    [[nodiscard]] bool ok() const { return !error && response.has_value(); }
};
