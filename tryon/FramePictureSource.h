#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Picture.h"

class SmallGlassEntity;
class UserDefaults;

// Where the try-on screen gets a frame's two pictures: it asks the shop's get_small_glass.php where
// the frame picture lies, downloads it (and the temple picture beside it, whose path has a "+" four
// characters before its end), and keeps the downloaded bytes in the user-defaults store under the
// picture name and the name followed by "Tui", so a frame tried once needs no download again.
//
// Only bytes that decode as a picture are kept: an error page must not stand in for a frame for
// ever. A lookup that fails (no answer in time, no JSON object, no "url_small_glass") gives no
// picture. Both calls wait on the network: background threads only. Safe from any thread.
class FramePictureSource {
public:
    // The frame picture of one lookup, and the record decoded from the lookup's reply (nothing when
    // the reply did not make one).
    struct FramePicture {
        std::optional<Picture> picture;
        std::shared_ptr<SmallGlassEntity> entity;
    };

    static constexpr double kLookupTimeoutSeconds = 10;
    static constexpr const char* kTempleKeySuffix = "Tui";

    // `shopRoot` is the shop server's root with its trailing "/" ("http://www.shop.example/").
    FramePictureSource(std::string shopRoot, UserDefaults& store, double lookupTimeoutSeconds = kLookupTimeoutSeconds);
    // The shop of Settings and the standard store.
    static FramePictureSource standard();

    // Looks the name up on every call (its record is always fresh); downloads only when the store
    // holds no frame picture under the name. A failed lookup gives no picture, even a stored one.
    [[nodiscard]] FramePicture framePicture(const std::string& pictureName) const;
    // Reads the store first and looks up and downloads only when it holds no temple picture, so a
    // stored temple picture needs no lookup at all.
    [[nodiscard]] std::optional<Picture> templePicture(const std::string& pictureName) const;

    // Both pictures of a frame, as a fitting needs them: the frame picture first, then the temple.
    struct FittingPictures {
        FramePicture frame;
        std::optional<Picture> temple;
    };
    [[nodiscard]] FittingPictures fittingPictures(const std::string& pictureName) const;

    // "a/b.png" gives "a/b+.png", "a/b.jpeg" gives "a/b.+jpeg"; a path under four bytes gives none.
    [[nodiscard]] static std::optional<std::string> templePath(const std::string& framePath);
    // The lookup address of a picture name, the name escaped as one query value.
    [[nodiscard]] std::string lookupURL(const std::string& pictureName) const;

private:
    // The parsed reply of the lookup, or none when it failed; the reason goes to the log.
    [[nodiscard]] std::optional<Json> lookUp(const std::string& pictureName) const;
    // The path of the frame picture in a reply, or none when the reply names none.
    [[nodiscard]] static std::optional<std::string> framePath(const Json& reply);
    // Downloads the picture at `path` under the shop's root and keeps its bytes under `key` when
    // they are a picture.
    [[nodiscard]] std::optional<Picture> download(const std::string& path, const std::string& key) const;
    [[nodiscard]] std::optional<Picture> cached(const std::string& key) const;

    std::string m_shopRoot;
    UserDefaults& m_store;
    double m_lookupTimeout;
};
