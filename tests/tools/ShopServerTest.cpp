/*
 * Tests the shop server by starting it on real data folders and sending it HTTP requests. Three
 * helpers send requests: fetch goes through the project's URLSession as the application does;
 * fetchRaw uses libcurl with the path left untouched; fetchOfferingCompression also records any
 * Content-Encoding header. SampleShopTest starts a fresh server on the sample folder in SetUp,
 * before each test. ShopFixtureTest first writes a small data folder of its own, with symbolic
 * links that point both inside and outside its public folder, and then starts the server. The
 * lifecycle tests build servers directly to check start, stop and the refusal of bad data.
 */
#include <algorithm>
#include <cctype>
#include <iterator>
#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/TempDir.h"
#include "tools/shop_server/ShopData.h"
#include "tools/shop_server/ShopServer.h"

using nlohmann::json;

namespace {

// The build must define TINGXI_SOURCE_DIR. This folder holds the sample data file and its public
// folder, which the sample tests and lifecycle tests serve.
const std::filesystem::path kSample = std::filesystem::path(TINGXI_SOURCE_DIR) / "tools/shop_server/sample";

// "全框" escaped as a query value.
constexpr const char* kQuanKuang = "%E5%85%A8%E6%A1%86";

// Status 0 and empty strings remain when no HTTP response arrived.
struct Reply {
    int status = 0;
    std::string contentType;
    std::string body;

