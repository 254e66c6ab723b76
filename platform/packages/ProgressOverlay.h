#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

class ActivityIndicatorView;
class Label;
class ProgressOverlay;

// Told when an overlay has finished hiding.
class ProgressOverlayDelegate {
public:
    virtual ~ProgressOverlayDelegate() = default;
    virtual void progressOverlayWasHidden(ProgressOverlay& overlay) { }
};

// A modal progress overlay: it covers the whole view (or window) it is made for, dims it, and shows
// a spinning activity indicator with an optional label on a dark plate in the middle. While it
// shows it takes every touch, so nothing under it can be used.
class ProgressOverlay : public View {
public:
    static constexpr double kFadeDuration = 0.3;
    // Space around the indicator and the label on the plate.
    static constexpr double kMargin = 20;

    // An overlay the size of `host`'s bounds, not yet added to it and not yet showing.
    static std::shared_ptr<ProgressOverlay> create(const View& host);

    // Adds a new overlay to `view` and shows it.
    static std::shared_ptr<ProgressOverlay> showOn(const std::shared_ptr<View>& view, bool animated);
    // Hides the front-most overlay of `view`, which then leaves the view. False when there is none.
    static bool hideOn(const View& view, bool animated);
    // The overlays among `view`'s subviews, back to front.
    [[nodiscard]] static std::vector<std::shared_ptr<ProgressOverlay>> allOverlays(const View& view);

    // No text: no label.
    [[nodiscard]] std::optional<std::string> labelText() const;
    void setLabelText(std::optional<std::string> text);
    [[nodiscard]] const Font& labelFont() const { return m_labelFont; }
    void setLabelFont(Font font);
    // The label, while the overlay has text.
    [[nodiscard]] std::shared_ptr<Label> label() const { return m_label; }
    [[nodiscard]] std::shared_ptr<ActivityIndicatorView> indicator() const { return m_indicator; }

    // The plate is at least this large.
    [[nodiscard]] Size minSize() const { return m_minSize; }
    void setMinSize(Size size);
    // The plate in the overlay's bounds coordinates.
    [[nodiscard]] Rect plateRect() const;

    [[nodiscard]] std::weak_ptr<ProgressOverlayDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ProgressOverlayDelegate> delegate) { m_delegate = std::move(delegate); }

    // When set, hiding ends with the overlay leaving its superview.
    [[nodiscard]] bool removeFromSuperViewOnHide() const { return m_removeFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeFromSuperViewOnHide = remove; }

    // Shows the overlay, fading it in when animated.
    void show(bool animated);
    // Hides it (fading out when animated); the delegate is told when it is hidden.
    void hide(bool animated);
    [[nodiscard]] bool isShowing() const { return m_showing; }

    // Shows the overlay, runs `task` on a background thread and hides the overlay on the main
    // thread once the task has returned. The overlay stays alive until then.
    void showWhileExecuting(std::function<void()> task, bool animated);

    // Every touch ends here while the overlay shows.
    void touchesBegan(const TouchSet& touches) override { }
    void touchesMoved(const TouchSet& touches) override { }
    void touchesEnded(const TouchSet& touches) override { }
    void touchesCancelled(const TouchSet& touches) override { }

    void layoutSubviews() override;
    void drawContent(Canvas& canvas) override;

    explicit ProgressOverlay(Rect frame);

private:
    void setUp();
    void finishHiding();

    std::shared_ptr<ActivityIndicatorView> m_indicator;
    std::shared_ptr<Label> m_label;
    Font m_labelFont;
    Size m_minSize;
    std::weak_ptr<ProgressOverlayDelegate> m_delegate;
    bool m_removeFromSuperViewOnHide = false;
    bool m_showing = false;
    // Counts show and hide calls, so that a fade that was overtaken does not finish.
    unsigned m_generation = 0;
};
