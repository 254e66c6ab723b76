#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BarButtonItem;
class View;

// What a controller shows in the navigation bar while it is on top of a navigation stack: a
// title or a title view, and the items at the left and right ends. The first right item sits at
// the right edge; the first left item at the left edge.
//
// Started as a plain holder so that ViewController can hand one out; the navigation bar's owner
// may add to it (keep create() and these accessors).
class NavigationItem {
public:
    static std::shared_ptr<NavigationItem> create() { return std::make_shared<NavigationItem>(); }

    [[nodiscard]] const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); changed(); }
    [[nodiscard]] std::shared_ptr<View> titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view) { m_titleView = std::move(view); changed(); }

    [[nodiscard]] const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { m_left = std::move(items); changed(); }
    [[nodiscard]] const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) { m_right = std::move(items); changed(); }

    [[nodiscard]] std::shared_ptr<BarButtonItem> leftBarButtonItem() const
    {
        return m_left.empty() ? nullptr : m_left.front();
    }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item)
    {
        m_left.clear();
        if (item)
            m_left.push_back(std::move(item));
        changed();
    }
    [[nodiscard]] std::shared_ptr<BarButtonItem> rightBarButtonItem() const
    {
        return m_right.empty() ? nullptr : m_right.front();
    }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item)
    {
        m_right.clear();
        if (item)
            m_right.push_back(std::move(item));
        changed();
    }

    [[nodiscard]] bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides) { m_hidesBackButton = hides; }

    // Runs after every change; the navigation bar that shows the item uses it to lay out again.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    void changed()
    {
        if (m_changeHandler)
            m_changeHandler();
    }

    std::function<void()> m_changeHandler;
    std::string m_title;
    std::shared_ptr<View> m_titleView;
    std::vector<std::shared_ptr<BarButtonItem>> m_left;
    std::vector<std::shared_ptr<BarButtonItem>> m_right;
    bool m_hidesBackButton = false;
};
