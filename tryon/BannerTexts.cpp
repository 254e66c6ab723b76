/*
 * Builds banner texts from JSON values and splits link texts at commas; characters are counted by
 * UTF-8 lead bytes, so a multi-byte character counts once.
 */
#include "tryon/BannerTexts.h"

#include "platform/foundation/Json.h"

#include <vector>

namespace {

// Where each UTF-8 character starts.
std::vector<std::size_t> characterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    // A byte of the form 10xxxxxx continues a character; every other byte starts one.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

} // namespace

std::string BannerTexts::priceTitle(const Json& price)
{
    const std::string text = JsonText::describe(price);
    const auto starts = characterStarts(text);
    if (starts.size() <= 2)
        return {};
    // Cuts before the second-to-last character: "12.5" has starts 0, 1, 2, 3, so the title is the
    // first two bytes, "12".
    return text.substr(0, starts[starts.size() - 2]);
}

std::string BannerTexts::message(const Json& modelNumber)
{
    return "编号：" + JsonText::describe(modelNumber) + "   含镜片     ";
}

std::string BannerTexts::linkPiece(const std::string& linkPair, long long index)
{
    if (index < 0)
        return {};
    std::size_t start = 0;
    for (long long piece = 0;; ++piece) {
        const std::size_t comma = linkPair.find(',', start);
        if (piece == index)
            return linkPair.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos)
            return {};
        start = comma + 1;
    }
}
