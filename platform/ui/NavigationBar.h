#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

class Label;
class NavigationItem;

// The bar across the top of a navigation stack, 44 points high: it shows the top controller's
// navigation item with the left items from the left edge, the right items from the right edge
// (the first item of each list outermost; fixed spaces move what follows them) and the title view,
// or the title, in the middle. Its background is light with a hairline along its bottom; a tint
// colour, when set, fills it instead. The background may reach above the bar (see
// setBackgroundExtension), so that a bar under the status bar covers the status bar's strip too.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kItemSpacing = 8;

    explicit NavigationBar(Rect frame = {});
    static std::shared_ptr<NavigationBar> create(Rect frame = {});

    [[nodiscard]] std::shared_ptr<NavigationItem> topItem() const { return m_item; }
    // Shows the item; the bar follows later changes of the item by itself.
    void setTopItem(std::shared_ptr<NavigationItem> item);

    [[nodiscard]] std::optional<Color> tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<Color> color);

    // How far the background reaches above the bar's top edge, in points (0 by default). Touches
    // there are not the bar's.
    [[nodiscard]] double backgroundExtension() const { return m_backgroundExtension; }
    void setBackgroundExtension(double points);

    // Space between the bar's edges and the outermost items: 16 points from system 7.0, 5 before.
    [[nodiscard]] static double edgeMargin();

    void layoutSubviews() override;

private:
    void syncViews();
    void placeBackground();
    void colourBackground();

    std::shared_ptr<NavigationItem> m_item;
    std::optional<Color> m_tintColor;
    double m_backgroundExtension = 0;
    // Behind the items, from the extension's top to the bar's bottom, with the hairline on it.
    std::shared_ptr<View> m_background;
    std::shared_ptr<View> m_hairline;
    std::shared_ptr<Label> m_titleLabel;
    std::vector<std::shared_ptr<View>> m_shown;
};
