/*
 * The controller shows one numbered information page. The number picks a title and an HTML file
 * from a five-entry table; the title goes into the layout's label, and the file, joined to the
 * shop's base address, is loaded into the layout's web view. The controller is the web view's
 * delegate: it shows a progress overlay while a load runs, removes it when the load finishes or
 * fails, and toasts on failure. The back action pops it.
 */
#include "screens/WebViewController.h"

#include <array>

#include "platform/foundation/Settings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/packages/WebView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/NavigationController.h"
#include "services/KQUtil.h"

namespace {

struct InformationPage {
    const char* title;
    const char* file;
};

// By page number.
constexpr std::array<InformationPage, 5> kPages {{
    {"加入我们", "join_us.html"},
    {"汀溪由来", "about.html"},
    {"我们的追求", "persue.html"},
    {"眼镜质量", "quality.html"},
    {"联系我们", "contactus.html"},
}};

const InformationPage* pageNumbered(int num)
{
    // Numbers such as -1 or 5 give null, so there is no title and no address.
    if (num < 0 || num >= static_cast<int>(kPages.size()))
        return nullptr;
    return &kPages[static_cast<std::size_t>(num)];
}

} // namespace

WebViewController::WebViewController() : ViewController(kLayoutName)
{
    // The layout file's web view needs its kind known before the view loads.
    WebView::registerLayoutKind(LayoutLoader::shared());
    registerOutlet("introWeb", [this](std::shared_ptr<View> view) { m_introWeb = std::dynamic_pointer_cast<WebView>(view); });
    registerOutlet("hahaLabel", [this](std::shared_ptr<View> view) { m_hahaLabel = std::dynamic_pointer_cast<Label>(view); });
    registerAction("goback:", [this](Control&) { goback(); });
}

std::shared_ptr<WebViewController> WebViewController::create()
{
    return std::make_shared<WebViewController>();
}

std::optional<std::string> WebViewController::pageTitle(int num)
{
    const auto* page = pageNumbered(num);
    return page ? std::optional<std::string>(page->title) : std::nullopt;
}

std::optional<URL> WebViewController::pageURL(int num)
{
    const auto* page = pageNumbered(num);
    if (!page)
        return std::nullopt;
    // Page 2, for example, gives the shop base address followed by "/persue.html".
    return URL::fromString(Settings::shared().shopBaseURL() + "/" + page->file);
}

void WebViewController::viewDidLoad()
{
    ViewController::viewDidLoad();

    // The title is set only when the table has an entry and the label outlet is filled.
    if (auto title = pageTitle(m_num); title && m_hahaLabel)
        m_hahaLabel->setText(*title);
    // A page number outside the table gives a request without an address: nothing is loaded.
    const URLRequest request(pageURL(m_num));
    if (!m_introWeb)
        return;
    m_introWeb->setScalesPageToFit(true);
    // The delegate is held weakly, so the web view does not keep its controller alive.
    m_introWeb->setDelegate(std::weak_ptr<WebViewDelegate>(sharedFromThis<WebViewController>()));
    m_introWeb->loadRequest(request);
}

void WebViewController::goback()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void WebViewController::webViewDidStartLoad(WebView&)
{
    // An overlay is added at each load start; the finish and fail callbacks both remove it.
    KQUtil::addProgressHUBInView(view(), std::nullopt,
        std::weak_ptr<ProgressOverlayDelegate>(sharedFromThis<WebViewController>()));
}

void WebViewController::webViewDidFinishLoad(WebView&)
{
    KQUtil::removeProgressHUB(view());
}

void WebViewController::webViewDidFailLoadWithError(WebView&, const URLError&)
{
    KQUtil::removeProgressHUB(view());
    // The toast follows the overlay's removal, so a failed load does not leave the overlay up.
    KQUtil::toast(kLoadFailedToast, view());
}
