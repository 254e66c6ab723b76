#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/WebViewDelegate.h"
#include "platform/ui/ViewController.h"

class WebView;

// The product page of the frame being tried on: its own title and back button over a web view
// that fills the screen. It loads once, when its view loads.
class DetailWebViewController : public ViewController, public WebViewDelegate, public ProgressOverlayDelegate {
public:
    static constexpr const char* kTitle = "眼镜详情";
    static constexpr const char* kTitleFontFamily = "AppleGothic";
    static constexpr double kTitleFontSize = 17;

    DetailWebViewController();
    static std::shared_ptr<DetailWebViewController> create();

    // The goods identifier; used only when detailUrl is empty.
    [[nodiscard]] const std::string& goodID() const { return m_goodID; }
    void setGoodID(std::string goodID) { m_goodID = std::move(goodID); }
    // The chosen product link, used as it is; may be empty.
    [[nodiscard]] const std::string& detailUrl() const { return m_detailUrl; }
    void setDetailUrl(std::string detailUrl) { m_detailUrl = std::move(detailUrl); }

    [[nodiscard]] const std::shared_ptr<WebView>& detailWeb() const { return m_detailWeb; }

    // What the page loads: detailUrl when it has text, else the shop's product page of goodID.
    // None when that text is no address.
    [[nodiscard]] std::optional<URL> pageURL() const;

    void viewDidLoad() override;
    void goToBack();
    void popview();

    // Every start shows one more overlay over the key window; the first finish or failure
    // removes them all.
    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const URLError& error) override;

private:
    std::shared_ptr<WebView> m_detailWeb;
    std::string m_goodID;
    std::string m_detailUrl;
};
