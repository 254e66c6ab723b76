#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

// The navigation controller's own view: hands every layout pass to its owner, which places the
// bar for wherever the view has been put since (window top, popover box, sheet).
class NavigationContainerView : public View {
public:
    explicit NavigationContainerView(Rect frame = {});
    static std::shared_ptr<NavigationContainerView> create(Rect frame = {});

    // The handler must not hold the owner strongly: the owner holds this view.
    void setLayoutHandler(std::function<void()> handler) { m_layoutHandler = std::move(handler); }

    void layoutSubviews() override;

private:
    std::function<void()> m_layoutHandler;
};
