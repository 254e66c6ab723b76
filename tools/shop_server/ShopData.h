#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One frame of a category as the page reply lists it. Links may hold "{base}", which the server
// replaces with its own base URL so that a sample shop works on any port.
struct ShopFrame {
    std::string picture;
    std::string price;
    std::string bn;
    std::string goodsId;
    std::string marketplaceLink;
    std::string shopLink;
};

struct ShopCategory {
    std::string title;
    std::vector<ShopFrame> frames;
};

struct ShopStar {
    std::string name;
    std::vector<std::string> photos; // paths relative to the public folder
};

// One entry of the star name list: an index letter and its stars, in the file's order.
struct ShopStarGroup {
    std::string index;
    std::vector<ShopStar> stars;
};

// The shop's catalogue as read from the data folder's shop.json; every reply of the stand-in
// server is built from it. Loading checks the whole file so that a broken data set is reported at
// start-up, not as odd replies later.
class ShopData {
public:
    static constexpr const char* kFileName = "shop.json";
    // The folder inside the data folder whose files (pictures, pages) the server hands out; every
    // picture path in the data is relative to it. shop.json itself, with the service keys, and the
    // product template stay outside it.
    static constexpr const char* kPublicFolder = "public";

    // Reads and checks <folder>/shop.json; on failure returns nothing and says why in `error`.
    static std::optional<ShopData> load(const std::filesystem::path& folder, std::string& error);
    // Checks a parsed document; the same rules as load().
    static std::optional<ShopData> fromJson(const nlohmann::json& document, std::string& error);

    [[nodiscard]] const std::vector<ShopCategory>& categories() const { return m_categories; }
    [[nodiscard]] const ShopCategory* categoryNamed(const std::string& title) const;
    [[nodiscard]] const std::vector<ShopStarGroup>& starGroups() const { return m_starGroups; }
    [[nodiscard]] const ShopStar* starNamed(const std::string& name) const;
    [[nodiscard]] const ShopFrame* frameWithGoodsId(const std::string& goodsId) const;
    // The frame-picture lookup record of a picture path: "url_small_glass" and optional corner fields.
    [[nodiscard]] const nlohmann::json* smallGlassRecord(const std::string& picture) const;
    [[nodiscard]] const std::string& shareContent() const { return m_shareContent; }
    [[nodiscard]] const std::string& faceKey() const { return m_faceKey; }

private:
    std::vector<ShopCategory> m_categories;
    std::vector<ShopStarGroup> m_starGroups;
    std::map<std::string, nlohmann::json> m_smallGlass;
    std::string m_shareContent;
    std::string m_faceKey;
};
