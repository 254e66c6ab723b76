#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

// The browser engine as the web view sees it: one page with its widget. The engine's libraries are
// large and slow to load, so the program does not link them: they live in a module of their own
// (platform/webengine) that WebEngineModule loads on first need. This header is all the program
// and the module share; it names only the standard library and QWidget, which both load anyway.

// What the engine reports about a load.
struct WebEngineLoadReport {
    enum class Status { Started, Succeeded, Stopped, Failed };
    Status status = Status::Started;
    // The engine's error code, and whether it is a certificate error or an HTTP status (a server
    // that answered with an error page).
    int errorCode = 0;
    bool certificateError = false;
    bool httpStatus = false;
    std::string errorText;
};

// A script's result: its script text form (numbers and booleans as a script writes them, none as
// empty), and the number when it was one.
struct WebEngineScriptResult {
    std::string text;
    std::optional<double> number;
};

class WebEnginePage {
public:
    // Called on the main thread while the page lives; never after it is destroyed.
    struct Handlers {
        std::function<void(const WebEngineLoadReport&)> loadingChanged;
        std::function<void(const std::string& encodedURL)> urlChanged;
        std::function<void()> scrollPositionChanged;
    };
    enum class ScriptWorld { Page, Application };

    virtual ~WebEnginePage() = default;

    // The widget that shows the page: white under the page, no scroll bars, no error pages.
    [[nodiscard]] virtual QWidget* widget() = 0;
    virtual void setHandlers(Handlers handlers) = 0;

    virtual void load(const std::string& encodedURL, bool post, const std::vector<std::pair<std::string, std::string>>& headers,
        const std::optional<std::string>& body)
        = 0;
    virtual void loadHTML(const std::string& html, const std::string& encodedBaseURL) = 0;
    virtual void stop() = 0;

    [[nodiscard]] virtual std::string title() const = 0;
    [[nodiscard]] virtual double zoomFactor() const = 0;
    virtual void setZoomFactor(double zoom) = 0;
    [[nodiscard]] virtual std::pair<double, double> scrollPosition() const = 0;

    // `done` runs on the main thread unless the page is gone by then.
    virtual void runScript(const std::string& script, ScriptWorld world, std::function<void(const WebEngineScriptResult&)> done) = 0;
    // Runs `source` in the application's world as each new top-level document is made, before the
    // document's own content; none removes the script named `name`.
    virtual void setDocumentCreationScript(const std::string& name, const std::optional<std::string>& source) = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    // Starts the engine and its profile (the costly part of the first page), main thread only.
    virtual void startProfile() = 0;
    [[nodiscard]] virtual std::unique_ptr<WebEnginePage> makePage() = 0;
};

// The module's one entry: the process-wide engine, made on the first call, main thread only.
extern "C" WebEngine* tingxiWebEngine();
using WebEngineEntry = WebEngine* (*)();
inline constexpr const char* kWebEngineEntryName = "tingxiWebEngine";
