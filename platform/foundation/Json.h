#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonFwd.h"

class JsonText {
public:
    enum class Fragments { Refused, Allowed };

    // Lists and dictionaries nest at most this deep in a parsed value. Copying, comparing and
    // writing a value out recurse once per level, so a deeper text is refused rather than trusted.
    static constexpr std::size_t kMaxDepth = 128;

    // Parses UTF-8 JSON text. With fragments refused only an object or an array is accepted at the
    // top level. Returns nothing when the text does not parse or nests deeper than kMaxDepth; the
    // value must be the whole text (white space aside): anything after it, NUL bytes too, is malformed.
    static std::optional<Json> parse(std::string_view text, Fragments fragments = Fragments::Refused);

    // The platform's "%@" text form of a value: a text reads as itself, true reads "1", false "0",
    // numbers in their shortest form, null "(null)"; lists and dictionaries in a property-list form.
    // Safe on any value: lists and dictionaries deeper than kMaxDepth read "(...)" and "{...}".
    static std::string describe(const Json& value);
    static std::string describe(const Json* value);
};
