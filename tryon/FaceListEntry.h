#pragma once

#include <cstddef>
#include <optional>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Geometry.h"

// Entries of the try-on screen's per-face lists: points as point texts ("{x, y}") and numbers, both
// of single precision. Reading gives none for an index past the list's end, so a list that fell out
// of step with the views never reaches past its end.
class FaceListEntry {
public:
    FaceListEntry() = delete;

    // Marks a side without a temple in the ear lists.
    static constexpr const char* kPlaceholder = "占位";

    // The point text of `point`, each coordinate kept in single precision.
    [[nodiscard]] static Json pointText(Point point);
    [[nodiscard]] static Json number(float value);

    // The point at `index`; any text that is no point text (the placeholder too) reads (0, 0).
    [[nodiscard]] static std::optional<Point> pointAt(const Json& list, std::size_t index);
    [[nodiscard]] static std::optional<float> numberAt(const Json& list, std::size_t index);
    // Replaces the entry at `index`, if there is one.
    static void replace(Json& list, std::size_t index, Json entry);
};
