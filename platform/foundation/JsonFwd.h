#pragma once

#include <nlohmann/json_fwd.hpp>

// The design's "mutable lists and dictionaries": one JSON value type everywhere. "Nothing" is the
// JSON null (or an empty optional where a value may be absent).
//
// Headers that only pass values along by reference or pointer include this one; code that builds,
// reads or copies values includes platform/foundation/Json.h, which brings the whole type.
using Json = nlohmann::json;
