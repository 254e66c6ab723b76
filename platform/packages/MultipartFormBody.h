#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A multipart/form-data request body (RFC 7578): text fields and files, in the order added. The
// boundary is chosen when the body is built, so that it appears in no part.
class MultipartFormBody {
public:
    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string bytes);
    // Adds the other body's parts after this one's.
    void append(const MultipartFormBody& other);

    struct Built {
        std::string contentType; // "multipart/form-data; boundary=..."
        std::string body;
    };
    [[nodiscard]] Built build() const;

private:
    struct Part {
        std::string name;
        std::string fileName; // empty for a text field
        std::string contentType;
        std::string bytes;
    };
    [[nodiscard]] bool appearsInAnyPart(std::string_view boundary) const;

    std::vector<Part> m_parts;
};
