/*
 * Turns the collected parts into one multipart/form-data body. build() picks a random boundary and
 * retries until no part's bytes contain it. It then writes each part's headers and bytes after a
 * boundary line and ends with the closing boundary. The same boundary goes into the returned
 * content type.
 */
#include "platform/packages/MultipartFormBody.h"

#include <random>

namespace {

// Names and file names sit inside a quoted header parameter: a quote or a line break there would
// end the parameter or the header, so they are percent-encoded as browsers do.
std::string quotedParameter(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '"': out += "%22"; break;
        case '\r': out += "%0D"; break;
        case '\n': out += "%0A"; break;
        default: out += c;
        }
    }
    return out;
}

// A fixed prefix plus 24 random hex digits, so build() rarely needs a second try.
std::string randomBoundary(std::mt19937_64& generator)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string boundary = "tingxi-form-";
    for (int i = 0; i < 24; ++i)
        boundary += kDigits[generator() % 16];
    return boundary;
}

}

void MultipartFormBody::addField(std::string name, std::string value)
{
    m_parts.push_back({ std::move(name), {}, {}, std::move(value) });
}

void MultipartFormBody::addFile(std::string name, std::string fileName, std::string contentType, std::string bytes)
{
    m_parts.push_back({ std::move(name), std::move(fileName), std::move(contentType), std::move(bytes) });
}

void MultipartFormBody::append(const MultipartFormBody& other)
{
    m_parts.insert(m_parts.end(), other.m_parts.begin(), other.m_parts.end());
}

// Only the part bodies are searched for the boundary.
bool MultipartFormBody::appearsInAnyPart(std::string_view boundary) const
{
    for (const Part& part : m_parts) {
        if (part.bytes.find(boundary) != std::string::npos)
            return true;
    }
    return false;
}

MultipartFormBody::Built MultipartFormBody::build() const
{
    // Seeded afresh from std::random_device on each build, so two builds of the same parts give
    // different boundaries.
    std::mt19937_64 generator { std::random_device {}() };
    std::string boundary = randomBoundary(generator);
    while (appearsInAnyPart(boundary))
        boundary = randomBoundary(generator);

    std::string body;
    for (const Part& part : m_parts) {
        body += "--" + boundary + "\r\n";
        // The name is always written, even when empty; a filename is added only when one was
        // given.
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(part.name) + "\"";
        if (!part.fileName.empty())
            body += "; filename=\"" + quotedParameter(part.fileName) + "\"";
        body += "\r\n";
        if (!part.contentType.empty())
            body += "Content-Type: " + part.contentType + "\r\n";
        // The blank line ends the part's headers; the CRLF after the bytes belongs to the next
        // boundary line.
        body += "\r\n";
        body += part.bytes;
        body += "\r\n";
    }
    // The closing boundary has two extra dashes; with no parts, the body is this line alone.
    body += "--" + boundary + "--\r\n";
    return { "multipart/form-data; boundary=" + boundary, std::move(body) };
}