    // Parses with exceptions turned off, so a body that is not JSON becomes a discarded value
    // instead of throwing; callers can test it with is_object or is_discarded.
    [[nodiscard]] json parsed() const { return json::parse(body, nullptr, false); }
};

// Through the project's URL loading, as the application will ask.
Reply fetch(const std::string& url, const std::string& method = "GET")
{
    URLRequest request(URL::fromString(url), 5.0);
    request.setMethod(method);
    const URLResult result = URLSession::shared().sendSynchronous(request);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value. A transport failure is recorded, and the empty Reply still goes back so the caller's
    // own checks also report.
    EXPECT_TRUE(result.ok()) << url << ": " << (result.error ? result.error->description : "");
    Reply reply;
    // With no response, status stays 0 and contentType stays empty.
    if (result.response) {
        reply.status = result.response->statusCode;
        reply.contentType = result.response->valueForHeaderField("Content-Type").value_or("");
    }
    reply.body = result.body;
    return reply;
}

// libcurl write callback. Returning the full byte count tells curl that every byte was taken; a
// smaller count would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// The target exactly as written, "/../" included: a client that normalises paths could not
// reach the traversal cases at all.
Reply fetchRaw(const std::string& url)
{
    Reply reply;
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Without this option curl would squash "/../" and "/./" segments before sending.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode code = curl_easy_perform(easy);
    // On failure the response code read below stays 0, so the caller's status check fails too.
    EXPECT_EQ(code, CURLE_OK) << url;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    // The handle is released only after getinfo, because the response code is read from it.
    curl_easy_cleanup(easy);
    return reply;
}

// libcurl calls this once per header line, including the status line and the blank line that ends
// the headers. Each line is stored with its line ending.
size_t collectHeader(char* data, size_t size, size_t count, void* headers)
{
    static_cast<std::vector<std::string>*>(headers)->emplace_back(data, size * count);
    return size * count;
}

// As a browser or libcurl with automatic decoding asks: every compression offered. The reply's
// bytes are kept as they came, with the Content-Encoding it named ("" for none).
Reply fetchOfferingCompression(const std::string& url, std::string& contentEncoding)
{
    Reply reply;
    std::vector<std::string> headers;
    CURL* easy = curl_easy_init();
    // The list must stay alive until curl_easy_perform returns, so it is freed only afterwards.
    curl_slist* offer = curl_slist_append(nullptr, "Accept-Encoding: br, gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // Sent as a raw header rather than through CURLOPT_ACCEPT_ENCODING, so curl does not
    // decompress anything and a compressed reply would arrive as its encoded bytes.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, offer);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &headers);
    EXPECT_EQ(curl_easy_perform(easy), CURLE_OK) << url;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    curl_slist_free_all(offer);
    curl_easy_cleanup(easy);
    // Cleared first, so a reply without the header leaves "".
    contentEncoding.clear();
    for (const auto& line : headers) {
        std::string lower = line;
        // Header names are case-insensitive, so only a lower-cased copy is matched.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // rfind at position 0 tests for the prefix. The value is cut from the original line after
        // the first colon and keeps its spaces and line ending: "Content-Encoding: gzip\r\n" gives
        // " gzip\r\n". An empty result therefore means only that the header was absent. If the
        // header appears twice, the last one wins.
        if (lower.rfind("content-encoding:", 0) == 0)
            contentEncoding = line.substr(line.find(':') + 1);
    }
    return reply;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next step.
    std::ofstream(file, std::ios::binary) << bytes;
}

// The parallel lists of one page: element i of each list describes the same frame, so every list
// of a page must have the same length.
const std::vector<std::string> kListKeys = { "url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url" };

class SampleShopTest : public testing::Test {
protected:
    // start returns the listening port, which is positive on success. ASSERT here skips the test
    // body when the server cannot start.
    void SetUp() override { ASSERT_GT(m_server.start(), 0) << m_server.error(); }

    Reply get(const std::string& target) { return fetch(m_server.baseURL() + target); }

    // The page size is fixed at 12. The default category is the first category of the sample.
    json page(int start, const std::string& category = kQuanKuang)
    {
        const Reply reply = get("/download_glass.php?start=" + std::to_string(start) + "&count=12&category=" + category);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.parsed();
    }

    // Each test gets its own server instance on the sample folder.
    ShopServer m_server { kSample };
};

TEST_F(SampleShopTest, CategoriesInTheDataOrder)
{
    // The category parameter must carry this exact word; any other value is refused (see the
    // "everything" case below).
    const Reply reply = get("/return_cat.php?category=I_want_to_get_categories");
    EXPECT_EQ(reply.status, 200);
    EXPECT_NE(reply.contentType.find("application/json"), std::string::npos);
    const json categories = reply.parsed();
    EXPECT_EQ(categories["success"], 1);
    EXPECT_EQ(categories["category"], json({ "全框", "半框", "无框", "太阳镜" }));
}

TEST_F(SampleShopTest, StartIsAPageIndexAndThePagesCoverTheCategoryOnce)
{
    // The sample's first category holds 30 frames. At 12 per page, start 0..4 gives 12, 12, 6, 0
    // and 0. Page p holds frames 12p+1 to 12p+12.
    const std::vector<size_t> sizes = { 12, 12, 6, 0, 0 };
    std::vector<std::string> pictures;
    std::set<std::string> goodsIds;
    for (int start = 0; start < static_cast<int>(sizes.size()); ++start) {
        SCOPED_TRACE("start=" + std::to_string(start));
        const json reply = page(start);
        EXPECT_EQ(reply["success"], 1);
        for (const auto& key : kListKeys) {
            ASSERT_TRUE(reply[key].is_array()) << key;
            EXPECT_EQ(reply[key].size(), sizes[static_cast<size_t>(start)]) << key;
        }
        for (size_t i = 0; i < reply["url_list"].size(); ++i) {
            pictures.push_back(reply["url_list"][i]);
            goodsIds.insert(reply["goodsid_list"][i].get<std::string>());
        }
    }
    // 30 pictures with 30 distinct goods ids means the pages neither overlap nor skip a frame.
    ASSERT_EQ(pictures.size(), 30u);
    EXPECT_EQ(goodsIds.size(), 30u);
    // Page 1 begins with the 13th frame, not with the 2nd.
    EXPECT_EQ(pictures[12], "glass/quankuang_13.png");
    EXPECT_EQ(pictures.back(), "glass/quankuang_30.png");
}

TEST_F(SampleShopTest, ListsOfOneFrameStayTogether)
{
    // Element 0 of every list must belong to the same frame, id 1001.
    const json reply = page(0);
    EXPECT_EQ(reply["url_list"][0], "glass/quankuang_01.png");
    EXPECT_EQ(reply["bn_list"][0], "TX-QK-001");
    EXPECT_EQ(reply["goodsid_list"][0], "1001");
    // Links name this server, so the sample works on any port; the app splits the pair at a comma.
    EXPECT_EQ(reply["taobao_url"][0], m_server.baseURL() + "/market.html?id=1001");
    EXPECT_EQ(reply["web_url"][0], m_server.baseURL() + "/?product-1001.html");
    // At least one link in the sample is empty. No link may contain a comma or an unreplaced
    // "{base}" placeholder.
    bool someEmpty = false;
    for (const auto& key : { "taobao_url", "web_url" }) {
        for (const auto& link : reply[key]) {
            EXPECT_EQ(link.get<std::string>().find(','), std::string::npos);
            EXPECT_EQ(link.get<std::string>().find("{base}"), std::string::npos);
            someEmpty = someEmpty || link == "";
        }
    }
    EXPECT_TRUE(someEmpty);
}

TEST_F(SampleShopTest, EveryCategoryOfTheSampleAnswersItsFirstPage)
{
    const json titles = get("/return_cat.php?category=I_want_to_get_categories").parsed()["category"];
    for (const auto& title : titles) {
        // Titles are escaped with the project's own escaping, so non-ASCII titles reach the server
        // as the app would send them.
        const json reply = page(0, URLEscaping::escapeQueryValue(title.get<std::string>()));
        EXPECT_EQ(reply["success"], 1) << title;
        EXPECT_FALSE(reply["url_list"].empty()) << title;
    }
}

TEST_F(SampleShopTest, StarNamesPhotosAndLetters)
{
    // Letters come back in data order. Each entry pairs an index letter with its names.
    const json names = get("/get_star_image_android.php?fetch=name_list").parsed();
    ASSERT_TRUE(names["name_list"].is_array());
    std::vector<std::string> letters;
    for (const auto& entry : names["name_list"])
        letters.push_back(entry["index"]);
    EXPECT_EQ(letters, (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(names["name_list"][0]["names"], json({ "样例模特一", "样例模特二" }));

    const json letter = get("/get_star_images.php?fetch=name_list&letter=C").parsed();
    EXPECT_EQ(letter["names"], json({ "样例模特四", "样例模特五" }));

    // Photo addresses are returned as absolute URLs on this server.
    const json photos = get("/get_star_images.php?fetch=images&name=" + URLEscaping::escapeQueryValue("样例模特一")).parsed();
    ASSERT_EQ(photos["image_list"].size(), 7u);
    EXPECT_EQ(photos["image_list"][0], m_server.baseURL() + "/stars/model01_1.jpg");
}

TEST_F(SampleShopTest, ShareTextFaceKeyAndFramePictureLookup)
{
    EXPECT_EQ(get("/share_content.php").parsed()["content"], "我在汀溪眼镜试戴了新镜框，快来一起试试吧！");
    EXPECT_EQ(get("/action_face_id_key.php?facekey=tingxi").parsed()["success"], 1);

    // A picture that has geometry returns it as strings ("12"). One without geometry returns only
    // success and the small picture's path.
    const json found = get("/get_small_glass.php?url=glass/quankuang_01.png").parsed();
    EXPECT_EQ(found["success"], 1);
    EXPECT_EQ(found["url_small_glass"], "glass_small/quankuang_01.png");
    EXPECT_EQ(found["upper_left_x"], "12");
    const json plain = get("/get_small_glass.php?url=glass/quankuang_20.png").parsed();
    EXPECT_EQ(plain, json({ { "success", 1 }, { "url_small_glass", "glass_small/quankuang_20.png" } }));

    // An unknown picture is answered with status 200 and success 0, not with the 404 used by other
    // lookups.
    const Reply unknown = get("/get_small_glass.php?url=glass/none.png");
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.parsed(), json({ { "success", 0 } }));
}

TEST_F(SampleShopTest, InformationAndProductPages)
{
    // Every information page must be served as UTF-8 HTML and carry the shop's name.
    for (const auto* page : { "/join_us.html", "/about.html", "/persue.html", "/quality.html", "/contactus.html", "/market.html" }) {
        const Reply reply = get(page);
        EXPECT_EQ(reply.status, 200) << page;
        EXPECT_EQ(reply.contentType, "text/html; charset=utf-8") << page;
        EXPECT_NE(reply.body.find("汀溪眼镜"), std::string::npos) << page;
    }

    // The information pages share one style sheet; a web view drops a sheet served with another type.
    const Reply sheet = get("/site.css");
    EXPECT_EQ(sheet.status, 200);
    EXPECT_EQ(sheet.contentType, "text/css; charset=utf-8");
    EXPECT_NE(sheet.body.find("header {"), std::string::npos);

    // The product page is built from the template: its placeholders are filled (no "{{" remains),
    // and the picture path is absolute from the root.
    const Reply product = get("/?product-1013.html");
    EXPECT_EQ(product.status, 200);
    EXPECT_EQ(product.contentType, "text/html; charset=utf-8");
    EXPECT_NE(product.body.find("TX-QK-013"), std::string::npos);
    EXPECT_NE(product.body.find("src=\"/glass/quankuang_13.png\""), std::string::npos);
    EXPECT_EQ(product.body.find("{{"), std::string::npos);

    // An id with no frame gives 404.
    EXPECT_EQ(get("/?product-9999.html").status, 404);
}

// Every refusal must be a JSON object with success 0, result 0 and a falseReason containing the
// expected text. A truncated UTF-8 escape still decodes and simply matches no title, so it is 404;
// an escape with non-hex digits is 400. Other cases cover a start too large for an integer, a
// repeated parameter and an unknown parameter.
TEST_F(SampleShopTest, MalformedAndUnknownRequestsGetAJsonRefusal)
{
    const std::string cat = std::string("&category=") + kQuanKuang;
    struct Case {
        std::string target;
        int status;
        std::string reason;
    };
    const std::vector<Case> cases = {
        { "/return_cat.php", 400, "missing parameter category" },
        { "/return_cat.php?category=everything", 400, "category" },
        { "/download_glass.php?start=0&count=12", 400, "missing parameter category" },
        { "/download_glass.php?count=12" + cat, 400, "missing parameter start" },
        { "/download_glass.php?start=-1&count=12" + cat, 400, "start" },
        { "/download_glass.php?start=1x&count=12" + cat, 400, "start" },
        { "/download_glass.php?start=99999999999999999999&count=12" + cat, 400, "start" },
        { "/download_glass.php?start=0&count=0" + cat, 400, "count" },
        { "/download_glass.php?start=0&start=1&count=12" + cat, 400, "repeated parameter start" },
        { "/download_glass.php?start=0&count=12" + cat + "&sort=price", 400, "unknown parameter sort" },
        { "/download_glass.php?start=0&count=12&category=%E5%85%A8%E6", 404, "unknown category" },
        { "/download_glass.php?start=0&count=12&category=%ZZ", 400, "malformed percent escape" },
        { "/download_glass.php?start=0&count=12&category=%E5%85", 404, "unknown category" },
        { "/download_glass.php?start=0&count=12&category=Nope", 404, "unknown category Nope" },
        // An '&' that was not escaped splits the title into a second, unknown parameter.
        { "/download_glass.php?start=0&count=12&category=A&B", 400, "unknown parameter B" },
        { "/get_star_image_android.php", 400, "missing parameter fetch" },
        { "/get_star_image_android.php?fetch=images", 400, "fetch" },
        { "/get_star_images.php?fetch=images", 400, "missing parameter name" },
        { "/get_star_images.php?fetch=images&name=nobody", 404, "unknown star nobody" },
        { "/get_star_images.php?fetch=images&letter=A", 400, "unknown parameter letter" },
        { "/get_star_images.php?fetch=name_list&letter=Z", 404, "unknown letter Z" },
        { "/get_star_images.php?fetch=everything", 400, "fetch" },
        { "/get_small_glass.php", 400, "missing parameter url" },
        { "/share_content.php?lang=en", 400, "unknown parameter lang" },
        { "/action_face_id_key.php?facekey=other", 404, "facekey" },
        { "/?catalogue", 400, "unknown query" },
        { "/no_such_endpoint.php?x=1", 404, "not found" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // fetchRaw sends each target byte for byte, so malformed escapes reach the server
        // unchanged.
        const Reply reply = fetchRaw(m_server.baseURL() + c.target);
        EXPECT_EQ(reply.status, c.status);
        const json refusal = reply.parsed();
        ASSERT_TRUE(refusal.is_object()) << reply.body;
        EXPECT_EQ(refusal["success"], 0);
        EXPECT_EQ(refusal["result"], 0);
        // value() yields "" when falseReason is missing, and find of a non-empty reason in "" then
        // fails the check.
        EXPECT_NE(refusal.value("falseReason", "").find(c.reason), std::string::npos) << reply.body;
    }
    // A method the shop does not serve is refused the same way.
    const Reply post = fetch(m_server.baseURL() + "/return_cat.php?category=I_want_to_get_categories", "POST");
    // For the method case only some 4xx or 5xx status is required, not a particular code.
    EXPECT_GE(post.status, 400);
    EXPECT_EQ(post.parsed()["success"], 0);
    // And the server still answers.
    EXPECT_EQ(page(0)["success"], 1);
}

TEST_F(SampleShopTest, OverridesReplaceOneEndpointUntilCleared)
{
    // An override is matched on the path alone: the request below carries a query and still gets
    // the override. Status and body are returned verbatim, even when the body is not JSON.
    m_server.overrideReply("/return_cat.php", 200, "faulse");
    m_server.overrideReply("/share_content.php", 503, R"({"result":0,"falseReason":"busy"})");
    const Reply overridden = get("/return_cat.php?category=I_want_to_get_categories");
    EXPECT_EQ(overridden.status, 200);
    EXPECT_EQ(overridden.body, "faulse");
    const Reply busy = get("/share_content.php");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.parsed()["falseReason"], "busy");
    EXPECT_EQ(page(0)["success"], 1); // other endpoints are untouched

    m_server.clearOverrides();
    EXPECT_EQ(get("/return_cat.php?category=I_want_to_get_categories").parsed()["success"], 1);
}

TEST_F(SampleShopTest, RequestLogKeepsTargetsAsSent)
{
    // Emptied first, so the log holds exactly the three requests below.
    m_server.clearRequests();
    get("/share_content.php");
    page(2);
    // Escapes are logged undecoded: "A%26B" stays as it was sent.
    fetchRaw(m_server.baseURL() + "/download_glass.php?start=0&count=12&category=A%26B");
    EXPECT_EQ(m_server.requests(),
        (std::vector<std::string> {
            "/share_content.php",
            std::string("/download_glass.php?start=2&count=12&category=") + kQuanKuang,
            "/download_glass.php?start=0&count=12&category=A%26B",
        }));
}

TEST_F(SampleShopTest, AnswersManyClientsAtOnce)
{
    // Atomic, because every client thread increments it.
    std::atomic<int> good { 0 };
    std::vector<std::thread> clients;
    // 6 threads times 5 requests gives 30. (t + i) % 3 spreads the requests over pages 0 to 2.
    // Each fetchRaw call opens its own curl handle, so the threads share none.
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const Reply reply = fetchRaw(m_server.baseURL() + "/download_glass.php?start=" + std::to_string((t + i) % 3)
                    + "&count=12&category=" + kQuanKuang);
                if (reply.status == 200 && json::parse(reply.body, nullptr, false)["success"] == 1)
                    ++good;
            }
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(good, 30);
    // All 30 concurrent requests must appear in the log, none lost.
    EXPECT_EQ(m_server.requests().size(), 30u);
}

TEST_F(SampleShopTest, PublicFilesKeepTheirAddressesAndTheKeysStayHome)
{
    const auto publicFolder = kSample / ShopData::kPublicFolder;
    // A public file must come back byte for byte as it is stored on disk.
    for (const auto* file : { "about.html", "site.css", "glass/quankuang_01.png" }) {
        SCOPED_TRACE(file);
        const Reply reply = get("/" + std::string(file));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, readFile(publicFolder / file));
    }
    // The public folder is served as the root, so its own name does not work as a prefix. The data
    // file and the template give 404, and the 404 body does not contain the key field's name.
    for (const auto* target : { "/shop.json", "/product_template.html", "/public/about.html" }) {
        SCOPED_TRACE(target);
        const Reply reply = get(target);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body.find("face_key"), std::string::npos);
    }
}

