#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"

namespace {

// Members of a view class reach their own object typed, kept alive or not, without a cast.
TEST(SharedFromThisTest, AViewReachesItselfTypedAndOnlyWhileSharedOwnersExist)
{
    auto owned = ImageView::create(Rect::make(0, 0, 10, 10));
    const std::shared_ptr<ImageView> strong = owned->sharedFromThis<ImageView>();
    EXPECT_EQ(strong.get(), owned.get());
    EXPECT_EQ(strong.use_count(), 2);
    const std::weak_ptr<ImageView> weak = owned->weakFromThis<ImageView>();
    EXPECT_EQ(weak.lock(), owned);
    const View& asBase = *owned;
    EXPECT_EQ(asBase.sharedFromThis<ImageView>().get(), owned.get());

    // A view no shared_ptr owns (one still being built, or on the stack) has no weak self to give
    // out, and no strong one.
    ImageView unowned(Rect::make(0, 0, 10, 10));
    EXPECT_TRUE(unowned.weakFromThis<ImageView>().expired());
    EXPECT_THROW(static_cast<void>(unowned.sharedFromThis<ImageView>()), std::bad_weak_ptr);
}

} // namespace
