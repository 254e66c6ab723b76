#pragma once

#include <QImage>

#include <filesystem>
#include <string>

// Writes generated pictures as PNG. A file whose bytes would not change is left alone, so a
// regeneration touches nothing that is already up to date.
class PictureFile {
public:
    enum class Outcome { Written, Unchanged, Failed };

    static Outcome writePng(const QImage& image, const std::filesystem::path& file, std::string& error);
};
