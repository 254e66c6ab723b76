#include "platform/packages/ShareOutbox.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

// How many numbered names a post tries when another post already holds its time's name.
constexpr int kNameAttempts = 100;

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Writes the bytes to a new file and syncs it to the disk; an empty text on success.
std::string writeDurably(const fs::path& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError("cannot create " + path.filename().string());
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const std::string error = systemError("cannot write " + path.filename().string());
            ::close(fd);
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const std::string error = systemError("cannot sync " + path.filename().string());
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0)
        return systemError("cannot close " + path.filename().string());
    return {};
}

// Syncs a folder, so that the names made or renamed in it are on the disk too.
std::string syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemError("cannot open the folder " + folder.filename().string());
    const int result = ::fsync(fd);
    const std::string error = result != 0 ? systemError("cannot sync the folder " + folder.filename().string()) : "";
    ::close(fd);
    return error;
}

bool isPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

bool isHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.empty() || name.front() == '.';
}

std::string randomSuffix()
{
    std::random_device device;
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", device(), device());
    return text;
}

} // namespace

ShareOutbox::ShareOutbox(fs::path root)
    : m_root(std::move(root))
{
}

fs::path ShareOutbox::defaultRoot()
{
    // Beside the user-defaults file, in the application's own data folder.
    return UserDefaults::defaultPath().parent_path() / "outbox";
}

std::string ShareOutbox::timeName(std::chrono::system_clock::time_point time)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000 - (micros % 1000000 < 0 ? 1 : 0));
    const long fraction = static_cast<long>(((micros % 1000000) + 1000000) % 1000000);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%06ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
        utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

ShareOutbox::Result ShareOutbox::write(const std::string& network, Json post,
    std::optional<std::string_view> pngBytes, std::chrono::system_clock::time_point time) const
{
    if (!isPlainName(network))
        return {std::nullopt, "refused network name"};
    if (!post.is_object())
        return {std::nullopt, "a post must be a JSON object"};
    const std::string name = timeName(time);
    post["network"] = network;
    post["time"] = name;

    const fs::path parent = m_root / network;
    std::error_code error;
    fs::create_directories(parent, error);
    if (error)
        return {std::nullopt, "cannot make the outbox folder: " + error.message()};

    // Hidden until whole: readers skip names that begin with a dot.
    const fs::path partial = parent / ("." + name + "-" + std::to_string(::getpid()) + "-" + randomSuffix());
    if (!fs::create_directory(partial, error) || error)
        return {std::nullopt, "cannot make the post's folder: " + error.message()};
    auto fail = [&](std::string message) {
        std::error_code ignored;
        fs::remove_all(partial, ignored);
        return Result {std::nullopt, std::move(message)};
    };

    if (pngBytes) {
        if (auto problem = writeDurably(partial / kPictureFileName, *pngBytes); !problem.empty())
            return fail(problem);
    }
    if (auto problem = writeDurably(partial / kPostFileName, post.dump(2, ' ', false, Json::error_handler_t::replace)); !problem.empty())
        return fail(problem);
    if (auto problem = syncFolder(partial); !problem.empty())
        return fail(problem);

    // rename() will not put a folder over a folder that holds a post, so a post written in the same
    // microsecond takes the next numbered name instead.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path final = parent / (attempt == 0 ? name : name + "-" + std::to_string(attempt));
        if (::rename(partial.c_str(), final.c_str()) == 0) {
            // The post is whole and in place either way; a failed sync only risks its name after a
            // power cut, which leaves no half post behind.
            if (auto problem = syncFolder(parent); !problem.empty())
                Log::write("outbox: " + problem);
            return {final, {}};
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return fail(systemError("cannot put the post in place"));
    }
    return fail("too many posts at the same time");
}

std::vector<fs::path> ShareOutbox::posts() const
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator networks(m_root, error), end; !error && networks != end; networks.increment(error)) {
        if (isHidden(networks->path()) || !networks->is_directory(error))
            continue;
        std::error_code inner;
        for (fs::directory_iterator posts(networks->path(), inner), last; !inner && posts != last; posts.increment(inner)) {
            if (!isHidden(posts->path()) && posts->is_directory(inner))
                found.push_back(posts->path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}
