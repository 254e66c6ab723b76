#pragma once

class QWidget;
class Window;

// Shows the live pages of web views in a desktop window: each web view of the window that is on
// screen and not covered gets its engine widget placed over its page area, so it takes clicks and
// scrolling itself once the engine has drawn the page; the others are taken off (the renderer then draws their latest picture). Where
// views stand in front of a live page (a bar over the page's top), its widget is masked off and
// the drawn window shows them over the page's latest picture.
class WebViewHost {
public:
    // `host` is the widget that shows `window`, one window point per widget unit. Call it
    // whenever the window was drawn.
    static void place(QWidget* host, Window& window);
    // Takes every engine widget out of `host`; call it before the host widget goes away.
    static void release(QWidget* host);
};
