#include "screens/WebViewController.h"

#include "platform/packages/WebView.h"
#include "platform/ui/Label.h"

WebViewController::WebViewController() : ViewController(kLayoutName) { }

std::shared_ptr<WebViewController> WebViewController::create()
{
    return std::make_shared<WebViewController>();
}

std::optional<std::string> WebViewController::pageTitle(int) { return std::nullopt; }

std::optional<URL> WebViewController::pageURL(int) { return std::nullopt; }

void WebViewController::viewDidLoad() { ViewController::viewDidLoad(); }

void WebViewController::goback() { }

void WebViewController::webViewDidStartLoad(WebView&) { }
void WebViewController::webViewDidFinishLoad(WebView&) { }
void WebViewController::webViewDidFailLoadWithError(WebView&, const URLError&) { }
