#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The pictures of a shop data folder (the stand-in shop server's shop.json): for every frame of
// every category its grid picture, and for every frame-picture lookup record the frame front at
// "url_small_glass" and the temple beside it, with "+" four characters before the end of the path
// (the place where the application looks for it). Only the paths the data names are written, each
// under the data folder's public folder, from where the server hands them out.
class ShopPictures {
public:
    struct Summary {
        int written = 0;
        int unchanged = 0;
        std::vector<std::string> errors;
        // One line per frame front: its path and where the temples attach, for the log.
        std::vector<std::string> attachments;
    };

    explicit ShopPictures(std::filesystem::path folder);

    Summary generate() const;

    // The temple picture's path for a frame picture's path.
    static std::string templePath(const std::string& framePath);

private:
    std::filesystem::path m_folder;
};
