/*
 * Implements the shared helpers as static functions over platform services: texts are translated
 * before they show, overlays are added to and cleared from the key window, folders go under a
 * documents directory taken from the environment, dates are read from .NET-style strings, and user
 * defaults hold cached values under keys built from a prefix and two numbers.
 */
#include "services/KQUtil.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextLayout.h"
#include "platform/packages/ProgressOverlay.h"
#include "platform/packages/Toast.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace {

// For example ("img", 3, 12) gives "img-3-12", and a negative number keeps its sign, as in
// "img--1-5".
std::string cacheKey(const char* prefix, int32_t a, int32_t b)
{
    return std::string(prefix) + "-" + std::to_string(a) + "-" + std::to_string(b);
}

// Searches on from where a piece was removed, so repeats like "abab" all go; the piece must not be
// empty, or the loop never ends.
void eraseAll(std::string& text, std::string_view piece)
{
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

}

std::string KQUtil::getLocalized(const std::string& text)
{
    // Empty text skips the lookup.
    if (text.empty())
        return {};
    return Bundle::main().localizedString(text, "");
}

void KQUtil::toast(const std::string& text, const std::shared_ptr<View>& view)
{
    std::string message = getLocalized(text);
    // An empty translation falls back to the text as given.
    if (message.empty())
        message = text;
    Toast::show(view, std::move(message), kToastDuration, kToastCenter);
}

void KQUtil::addProgressHUBInView(const std::shared_ptr<View>&, const std::optional<std::string>& textInfo,
    std::weak_ptr<ProgressOverlayDelegate> delegate)
{
    // Every overlay covers the key window, whichever screen asks.
    auto window = Application::shared().keyWindow();
    // Without a key window nothing is shown.
    if (!window)
        return;
    auto overlay = ProgressOverlay::create(*window);
    window->addSubview(overlay);
    window->bringSubviewToFront(overlay);
    overlay->setDelegate(std::move(delegate));
    if (textInfo) {
        const std::string localized = getLocalized(*textInfo);
        overlay->setLabelText(localized.empty() ? *textInfo : localized);
    }
    overlay->show(true);
}

void KQUtil::removeProgressHUB(const std::shared_ptr<View>&)
{
    auto window = Application::shared().keyWindow();
    if (!window)
        return;
    // Removal-on-hide is set before hiding, so hiding also takes each overlay out of the window.
    for (const auto& overlay : ProgressOverlay::allOverlays(*window)) {
        overlay->setRemoveFromSuperViewOnHide(true);
        overlay->hide(false);
    }
}

void KQUtil::setBorderforView(const std::shared_ptr<View>& view)
{
    if (!view)
        return;
    view->setBorderColor(Color::rgb255(213, 213, 213, 1.0));
    view->setBorderWidth(1.0);
}

std::filesystem::path KQUtil::documentsDirectory()
{
    // A non-empty XDG_DOCUMENTS_DIR wins; else HOME plus "Documents", e.g. /home/u/Documents; else
    // ./Documents.
    if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents && *documents)
        return documents;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "Documents";
}

std::string KQUtil::directoryIn(const std::filesystem::path& base, const std::string& name)
{
    const std::filesystem::path path = base / name;
    // The error_code overloads report failure instead of throwing, so a folder that cannot be made
    // is only logged and its path is still returned.
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path, error))
            Log::write("folder create is fail!");
    }
    return path.string();
}

// This system has one documents directory, so the first and the last entry of the list agree.
std::string KQUtil::getDirectoryPath(const std::string& name)
{
    return directoryIn(documentsDirectory(), name);
}

std::string KQUtil::createDirectory(const std::string& name)
{
    return directoryIn(documentsDirectory(), name);
}

std::string KQUtil::getFilePath(const std::string& name)
{
    // Joined as text, so "a.txt" gives <documents>/a.txt; nothing is checked or created.
    return documentsDirectory().string() + "/" + name;
}

std::optional<std::string> KQUtil::currentNetWorkStatusString()
{
    // There is no status bar whose network item could be read: that is the "no value" case.
    Log::write("当前无网络1");
    return std::nullopt;
}

std::string KQUtil::getmfDateFromDotNetJSONString(const std::string& string)
{
    // Works on a copy: "/Date(1388534400000+0800)/" becomes "1388534400000"; another offset such
    // as "-0500)/" stays, but the parse below stops at its sign.
    std::string text = string;
    eraseAll(text, "/Date(");
    eraseAll(text, "+0800)/");

    // The leading whole number, after any white space; past the largest value it stays there.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    std::uint64_t milliseconds = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Saturates instead of wrapping: once another digit would pass the largest 64-bit value,
        // the number stays at that value.
        milliseconds = milliseconds > (kMax - digit) / 10 ? kMax : milliseconds * 10 + digit;
    }

    // Whole seconds, the rest dropped: 1388534400999 gives 1388534400; text with no digits gives
    // 0, the epoch.
    const auto seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local {};
    // A value localtime_r cannot convert gives an empty string.
    if (seconds < 0 || !localtime_r(&seconds, &local))
        return {};
    char formatted[64];
    if (std::strftime(formatted, sizeof formatted, "%Y-%m-%d %H:%M", &local) == 0)
        return {};
    return formatted;
}

void KQUtil::autoSizeLabel(const std::shared_ptr<Label>& label, const std::optional<std::string>& withString,
    Rect setFrame)
{
    if (!label)
        return;
    const Font font = Font::systemFont(17);
    label->setFont(font);
    label->setTextColor(Color::white(1.0 / 3.0));
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::CharWrap);
    // Measured within the given size with character wrapping; with no string the size is zero, so
    // the label gets height 0 and empty text.
    const Size measured
        = withString ? TextLayout::measure(*withString, font, setFrame.size, LineBreakMode::CharWrap, 0) : Size{};
    // The width never shrinks: a frame width of 200 with a measured 150 stays 200, while the
    // height is always the measured one.
    label->setFrame(Rect::make(setFrame.origin.x, setFrame.origin.y, std::max(setFrame.size.width, measured.width),
        measured.height));
    label->setText(withString.value_or(""));
}

Picture KQUtil::imageWithImageSimple(const Picture& image, Size scaledToSize)
{
    // Not opaque, at scale 1; the whole picture fills the new rectangle, its aspect ratio ignored.
    ImageContext context(scaledToSize, false, 1);
    context.canvas().drawPicture(image, Rect{{0, 0}, scaledToSize});
    return context.takePicture();
}

void KQUtil::setExtraCellLineHidden(const std::shared_ptr<TableView>& tableView)
{
    if (!tableView)
        return;
    auto footer = View::create();
    footer->setBackgroundColor(Color::clear());
    tableView->setTableFooterView(footer);
}

void KQUtil::saveCache(int32_t a, int32_t andID, const Json& andString)
{
    auto& defaults = UserDefaults::standard();
    // Stored under a key such as "detail-2-9", overwriting any earlier value; synchronize follows
    // each write.
    defaults.setObject(andString, cacheKey("detail", a, andID));
    defaults.synchronize();
}

std::optional<Json> KQUtil::getCache(int32_t a, int32_t andID)
{
    return UserDefaults::standard().objectForKey(cacheKey("detail", a, andID));
}

std::optional<Picture> KQUtil::getImg(int32_t a, int32_t andID)
{
    // Missing bytes give none; otherwise whatever Picture::decode yields is returned.
    const auto bytes = UserDefaults::standard().dataForKey(cacheKey("img", a, andID));
    if (!bytes)
        return std::nullopt;
    return Picture::decode(*bytes);
}
