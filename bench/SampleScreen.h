/*
 * Builds a fixed view tree for the drawing benchmarks. gradientPicture fills a square pixel buffer
 * with a colour ramp. buildScreen makes two such pictures once and hands the same picture to every
 * view that shows it. It then nests views under a 768 by 1024 root: a photo view, a bar, a banner,
 * a clipped grid of cells, and dark frames and temples placed inside the photo view. The tree
 * comes to 206 views, root included.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Picture.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The screen the drawing benchmarks draw.
namespace SampleScreen {

// Red grows with x and green with y, while blue stays at 128 and alpha at 255. Since x is below
// size, a channel never reaches 255: at size 96, x = 48 gives 127 and x = 95 gives 252. A size of
// zero or less leaves the loops empty.
inline Picture gradientPicture(int size)
{
    PixelBuffer pixels(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.set(x, y, Rgba8{std::uint8_t(x * 255 / size), std::uint8_t(y * 255 / size), 128, 255});
    return Picture::fromPixels(pixels, 2);
}

// A screen like the try-on screen's: a photo, a grid of 24 cells of 8 views each (thumbnail,
// border, price label, model label, badges), bars and a banner; about 200 views in all.
inline std::shared_ptr<View> buildScreen()
{
    // Both pictures are made once here, so the 24 thumbnail views share one picture.
    const Picture photo = gradientPicture(512);
    const Picture thumbnail = gradientPicture(96);
    auto root = View::create(Rect::make(0, 0, 768, 1024));
    root->setBackgroundColor(Color::whiteColor());
    auto photoView = ImageView::create(Rect::make(0, 64, 768, 672));
    photoView->setPicture(photo);
    photoView->setContentMode(ContentMode::ScaleAspectFill);
    photoView->setClipsToBounds(true);
    root->addSubview(photoView);
    auto bar = View::create(Rect::make(0, 20, 768, 44));
    bar->setBackgroundColor(Color::white(0.97));
    root->addSubview(bar);
    // Its frame starts at the same y as the photo view's, so it sits over the photo's top 30
    // points.
    auto banner = View::create(Rect::make(0, 64, 768, 30));
    banner->setBackgroundColor(Color::white(1, 0.8));
    banner->addSubview(Label::create(Rect::make(25, 5, 400, 20), "型号 TX-2013 价格含镜片"));
    root->addSubview(banner);

    auto grid = View::create(Rect::make(0, 736, 768, 288));
    grid->setBackgroundColor(Color::rgb255(248, 248, 248, 0.75));
    grid->setClipsToBounds(true);
    root->addSubview(grid);
    for (int i = 0; i < 24; ++i) {
        // Eight columns with a 95-point pitch. For i = 10 this gives column 2 and row 1, so x =
        // 198 and y = 103. The last cell ends at x 761 and y 286, inside the 768 by 288 grid.
        const double x = 8 + (i % 8) * 95;
        const double y = 8 + (i / 8) * 95;
        auto cell = View::create(Rect::make(x, y, 88, 88));
        cell->setBackgroundColor(Color::whiteColor());
        cell->setBorderWidth(0.5);
        cell->setBorderColor(Color::rgb255(213, 213, 213));
        cell->setCornerRadius(4);
        auto image = ImageView::create(Rect::make(4, 4, 80, 50));
        image->setPicture(thumbnail);
        image->setContentMode(ContentMode::ScaleAspectFit);
        cell->addSubview(image);
        cell->addSubview(Label::create(Rect::make(4, 56, 80, 14), "¥" + std::to_string(100 + i)));
        cell->addSubview(Label::create(Rect::make(4, 70, 80, 14), "TX-" + std::to_string(i)));
        for (int badge = 0; badge < 4; ++badge) {
            // The dots sit at x 60, 66, 72 and 78, so the last one ends at 83, inside the 88-point
            // cell.
            auto dot = View::create(Rect::make(60 + badge * 6, 4, 5, 5));
            dot->setBackgroundColor(Color::rgb255(17, 121, 247, 0.9));
            dot->setCornerRadius(2.5);
            cell->addSubview(dot);
        }
        grid->addSubview(cell);
    }
    // Placed frames with turned temples over the photo.
    for (int i = 0; i < 4; ++i) {
        // These frames are in the photo view's coordinates, and the photo view clips them. The
        // angles come out as -0.2, -0.1, 0 and 0.1.
        auto frame = View::create(Rect::make(100 + i * 150, 300, 120, 40));
        frame->setBackgroundColor(Color::rgb(0.1, 0.1, 0.1, 0.6));
        frame->setTransform(AffineTransform::makeRotation(0.1 * (i - 2)));
        photoView->addSubview(frame);
        auto temple = View::create(Rect::make(90 + i * 150, 310, 40, 6));
        temple->setBackgroundColor(Color::rgb(0.2, 0.2, 0.2));
        temple->setTransform(AffineTransform::makeRotation(0.4));
        photoView->addSubview(temple);
    }
    return root;
}

}
