/*
 * Registers the layout loader's builders for the control kinds. Each builder makes its control and
 * applies the keys it finds in the JSON node. The small helpers turn a key into an optional value,
 * and a missing or wrongly typed value leaves that property as the control made it. In the button
 * builder, the state prefixes form the per-state key names, and fontValue falls back to the
 * control's own font.
 */
#include "platform/ui/ControlKinds.h"

#include <cctype>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

// The controls' own layout keys, besides the ones every view takes:
//   ImageView    picture, highlightedPicture, contentMode ("scaleToFill", "scaleAspectFit",
//                "scaleAspectFill", "center", "top", "bottom", "left", "right", "topLeft", ...)
//   Label        text, textColor, fontSize, fontFamily, bold, textAlignment ("left", "center",
//                "right"), numberOfLines
//   Button       title, titleColor, picture (the background), image, each also with the
//                "highlighted"/"selected"/"disabled" prefix (highlightedTitleColor,
//                selectedPicture...); fontSize, fontFamily, bold; selected, enabled
//   Switch       on
//   ScrollView   contentSize [w, h], pagingEnabled, bounces, alwaysBounceVertical,
//                showsHorizontalScrollIndicator, showsVerticalScrollIndicator
//   TableView    the scroll view's keys, rowHeight, sectionHeaderHeight
//   PageControl  numberOfPages, currentPage, pageIndicatorTintColor, currentPageIndicatorTintColor
//   ActivityIndicatorView  style ("whiteLarge", "white", "gray"), color, hidesWhenStopped, animating
//   CollectionViewCell     a cell for a collection view's cell layout files
namespace {

// Only a JSON boolean counts; a string "true" or a number 1 gives nullopt, so the setter is not
// called.
std::optional<bool> boolValue(const Json& node, const char* key)
{
    if (node.contains(key) && node[key].is_boolean())
        return node[key].get<bool>();
    return std::nullopt;
}

std::optional<double> optionalNumber(const Json& node, const char* key)
{
    // Integers and floating-point numbers are both read as doubles.
    if (node.contains(key) && node[key].is_number())
        return node[key].get<double>();
    return std::nullopt;
}

std::optional<Color> colorValue(const Json& node, const std::string& key)
{
    // A missing key gives nullopt; a present one gives whatever colorFromJson makes of it.
    return node.contains(key) ? LayoutLoader::colorFromJson(node[key]) : std::nullopt;
}

std::optional<Picture> pictureValue(const Json& node, const std::string& key)
{
    const std::string name = LayoutLoader::stringValue(node, key.c_str());
    // A missing key or an empty name gives no picture.
    return name.empty() ? std::nullopt : Picture::named(name);
}

// The font the node asks for, or `fallback` when it names none.
Font fontValue(const Json& node, const Font& fallback)
{
    const auto size = optionalNumber(node, "fontSize");
    const std::string family = LayoutLoader::stringValue(node, "fontFamily");
    const bool bold = boolValue(node, "bold").value_or(false);
    // With no font key at all, the control keeps the font it already had.
    if (!size && family.empty() && !bold)
        return fallback;
    // A node with only "bold": true gets a bold system font at the fallback's size. A named family
    // wins over bold, so bold is then ignored.
    const double points = size.value_or(fallback.pointSize());
    if (!family.empty())
        return Font::named(family, points);
    return bold ? Font::boldSystemFont(points) : Font::systemFont(points);
}

std::optional<TextAlignment> alignmentValue(const Json& node)
{
    const std::string text = LayoutLoader::stringValue(node, "textAlignment");
    // Only these three exact words count; anything else leaves the label's alignment as it was.
    if (text == "left")
        return TextAlignment::Left;
    if (text == "center")
        return TextAlignment::Center;
    if (text == "right")
        return TextAlignment::Right;
    return std::nullopt;
}

std::optional<ContentMode> contentModeValue(const Json& node)
{
    // The table is built once, on first call; an unknown or missing mode name gives nullopt.
    static const std::map<std::string, ContentMode> modes {
        {"scaleToFill", ContentMode::ScaleToFill},
        {"scaleAspectFit", ContentMode::ScaleAspectFit},
        {"scaleAspectFill", ContentMode::ScaleAspectFill},
        {"center", ContentMode::Center},
        {"top", ContentMode::Top},
        {"bottom", ContentMode::Bottom},
        {"left", ContentMode::Left},
        {"right", ContentMode::Right},
        {"topLeft", ContentMode::TopLeft},
        {"topRight", ContentMode::TopRight},
        {"bottomLeft", ContentMode::BottomLeft},
        {"bottomRight", ContentMode::BottomRight},
    };
    auto found = modes.find(LayoutLoader::stringValue(node, "contentMode"));
    return found == modes.end() ? std::nullopt : std::optional(found->second);
}

void applyScrollKeys(ScrollView& scroll, const Json& node)
{
    if (node.contains("contentSize")) {
        const Json& size = node["contentSize"];
        // Only a two-number array sets the size; any other value leaves the content size as it
        // was.
        if (size.is_array() && size.size() == 2 && size[0].is_number() && size[1].is_number())
            scroll.setContentSize({size[0].get<double>(), size[1].get<double>()});
    }
    if (auto paging = boolValue(node, "pagingEnabled"))
        scroll.setPagingEnabled(*paging);
    if (auto bounces = boolValue(node, "bounces"))
        scroll.setBounces(*bounces);
    if (auto always = boolValue(node, "alwaysBounceVertical"))
        scroll.setAlwaysBounceVertical(*always);
    if (auto shows = boolValue(node, "showsHorizontalScrollIndicator"))
        scroll.setShowsHorizontalScrollIndicator(*shows);
    if (auto shows = boolValue(node, "showsVerticalScrollIndicator"))
        scroll.setShowsVerticalScrollIndicator(*shows);
}

std::shared_ptr<View> makeImageView(const Json& node)
{
    auto view = ImageView::create();
    // Both pictures are set even when their keys are absent, so a missing key sets no picture.
    view->setPicture(pictureValue(node, "picture"));
    view->setHighlightedPicture(pictureValue(node, "highlightedPicture"));
    if (auto mode = contentModeValue(node))
        view->setContentMode(*mode);
    return view;
}

std::shared_ptr<View> makeLabel(const Json& node)
{
    auto label = Label::create();
    // The text is always set, including when the key is missing.
    label->setText(LayoutLoader::stringValue(node, "text"));
    if (auto color = colorValue(node, "textColor"))
        label->setTextColor(*color);
    label->setFont(fontValue(node, label->font()));
    if (auto alignment = alignmentValue(node))
        label->setTextAlignment(*alignment);
    if (auto lines = LayoutLoader::integerValue(node, "numberOfLines"))
        label->setNumberOfLines(*lines);
    return label;
}

std::shared_ptr<View> makeButton(const Json& node)
{
    auto button = Button::create();
    // The empty prefix stands for the normal state, whose keys carry no prefix.
    const std::pair<const char*, ControlState> states[] = {
        {"", ControlState::Normal},
        {"highlighted", ControlState::Highlighted},
        {"selected", ControlState::Selected},
        {"disabled", ControlState::Disabled},
    };
    for (const auto& [prefix, state] : states) {
        const std::string p = prefix;
        // The prefix is joined to the key with its first letter raised, so "highlighted" and
        // "titleColor" give "highlightedTitleColor".
        auto key = [&](const char* name) {
            if (p.empty())
                return std::string(name);
            std::string capitalised = name;
            capitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitalised[0])));
            return p + capitalised;
        };
        // A title is used only when it is a string.
        if (node.contains(key("title")) && node[key("title")].is_string())
            button->setTitle(node[key("title")].get<std::string>(), state);
        if (auto color = colorValue(node, key("titleColor")))
            button->setTitleColor(*color, state);
        if (auto picture = pictureValue(node, key("picture")))
            button->setBackgroundPicture(*picture, state);
        if (auto image = pictureValue(node, key("image")))
            button->setImage(*image, state);
    }
    // One font is used for the title label in every state.
    button->titleLabel()->setFont(fontValue(node, button->titleLabel()->font()));
    // Selected and enabled are set after all the per-state values are in place.
    if (auto selected = boolValue(node, "selected"))
        button->setSelected(*selected);
    if (auto enabled = boolValue(node, "enabled"))
        button->setEnabled(*enabled);
    return button;
}

