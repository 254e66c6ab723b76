/*
 * Shows one store product in a fixed-size form sheet. loadView builds the bar, close button, icon,
 * three text labels, a hidden error label and a spinner. loadProductWithParameters sends the
 * lookup request. On the request's background completion, productFrom parses the reply and
 * downloads the icon, folding the outcome into one Product. The result then goes to the main
 * thread, where show or showError fills the views before the completion runs. m_loadNumber ties
 * each reply to the load that asked for it, so a reply from a replaced load is dropped.
 */
#include "platform/packages/StoreProductViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Layout in points for the sheet; loadView derives every frame from these. For example, the text
// column starts at x 20 + 100 + 20 = 140 and is 540 - 140 - 20 = 380 wide.
constexpr double kWidth = 540;
constexpr double kHeight = 620;
constexpr double kBarHeight = 44;
constexpr double kMargin = 20;
constexpr double kIconSide = 100;
constexpr double kLookupTimeoutSeconds = 30;
constexpr double kIconTimeoutSeconds = 30;
const Color kBarColor = Color::white(0.97);
const Color kLineColor = Color::white(0.8);
const Color kTextColor = Color::white(0.1);
const Color kQuietTextColor = Color::white(0.45);
const Color kTintColor = Color::rgb(0, 0.48, 1);
const Color kIconPlaceholderColor = Color::white(0.9);

// An address from the store's reply that the sheet may load: web addresses only, so a reply can
// never make it read a local file.
std::optional<URL> webAddress(const std::string& text)
{
    // Unparseable text gives no URL, and the scheme test turns away everything else. An empty
    // artwork field therefore yields nullopt and no icon request.
    auto url = URL::fromString(text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
        return std::nullopt;
    return url;
}

// Reads a scalar field as text. A missing key, null, array or object gives an empty string, which
// callers treat as absent; other values are rendered by JsonText::describe.
std::string textOf(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null() || found->is_array() || found->is_object())
        return {};
    return JsonText::describe(*found);
}

} // namespace

// What one load found: the product, or the error text the sheet shows instead.
struct StoreProductViewController::Product {
    std::string name;
    std::string version;
    std::string releaseNotes;
    std::optional<Picture> icon;
    std::string error;
};

