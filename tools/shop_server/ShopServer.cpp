#include "tools/shop_server/ShopServer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/HexDigit.h"
#include "tools/shop_server/ShopData.h"
#include "tools/stand_in_http/StandInHttpServer.h"

using nlohmann::json;

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// Read from the data folder root, outside the public folder, so it cannot be fetched as a plain
// file.
constexpr const char* kProductTemplate = "product_template.html";
constexpr int kMaxPageSize = 100;

// A request the server refuses: the status and the reason it puts into the JSON refusal.
struct Refusal {
    // 400 for a malformed request, 403 for a path outside the public folder, 404 for an unknown
    // item.
    int status;
    std::string reason;
};

// Reasons quote what the client sent, which need not be UTF-8: never let that stop the reply.
std::string jsonText(const json& value)
{
    // Compact output with no indentation; bytes that are not valid UTF-8 become replacement
    // characters instead of making dump throw.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string refusalBody(const std::string& reason)
{
    // Every refusal has the same shape: success and result both 0, and the reason under
    // falseReason.
    return jsonText(json { { "success", 0 }, { "result", 0 }, { "falseReason", reason } });
}

// Form decoding of one query component: %XX and '+' for a space. A broken escape is refused
// rather than guessed at.
std::string decodeComponent(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both hex digits must exist, and at index i the escape needs i+1 and i+2, so a "%4"
            // at the end or "%zz" is refused. For "a%20b+c" the result is "a b c".
            const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw Refusal { 400, "malformed percent escape in the query" };
            // Any byte can result, including NUL or bytes that are not UTF-8; jsonText copes with
            // the latter when the value is echoed back.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The query of one request, decoded; each parameter may appear once.
class Query {
public:
    explicit Query(std::string_view raw)
    {
        while (!raw.empty()) {
            // end is clamped to the size when there is no '&', so end + 1 never wraps and
            // remove_prefix at most empties the view.
            const size_t end = std::min(raw.find('&'), raw.size());
            const std::string_view pair = raw.substr(0, end);
            raw.remove_prefix(std::min(end + 1, raw.size()));
            // Empty pairs from "a=1&&b=2" or a trailing '&' are skipped; a name with no '=' gets
            // an empty value.
            if (!pair.empty()) {
                const size_t equals = pair.find('=');
                std::string name = decodeComponent(pair.substr(0, equals));
                std::string value = equals == std::string_view::npos ? std::string() : decodeComponent(pair.substr(equals + 1));
                // Names are compared after decoding, so "a" and "%61" count as the same parameter;
                // a repeat is refused even when it has the same value.
                if (m_values.count(name))
                    throw Refusal { 400, "repeated parameter " + name };
                m_values.emplace(std::move(name), std::move(value));
            }
        }
    }

    // Refuses any parameter outside `allowed`, then any of `required` that is missing.
    void expect(std::initializer_list<std::string_view> allowed, std::initializer_list<std::string_view> required) const
    {
        // Unknown names are checked first, so a request with both a stray and a missing parameter
        // is refused for the stray one.
        for (const auto& [name, value] : m_values) {
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
                throw Refusal { 400, "unknown parameter " + name };
        }
        for (const auto name : required) {
            if (!m_values.count(std::string(name)))
                throw Refusal { 400, "missing parameter " + std::string(name) };
        }
    }

    [[nodiscard]] const std::string& operator[](const std::string& name) const
    {
        // An absent parameter reads as this static empty string, whose reference stays valid;
        // endpoints call expect first when they need the value.
        static const std::string kNone;
        const auto found = m_values.find(name);
        return found == m_values.end() ? kNone : found->second;
    }

private:
    std::map<std::string, std::string> m_values;
};

int nonNegativeInteger(const std::string& text, const std::string& name)
{
    int value = -1;
    // from_chars takes no plus sign, space or trailing text here: "+3", " 3" and "3x" are refused.
    // "-3" parses but fails the sign check, and a number too large for int returns an error
    // status.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size() || value < 0)
        throw Refusal { 400, "parameter " + name + " is not a whole number: " + text };
    return value;
}

// Escapes a relative path for use in a URL, leaving '/' and the unreserved characters alone.
std::string escapePath(const std::string& path)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        // Every other byte, including each byte of a multi-byte UTF-8 character, becomes %XX with
        // upper-case hex: "a b/c" gives "a%20b/c".
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string escapeHtml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

void replaceAll(std::string& text, std::string_view from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that itself contains `from` is
    // not rescanned.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string contentType(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    // The extension is lower-cased first, so "photo.PNG" is served as image/png; anything not in
    // the table is sent as octet-stream.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const std::map<std::string, std::string> kTypes = {
        { ".html", kHtmlType },
        { ".htm", kHtmlType },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".css", "text/css; charset=utf-8" },
        { ".js", "application/javascript; charset=utf-8" },
        { ".json", kJsonType },
        { ".txt", "text/plain; charset=utf-8" },
        { ".svg", "image/svg+xml" },
    };
    const auto found = kTypes.find(extension);
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

std::optional<std::string> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool isInside(const std::filesystem::path& root, const std::filesystem::path& file)
{
    // Compares path components, not characters, so a sibling such as .../publicity is not taken as
    // inside .../public; both paths are canonical when this is called.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return rootEnd == root.end();
}

} // namespace

