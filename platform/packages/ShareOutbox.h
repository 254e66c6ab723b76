#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/JsonFwd.h"

// Where shares go on a machine that reaches no network: one folder per post,
// <root>/<network>/<time>/ holding post.json and, when the post has a picture, picture.png.
//
// A post is written whole into a hidden folder beside its final place, each file synced to the
// disk, and then renamed into place, so a reader (or a program killed half-way through the write)
// never sees part of a post: a folder in the outbox either holds a whole post or is hidden.
// Safe from any thread; separate writers never share a folder.
class ShareOutbox {
public:
    static constexpr const char* kPostFileName = "post.json";
    static constexpr const char* kPictureFileName = "picture.png";

    explicit ShareOutbox(std::filesystem::path root);
    // $XDG_DATA_HOME/tingxi/outbox (by default ~/.local/share/tingxi/outbox), read at every call.
    [[nodiscard]] static std::filesystem::path defaultRoot();

    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

    struct Result {
        std::optional<std::filesystem::path> folder; // the post's folder once in place
        std::string error;                            // what went wrong otherwise
    };
    // Writes `post` (a JSON object, to which "network" and "time" are added) and the PNG bytes.
    // `network` must be a plain name ([a-z0-9-]); anything else is refused.
    [[nodiscard]] Result write(const std::string& network, Json post, std::optional<std::string_view> pngBytes,
        std::chrono::system_clock::time_point time) const;

    // The folders of every whole post, by network and then by time.
    [[nodiscard]] std::vector<std::filesystem::path> posts() const;

    // The folder name of a post written at `time`: UTC, to the microsecond ("20261214T121721.123456Z").
    [[nodiscard]] static std::string timeName(std::chrono::system_clock::time_point time);

private:
    std::filesystem::path m_root;
};
