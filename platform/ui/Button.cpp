/*
 * Keeps a title, title colour, background picture and image per control state, and refresh pushes
 * whatever the current state shows into the title label and image view, then asks for layout and a
 * redraw. Every setter and every enabled, selected or highlighted change calls refresh, so what is
 * shown always follows the state. create attaches the two child views after construction, and
 * layout attaches them again if they are missing. layoutSubviews centres the image and title as a
 * pair, and drawContent paints the background picture.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

Button::Button(Rect frame)
    : Control(frame)
    , m_titleLabel(Label::create())
    , m_imageView(ImageView::create())
{
    m_titleLabel->setFont(Font::systemFont(15));
    m_titleLabel->setTextAlignment(TextAlignment::Center);
    m_titleLabel->setLineBreakMode(LineBreakMode::TruncateMiddle);
    m_imageView->setContentMode(ContentMode::Center);
    // Fills the label and image view from the empty maps before the children are attached.
    refresh();
}

std::shared_ptr<Button> Button::create(Rect frame)
{
    auto button = std::make_shared<Button>(frame);
    button->attachChildren();
    return button;
}

// A constructor cannot hand out the view's shared pointer, so its children join it here.
void Button::attachChildren()
{
    // The checks stop the children being re-added on each layout; the image goes to the back and
    // the title sits just above it.
    if (m_imageView->superview().get() != this)
        insertSubview(m_imageView, 0);
    if (m_titleLabel->superview().get() != this)
        insertSubviewAbove(m_titleLabel, m_imageView);
}

template <typename T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& values, ControlState state)
{
    // A state without its own value falls back to Normal: highlighted with only a Normal title
    // "OK" shows "OK"; with neither, there is no value.
    if (auto found = values.find(state); found != values.end())
        return found->second;
    if (auto normal = values.find(ControlState::Normal); normal != values.end())
        return normal->second;
    return std::nullopt;
}

void Button::setTitle(std::string title, ControlState state)
{
    m_titles[state] = std::move(title);
    refresh();
}

std::optional<std::string> Button::title(ControlState state) const
{
    // Unlike currentTitle, this gives only the state's own title, with no fallback to Normal.
    if (auto found = m_titles.find(state); found != m_titles.end())
        return found->second;
    return std::nullopt;
}

void Button::setTitleColor(Color color, ControlState state)
{
    m_titleColors[state] = color;
    refresh();
}

std::optional<Color> Button::titleColor(ControlState state) const
{
    if (auto found = m_titleColors.find(state); found != m_titleColors.end())
        return found->second;
    return std::nullopt;
}

void Button::setBackgroundPicture(std::optional<Picture> picture, ControlState state)
{
    // Passing no picture removes the state's entry, so that state shows the Normal one again.
    if (picture)
        m_backgroundPictures.insert_or_assign(state, *picture);
    else
        m_backgroundPictures.erase(state);
    refresh();
}

std::optional<Picture> Button::backgroundPicture(ControlState state) const
{
    if (auto found = m_backgroundPictures.find(state); found != m_backgroundPictures.end())
        return found->second;
    return std::nullopt;
}

void Button::setImage(std::optional<Picture> picture, ControlState state)
{
    if (picture)
        m_images.insert_or_assign(state, *picture);
    else
        m_images.erase(state);
    refresh();
}

std::optional<Picture> Button::image(ControlState state) const
{
    if (auto found = m_images.find(state); found != m_images.end())
        return found->second;
    return std::nullopt;
}

ControlState Button::state() const
{
    // The order decides ties: a disabled button that is also selected shows Disabled.
    if (!isEnabled())
        return ControlState::Disabled;
    if (isHighlighted())
        return ControlState::Highlighted;
    if (isSelected())
        return ControlState::Selected;
    return ControlState::Normal;
}

std::string Button::currentTitle() const
{
    return lookup(m_titles, state()).value_or(std::string {});
}

Color Button::currentTitleColor() const
{
    // White when neither the state nor Normal has a colour.
    return lookup(m_titleColors, state()).value_or(Color::whiteColor());
}

std::optional<Picture> Button::currentBackgroundPicture() const
{
    return lookup(m_backgroundPictures, state());
}

std::optional<Picture> Button::currentImage() const
{
    return lookup(m_images, state());
}

void Button::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    refresh();
}

void Button::setSelected(bool selected)
{
    Control::setSelected(selected);
    refresh();
}

void Button::setHighlighted(bool highlighted)
{
    Control::setHighlighted(highlighted);
    refresh();
}

void Button::refresh()
{
    m_titleLabel->setText(currentTitle());
    m_titleLabel->setTextColor(currentTitleColor());
    m_imageView->setPicture(currentImage());
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::layoutSubviews()
{
    // Also attaches the children for a button made with the constructor instead of create.
    attachChildren();
    const Rect area = bounds();
    const Size imageSize = m_imageView->picture() ? m_imageView->picture()->size() : Size {};
    Size titleSize = m_titleLabel->text().empty() ? Size {} : m_titleLabel->sizeThatFits({});
    // The title shrinks to the width left beside the image, never below 0: with bounds 100 wide,
    // an image 30 wide and a title 90 wide, the title gets 70.
    titleSize.width = std::min(titleSize.width, std::max(0.0, area.size.width - imageSize.width));
    titleSize.height = std::min(titleSize.height, area.size.height);
    // The pair is centred together; in the example above, left is (100 - 30 - 70) / 2 = 0.
    const double left = area.origin.x + (area.size.width - imageSize.width - titleSize.width) / 2;
    m_imageView->setFrame(
        Rect::make(left, area.origin.y + (area.size.height - imageSize.height) / 2, imageSize.width, imageSize.height));
    m_titleLabel->setFrame(Rect::make(left + imageSize.width, area.origin.y + (area.size.height - titleSize.height) / 2,
        titleSize.width, titleSize.height));
}

Size Button::sizeThatFits(Size) const
{
    const Size imageSize = m_imageView->picture() ? m_imageView->picture()->size() : Size {};
    const Size titleSize = m_titleLabel->text().empty() ? Size {} : m_titleLabel->sizeThatFits({});
    // Image and title stand side by side, so their widths add and the taller sets the height; a
    // background picture can only make the result larger.
    Size result {imageSize.width + titleSize.width, std::max(imageSize.height, titleSize.height)};
    if (auto background = currentBackgroundPicture()) {
        result.width = std::max(result.width, background->size().width);
        result.height = std::max(result.height, background->size().height);
    }
    return result;
}

void Button::drawContent(Canvas& canvas)
{
    // The background is stretched over the whole bounds.
    if (auto background = currentBackgroundPicture())
        canvas.drawPicture(*background, bounds());
}
