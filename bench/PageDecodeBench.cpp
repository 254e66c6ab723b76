// Decoding one 12-frame page reply the way the glasses grid receives it: the response convention,
// then the six parallel lists taken out.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "services/HttpRequest.h"

namespace {

// The six list keys of a page; each gets twelve entries, and each is read back in every iteration.
const char* const kLists[] = { "url_list", "price_list", "bn_list", "goodsid_list", "taobao_url", "web_url" };

std::string pageBody()
{
    // success is written as a string; the decoder accepts the page only when JsonText::describe of
    // it gives "1".
    Json page { { "success", "1" } };
    for (const char* key : kLists) {
        page[key] = Json::array();
        for (int i = 0; i < 12; ++i) {
            const std::string n = std::to_string(1001 + i);
            // The price list gets one fixed price, every other list a picture path numbered from
            // 1001, so every item reads back as a string.
            page[key].push_back(std::string(key) == "price_list" ? "198.00" : std::string("glass/quankuang_") + n + ".png");
        }
    }
    return page.dump();
}

void BM_DecodeGlassPage(benchmark::State& state)
{
    const std::string body = pageBody();
    // Made once outside the loop; each iteration clears and refills the lists, reusing their
    // storage.
    std::vector<std::vector<std::string>> lists(std::size(kLists));
    for (auto _ : state) {
        bool good = false;
        HttpRequest::applyConvention(200, body,
            [&](int, const Json& result) {
                if (JsonText::describe(result.at("success")) != "1")
                    return;
                for (size_t i = 0; i < std::size(kLists); ++i) {
                    lists[i].clear();
                    for (const auto& item : result.at(kLists[i]))
                        lists[i].push_back(item.get<std::string>());
                }
                // The page counts as decoded only when the success check passed and the first list
                // holds all twelve entries; otherwise the benchmark is skipped.
                good = lists[0].size() == 12;
            },
            [](int, const HttpFailureDetail&) { });
        if (!good)
            state.SkipWithError("page not decoded");
        benchmark::DoNotOptimize(lists);
    }
    // Throughput is the reply's JSON text length for each iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeGlassPage);

} // namespace

BENCHMARK_MAIN();
