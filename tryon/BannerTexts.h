#pragma once

#include <cstddef>
#include <string>

#include "platform/foundation/JsonFwd.h"

// The texts of the product banner and the choice of a product link, from the values a glasses
// grid hands over (texts or numbers, as the server sent them).
class BannerTexts {
public:
    BannerTexts() = delete;

    static constexpr const char* kPriceSign = "￥";

    // The price's text form without its last two characters (the cents of "198.00" leave
    // "198."); a text shorter than that gives an empty title. Counted in characters, not bytes.
    [[nodiscard]] static std::string priceTitle(const Json& price);
    // "编号：<model>   含镜片     ".
    [[nodiscard]] static std::string message(const Json& modelNumber);
    // The piece at `index` of the link pair split at every ","; empty when the pair has no such
    // piece (no ",", a negative index, or an index past the pieces).
    [[nodiscard]] static std::string linkPiece(const std::string& linkPair, long long index);
};
