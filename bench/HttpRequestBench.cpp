// The cost of one shop request through the HTTP layer (queue, transfer on the main loop, response
// convention) next to the same work with a bare reused libcurl handle (GET and JSON parse), over
// loopback with an uncompressed reply.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include "bench/RunBenchmarks.h"
#include "platform/foundation/RunLoop.h"
#include "services/HttpRequest.h"
#include "tests/support/LoopbackServer.h"

namespace {

std::string pageBody()
{
    Json page { { "success", 1 } };
    for (const char* key : { "url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url" }) {
        page[key] = Json::array();
        for (int i = 0; i < 12; ++i)
            page[key].push_back(std::string(key) + "/" + std::to_string(i));
    }
    return page.dump();
}

// The shop's page on a loopback server that keeps connections, as the shop's server does. Never
// destroyed: its connections stay open until the process ends.
LoopbackServer& server()
{
    static LoopbackServer* instance = [] {
        auto* created = new LoopbackServer;
        created->keepConnectionsAlive();
        created->get("/download_glass.php", [body = pageBody()](const LoopbackRequest&, LoopbackReply& reply) {
            reply.setContent(body, "application/json");
        });
        created->start();
        return created;
    }();
    return *instance;
}

std::string pageURL()
{
    return server().url("/download_glass.php?start=0&count=12&category=A");
}

// One request through the layer; returns false when it did not succeed.
bool layerRequest(HttpRequest& http, const std::string& url)
{
    bool done = false;
    bool ok = false;
    http.postWithURLString(url, std::nullopt,
        [&](int, const Json& result) {
            ok = result.is_object();
            done = true;
        },
        [&](int, const HttpFailureDetail&) { done = true; });
    RunLoop::main().runUntil([&] { return done; }, 10);
    return ok;
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

class RawCurl {
public:
    explicit RawCurl(const std::string& url) : m_handle(curl_easy_init())
    {
        curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_body);
        // As the session asks (the loopback server never compresses).
        curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, "");
    }
    ~RawCurl() { curl_easy_cleanup(m_handle); }
    bool get()
    {
        m_body.clear();
        long status = 0;
        const bool ok = curl_easy_perform(m_handle) == CURLE_OK
            && curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        // The same work as the layer: the reply parsed as the shop's JSON.
        return ok && !m_body.empty() && JsonText::parse(m_body, JsonText::Fragments::Refused).has_value();
    }

private:
    CURL* m_handle;
    std::string m_body;
};

void BM_HttpRequestLayer(benchmark::State& state)
{
    auto http = HttpRequest::create();
    const std::string url = pageURL();
    for (auto _ : state) {
        if (!layerRequest(*http, url))
            state.SkipWithError("request failed");
    }
}
BENCHMARK(BM_HttpRequestLayer)->Unit(benchmark::kMicrosecond);

void BM_RawCurl(benchmark::State& state)
{
    RawCurl curl(pageURL());
    for (auto _ : state) {
        if (!curl.get())
            state.SkipWithError("request failed");
    }
}
BENCHMARK(BM_RawCurl)->Unit(benchmark::kMicrosecond);

// Both in one loop, alternating, so that the ratio compares requests made under the same load.
void BM_LayerOverRawCurl(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto http = HttpRequest::create();
    RawCurl curl(pageURL());
    const std::string url = pageURL();
    Clock::duration layerTime {};
    Clock::duration curlTime {};
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool layerOk = layerRequest(*http, url);
        const auto middle = Clock::now();
        const bool curlOk = curl.get();
        const auto end = Clock::now();
        if (!layerOk || !curlOk)
            state.SkipWithError("request failed");
        layerTime += middle - start;
        curlTime += end - middle;
    }
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0 && curlTime.count() > 0) {
        state.counters["layer_us"] = std::chrono::duration<double, std::micro>(layerTime).count() / iterations;
        state.counters["curl_us"] = std::chrono::duration<double, std::micro>(curlTime).count() / iterations;
        state.counters["ratio"] = std::chrono::duration<double>(layerTime).count() / std::chrono::duration<double>(curlTime).count();
    }
}
BENCHMARK(BM_LayerOverRawCurl)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The layer delivers on the main run loop; this thread turns it.
    RunLoop::main().adoptCurrentThread();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return runBenchmarks(argc, argv);
}