class ShopServer::Impl {
public:
    explicit Impl(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    int start(int port)
    {
        // Held for the whole start, so a concurrent stop or second start waits. A running listener
        // is refused, so m_data and the roots are replaced only while no handler runs.
        std::lock_guard lock(m_lifecycle);
        if (m_listener.isRunning()) {
            setError("already started");
            return -1;
        }
        std::string error;
        // The data is reloaded on every start, so edits to shop.json take effect after a stop and
        // a new start.
        auto data = ShopData::load(m_folder, error);
        if (!data) {
            setError(error);
            return -1;
        }
        std::error_code failure;
        m_root = std::filesystem::canonical(m_folder, failure);
        if (failure) {
            setError("cannot resolve " + m_folder.string() + ": " + failure.message());
            return -1;
        }
        m_publicRoot = std::filesystem::canonical(m_root / ShopData::kPublicFolder, failure);
        if (failure || !std::filesystem::is_directory(m_publicRoot)) {
            setError("no public folder " + (m_root / ShopData::kPublicFolder).string());
            return -1;
        }
        // Stored before the listener starts, so the first request already sees the data.
        m_data = std::move(*data);

        auto server = StandInHttpServer::make(1 << 20);
        server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); });
        // Anything thrown that handle does not catch still ends as a JSON 500 refusal.
        server->set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.set_content(refusalBody("internal error"), kJsonType);
        });
        // Requests that reach no handler (other methods, unparsable targets) still get JSON.
        server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
            // A reply that already has a body keeps it; only empty error replies get a JSON
            // reason.
            if (response.body.empty())
                response.set_content(refusalBody(response.status == 404 ? "not found" : "bad request"), kJsonType);
        });

        // A negative result means the listener did not start; its message becomes this server's
        // error.
        const int bound = m_listener.start(std::move(server), port);
        if (bound < 0)
            setError(m_listener.error());
        return bound;
    }

    void stop()
    {
        std::lock_guard lock(m_lifecycle);
        m_listener.stop();
    }

    int port() const { return m_listener.port(); }
    std::string baseURL() const { return m_listener.baseURL(); }

    std::string error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return { m_requests.begin(), m_requests.end() };
    }

    void clearRequests()
    {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

    void overrideReply(const std::string& path, int status, std::string body)
    {
        std::lock_guard lock(m_mutex);
        // Keyed by the request path without the query; a later call for the same path replaces the
        // earlier reply.
        m_overrides[path] = { status, std::move(body) };
    }

    void clearOverrides()
    {
        std::lock_guard lock(m_mutex);
        m_overrides.clear();
    }

private:
    using Endpoint = json (Impl::*)(const Query&) const;

    void setError(std::string error)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        try {
            // Logging comes first, so requests answered by an override or refused are logged too;
            // the full target, query included, is recorded.
            record(request.target);
            // Overrides are checked before routing, so one can replace any endpoint or file reply,
            // including paths the server would refuse.
            if (answerOverride(request.path, response))
                return;
            route(request, response);
        } catch (const Refusal& refusal) {
            response.status = refusal.status;
            response.set_content(refusalBody(refusal.reason), kJsonType);
        } catch (...) {
            response.status = 500;
            response.set_content(refusalBody("internal error"), kJsonType);
        }
    }

    void record(const std::string& target)
    {
        std::lock_guard lock(m_mutex);
        // At most kRequestLogLimit targets are kept; the oldest is dropped when the log is full.
        if (m_requests.size() == kRequestLogLimit)
            m_requests.pop_front();
        m_requests.push_back(target);
    }

    bool answerOverride(const std::string& path, httplib::Response& response)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_overrides.find(path);
        if (found == m_overrides.end())
            return false;
        response.status = found->second.first;
        // The content type follows the body: text that parses as JSON is sent as JSON, anything
        // else as plain text.
        const bool isJson = json::accept(found->second.second);
        response.set_content(found->second.second, isJson ? kJsonType : "text/plain; charset=utf-8");
        return true;
    }

    void route(const httplib::Request& request, httplib::Response& response) const
    {
        static const std::map<std::string, Endpoint> kEndpoints = {
            { "/return_cat.php", &Impl::categories },
            { "/download_glass.php", &Impl::glassPage },
            { "/get_star_image_android.php", &Impl::starNameList },
            { "/get_star_images.php", &Impl::starImages },
            { "/share_content.php", &Impl::shareContent },
            { "/get_small_glass.php", &Impl::smallGlass },
            { "/action_face_id_key.php", &Impl::faceKey },
        };
        // The raw query is taken from the target after the first '?' and left undecoded, because
        // Query and productPage decode it themselves.
        const size_t mark = request.target.find('?');
        const std::string_view rawQuery = mark == std::string::npos ? std::string_view() : std::string_view(request.target).substr(mark + 1);

        // Endpoint paths match exactly. The root with a query is a product page, the root without
        // one serves index.html, and every other path is a file.
        const auto endpoint = kEndpoints.find(request.path);
        if (endpoint != kEndpoints.end()) {
            const json reply = (this->*endpoint->second)(Query(rawQuery));
            response.status = 200;
            response.set_content(jsonText(reply), kJsonType);
        } else if (request.path == "/" && !rawQuery.empty()) {
            productPage(rawQuery, response);
        } else {
            staticFile(request.path == "/" ? "/index.html" : request.path, response);
        }
    }

    json categories(const Query& query) const
    {
        query.expect({ "category" }, { "category" });
        if (query["category"] != "I_want_to_get_categories")
            throw Refusal { 400, "unknown value of parameter category: " + query["category"] };
        json titles = json::array();
        for (const auto& category : m_data->categories())
            titles.push_back(category.title);
        return { { "success", 1 }, { "category", titles } };
    }

    // "start" is a page index, not an item offset: page n holds items n*count to n*count+count-1.
    json glassPage(const Query& query) const
    {
        query.expect({ "start", "count", "category" }, { "start", "count", "category" });
        // Both values are read as whole non-negative ints and widened to long long, so page *
        // count cannot overflow: the largest page, 2147483647, times 100 is about 2.1e11.
        const long long page = nonNegativeInteger(query["start"], "start");
        const long long count = nonNegativeInteger(query["count"], "count");
        if (count == 0 || count > kMaxPageSize)
            throw Refusal { 400, "parameter count out of range: " + query["count"] };
        const ShopCategory* category = m_data->categoryNamed(query["category"]);
        if (!category)
            throw Refusal { 404, "unknown category " + query["category"] };

        json reply = { { "success", 1 } };
        for (const char* key : { "url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url" })
            reply[key] = json::array();
        const auto total = static_cast<long long>(category->frames.size());
        // Page 2 with count 10 lists frames 20 to 29, and a page past the end gives empty lists
        // with success 1. The six lists stay parallel, with one entry per frame at the same
        // position.
        for (long long i = page * count; i < std::min(total, page * count + count); ++i) {
            const ShopFrame& frame = category->frames[static_cast<size_t>(i)];
            reply["url_list"].push_back(frame.picture);
            reply["price_list"].push_back(frame.price);
            reply["bn_list"].push_back(frame.bn);
            reply["goodsid_list"].push_back(frame.goodsId);
            // {base} is replaced at request time, so links point at whatever port this run listens
            // on.
            reply["taobao_url"].push_back(withBase(frame.marketplaceLink));
            reply["web_url"].push_back(withBase(frame.shopLink));
        }
        return reply;
    }

    json starNameList(const Query& query) const
    {
        query.expect({ "fetch" }, { "fetch" });
        if (query["fetch"] != "name_list")
            throw Refusal { 400, "unknown value of parameter fetch: " + query["fetch"] };
        json list = json::array();
        for (const auto& group : m_data->starGroups())
            list.push_back({ { "index", group.index }, { "names", names(group) } });
        return { { "name_list", list } };
    }

    json starImages(const Query& query) const
    {
        // The first check allows the parameters of both branches and needs only fetch; each branch
        // then narrows it, so fetch=images&letter=A is refused as an unknown parameter.
        query.expect({ "fetch", "name", "letter" }, { "fetch" });
        if (query["fetch"] == "images") {
            query.expect({ "fetch", "name" }, { "name" });
            const ShopStar* star = m_data->starNamed(query["name"]);
            if (!star)
                throw Refusal { 404, "unknown star " + query["name"] };
            json photos = json::array();
            for (const auto& photo : star->photos)
                photos.push_back(baseURL() + "/" + escapePath(photo));
            return { { "image_list", photos } };
        }
        if (query["fetch"] == "name_list") {
            query.expect({ "fetch", "letter" }, { "letter" });
            json found = json::array();
            bool known = false;
            // All groups with the requested index are merged. The letter is unknown only when no
            // group has it, and a matching group without stars gives an empty list.
            for (const auto& group : m_data->starGroups()) {
                if (group.index != query["letter"])
                    continue;
                known = true;
                for (const auto& name : names(group))
                    found.push_back(name);
            }
            if (!known)
                throw Refusal { 404, "unknown letter " + query["letter"] };
            return { { "success", 1 }, { "index", query["letter"] }, { "names", found } };
        }
        throw Refusal { 400, "unknown value of parameter fetch: " + query["fetch"] };
    }

    json shareContent(const Query& query) const
    {
        query.expect({}, {});
        return { { "content", m_data->shareContent() } };
    }

    // An unknown picture is an ordinary answer of the lookup, not a malformed request.
    json smallGlass(const Query& query) const
    {
        query.expect({ "url" }, { "url" });
        const json* record = m_data->smallGlassRecord(query["url"]);
        if (!record)
            return { { "success", 0 } };
        // A copy of the stored record, so adding success leaves the data unchanged.
        json reply = *record;
        reply["success"] = 1;
        return reply;
    }

    json faceKey(const Query& query) const
    {
        query.expect({ "facekey" }, { "facekey" });
        // Any value but this fixed one is refused with 404, as an unknown item.
        if (query["facekey"] != "tingxi")
            throw Refusal { 404, "unknown facekey " + query["facekey"] };
        return { { "success", 1 }, { "facekey", m_data->faceKey() } };
    }

    // "/?product-<goods id>.html": the shop's product page, filled from the product template.
    void productPage(std::string_view rawQuery, httplib::Response& response) const
    {
        constexpr std::string_view kPrefix = "product-";
        constexpr std::string_view kSuffix = ".html";
        // The query must be longer than prefix plus suffix, so "product-.html" with an empty id is
        // refused; "product-123.html" gives goods id "123" after decoding.
        if (rawQuery.size() <= kPrefix.size() + kSuffix.size() || rawQuery.substr(0, kPrefix.size()) != kPrefix
            || rawQuery.substr(rawQuery.size() - kSuffix.size()) != kSuffix)
            throw Refusal { 400, "unknown query on the root page" };
        const std::string goodsId = decodeComponent(rawQuery.substr(kPrefix.size(), rawQuery.size() - kPrefix.size() - kSuffix.size()));
        const ShopFrame* frame = m_data->frameWithGoodsId(goodsId);
        // The template is read again for each request, from the data folder root; a missing frame
        // and a missing template both give the same HTML 404 page.
        auto page = readFile(m_root / kProductTemplate);
        if (!frame || !page) {
            response.status = 404;
            response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>404</title></head>"
                                 "<body><p>没有这件商品</p></body></html>",
                kHtmlType);
            return;
        }
        // Every value is HTML-escaped; the picture becomes a root-relative URL, escaped for the
        // URL first and then for HTML.
        replaceAll(*page, "{{goodsid}}", escapeHtml(frame->goodsId));
        replaceAll(*page, "{{bn}}", escapeHtml(frame->bn));
        replaceAll(*page, "{{price}}", escapeHtml(frame->price));
        replaceAll(*page, "{{picture}}", escapeHtml("/" + escapePath(frame->picture)));
        response.status = 200;
        response.set_content(*page, kHtmlType);
    }

    // Files under the public folder only: no "." or ".." segment, no backslash, and the resolved
    // file (symbolic links followed) must still lie inside the folder.
    void staticFile(const std::string& path, httplib::Response& response) const
    {
        // NUL and backslash are refused outright, and a path that does not start with '/' is
        // malformed.
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
            throw Refusal { 400, "path not allowed" };
        std::filesystem::path relative;
        std::istringstream segments(path.substr(1));
        std::string segment;
        // Empty segments are skipped, so "/a//b" reads a/b, while "." or ".." anywhere is refused;
        // a path of only slashes leaves relative empty and is refused below.
        while (std::getline(segments, segment, '/')) {
            if (segment == "." || segment == "..")
                throw Refusal { 403, "path not allowed" };
            if (!segment.empty())
                relative /= segment;
        }
        if (relative.empty() || relative.is_absolute())
            throw Refusal { 403, "path not allowed" };

        std::error_code failure;
        // canonical fails for a missing file, which becomes a 404. It also follows symbolic links,
        // so the inside check afterwards catches a link that leads out of the public folder.
        const auto file = std::filesystem::canonical(m_publicRoot / relative, failure);
        if (failure)
            throw Refusal { 404, "not found" };
        if (!isInside(m_publicRoot, file))
            throw Refusal { 403, "path not allowed" };
        // The public root itself, or a folder inside it, passes the inside check but is not a
        // regular file, so it gets a 404.
        if (!std::filesystem::is_regular_file(file, failure))
            throw Refusal { 404, "not found" };
        auto bytes = readFile(file);
        if (!bytes)
            throw Refusal { 404, "not found" };
        response.status = 200;
        response.set_content(*bytes, contentType(file));
    }

    std::string withBase(const std::string& link) const
    {
        std::string out = link;
        replaceAll(out, "{base}", baseURL());
        return out;
    }

    static json names(const ShopStarGroup& group)
    {
        json list = json::array();
        for (const auto& star : group.stars)
            list.push_back(star.name);
        return list;
    }

    const std::filesystem::path m_folder;
    std::filesystem::path m_root;
    std::filesystem::path m_publicRoot;
    // Empty until the first successful start; endpoints read it without a lock, relying on start
    // replacing it only while the listener is stopped.
    std::optional<ShopData> m_data;

    std::mutex m_lifecycle;
    StandInHttpServer m_listener;

    // Mutable so const readers such as error and requests can lock it; it guards the three members
    // below.
    mutable std::mutex m_mutex;
    std::string m_error;
    std::deque<std::string> m_requests;
    std::map<std::string, std::pair<int, std::string>> m_overrides;
};

ShopServer::ShopServer(std::filesystem::path dataFolder)
    : m_impl(std::make_unique<Impl>(std::move(dataFolder)))
{
}

ShopServer::~ShopServer()
{
    // Stops the listener before Impl is destroyed, since the handlers call back into Impl through
    // this.
    m_impl->stop();
}

int ShopServer::start(int port) { return m_impl->start(port); }
void ShopServer::stop() { m_impl->stop(); }
int ShopServer::port() const { return m_impl->port(); }
std::string ShopServer::baseURL() const { return m_impl->baseURL(); }
std::string ShopServer::error() const { return m_impl->error(); }
std::vector<std::string> ShopServer::requests() const { return m_impl->requests(); }
void ShopServer::clearRequests() { m_impl->clearRequests(); }
void ShopServer::overrideReply(const std::string& path, int status, std::string body) { m_impl->overrideReply(path, status, std::move(body)); }
void ShopServer::clearOverrides() { m_impl->clearOverrides(); }
