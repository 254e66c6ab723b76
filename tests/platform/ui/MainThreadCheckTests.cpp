/*
 * Death tests, built only when TINGXI_MAIN_THREAD_CHECKS is set, check that changing a view from a
 * second thread aborts with a message naming the entry point that caught it.
 */
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/View.h"

#if TINGXI_MAIN_THREAD_CHECKS

namespace {

// A view changed from another thread stops the program at the first entry point it passes.
TEST(ViewMainThreadDeathTest, ChangingAViewOffTheMainThreadAborts)
{
    // The threadsafe style re-runs the test binary in the child, so each death test starts from a
    // fresh process instead of a fork of a threaded one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<View>& parent, const std::shared_ptr<View>& child)> change;
        const char* place;
    };
    const Case cases[] = {
        {"add a subview", [](const auto& parent, const auto& child) { parent->addSubview(child); }, "View::addSubview"},
        {"remove from the superview", [](const auto&, const auto& child) { child->removeFromSuperview(); },
            "View::removeFromSuperview"},
        {"move", [](const auto&, const auto& child) { child->setFrame(Rect::make(5, 5, 10, 10)); },
            "ViewAnimator::propertyChanged"},
        {"recolour", [](const auto&, const auto& child) { child->setBackgroundColor(Color::whiteColor()); },
            "View::markDisplayChanged"},
        {"animate", [](const auto&, const auto& child) { View::animate(0.3, [&] { child->setAlpha(0.5); }); },
            "ViewAnimator::animate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = View::create(Rect::make(0, 0, 100, 100));
        auto child = View::create(Rect::make(0, 0, 10, 10));
        // The child is added on the main thread first, so the removal case has a superview to
        // leave.
        parent->addSubview(child);
        // For example, setFrame is reported from ViewAnimator::propertyChanged, not from a View
        // method.
        EXPECT_DEATH(std::thread([&] { c.change(parent, child); }).join(),
            std::string(c.place) + " called off the main thread");
    }
}

} // namespace

#endif
