#pragma once

#include <compare>

// A row (or item) within a section of a table or collection view.
struct IndexPath {
    int section = 0;
    int row = 0;

    // A collection view's name for the row.
    [[nodiscard]] int item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
};