std::shared_ptr<View> makeSwitch(const Json& node)
{
    auto toggle = Switch::create();
    // A missing or non-boolean "on" leaves the switch off.
    toggle->setOn(boolValue(node, "on").value_or(false));
    return toggle;
}

std::shared_ptr<View> makeScrollView(const Json& node)
{
    auto scroll = ScrollView::create();
    applyScrollKeys(*scroll, node);
    return scroll;
}

std::shared_ptr<View> makeTableView(const Json& node)
{
    auto table = TableView::create();
    applyScrollKeys(*table, node);
    if (auto height = optionalNumber(node, "rowHeight"))
        table->setRowHeight(*height);
    if (auto height = optionalNumber(node, "sectionHeaderHeight"))
        table->setSectionHeaderHeight(*height);
    return table;
}

std::shared_ptr<View> makePageControl(const Json& node)
{
    auto pages = PageControl::create();
    // A missing page count or current page becomes 0.
    pages->setNumberOfPages(LayoutLoader::integerValue(node, "numberOfPages").value_or(0));
    pages->setCurrentPage(LayoutLoader::integerValue(node, "currentPage").value_or(0));
    if (auto color = colorValue(node, "pageIndicatorTintColor"))
        pages->setPageIndicatorTintColor(*color);
    if (auto color = colorValue(node, "currentPageIndicatorTintColor"))
        pages->setCurrentPageIndicatorTintColor(*color);
    return pages;
}

std::shared_ptr<View> makeActivityIndicator(const Json& node)
{
    const std::string style = LayoutLoader::stringValue(node, "style", "white");
    // "white" is the default, and any unknown style name also falls back to White.
    auto spinner = ActivityIndicatorView::create(style == "whiteLarge" ? ActivityIndicatorStyle::WhiteLarge
            : style == "gray"                                         ? ActivityIndicatorStyle::Gray
                                                                      : ActivityIndicatorStyle::White);
    if (auto color = colorValue(node, "color"))
        spinner->setColor(*color);
    if (auto hides = boolValue(node, "hidesWhenStopped"))
        spinner->setHidesWhenStopped(*hides);
    // The spinner starts only when "animating" is the boolean true.
    if (boolValue(node, "animating").value_or(false))
        spinner->startAnimating();
    return spinner;
}

}

void registerControlKinds(LayoutLoader& loader)
{
    loader.registerKind("ImageView", makeImageView);
    loader.registerKind("Label", makeLabel);
    loader.registerKind("Button", makeButton);
    loader.registerKind("Switch", makeSwitch);
    loader.registerKind("ScrollView", makeScrollView);
    loader.registerKind("TableView", makeTableView);
    loader.registerKind("PageControl", makePageControl);
    loader.registerKind("ActivityIndicatorView", makeActivityIndicator);
    // The cell is made with create(), so its content view is already attached;
    // CollectionView::makeCell recognises such a root by casting it to CollectionViewCell.
    loader.registerKind("CollectionViewCell", [](const Json&) { return CollectionViewCell::create(); });
}
