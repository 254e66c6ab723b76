#pragma once

#include <memory>

class View;

// An entry of a navigation bar's left or right items: a custom view (usually a button), or a
// fixed space of a width that moves the items after it (a negative width pulls them outwards).
class BarButtonItem {
public:
    enum class Kind { CustomView, FixedSpace };

    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<View> customView);
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    BarButtonItem(Kind kind, std::shared_ptr<View> customView, double width);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isFixedSpace() const { return m_kind == Kind::FixedSpace; }
    [[nodiscard]] const std::shared_ptr<View>& customView() const { return m_customView; }
    void setCustomView(std::shared_ptr<View> view) { m_customView = std::move(view); }
    // The space's width; for a custom view, the width its frame gives it.
    [[nodiscard]] double width() const;
    void setWidth(double width) { m_width = width; }

private:
    Kind m_kind;
    std::shared_ptr<View> m_customView;
    double m_width = 0;
};
