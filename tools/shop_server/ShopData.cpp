/*
 * Reads shop.json and checks all of it, turning it into the categories, star groups, frame-picture
 * lookup and two texts that ShopData holds. The small helpers each fetch one member and throw
 * Invalid with a message prefixed by where in the document they were looking. fromJson catches
 * that, and any library exception, in one place and reports the message through the error
 * argument. Checks run in document order (categories, stars, small_glass, then the two texts), so
 * the first problem in that order is the one reported. The lookups after loading scan linearly and
 * return the first match.
 */
#include "tools/shop_server/ShopData.h"

#include <array>
#include <fstream>
#include <set>
#include <sstream>

using nlohmann::json;

namespace {

// The optional fields of a frame-picture lookup record besides "url_small_glass"; all texts.
constexpr std::array<const char*, 13> kCornerFields = {
    "glass_size",
    "upper_left_x",
    "upper_left_y",
    "lower_left_x",
    "lower_left_y",
    "upper_right_x",
    "upper_right_y",
    "lower_right_x",
    "lower_right_y",
    "upper_left_x_cemian",
    "upper_left_y_cemian",
    "upper_right_x_cemian",
    "upper_right_y_cemian",
};

// Thrown only inside this file and caught in fromJson; reason is the full message handed back to
// the caller.
struct Invalid {
    std::string reason;
};

const json& member(const json& object, const char* key, const std::string& where)
{
    // A non-object value, such as a number in a list of frames, is reported as missing the key
    // rather than as the wrong type.
    if (!object.is_object() || !object.contains(key))
        throw Invalid { where + ": missing \"" + key + "\"" };
    return object.at(key);
}

std::string text(const json& object, const char* key, const std::string& where)
{
    const json& value = member(object, key, where);
    if (!value.is_string())
        throw Invalid { where + ": \"" + key + "\" is not a text" };
    // Empty texts pass here; callers that need content use nonEmptyText.
    return value.get<std::string>();
}

std::string nonEmptyText(const json& object, const char* key, const std::string& where)
{
    std::string value = text(object, key, where);
    if (value.empty())
        throw Invalid { where + ": \"" + key + "\" is empty" };
    return value;
}

const json& list(const json& object, const char* key, const std::string& where)
{
    const json& value = member(object, key, where);
    if (!value.is_array())
        throw Invalid { where + ": \"" + key + "\" is not a list" };
    return value;
}

// Paths in the data are served from the public folder: relative, no "..", no empty segment.
std::string relativePath(const json& object, const char* key, const std::string& where)
{
    std::string path = nonEmptyText(object, key, where);
    std::istringstream segments(path);
    std::string segment;
    // front() is safe because nonEmptyText refused an empty path.
    bool bad = path.front() == '/' || path.find('\\') != std::string::npos;
    // Splitting on '/' catches "a//b" (empty segment) and "a/../b". getline yields no segment
    // after a final '/', so "a/" would pass the loop and needs the explicit check below.
    while (!bad && std::getline(segments, segment, '/'))
        bad = segment.empty() || segment == "." || segment == "..";
    if (bad || path.back() == '/')
        throw Invalid { where + ": \"" + key + "\" is not a plain relative path: " + path };
    return path;
}

// The application splits the link pair "marketplace,shop" at the comma.
std::string link(const json& object, const char* key, const std::string& where)
{
    std::string value = text(object, key, where);
    if (value.find(',') != std::string::npos)
        throw Invalid { where + ": \"" + key + "\" holds a comma" };
    return value;
}

ShopFrame readFrame(const json& entry, const std::string& where)
{
    // Braced initialisation evaluates the fields left to right, so the first bad field in this
    // order is the one reported; the two links map onto marketplaceLink and shopLink.
    return ShopFrame {
        relativePath(entry, "picture", where),
        text(entry, "price", where),
        text(entry, "bn", where),
        nonEmptyText(entry, "goodsid", where),
        link(entry, "taobao_url", where),
        link(entry, "web_url", where),
    };
}

json readSmallGlass(const json& record, const std::string& where)
{
    if (!record.is_object())
        throw Invalid { where + " is not an object" };
    json result = json::object();
    // The result keeps only url_small_glass and the known corner fields; any other key is refused
    // rather than passed on into the server's replies.
    result["url_small_glass"] = relativePath(record, "url_small_glass", where);
    for (const auto& [key, value] : record.items()) {
        if (key == "url_small_glass")
            continue;
        bool known = false;
        for (const char* field : kCornerFields)
            known = known || key == field;
        if (!known)
            throw Invalid { where + ": unknown field \"" + key + "\"" };
        if (!value.is_string())
            throw Invalid { where + ": \"" + key + "\" is not a text" };
        result[key] = value;
    }
    return result;
}

} // namespace

