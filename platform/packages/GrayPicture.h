#pragma once

#include <cstdint>
#include <vector>

class Picture;

// A picture's displayed pixels as 8-bit luminance, row after row without padding: what the face
// cascades scan.
struct GrayPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> luma;

    [[nodiscard]] static GrayPicture from(const Picture& picture);
};
