#pragma once

struct URLError;
class WebView;

// What a web view tells about its loads. Every report comes on the main thread.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // A load began.
    virtual void webViewDidStartLoad(WebView& webView) { }
    // The page answered (whatever its status) and is shown.
    virtual void webViewDidFinishLoad(WebView& webView) { }
    // No page came: no connection, host not found, time-out, cancelled by a newer load.
    virtual void webViewDidFailLoadWithError(WebView& webView, const URLError& error) { }
};
