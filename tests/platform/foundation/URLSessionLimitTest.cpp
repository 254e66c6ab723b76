/*
 * Checks that URLSession caps the size of a reply body on both its synchronous and asynchronous
 * paths. A loopback server answers either with a gzip bomb, 64 MiB of zeros packed into under 100
 * KiB, or with a plain body of any requested length. The first test expects the bomb to fail at
 * the default limit, counted unpacked, without raising the process's peak memory by anything near
 * the unpacked size. The second walks a table of request and setting limits. The bomb is built
 * once per suite, and overrides are cleared after each test.
 */
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URLSession.h"
#include "tests/support/LoopbackServer.h"

namespace {

constexpr std::size_t kMiB = std::size_t { 1 } << 20;
#if defined(__SANITIZE_ADDRESS__)
// Bounds on growth of the peak resident size in KiB, each well under the 64 MiB the bomb takes
// unpacked; sanitizer builds get more room because their own bookkeeping also raises the peak.
constexpr long kPeakGrowthBoundKiB = 56 * 1024;
#elif defined(__SANITIZE_THREAD__)
// ThreadSanitizer's shadow memory grows with every page touched, several times over; the whole
// answer unpacked would still be a gibibyte past this.
constexpr long kPeakGrowthBoundKiB = 160 * 1024;
#else
constexpr long kPeakGrowthBoundKiB = 40 * 1024;
#endif

// `bytes` zero bytes in gzip form, made a mebibyte at a time so the test never holds them unpacked.
std::string gzipOfZeros(std::size_t bytes)
{
    z_stream stream {};
    // Window bits of 15 + 16 make deflate write a gzip header and trailer instead of a zlib one,
    // matching the Content-Encoding the server sends; the stream is zero-initialised so zlib uses
    // its default allocator.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros(kMiB, 0);
    std::vector<unsigned char> out(256 * 1024);
    std::string packed;
    // Feeds the zeros one mebibyte at a time: 64 MiB gives 64 chunks, and once the last one is
    // queued, left is 0, so flush becomes Z_FINISH.
    for (std::size_t left = bytes; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const std::size_t chunk = std::min(left, zeros.size());
            stream.next_in = zeros.data();
            stream.avail_in = static_cast<uInt>(chunk);
            left -= chunk;
        }
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Drains output in 256 KiB pieces until deflate leaves room in the buffer, which means it
        // has consumed what it can of the current input.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            packed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        // After Z_FINISH returns with room to spare, the gzip stream is complete, so the loop
        // stops here.
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return packed;
}

long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the highest resident size the process has reached, in kilobytes on Linux; it
    // never goes down, so the test compares the peak before and after.
    return usage.ru_maxrss;
}

// Sends a request synchronously or asynchronously (then waits on the run loop).
using Send = std::function<URLResult(const URLRequest&)>;

URLResult sendSync(const URLRequest& request)
{
    return URLSession::shared().sendSynchronous(request);
}

URLResult sendAsync(const URLRequest& request)
{
    std::optional<URLResult> result;
    URLSession::shared().sendAsynchronous(request, [&](const URLResult& r) { result = r; });
    // Turns the main run loop for up to 20 seconds; if no result arrived by then, a default
    // URLResult is returned instead.
    RunLoop::main().runUntil([&] { return result.has_value(); }, 20);
    return result.value_or(URLResult {});
}

class URLSessionLimitTest : public testing::Test {
protected:
    // Built once and shared by every test in the suite through s_bomb.
    static void SetUpTestSuite() { s_bomb = gzipOfZeros(64 * kMiB); }