std::optional<ShopData> ShopData::load(const std::filesystem::path& folder, std::string& error)
{
    const auto file = folder / kFileName;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    // Parsing without exceptions turns broken JSON into a discarded value, reported as one short
    // message.
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) {
        error = file.string() + " is not JSON";
        return std::nullopt;
    }
    return fromJson(document, error);
}

std::optional<ShopData> ShopData::fromJson(const json& document, std::string& error)
{
    ShopData data;
    try {
        if (!document.is_object())
            throw Invalid { "the document is not an object" };

        // Category titles and goods ids must be unique. The goods id set spans all categories, so
        // the same id in two categories is refused too, which lets frameWithGoodsId find at most
        // one frame.
        std::set<std::string> titles;
        std::set<std::string> goodsIds;
        for (const json& category : list(document, "categories", "shop")) {
            ShopCategory entry;
            entry.title = nonEmptyText(category, "title", "category");
            const std::string where = "category " + entry.title;
            if (!titles.insert(entry.title).second)
                throw Invalid { where + " appears twice" };
            for (const json& frame : list(category, "frames", where)) {
                entry.frames.push_back(readFrame(frame, where + " frame"));
                if (!goodsIds.insert(entry.frames.back().goodsId).second)
                    throw Invalid { where + ": goods id " + entry.frames.back().goodsId + " appears twice" };
            }
            data.m_categories.push_back(std::move(entry));
        }

        // Star names must be unique across all groups, which lets starNamed find at most one.
        std::set<std::string> names;
        for (const json& group : list(document, "stars", "shop")) {
            ShopStarGroup entry;
            entry.index = nonEmptyText(group, "index", "star group");
            const std::string where = "star group " + entry.index;
            for (const json& star : list(group, "names", where)) {
                ShopStar person;
                person.name = nonEmptyText(star, "name", where);
                if (!names.insert(person.name).second)
                    throw Invalid { where + ": star " + person.name + " appears twice" };
                for (const json& photo : list(star, "photos", where + " " + person.name)) {
                    // Each photo is wrapped in a one-member object so relativePath can check it
                    // like any other field; a photo that is not a text is refused as not a text.
                    person.photos.push_back(relativePath(json { { "photo", photo } }, "photo", where + " " + person.name));
                }
                entry.stars.push_back(std::move(person));
            }
            data.m_starGroups.push_back(std::move(entry));
        }

        const json& lookup = member(document, "small_glass", "shop");
        if (!lookup.is_object())
            throw Invalid { "shop: \"small_glass\" is not an object" };
        // Keys of small_glass are the picture paths the lookup is asked for; they are stored as
        // written, and only their records are checked.
        for (const auto& [picture, record] : lookup.items())
            data.m_smallGlass[picture] = readSmallGlass(record, "small_glass " + picture);

        // Both texts may be empty.
        data.m_shareContent = text(document, "share_content", "shop");
        data.m_faceKey = text(document, "face_key", "shop");
    } catch (const Invalid& invalid) {
        error = invalid.reason;
        return std::nullopt;
    } catch (const json::exception& failure) {
        error = failure.what();
        return std::nullopt;
    }
    return data;
}

const ShopCategory* ShopData::categoryNamed(const std::string& title) const
{
    for (const auto& category : m_categories) {
        if (category.title == title)
            return &category;
    }
    return nullptr;
}

const ShopStar* ShopData::starNamed(const std::string& name) const
{
    for (const auto& group : m_starGroups) {
        for (const auto& star : group.stars) {
            if (star.name == name)
                return &star;
        }
    }
    return nullptr;
}

const ShopFrame* ShopData::frameWithGoodsId(const std::string& goodsId) const
{
    for (const auto& category : m_categories) {
        for (const auto& frame : category.frames) {
            if (frame.goodsId == goodsId)
                return &frame;
        }
    }
    return nullptr;
}

const json* ShopData::smallGlassRecord(const std::string& picture) const
{
    const auto found = m_smallGlass.find(picture);
    return found == m_smallGlass.end() ? nullptr : &found->second;
}
