#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/URLSession.h"
#include "platform/ui/ViewController.h"

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class StoreProductViewController;

// Hears that the customer is done with the product sheet. The sheet never takes itself off screen:
// whoever presented it dismisses it here.
class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController& controller) = 0;
};

// The store's product sheet: loads one product from the store lookup service (Settings'
// storeLookupURL(), path "/lookup", query "id") and shows its icon, name, version and release
// notes, with a close button that tells the delegate it finished. A failed load (no connection,
// a reply that is no JSON object, no product under the identifier) shows a clear error inside the
// sheet instead. Replies are bounded by Settings' maxReplyBytes(), the icon by maxPictureBytes().
// Main thread only; the load runs in the background and never calls into a destroyed sheet.
class StoreProductViewController : public ViewController {
public:
    // The one parameter of loadProductWithParameters(): the product's store identifier, as text.
    static constexpr const char* kParameterITunesItemIdentifier = "id";
    // What the error line reads when the store answers nothing usable.
    static constexpr const char* kLoadFailedText = "无法连接到商店，请稍后再试";
    static constexpr const char* kNoProductText = "商店中找不到该应用";

    // `loaded` is true when the product is shown; otherwise `error` says why.
    using Completion = std::function<void(bool loaded, const std::string& error)>;

    StoreProductViewController();
    static std::shared_ptr<StoreProductViewController> create();

    [[nodiscard]] std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Starts loading the product named by kParameterITunesItemIdentifier (a JSON object of texts
    // or numbers); the completion, when given, runs on the main thread once the sheet shows the
    // product or the error. A new load replaces one still under way.
    void loadProductWithParameters(const Json& parameters, Completion completion = {});

    // What the close button does: tells the delegate the sheet finished.
    void finish();

    // What the sheet shows, once the view is loaded.
    [[nodiscard]] std::shared_ptr<Label> nameLabel() const { return m_nameLabel; }
    [[nodiscard]] std::shared_ptr<Label> versionLabel() const { return m_versionLabel; }
    [[nodiscard]] std::shared_ptr<Label> releaseNotesLabel() const { return m_notesLabel; }
    [[nodiscard]] std::shared_ptr<Label> errorLabel() const { return m_errorLabel; }
    [[nodiscard]] std::shared_ptr<ImageView> iconView() const { return m_iconView; }
    [[nodiscard]] std::shared_ptr<Button> closeButton() const { return m_closeButton; }
    [[nodiscard]] bool isLoading() const { return m_task != nullptr; }

    void loadView() override;

    // What one load found; filled on a background thread.
    struct Product;

private:
    void show(const Product& product);
    void showError(const std::string& text);

    std::weak_ptr<StoreProductViewControllerDelegate> m_delegate;
    std::shared_ptr<URLTask> m_task;
    std::shared_ptr<Label> m_nameLabel;
    std::shared_ptr<Label> m_versionLabel;
    std::shared_ptr<Label> m_notesLabel;
    std::shared_ptr<Label> m_errorLabel;
    std::shared_ptr<ImageView> m_iconView;
    std::shared_ptr<Button> m_closeButton;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    unsigned m_loadNumber = 0; // only the latest load may fill the sheet
};
