/*
 * Reads a whole file in one go when its size is within a limit, giving Read, TooLarge, or
 * Unreadable when the file cannot be opened or sized.
 */
#include "platform/foundation/BoundedFileRead.h"

#include <fstream>

BoundedFileRead BoundedFileRead::of(const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    BoundedFileRead result;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
        return result;
    result.size = static_cast<std::uintmax_t>(size);
    if (result.size > maxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(result.bytes.data(), static_cast<std::streamsize>(result.bytes.size()));
    // Keeps only the bytes actually read, so a file that shrank after opening leaves no unread
    // tail.
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    result.status = Status::Read;
    return result;
}
