#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <vector>

class WebEngine;

// Loads the browser engine's module (platform/webengine) once per process. Loading maps the
// engine's libraries, a few hundred milliseconds of work that the program's start and its first
// frame do without: prepare() loads it on a worker thread ahead of need, engine() waits for it.
class WebEngineModule {
public:
    static WebEngineModule& shared();

    // Where the module is: the build puts it at a fixed place, which nothing outside can change.
    [[nodiscard]] static std::filesystem::path path();

    // Starts loading on a worker thread unless loading has begun; `then` runs on the main queue
    // once the module is loaded (or failed to load). Any thread.
    void prepare(std::function<void()> then = {});
    // Whether the module is loaded (or failed to load) by now. Any thread.
    [[nodiscard]] bool isReady();
    // The engine, loading the module first if needed (waiting for a load in progress); null, with
    // one logged reason, when the module cannot be loaded. Main thread.
    [[nodiscard]] WebEngine* engine();

private:
    WebEngineModule() = default;

    std::mutex m_mutex;
    // The load's result: the module's entry, or null.
    std::optional<std::shared_future<void*>> m_load;
    bool m_loaded = false;
    // What prepare() was asked to run once the worker's load ends.
    std::vector<std::function<void()>> m_waiting;
};
