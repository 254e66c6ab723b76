#include "catalogue/DetailWebViewController.h"

#include "catalogue/BackButtonBuilder.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/graphics/Font.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "services/KQUtil.h"

DetailWebViewController::DetailWebViewController() = default;

std::shared_ptr<DetailWebViewController> DetailWebViewController::create()
{
    return std::make_shared<DetailWebViewController>();
}

std::optional<URL> DetailWebViewController::pageURL() const
{
    const std::string text
        = m_detailUrl.empty() ? Settings::shared().shopBaseURL() + "/?product-" + m_goodID + ".html" : m_detailUrl;
    auto url = URL::fromString(text);
    // Product pages are web pages; any other scheme would leave the engine with nothing to show.
    if (url && url->scheme() != "http" && url->scheme() != "https")
        return std::nullopt;
    return url;
}

void DetailWebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    auto title = Label::create(Rect::make(0, 2, 100, 42), kTitle);
    title->setTextColor(Color::rgb255(17, 121, 247, 0.9));
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::named(kTitleFontFamily, kTitleFontSize));
    navigationItem()->setTitleView(title);

    goToBack();

    const Rect frame = view()->frame();
    m_detailWeb = WebView::create(Rect::make(0, 0, frame.width(), frame.height()));
    // It follows the view, which a navigation controller before 7.0 shortens to the room under
    // the bars once it is pushed.
    m_detailWeb->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_detailWeb->setScalesPageToFit(true);
    // A text that is no address gives a request without one, which loads nothing and reports
    // nothing, so no overlay comes up for it.
    const URLRequest request(pageURL());
    view()->addSubview(m_detailWeb);
    auto self = sharedFromThis<DetailWebViewController>();
    m_detailWeb->setDelegate(std::weak_ptr<WebViewDelegate>(self));
    m_detailWeb->loadRequest(request);
}

void DetailWebViewController::goToBack()
{
    std::weak_ptr<DetailWebViewController> weak
        = sharedFromThis<DetailWebViewController>();
    BackButtonBuilder::install(*this, [weak] {
        if (auto self = weak.lock())
            self->popview();
    });
}

void DetailWebViewController::popview()
{
    BackButtonBuilder::pop(*this);
}

void DetailWebViewController::webViewDidStartLoad(WebView&)
{
    auto self = sharedFromThis<DetailWebViewController>();
    KQUtil::addProgressHUBInView(view(), std::nullopt, std::weak_ptr<ProgressOverlayDelegate>(self));
}

void DetailWebViewController::webViewDidFinishLoad(WebView&)
{
    KQUtil::removeProgressHUB(view());
}

void DetailWebViewController::webViewDidFailLoadWithError(WebView&, const URLError&)
{
    KQUtil::removeProgressHUB(view());
}
