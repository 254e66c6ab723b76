/*
 * Builds the banner's children once, lays them out around the measured message, and animates
 * arrival and removal. create is the entry point because buildChildren takes a weak pointer to the
 * banner, which needs a shared pointer to already own it. willMoveToSuperview and
 * removeFromSuperview share m_arrivals. Each arrival bumps it, and a slide-out completes the
 * removal only if no arrival came in between.
 */
#include "tryon/TopWarningView.h"

#include "platform/graphics/Picture.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

TopWarningView::TopWarningView(Rect frame)
    : View(frame)
{
}

std::shared_ptr<TopWarningView> TopWarningView::create(Rect frame)
{
    auto banner = std::make_shared<TopWarningView>(frame);
    banner->buildChildren();
    return banner;
}

void TopWarningView::buildChildren()
{
    setAutoresizingMask(Autoresizing::FlexibleWidth);
    setBackgroundColor(Color::white(1.0, 0.8));

    m_label = Label::create(Rect::make(0, 0, 30, 30));
    m_label->setBackgroundColor(Color::clear());
    m_label->setTextColor(Color::black());
    m_label->setFont(Font::systemFont(15));
    m_label->setAutoresizingMask(Autoresizing::FlexibleWidth);
    addSubview(m_label);

    m_iconIgv = Button::create();
    m_iconIgv->setUserInteractionEnabled(true);
    m_iconIgv->setCornerRadius(3);
    m_iconIgv->titleLabel()->setFont(Font::systemFont(23));
    m_iconIgv->setTitleColor(Color::whiteColor(), ControlState::Normal);
    m_iconIgv->setBackgroundColor(Color::rgb(26.0 / 45.0, 193.0 / 255.0, 254.0 / 255.0, 1.0));
    addSubview(m_iconIgv);

    m_delet = Button::create();
    m_delet->setBackgroundColor(Color::clear());
    // Weak, so the close button, which the banner holds, does not keep the banner alive.
    std::weak_ptr<TopWarningView> weakSelf = weakFromThis<TopWarningView>();
    m_delet->addTarget(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock())
                self->removeFromSuperview();
        },
        ControlEvent::TouchUpInside);
    m_delet->addSubview(ImageView::create(kCloseMarkFrame));
    // The mark was added just above, so it is the last subview; the cast guards the picture call.
    if (auto mark = std::dynamic_pointer_cast<ImageView>(m_delet->subviews().back()))
        mark->setPicture(Picture::named("yuanCha"));
    addSubview(m_delet);
}

void TopWarningView::setWarningText(std::string warningText)
{
    m_warningText = std::move(warningText);
    if (m_label)
        m_label->setText(m_warningText);
    setNeedsLayout();
}

void TopWarningView::layoutSubviews()
{
    const Size size = bounds().size;
    Size measured;
    // A missing or empty message measures as zero, so the label collapses at kLabelX and the price
    // button starts at x = 25 + 0 + 10 = 35.
    if (m_label && !m_label->text().empty())
        measured = TextLayout::measure(m_label->text(), m_label->font(),
            Size {kLabelWidthShare * size.width, kLabelMaxHeight}, LineBreakMode::TruncateTail);
    const Rect labelFrame = Rect::make(kLabelX, (size.height - measured.height) / 2, measured.width, measured.height);
    if (m_label)
        m_label->setFrame(labelFrame);
    if (m_iconIgv)
        m_iconIgv->setFrame(Rect::make(labelFrame.maxX() + kPriceGap, (size.height - kPriceSize.height) / 2,
            kPriceSize.width, kPriceSize.height));
    // Placed from the screen's width, not the banner's: 50 points in from the screen's right edge,
    // at the banner's top.
    if (m_delet)
        m_delet->setFrame(Rect::make(Screen::mainScreen().bounds().width() - kCloseInsetFromScreenRight, 0, kCloseSide,
            kCloseSide));
}

void TopWarningView::willMoveToSuperview(const std::shared_ptr<View>& newSuperview)
{
    // Leaving a parent goes straight to the base class; only arrivals animate.
    if (!newSuperview) {
        View::willMoveToSuperview(newSuperview);
        return;
    }
    ++m_arrivals;
    setAlpha(1.0);
    Rect start = frame();
    // For example, a 320-wide frame at x 0 starts at x -320 and slides back to 0.
    start.origin.x -= start.size.width;
    setFrame(start);
    const Rect rest = Rect::make(0, start.origin.y, start.size.width, start.size.height);
    std::weak_ptr<TopWarningView> weakSelf = weakFromThis<TopWarningView>();
    // The base class hears of the new parent only once the slide has finished, and only if both
    // banner and parent still exist.
    View::animate(kSlideDuration, [this, rest] { setFrame(rest); },
        [weakSelf, newSuperview = std::weak_ptr<View>(newSuperview)](bool) {
            if (auto self = weakSelf.lock())
                self->View::willMoveToSuperview(newSuperview.lock());
        });
}

void TopWarningView::removeFromSuperview()
{
    Rect target = frame();
    target.origin.x -= target.size.width;
    // The strong reference keeps the banner alive until the slide-out completes, even if its owner
    // lets go of it meanwhile.
    auto self = sharedFromThis<TopWarningView>();
    const std::uint64_t arrival = m_arrivals;
    View::animate(
        kSlideDuration,
        [this, target] {
            setFrame(target);
            setAlpha(kSlideOutAlpha);
        },
        [self, arrival](bool) {
            // Put into a parent again while sliding out: it stays there.
            if (self->m_arrivals == arrival)
                self->removeFromSuperviewNow();
        });
}
