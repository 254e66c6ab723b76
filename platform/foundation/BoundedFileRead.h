#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// A whole file read only when it is no larger than its reader allows. Never reads more than the
// size the file had when opened, so a file that grows meanwhile cannot make it read more.
struct BoundedFileRead {
    enum class Status { Read, Unreadable, TooLarge };

    Status status = Status::Unreadable;
    std::string bytes;       // with Read: what was read
    std::uintmax_t size = 0; // the file's size when opened (Read and TooLarge)

    static BoundedFileRead of(const std::filesystem::path& path, std::uintmax_t maxBytes);
};
