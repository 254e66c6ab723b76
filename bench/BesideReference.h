#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Times `measured` as the benchmark's iteration and `reference` right after it in the same
// iteration; reports the reference's time and the ratio of the two, so a figure is read against
// what the same machine does at the same moment. Register with UseManualTime().
template <typename Measured, typename Reference>
void timeBesideReference(benchmark::State& state, Measured measured, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration duration) { return std::chrono::duration<double>(duration).count(); };
    double measuredTotal = 0;
    double referenceTotal = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        measured();
        const auto middle = Clock::now();
        reference();
        const auto end = Clock::now();
        state.SetIterationTime(seconds(middle - start));
        measuredTotal += seconds(middle - start);
        referenceTotal += seconds(end - middle);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["reference_ms"] = 1000 * referenceTotal / iterations;
    state.counters["ratio"] = referenceTotal > 0 ? measuredTotal / referenceTotal : 0;
}