TEST_F(SampleShopTest, RepliesGoOutUncompressedWhateverTheClientOffers)
{
    const auto publicFolder = kSample / ShopData::kPublicFolder;
    struct Case {
        std::string target;
        // Every target is asked for while offering br, gzip and deflate. An empty encoding means
        // the reply carried no Content-Encoding header. For the JSON targets, including the 404
        // refusal, the check is only that the body parses.
        std::string expected; // "" for any non-empty body
    };
    const Case cases[] = {
        { "/about.html", readFile(publicFolder / "about.html") },
        { "/site.css", readFile(publicFolder / "site.css") },
        { "/return_cat.php?category=I_want_to_get_categories", "" },
        { "/download_glass.php?start=0&count=12&category=" + std::string(kQuanKuang), "" },
        { "/no-such-file.html", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::string encoding;
        const Reply reply = fetchOfferingCompression(m_server.baseURL() + c.target, encoding);
        EXPECT_EQ(encoding, "");
        if (c.expected.empty())
            EXPECT_FALSE(json::parse(reply.body, nullptr, false).is_discarded()) << "not plain JSON";
        else
            EXPECT_EQ(reply.body, c.expected);
    }
}

TEST_F(SampleShopTest, RemembersOnlyTheLatestRequests)
{
    // The log keeps only the newest kRequestLogLimit entries. With limit L and L + 25 requests, n
    // = 0 to 24 are dropped, so the log runs from n=25 to n=L+24.
    const std::size_t sent = ShopServer::kRequestLogLimit + 25;
    for (std::size_t i = 0; i < sent; ++i)
        get("/share_content.php?n=" + std::to_string(i));
    const auto log = m_server.requests();
    ASSERT_EQ(log.size(), ShopServer::kRequestLogLimit);
    EXPECT_EQ(log.front(), "/share_content.php?n=25");
    EXPECT_EQ(log.back(), "/share_content.php?n=" + std::to_string(sent - 1));
}

// A data folder of its own: titles with reserved characters, files and links for the static paths.
class ShopFixtureTest : public testing::Test {
protected:
    // Writes the data file, the template and the public files, and makes four links: leak.txt
    // points to a file outside, outside points to a folder outside, keys.json points to the data
    // file, and alias.png points to a file inside the public folder. The server starts last,
    // because starting checks the data folder.
    void SetUp() override
    {
        const json shop = {
            { "categories",
                json::array({
                    { { "title", "A&B" }, { "frames", json::array({ frame("glass/ab.png", "7001") }) } },
                    { { "title", "A" }, { "frames", json::array({ frame("glass/a.png", "7002") }) } },
                    { { "title", "镜 框+=#%" }, { "frames", json::array({ frame("glass/镜框.png", "7003") }) } },
                }) },
            { "stars", json::array({ { { "index", "Y" }, { "names", json::array({ { { "name", "样例 模特" }, { "photos", { "stars/样例 1.jpg" } } } }) } } }) },
            { "small_glass", { { "glass/a b.png", { { "url_small_glass", "glass_small/a b.png" } } } } },
            { "share_content", "分享" },
            { "face_key", "k" },
        };
        writeFile(m_data / "shop.json", shop.dump());
        writeFile(m_data / "product_template.html", "<html>{{goodsid}}</html>");
        writeFile(m_public / "glass/a.png", m_png);
        writeFile(m_public / "glass/镜框.png", m_png);
        writeFile(m_public / "pages/page.html", "<html>页</html>");
        writeFile(m_secret / "secret.txt", "secret");
        std::filesystem::create_symlink(m_secret / "secret.txt", m_public / "leak.txt");
        std::filesystem::create_directory_symlink(m_secret, m_public / "outside");
        std::filesystem::create_symlink(m_data / "shop.json", m_public / "keys.json");
        std::filesystem::create_symlink(m_public / "glass/a.png", m_public / "alias.png");
        ASSERT_GT(m_server.start(), 0) << m_server.error();
    }

    // Builds one frame with price "1", bn "bn" plus its id, and empty links.
    static json frame(const std::string& picture, const std::string& goodsId)
    {
        return { { "picture", picture }, { "price", "1" }, { "bn", "bn" + goodsId }, { "goodsid", goodsId }, { "taobao_url", "" }, { "web_url", "" } };
    }

    Reply get(const std::string& target) { return fetch(m_server.baseURL() + target); }

    // Declared before the paths and the server, because members initialise in declaration order
    // and each later initialiser uses the ones above it.
    TempDir m_temp;
    std::filesystem::path m_data = m_temp / "data";
    std::filesystem::path m_public = m_data / ShopData::kPublicFolder;
    std::filesystem::path m_secret = m_temp / "secret";
    // The length is given explicitly because the literal contains NUL bytes, which would otherwise
    // end the string.
    const std::string m_png = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    ShopServer m_server { m_data };
};

TEST_F(ShopFixtureTest, EscapedValuesMatchTitlesAndNamesExactly)
{
    struct Case {
        std::string value;
        std::string picture;
    };
    // "A%26B" decodes to the title "A&B" and must not match "A". The escaped plus (%2B) gives '+',
    // while the bare '+' decodes to a space, so both escaped forms of the third title match.
    const std::vector<Case> cases = {
        { "A%26B", "glass/ab.png" },
        { "A", "glass/a.png" },
        { URLEscaping::escapeQueryValue("镜 框+=#%"), "glass/镜框.png" },
        // '+' is a space in a query, so only the escaped plus reaches the '+' of the title.
        { "%E9%95%9C+%E6%A1%86%2B%3D%23%25", "glass/镜框.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const json reply = get("/download_glass.php?start=0&count=12&category=" + c.value).parsed();
        EXPECT_EQ(reply["success"], 1);
        EXPECT_EQ(reply["url_list"], json({ c.picture }));
    }
    // "A%2BB" decodes to "A+B", which matches no title.
    EXPECT_EQ(get("/download_glass.php?start=0&count=12&category=A%2BB").status, 404);

    const json photos = get("/get_star_images.php?fetch=images&name=" + URLEscaping::escapeQueryValue("样例 模特")).parsed();
    ASSERT_EQ(photos["image_list"].size(), 1u);
    // Photo addresses are usable as they are: the space and the Chinese are escaped.
    EXPECT_EQ(photos["image_list"][0], m_server.baseURL() + "/stars/%E6%A0%B7%E4%BE%8B%201.jpg");
    // The lookup key is decoded: "a%20b" finds the entry stored as "a b".
    EXPECT_EQ(get("/get_small_glass.php?url=glass/a%20b.png").parsed()["url_small_glass"], "glass_small/a b.png");
}

TEST_F(ShopFixtureTest, ServesFilesOfThePublicFolderWithTheirTypes)
{
    // The content type follows the file extension.
    const Reply png = get("/glass/a.png");
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.contentType, "image/png");
    EXPECT_EQ(png.body, m_png);

    // A percent-escaped path is decoded before the file is looked up.
    EXPECT_EQ(get("/glass/%E9%95%9C%E6%A1%86.png").body, m_png);
    EXPECT_EQ(get("/alias.png").body, m_png); // a link that stays inside the folder is fine
    const Reply html = get("/pages/page.html");
    EXPECT_EQ(html.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(html.body, "<html>页</html>");

    // A missing file, a folder with or without its slash, and the root itself all give a JSON 404.
    for (const auto* missing : { "/glass/none.png", "/glass", "/glass/", "/" }) {
        const Reply reply = get(missing);
        EXPECT_EQ(reply.status, 404) << missing;
        EXPECT_EQ(reply.parsed()["success"], 0) << missing;
    }
}

TEST_F(ShopFixtureTest, NothingOutsideThePublicFolderIsServed)
{
    // Every target must be refused with status 400 or above and a JSON refusal, and no body may
    // show any of the marker strings. The cases cover literal and escaped dots, escaped slashes
    // and backslashes, links that point outside the folder, a doubled slash and an escaped NUL.
    for (const auto* target : {
             // The data file holds the service keys; the template is the server's own.
             "/shop.json",
             "/public/../shop.json",
             "/keys.json",
             "/product_template.html",
             "/../shop.json",
             "/../secret/secret.txt",
             "/glass/../../secret/secret.txt",
             "/%2e%2e/secret/secret.txt",
             "/glass/%2E%2E/%2E%2E/secret/secret.txt",
             "/..%2Fsecret%2Fsecret.txt",
             "/..%5C..%5Csecret%5Csecret.txt",
             "/leak.txt",
             "/outside/secret.txt",
             "//etc/passwd",
             "/%2Fetc%2Fpasswd",
             "/glass/a.png%00.html",
         }) {
        SCOPED_TRACE(target);
        const Reply reply = fetchRaw(m_server.baseURL() + target);
        EXPECT_GE(reply.status, 400);
        EXPECT_EQ(reply.body.find("secret"), std::string::npos);
        EXPECT_EQ(reply.body.find("root:"), std::string::npos);
        EXPECT_EQ(reply.body.find("face_key"), std::string::npos);
        EXPECT_EQ(reply.body.find("{{goodsid}}"), std::string::npos);
        EXPECT_EQ(json::parse(reply.body, nullptr, false)["success"], 0);
    }
    // A legitimate file is still served after all the refusals.
    EXPECT_EQ(get("/glass/a.png").status, 200);
}

TEST(ShopServerLifecycleTest, RefusesToStartWithoutGoodData)
{
    TempDir temp;
    // This folder does not exist, so the data file cannot be read.
    ShopServer missing(temp / "nothing");
    EXPECT_EQ(missing.start(), -1);
    EXPECT_NE(missing.error().find("shop.json"), std::string::npos);

    // A truncated JSON text.
    writeFile(temp / "shop.json", "{\"categories\": [");
    ShopServer broken(temp.path());
    EXPECT_EQ(broken.start(), -1);
    EXPECT_NE(broken.error().find("not JSON"), std::string::npos);

    // Good data, but nowhere to serve pictures from: said at start, not as 404s later.
    std::filesystem::copy_file(kSample / ShopData::kFileName, temp / "shop.json", std::filesystem::copy_options::overwrite_existing);
    ShopServer withoutFiles(temp.path());
    EXPECT_EQ(withoutFiles.start(), -1);
    EXPECT_NE(withoutFiles.error().find(ShopData::kPublicFolder), std::string::npos);
}

TEST(ShopServerLifecycleTest, StopsAndStartsAgain)
{
    ShopServer server(kSample);
    const int port = server.start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(server.baseURL(), "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(server.start(), -1); // already running
    // A second stop is allowed to follow the first.
    server.stop();
    server.stop();

    // After a restart the server answers again; the port may differ.
    const int again = server.start();
    ASSERT_GT(again, 0);
    EXPECT_EQ(fetch(server.baseURL() + "/share_content.php").status, 200);
}

TEST(ShopServerLifecycleTest, TakesTheGivenPort)
{
    ShopServer first(kSample);
    const int port = first.start();
    ASSERT_GT(port, 0);
    first.stop();
    // The port just freed is free again; a second server on a busy port fails instead.
    ShopServer second(kSample);
    // start(port) binds the given port, which is free again once the first server has stopped.
    ASSERT_EQ(second.start(port), port);
    ShopServer third(kSample);
    EXPECT_EQ(third.start(port), -1);
    // The error for a busy port must name the port.
    EXPECT_NE(third.error().find(std::to_string(port)), std::string::npos);
}

} // namespace