namespace {

using Product = StoreProductViewController::Product;

// Fetches and decodes the icon synchronously, so it must stay off the main thread; productFrom
// calls it from the lookup's background completion. Any failure yields nullopt, and the product is
// still shown with an empty icon.
std::optional<Picture> downloadIcon(const std::string& address)
{
    const auto url = webAddress(address);
    if (!url)
        return std::nullopt;
    URLRequest request(url, kIconTimeoutSeconds);
    request.setMaximumBodySize(Settings::shared().maxPictureBytes());
    const URLResult result = URLSession::shared().sendSynchronous(request);
    if (result.error) {
        Log::write("StoreProductViewController: the icon did not load: " + result.error->description);
        return std::nullopt;
    }
    auto icon = Picture::decode(result.body);
    if (!icon)
        Log::write("StoreProductViewController: the icon is no picture");
    return icon;
}

// Reads the lookup's answer and fetches the icon it names; runs on a background thread.
Product productFrom(const URLResult& result)
{
    // A non-empty error means the other fields stay empty. The main-thread side chooses between
    // show and showError by that test alone.
    Product product;
    if (result.error) {
        Log::write("StoreProductViewController: the lookup failed: " + result.error->description);
        product.error = StoreProductViewController::kLoadFailedText;
        return product;
    }
    // Fragments are allowed, so a bare scalar reply parses. The object test then rejects it with
    // the same load-failed text as a network error.
    const auto reply = JsonText::parse(result.body, JsonText::Fragments::Allowed);
    if (!reply || !reply->is_object()) {
        Log::write("StoreProductViewController: the lookup's answer is not a JSON object");
        product.error = StoreProductViewController::kLoadFailedText;
        return product;
    }
    // Only the first result is read. A missing or empty results array counts as no product, which
    // gives kNoProductText rather than kLoadFailedText.
    const auto results = reply->find("results");
    if (results == reply->end() || !results->is_array() || results->empty() || !results->front().is_object()) {
        Log::write("StoreProductViewController: the store lists no such product");
        product.error = StoreProductViewController::kNoProductText;
        return product;
    }
    const Json& entry = results->front();
    product.name = textOf(entry, "trackName");
    product.version = textOf(entry, "version");
    product.releaseNotes = textOf(entry, "releaseNotes");
    product.icon = downloadIcon(textOf(entry, "artworkUrl100"));
    return product;
}

// A single-line label truncates at the tail. Any other count wraps by word, including 0 for
// unlimited lines.
std::shared_ptr<Label> makeLabel(Rect frame, Font font, Color color, int lines)
{
    auto label = Label::create(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setNumberOfLines(lines);
    label->setLineBreakMode(lines == 1 ? LineBreakMode::TruncateTail : LineBreakMode::WordWrap);
    return label;
}

} // namespace

StoreProductViewController::StoreProductViewController()
{
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
}

std::shared_ptr<StoreProductViewController> StoreProductViewController::create()
{
    return std::make_shared<StoreProductViewController>();
}

void StoreProductViewController::loadView()
{
    auto root = View::create(Rect::make(0, 0, kWidth, kHeight));
    root->setBackgroundColor(Color::whiteColor());

    auto bar = View::create(Rect::make(0, 0, kWidth, kBarHeight));
    bar->setBackgroundColor(kBarColor);
    root->addSubview(bar);
    auto line = View::create(Rect::make(0, kBarHeight - 0.5, kWidth, 0.5));
    line->setBackgroundColor(kLineColor);
    root->addSubview(line);

    m_closeButton = Button::create(Rect::make(kWidth - 80, 0, 80, kBarHeight));
    m_closeButton->setTitle("完成", ControlState::Normal);
    m_closeButton->setTitleColor(kTintColor, ControlState::Normal);
    m_closeButton->setTitleColor(kTintColor.withAlpha(0.4), ControlState::Highlighted);
    m_closeButton->titleLabel()->setFont(Font::boldSystemFont(17));
    m_closeButton->addTarget(
        [weakSelf = weakFromThis<StoreProductViewController>()](Control&) {
            if (auto self = weakSelf.lock())
                self->finish();
        },
        ControlEvent::TouchUpInside);
    root->addSubview(m_closeButton);

    // Worked frames: top = 44 + 20 = 64. The name therefore sits at y 74 and the version at y 134,
    // both in the column at x 140 that is 380 wide.
    const double top = kBarHeight + kMargin;
    const double textLeft = kMargin + kIconSide + kMargin;
    m_iconView = ImageView::create(Rect::make(kMargin, top, kIconSide, kIconSide));
    m_iconView->setBackgroundColor(kIconPlaceholderColor);
    m_iconView->setCornerRadius(18);
    m_iconView->setClipsToBounds(true);
    m_iconView->setContentMode(ContentMode::ScaleAspectFit);
    root->addSubview(m_iconView);
    m_nameLabel = makeLabel(Rect::make(textLeft, top + 10, kWidth - textLeft - kMargin, 56), Font::boldSystemFont(22), kTextColor, 2);
    root->addSubview(m_nameLabel);
    m_versionLabel = makeLabel(Rect::make(textLeft, top + 70, kWidth - textLeft - kMargin, 22), Font::systemFont(15), kQuietTextColor, 1);
    root->addSubview(m_versionLabel);
    // notesTop = 64 + 100 + 20 = 184, so the notes fill the rest down to 20 points above the
    // bottom: height 620 - 184 - 20 = 416.
    const double notesTop = top + kIconSide + kMargin;
    m_notesLabel = makeLabel(Rect::make(kMargin, notesTop, kWidth - 2 * kMargin, kHeight - notesTop - kMargin),
        Font::systemFont(15), kTextColor, 0);
    root->addSubview(m_notesLabel);

    // Centred vertically at y 310 - 40 = 270 and 80 tall. It lies over the product views, which
    // showError clears.
    m_errorLabel = makeLabel(Rect::make(kMargin, kHeight / 2 - 40, kWidth - 2 * kMargin, 80), Font::systemFont(17), kQuietTextColor, 0);
    m_errorLabel->setTextAlignment(TextAlignment::Center);
    m_errorLabel->setHidden(true);
    root->addSubview(m_errorLabel);

    auto spinner = ActivityIndicatorView::create(ActivityIndicatorStyle::Gray);
    spinner->setCenter({ kWidth / 2, kHeight / 2 });
    root->addSubview(spinner);
    m_spinner = spinner;
    // If the view is built while a request is still out, the spinner starts at once so it agrees
    // with isLoading().
    if (m_task)
        m_spinner->startAnimating();

    setView(root);
}

void StoreProductViewController::loadProductWithParameters(const Json& parameters, Completion completion)
{
    assertMainThread("StoreProductViewController::loadProductWithParameters");
    // Cancelling the old task and bumping m_loadNumber together retire the previous load. Its
    // reply is either reported as cancelled and dropped, or, if it already got past that test,
    // rejected on the main thread by the number check.
    if (m_task)
        m_task->cancel();
    m_task = nullptr;
    const unsigned load = ++m_loadNumber;

    std::string identifier;
    if (parameters.is_object())
        identifier = textOf(parameters, kParameterITunesItemIdentifier);
    // With no identifier there is no request. An identifier that still yields no URL counts as a
    // load failure. The identifier is query-escaped before it is appended.
    const auto url = identifier.empty()
        ? std::nullopt
        : URL::fromString(Settings::shared().storeLookupURL() + "/lookup?id=" + URLEscaping::escapeQueryValue(identifier));
    if (!url) {
        Log::write("StoreProductViewController: no product identifier or no store lookup address to load from");
        showError(identifier.empty() ? kNoProductText : kLoadFailedText);
        // In this case the completion runs before this call returns, and it reads the text that
        // showError has just set.
        if (completion)
            completion(false, m_errorLabel->text());
        return;
    }

    // Forces the view to load so the spinner and labels exist before they are touched.
    view();
    m_spinner->startAnimating();
    m_errorLabel->setHidden(true);

    URLRequest request(url, kLookupTimeoutSeconds);
    auto weakSelf = weakFromThis<StoreProductViewController>();
    m_task = URLSession::shared().sendAsynchronous(
        request,
        [weakSelf, load, completion = std::move(completion)](const URLResult& result) {
            // A cancelled request gets no completion at all. Every other error still goes through
            // productFrom and becomes error text.
            if (result.error && result.error->code == URLError::kCancelled)
                return;
            // Parsing and the blocking icon download both happen here on the background queue.
            Product product = productFrom(result);
            Dispatch::toMain([weakSelf, load, completion, product = std::move(product)] {
                auto self = weakSelf.lock();
                // Drops the result if the sheet is gone or a newer load has started. For example,
                // load 3's reply arriving after load 4 began finds m_loadNumber 4 and does
                // nothing, and load 3's completion never runs.
                if (!self || self->m_loadNumber != load)
                    return;
                // Cleared before the views are filled, so isLoading() is already false when the
                // completion runs.
                self->m_task = nullptr;
                if (product.error.empty())
                    self->show(product);
                else
                    self->showError(product.error);
                if (completion)
                    completion(product.error.empty(), product.error);
            });
        },
        URLSession::CompletionQueue::Background);
}

void StoreProductViewController::finish()
{
    // Without a live delegate the button does nothing; the sheet never dismisses itself.
    if (auto delegate = m_delegate.lock())
        delegate->productViewControllerDidFinish(*this);
}

void StoreProductViewController::show(const Product& product)
{
    // The labels exist only once loadView has run, so the view is loaded first.
    view();
    m_spinner->stopAnimating();
    m_errorLabel->setHidden(true);
    m_nameLabel->setText(product.name);
    // An empty version leaves the line blank rather than showing the prefix alone.
    m_versionLabel->setText(product.version.empty() ? std::string() : "版本 " + product.version);
    m_notesLabel->setText(product.releaseNotes);
    m_iconView->setPicture(product.icon);
    // Undoes the hiding done by showError, since a later successful load reuses the same views.
    m_iconView->setHidden(false);
}

void StoreProductViewController::showError(const std::string& text)
{
    // Clears every product field so a failed reload does not leave the previous product visible
    // behind the error.
    view();
    m_spinner->stopAnimating();
    m_nameLabel->setText({});
    m_versionLabel->setText({});
    m_notesLabel->setText({});
    m_iconView->setPicture(std::nullopt);
    m_iconView->setHidden(true);
    m_errorLabel->setText(text);
    m_errorLabel->setHidden(false);
}
