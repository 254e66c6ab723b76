#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/WebViewDelegate.h"
#include "platform/ui/ViewController.h"

class Label;
class WebView;

// One of the shop's five information pages: its title in a label and the page in a web view,
// with a back button of its own (the navigation bar stays hidden).
class WebViewController : public ViewController, public WebViewDelegate, public ProgressOverlayDelegate {
public:
    static constexpr const char* kLayoutName = "WebViewController";
    static constexpr const char* kLoadFailedToast = "网络异常";

    WebViewController();
    static std::shared_ptr<WebViewController> create();

    [[nodiscard]] const std::shared_ptr<WebView>& introWeb() const { return m_introWeb; }
    void setIntroWeb(std::shared_ptr<WebView> view) { m_introWeb = std::move(view); }
    // Which page: 0 join us, 1 the shop's story, 2 its aims, 3 its quality, 4 contact.
    [[nodiscard]] int num() const { return m_num; }
    void setNum(int num) { m_num = num; }
    [[nodiscard]] const std::shared_ptr<Label>& hahaLabel() const { return m_hahaLabel; }
    void setHahaLabel(std::shared_ptr<Label> label) { m_hahaLabel = std::move(label); }

    // The title of page `num`; none outside 0 to 4.
    [[nodiscard]] static std::optional<std::string> pageTitle(int num);
    // The address of page `num` on the shop's server; none outside 0 to 4.
    [[nodiscard]] static std::optional<URL> pageURL(int num);

    // Puts the title into the label and starts loading the page.
    void viewDidLoad() override;
    // Pops the page, animated.
    void goback();

    void webViewDidStartLoad(WebView& webView) override;
    void webViewDidFinishLoad(WebView& webView) override;
    void webViewDidFailLoadWithError(WebView& webView, const URLError& error) override;

private:
    std::shared_ptr<WebView> m_introWeb;
    int m_num = 0;
    std::shared_ptr<Label> m_hahaLabel;
};
