#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/ui/View.h"

enum class ControlEvent { TouchDown, TouchUpInside, TouchUpOutside, TouchCancel, ValueChanged };

// A view that turns touches into control events and sends each to its handler (target-action).
//
// Tracking: a touch that begins on an enabled control highlights it and sends TouchDown; while the
// finger moves the control stays highlighted as long as the finger is within the bounds grown by
// kTouchSlack on every side; lifting the finger there sends TouchUpInside, anywhere else
// TouchUpOutside. A touch that was cancelled (a scroll view took it for a drag) sends nothing more:
// its later phases are ignored. A disabled control passes its touches to the next responder.
class Control : public View {
public:
    using Handler = std::function<void(Control& sender)>;

    // How far outside its bounds a finger may stray and still count as inside.
    static constexpr double kTouchSlack = 70;

    explicit Control(Rect frame = {});
    static std::shared_ptr<Control> create(Rect frame = {});

    // One handler per event: a second call for the same event replaces the first.
    void addTarget(Handler handler, ControlEvent event);
    void removeTarget(ControlEvent event);
    [[nodiscard]] bool hasTarget(ControlEvent event) const;
    // Runs the handler of `event`, if any. The control stays alive while its handler runs, even
    // when the handler removes it from the tree or replaces the handler.
    void sendActions(ControlEvent event);

    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    [[nodiscard]] bool isTracking() const { return m_tracking; }

    // A tap on an enabled control is its own: tap recognisers around it leave it alone.
    [[nodiscard]] bool handlesTapsItself() const override { return m_enabled; }

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override;
    void touchesCancelled(const TouchSet& touches) override;

protected:
    // Subclasses refine tracking here; the base handles highlight and the touch events around
    // them. Returning false from beginTracking or continueTracking stops tracking the touch.
    virtual bool beginTracking(const Touch& touch) { return true; }
    virtual bool continueTracking(const Touch& touch) { return true; }
    // `touch` is null when tracking was cancelled.
    virtual void endTracking(const Touch* touch) { }

    // True when `touch` lies within the bounds grown by the slack.
    [[nodiscard]] bool isTouchInside(const Touch& touch) const;

private:
    std::map<ControlEvent, Handler> m_handlers;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    // Set by touchesCancelled until the next touch begins.
    bool m_touchCancelled = false;
};
