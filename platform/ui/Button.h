#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// The states a button keeps titles, colours and pictures for. A state without its own value
// shows the Normal one.
enum class ControlState { Normal, Highlighted, Selected, Disabled };

// A custom-type button: a background picture stretched over the bounds, and an image and a title
// centred side by side in front of it, each chosen by the current state.
class Button : public Control {
public:
    explicit Button(Rect frame = {});
    static std::shared_ptr<Button> create(Rect frame = {});

    void setTitle(std::string title, ControlState state);
    [[nodiscard]] std::optional<std::string> title(ControlState state) const;
    void setTitleColor(Color color, ControlState state);
    [[nodiscard]] std::optional<Color> titleColor(ControlState state) const;
    void setBackgroundPicture(std::optional<Picture> picture, ControlState state);
    [[nodiscard]] std::optional<Picture> backgroundPicture(ControlState state) const;
    void setImage(std::optional<Picture> picture, ControlState state);
    [[nodiscard]] std::optional<Picture> image(ControlState state) const;

    // The state shown now: Disabled, else Highlighted, else Selected, else Normal.
    [[nodiscard]] ControlState state() const;
    // What the current state shows (its own value or the Normal one).
    [[nodiscard]] std::string currentTitle() const;
    [[nodiscard]] Color currentTitleColor() const;
    [[nodiscard]] std::optional<Picture> currentBackgroundPicture() const;
    [[nodiscard]] std::optional<Picture> currentImage() const;

    // Its font sets the title's; its text and colour follow the state.
    [[nodiscard]] const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    [[nodiscard]] const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    void layoutSubviews() override;
    [[nodiscard]] Size sizeThatFits(Size size) const override;
    void drawContent(Canvas& canvas) override;

private:
    template <typename T>
    [[nodiscard]] static std::optional<T> lookup(const std::map<ControlState, T>& values, ControlState state);
    void refresh();
    void attachChildren();

    std::map<ControlState, std::string> m_titles;
    std::map<ControlState, Color> m_titleColors;
    std::map<ControlState, Picture> m_backgroundPictures;
    std::map<ControlState, Picture> m_images;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<ImageView> m_imageView;
};
