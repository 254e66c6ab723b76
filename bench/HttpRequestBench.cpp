// The cost of one shop request through the HTTP layer (queue, main-thread delivery, response
// convention) next to the same GET with a bare reused libcurl handle, over loopback.
#include <chrono>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include "bench/RunBenchmarks.h"
#include "platform/foundation/RunLoop.h"
#include "services/HttpRequest.h"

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

class Server {
public:
    Server()
    {
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_max_count(1000000);
        m_server.set_keep_alive_timeout(1);
        m_server.Get("/download_glass.php", [body = pageBody()](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/json");
        });
        const int port = m_server.bind_to_any_port("127.0.0.1");
        m_url = "http://127.0.0.1:" + std::to_string(port) + "/download_glass.php?start=0&count=12&category=A";
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~Server()
    {
        m_server.stop();
        m_thread.join();
    }
    [[nodiscard]] const std::string& url() const { return m_url; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_url;
};

Server& server()
{
    static Server instance;
    return instance;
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
        // As the session asks: any encoding, so the server may compress here too and the ratio
        // measures the layer, not the compression.
        curl_easy_setopt(m_handle, CURLOPT_ACCEPT_ENCODING, "");
    }
    ~RawCurl() { curl_easy_cleanup(m_handle); }
    bool get()
    {
        m_body.clear();
        long status = 0;
        const bool ok = curl_easy_perform(m_handle) == CURLE_OK
            && curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        return ok && !m_body.empty();
    }

private:
    CURL* m_handle;
    std::string m_body;
};

void BM_HttpRequestLayer(benchmark::State& state)
{
    auto http = HttpRequest::create();
    const std::string url = server().url();
    for (auto _ : state) {
        if (!layerRequest(*http, url))
            state.SkipWithError("request failed");
    }
}
BENCHMARK(BM_HttpRequestLayer)->Unit(benchmark::kMicrosecond);

void BM_RawCurl(benchmark::State& state)
{
    RawCurl curl(server().url());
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
    RawCurl curl(server().url());
    const std::string url = server().url();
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
