#pragma once

#include <memory>

#include "platform/packages/WebEnginePage.h"

class QWebEngineView;

// A page of Qt's browser engine behind the web view's engine interface.
class QtWebEnginePage : public WebEnginePage {
public:
    QtWebEnginePage();
    ~QtWebEnginePage() override;

    [[nodiscard]] QWidget* widget() override;
    void setHandlers(Handlers handlers) override;

    void load(const std::string& encodedURL, bool post, const std::vector<std::pair<std::string, std::string>>& headers,
        const std::optional<std::string>& body) override;
    void loadHTML(const std::string& html, const std::string& encodedBaseURL) override;
    void stop() override;

    [[nodiscard]] std::string title() const override;
    [[nodiscard]] double zoomFactor() const override;
    void setZoomFactor(double zoom) override;
    [[nodiscard]] std::pair<double, double> scrollPosition() const override;

    void runScript(const std::string& script, ScriptWorld world, std::function<void(const WebEngineScriptResult&)> done) override;
    void setDocumentCreationScript(const std::string& name, const std::optional<std::string>& source) override;

private:
    std::unique_ptr<QWebEngineView> m_view;
    // Script callbacks hold it weakly: gone means the page is being destroyed.
    std::shared_ptr<Handlers> m_handlers = std::make_shared<Handlers>();
};
