/*
 * Loads the engine module once per process and hands out its entry. prepare() starts a worker load
 * that fulfils a shared future and then posts every queued callback to the main queue. engine()
 * reuses that future, blocking on a load in progress, or loads on the calling thread when no load
 * was started. The mutex guards the future, the loaded flag and the waiting list. The worker takes
 * the lock only after setting the value, and engine() waits on the future without holding it.
 */
#include "platform/packages/WebEngineModule.h"

#include <dlfcn.h>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/packages/WebEnginePage.h"

namespace {

// Maps the module and finds its entry; null with a logged reason when either fails.
void* loadEntry(const std::filesystem::path& path)
{
    // Never unloaded: the engine's threads run until the process ends.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* reason = dlerror();
        Log::write("WebEngineModule: cannot load " + path.string() + ": " + (reason ? reason : "unknown reason"));
        return nullptr;
    }
    void* entry = dlsym(handle, kWebEngineEntryName);
    // A missing entry is logged, the handle stays open, and the null entry becomes the load's
    // result.
    if (!entry)
        Log::write("WebEngineModule: " + path.string() + " has no entry " + kWebEngineEntryName);
    return entry;
}

} // namespace

WebEngineModule& WebEngineModule::shared()
{
    static WebEngineModule module;
    return module;
}

std::filesystem::path WebEngineModule::path()
{
    return TINGXI_WEB_ENGINE_MODULE;
}

void WebEngineModule::prepare(std::function<void()> then)
{
    std::lock_guard lock(m_mutex);
    // After the load, callbacks go straight to the main queue instead of to the list, which the
    // worker has already emptied.
    if (m_loaded) {
        if (then)
            Dispatch::toMain(std::move(then));
        return;
    }
    if (then)
        m_waiting.push_back(std::move(then));
    // A load has already started, so the callback waits in the list for it.
    if (m_load)
        return;
    auto promise = std::make_shared<std::promise<void*>>();
    m_load = promise->get_future().share();
    Dispatch::toGlobal([this, promise] {
        promise->set_value(loadEntry(path()));
        std::lock_guard done(m_mutex);
        m_loaded = true;
        for (auto& task : m_waiting)
            Dispatch::toMain(std::move(task));
        m_waiting.clear();
    });
}

bool WebEngineModule::isReady()
{
    std::lock_guard lock(m_mutex);
    return m_loaded;
}

WebEngine* WebEngineModule::engine()
{
    std::shared_future<void*> load;
    {
        std::lock_guard lock(m_mutex);
        // No prepare() came first: the module is loaded here on the calling thread and marked
        // done, so later prepare() calls answer at once.
        if (!m_load) {
            std::promise<void*> here;
            here.set_value(loadEntry(path()));
            m_load = here.get_future().share();
            m_loaded = true;
        }
        load = *m_load;
    }
    void* entry = load.get();
    if (!entry)
        return nullptr;
    // The engine itself is made on the main thread, as Qt's objects must be.
    return reinterpret_cast<WebEngineEntry>(entry)();
}
