#pragma once

// Space added around the content (or, for a layout, around a section), in points.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    bool operator==(const EdgeInsets&) const = default;
};

// A view whose content can start inside its edges, so that bars lying over the view leave the
// content's start uncovered: a scroll view, a web view. A navigation controller adjusts the top
// inset of its top screen's such view (see ViewController::automaticallyAdjustsScrollViewInsets).
class ContentInsetting {
public:
    virtual ~ContentInsetting() = default;
    [[nodiscard]] virtual EdgeInsets contentInset() const = 0;
    virtual void setContentInset(EdgeInsets inset) = 0;
};
