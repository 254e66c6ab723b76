/*
 * Looks up a placed view by its tag among the photo view's direct children.
 */
#include "tryon/PlacedViews.h"

#include "platform/ui/ImageView.h"

std::shared_ptr<ImageView> PlacedViews::withTag(const View& photo, int tag)
{
    // Only the first child with the tag counts; if it is not an image view, the result is null.
    for (const auto& child : photo.subviews())
        if (child->tag() == tag)
            return std::dynamic_pointer_cast<ImageView>(child);
    return nullptr;
}