    void SetUp() override
    {
        m_server.get("/bomb", [](const LoopbackRequest&, LoopbackReply& response) {
            // The header makes the client unpack the body, so the limit has to be checked against
            // unpacked bytes and not the small size on the wire.
            response.setHeader("Content-Encoding", "gzip");
            response.setContent(s_bomb, "application/octet-stream");
        });
        m_server.get(R"(/bytes/(\d+))", [](const LoopbackRequest& request, LoopbackReply& response) {
            // /bytes/N answers with exactly N bytes, which lets each table row place the body
            // under, at or over a limit.
            response.setContent(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
        });
        m_server.start();
    }
    void TearDown() override
    {
        m_server.stop();
        // Drops any max_reply_bytes override so that one test cannot change the limit for the
        // next.
        Settings::shared().clearOverrides();
    }

    URLRequest request(const std::string& path) const { return URLRequest(URL::fromString(m_server.url(path)), 20); }

    static inline std::string s_bomb;
    LoopbackServer m_server;
};

} // namespace

TEST_F(URLSessionLimitTest, ACompressedAnswerIsCountedUnpackedAndFailsAtTheLimit)
{
    ASSERT_LT(s_bomb.size(), 100 * 1024) << "the bomb is small on the wire";
    const long peakBefore = peakResidentKiB();
    for (const auto& [name, send] : { std::pair<const char*, Send> { "synchronous", sendSync }, { "asynchronous", sendAsync } }) {
        SCOPED_TRACE(name);
        const URLResult result = send(request("/bomb"));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->code, URLError::kDataLengthExceedsMaximum);
        // The error message cites the default limit in bytes, and the result keeps the 200
        // response while its body is empty.
        EXPECT_NE(result.error->description.find(std::to_string(Settings::kDefaultMaxReplyBytes)), std::string::npos);
        EXPECT_TRUE(result.body.empty());
        ASSERT_TRUE(result.response);
        EXPECT_EQ(result.response->statusCode, 200);
    }
    // Unpacked whole, the answer alone would raise the peak by 64 MiB or more. AddressSanitizer
    // keeps freed blocks in quarantine, so the buffers the body grew through still count there.
    EXPECT_LT(peakResidentKiB() - peakBefore, kPeakGrowthBoundKiB);
}

TEST_F(URLSessionLimitTest, TheLimitIsTheRequestsOrElseTheSettingsOne)
{
    // The rows show the rule: a nonzero request limit wins over max_reply_bytes, which wins over
    // the default. A limit is inclusive, so 4096 bytes pass a 4096 limit and 4097 fail. Settings
    // that are no number ("lots") or as small as "10" still let a 64 KiB body through.
    const struct {
        const char* name;
        const char* setting; // max_reply_bytes; null: not set
        // 0 means the request sets no limit of its own.
        std::size_t requestLimit;
        std::size_t bodyBytes;
        bool ok;
    } rows[] = {
        { "default", nullptr, 0, 64 * 1024, true },
        { "at the setting", "4096", 0, 4096, true },
        { "over the setting", "4096", 0, 4097, false },
        { "request's own over the setting", "4096", 8192, 8192, true },
        { "over the request's own", nullptr, 1024, 1025, false },
        { "empty body", "1024", 0, 0, true },
        { "setting that is no number", "lots", 0, 64 * 1024, true },
        { "setting under 1 KiB", "10", 0, 64 * 1024, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row so that the previous row's setting does not carry over.
        Settings::shared().clearOverrides();
        if (row.setting)
            Settings::shared().setOverride("max_reply_bytes", row.setting);
        URLRequest limited = request("/bytes/" + std::to_string(row.bodyBytes));
        limited.setMaximumBodySize(row.requestLimit);
        // The same limited request goes both ways, so both paths must apply the limit the same
        // way.
        for (const auto& [name, send] : { std::pair<const char*, Send> { "synchronous", sendSync }, { "asynchronous", sendAsync } }) {
            SCOPED_TRACE(name);
            const URLResult result = send(limited);
            EXPECT_EQ(result.ok(), row.ok);
            if (row.ok) {
                EXPECT_EQ(result.body.size(), row.bodyBytes);
            } else {
                ASSERT_TRUE(result.error);
                EXPECT_EQ(result.error->code, URLError::kDataLengthExceedsMaximum);
                EXPECT_TRUE(result.body.empty());
            }
        }
    }
}
