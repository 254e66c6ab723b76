#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The design's "mutable lists and dictionaries": one JSON value type everywhere. "Nothing" is the
// JSON null (or an empty optional where a value may be absent).
using Json = nlohmann::json;

class JsonText {
public:
    enum class Fragments { Refused, Allowed };

    // Parses UTF-8 JSON text. With fragments refused only an object or an array is accepted at the
    // top level. Returns nothing when the text does not parse.
    static std::optional<Json> parse(std::string_view text, Fragments fragments = Fragments::Refused);

    // The platform's "%@" text form of a value: a text reads as itself, true reads "1", false "0",
    // numbers in their shortest form, null "(null)"; lists and dictionaries in a property-list form.
    static std::string describe(const Json& value);
    static std::string describe(const Json* value);
};
