#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"

// What a loaded layout connects to: setters that take the views named as outlets, and handlers
// for the actions that the controls send.
struct LayoutConnections {
    std::map<std::string, std::function<void(std::shared_ptr<View>)>> outlets;
    std::map<std::string, Control::Handler> actions;
};

// Builds view trees from layout files: JSON objects, one per view,
//   {"kind": "Button", "frame": [x, y, w, h], "tag": 3, "backgroundColor": "#ffffff",
//    "outlet": "boyBtn", "actions": [{"event": "touchUpInside", "selector": "boyBtnDown"}],
//    "subviews": [ ... ]}
// with the root object (or {"root": {...}}) as the top view. Every view takes frame, tag,
// backgroundColor, alpha, hidden, clipsToBounds, userInteractionEnabled, cornerRadius,
// borderWidth, borderColor and autoresizing ("flexibleWidth", "flexibleHeight"); the factory of a
// kind reads the keys of its own (title, picture, textColor...). Unknown kinds load as plain views.
//
// Colours are "#rrggbb", "#rrggbbaa", "clear", "white", "black", or [r, g, b] / [r, g, b, alpha]
// with r, g, b from 0 to 255 and alpha from 0 to 1.
//
// A tree is checked before anything is built: views nest at most kMaxViewDepth deep, and the keys
// read as whole numbers (kIntegerKeys) hold numbers within int's range. A tree that fails is
// refused (null) with a log line naming the file and the fault.
class LayoutLoader {
public:
    static constexpr std::size_t kMaxViewDepth = 32;
    static constexpr std::array<const char*, 4> kIntegerKeys { "tag", "numberOfLines", "numberOfPages", "currentPage" };

    // Makes the view of one node; the loader applies the common keys afterwards.
    using Factory = std::function<std::shared_ptr<View>(const Json& node)>;

    // The loader with every standard kind registered ("View", and the controls' kinds through
    // registerControlKinds()).
    static LayoutLoader& shared();

    LayoutLoader();

    void registerKind(const std::string& kind, Factory factory);
    [[nodiscard]] bool hasKind(const std::string& kind) const;

    // resources/layouts/<name>.json of the main bundle, when it exists.
    [[nodiscard]] static std::optional<std::filesystem::path> pathForLayout(const std::string& name);

    // Loads a layout file; null when it cannot be read or parsed.
    std::shared_ptr<View> loadFile(const std::filesystem::path& path, const LayoutConnections* connections = nullptr);
    std::shared_ptr<View> loadNamed(const std::string& name, const LayoutConnections* connections = nullptr);
    // Builds the tree of one node; null when it is no object or fails the checks above.
    std::shared_ptr<View> build(const Json& node, const LayoutConnections* connections = nullptr);

    // Readers for factories.
    [[nodiscard]] static std::optional<Color> colorFromJson(const Json& value);
    [[nodiscard]] static std::optional<Rect> rectFromJson(const Json& value);
    // A text member of `node`, or `fallback`.
    [[nodiscard]] static std::string stringValue(const Json& node, const char* key, const std::string& fallback = {});
    [[nodiscard]] static double numberValue(const Json& node, const char* key, double fallback = 0);
    // A number member of `node` that fits an int (a fraction is dropped), or nothing.
    [[nodiscard]] static std::optional<int> integerValue(const Json& node, const char* key);

private:
    // The first fault of the tree under `root`, in words; nothing when it may be built.
    [[nodiscard]] static std::optional<std::string> faultOf(const Json& root);
    std::shared_ptr<View> buildChecked(const Json& root, const LayoutConnections* connections, const std::string& source);
    std::shared_ptr<View> buildNode(const Json& node, const LayoutConnections* connections);

    std::map<std::string, Factory> m_factories;
};
