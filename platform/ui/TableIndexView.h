#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

// The section index along a table view's right edge: the titles stacked in the middle of its
// height. A touch on it, or a finger sliding along it, reports the title under the finger.
class TableIndexView : public View {
public:
    static constexpr double kWidth = 30;
    static constexpr double kLineHeight = 16;

    explicit TableIndexView(std::function<void(int index)> onPick);
    static std::shared_ptr<TableIndexView> create(std::function<void(int index)> onPick);

    [[nodiscard]] const std::vector<std::string>& titles() const { return m_titles; }
    void setTitles(std::vector<std::string> titles);
    // The title's index at `y` (bounds coordinates), clamped to the list; -1 without titles.
    [[nodiscard]] int indexAt(double y) const;
    // Where the title at `index` is drawn.
    [[nodiscard]] Rect rectForTitle(int index) const;

    void touchesBegan(const TouchSet& touches) override;
    void touchesMoved(const TouchSet& touches) override;
    void touchesEnded(const TouchSet& touches) override { }
    void touchesCancelled(const TouchSet& touches) override { }
    void drawContent(Canvas& canvas) override;

private:
    void pick(const TouchSet& touches);

    std::vector<std::string> m_titles;
    std::function<void(int)> m_onPick;
    int m_lastPicked = -1;
};
