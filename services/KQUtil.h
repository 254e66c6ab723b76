#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

class Label;
class ProgressOverlayDelegate;
class TableView;
class View;

// User-interface helpers the screens share: toasts, the progress overlays of the key window,
// the grey border and localized texts; plus file, cache, date, label and picture helpers.
// Main thread only.
class KQUtil {
public:
    KQUtil() = delete;

    // Shows the text's translation (the text itself without one) in `view` for 3 seconds, centred
    // on (384, 800) of the view.
    static void toast(const std::string& text, const std::shared_ptr<View>& view);

    // Shows a new modal overlay over the key window, whichever view is passed; `textInfo`
    // (translated when possible) is its label, none gives no label.
    static void addProgressHUBInView(const std::shared_ptr<View>& view, const std::optional<std::string>& textInfo,
        std::weak_ptr<ProgressOverlayDelegate> delegate);
    // Hides every overlay of the key window at once, without animation, and takes them out of it.
    static void removeProgressHUB(const std::shared_ptr<View>& view);

    // A 1-point border in RGB (213, 213, 213).
    static void setBorderforView(const std::shared_ptr<View>& view);

    // The strings table's translation of `text`, or `text` itself when it has none.
    static std::string getLocalized(const std::string& text);

    // The documents directory joined with `name`, created (with its parents) when it is missing;
    // the path is returned whether that worked or not.
    static std::string getDirectoryPath(const std::string& name);
    static std::string createDirectory(const std::string& name);
    // The documents directory, "/" and `name`; nothing is created.
    static std::string getFilePath(const std::string& name);

    // The network type the status bar shows. This system has no status bar to read it from, so it
    // always reports that there is none.
    static std::optional<std::string> currentNetWorkStatusString();

    // "/Date(1388534400000+0800)/" -> the moment as "yyyy-MM-dd HH:mm" in the local time zone.
    static std::string getmfDateFromDotNetJSONString(const std::string& string);

    // Dark grey system text of size 17 on any number of lines, wrapped at characters; the label
    // takes the rectangle's origin, at least its width, and the height the text needs.
    static void autoSizeLabel(const std::shared_ptr<Label>& label, const std::optional<std::string>& withString,
        Rect setFrame);

    // The picture stretched to `size`, at scale 1.
    static Picture imageWithImageSimple(const Picture& image, Size scaledToSize);

    // An empty clear footer, so no separator lines show below the last row.
    static void setExtraCellLineHidden(const std::shared_ptr<TableView>& tableView);

    // User-defaults values under "detail-<a>-<b>", and a picture from the bytes under "img-<a>-<b>".
    static void saveCache(int32_t a, int32_t andID, const Json& andString);
    static std::optional<Json> getCache(int32_t a, int32_t andID);
    static std::optional<Picture> getImg(int32_t a, int32_t andID);

    // Where toasts are centred, and for how long they show.
    static constexpr Point kToastCenter{384, 800};
    static constexpr float kToastDuration = 3.0F;

private:
    static std::filesystem::path documentsDirectory();
    static std::string directoryIn(const std::filesystem::path& base, const std::string& name);
};
