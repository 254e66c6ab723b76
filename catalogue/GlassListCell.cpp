#include "catalogue/GlassListCell.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"

GlassListCell::GlassListCell(Rect frame)
    : CollectionViewCell(frame)
{
}

std::shared_ptr<GlassListCell> GlassListCell::create(Rect frame)
{
    auto cell = std::make_shared<GlassListCell>(frame);
    cell->attachChildren();
    return cell;
}

// The layout's root is the cell's content: it goes into the content view, and its frame gives
// the cell its size.
std::shared_ptr<GlassListCell> GlassListCell::createFromLayout()
{
    auto cell = create();
    LayoutConnections connections;
    connections.outlets["glassIMgView"] = [cell](std::shared_ptr<View> view) {
        cell->setGlassIMgView(std::dynamic_pointer_cast<ImageView>(std::move(view)));
    };
    auto root = LayoutLoader::shared().loadNamed(kLayoutName, &connections);
    if (!root) {
        Log::write(std::string("glasses grid: no cell layout ") + kLayoutName);
        return cell;
    }
    const Size size = root->frame().size;
    cell->setFrame(Rect {{0, 0}, size});
    // The content view takes the cell's size only at the cell's next layout: size it now, or the
    // flexible root would grow by the whole cell size once that layout comes.
    cell->contentView()->setFrame(Rect {{0, 0}, size});
    root->setFrame(Rect {{0, 0}, size});
    root->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    cell->contentView()->addSubview(root);
    return cell;
}
