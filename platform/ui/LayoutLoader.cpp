/*
 * Turns JSON layout descriptions into view trees. A name is resolved to a file in the bundle's
 * layouts folder, the file is parsed, and the root object is first checked whole by faultOf,
 * without recursion, for nesting depth and integer ranges. Only a tree that passes is built by
 * buildNode, which makes each view through a factory registered per kind, applies the common view
 * properties, adds subviews, and then wires outlets and control actions from the optional
 * connections. A bad single value is logged or ignored, while a fault found by the check refuses
 * the whole layout.
 */
#include "platform/ui/LayoutLoader.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/HexDigit.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Screen.h"

namespace {

// Maps an action's event name to a ControlEvent; any other name gives nullopt, and that action is
// then skipped.
std::optional<ControlEvent> eventNamed(const std::string& name)
{
    if (name == "touchUpInside")
        return ControlEvent::TouchUpInside;
    if (name == "touchDown")
        return ControlEvent::TouchDown;
    if (name == "touchUpOutside")
        return ControlEvent::TouchUpOutside;
    if (name == "valueChanged")
        return ControlEvent::ValueChanged;
    if (name == "touchCancel")
        return ControlEvent::TouchCancel;
    return std::nullopt;
}

} // namespace

LayoutLoader& LayoutLoader::shared()
{
    static LayoutLoader loader;
    static std::once_flag once;
    // call_once makes the control kinds register exactly once, even when first calls race.
    std::call_once(once, [] { registerControlKinds(loader); });
    return loader;
}

LayoutLoader::LayoutLoader()
{
    // Registered here so "View", which is also the default kind, is buildable before
    // registerControlKinds runs; registering the same name again replaces its factory.
    registerKind("View", [](const Json&) { return View::create(); });
}

void LayoutLoader::registerKind(const std::string& kind, Factory factory)
{
    m_factories[kind] = std::move(factory);
}

bool LayoutLoader::hasKind(const std::string& kind) const
{
    return m_factories.contains(kind);
}

std::optional<std::filesystem::path> LayoutLoader::pathForLayout(const std::string& name)
{
    // Empty names and names holding ".." or a slash are refused; "main", for example, becomes
    // layouts/main.json under the resource directory.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos)
        return std::nullopt;
    auto path = Bundle::main().resourceDirectory() / "layouts" / (name + ".json");
    // The error_code overload reports a failed check as false instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return path;
    return std::nullopt;
}

std::shared_ptr<View> LayoutLoader::loadFile(const std::filesystem::path& path, const LayoutConnections* connections)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    auto json = JsonText::parse(text.str());
    if (!json || !json->is_object()) {
        Log::write("layout file " + path.string() + " refused: not a JSON object of at most "
            + std::to_string(JsonText::kMaxDepth) + " levels");
        return nullptr;
    }
    // A layout may wrap its tree in a "root" member or be the tree itself; other top-level members
    // are then ignored.
    const Json& root = json->contains("root") ? (*json)["root"] : *json;
    if (!root.is_object())
        return nullptr;
    return buildChecked(root, connections, "file " + path.string());
}

std::shared_ptr<View> LayoutLoader::loadNamed(const std::string& name, const LayoutConnections* connections)
{
    auto path = pathForLayout(name);
    return path ? loadFile(*path, connections) : nullptr;
}

std::shared_ptr<View> LayoutLoader::build(const Json& node, const LayoutConnections* connections)
{
    // Trees made in code pass the same check as files; the label only names the source in the log.
    return buildChecked(node, connections, "built in code");
}

std::optional<std::string> LayoutLoader::faultOf(const Json& root)
{
    // Walked with a list of its own, not recursion: the tree is not trusted yet.
    std::vector<std::pair<const Json*, std::size_t>> pending { { &root, 1 } };
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // Non-objects are skipped here as buildNode skips them, so their contents never count.
        if (!node->is_object())
            continue;
        if (depth > kMaxViewDepth)
            return "views nest deeper than " + std::to_string(kMaxViewDepth) + " levels";
        for (const char* key : kIntegerKeys) {
            const auto member = node->find(key);
            // Only numbers are judged: a string under such a key is no fault, since integerValue
            // just gives nothing for it. A number that does not fit in int, such as 3e9, refuses
            // the layout.
            if (member != node->end() && member->is_number() && !integerValue(*node, key))
                return "\"" + std::string(key) + "\" is " + member->dump() + ", outside the range of a whole number";
        }
        const auto subviews = node->find("subviews");
        if (subviews != node->end() && subviews->is_array())
            for (const auto& child : *subviews)
                pending.emplace_back(&child, depth + 1);
    }
    return std::nullopt;
}

std::shared_ptr<View> LayoutLoader::buildChecked(const Json& root, const LayoutConnections* connections, const std::string& source)
{
    if (!root.is_object())
        return nullptr;
    // A fault refuses the whole tree and nothing is built; buildNode's recursion relies on this
    // depth check having run.
    if (const auto fault = faultOf(root)) {
        Log::write("layout " + source + " refused: " + *fault);
        return nullptr;
    }
    return buildNode(root, connections);
}

std::shared_ptr<View> LayoutLoader::buildNode(const Json& node, const LayoutConnections* connections)
{
    if (!node.is_object())
        return nullptr;
    // A missing or non-string kind means a plain View.
    const std::string kind = stringValue(node, "kind", "View");
    std::shared_ptr<View> view;
    if (auto it = m_factories.find(kind); it != m_factories.end())
        view = it->second(node);
    // An unknown kind, or a factory returning null, still yields a plain View, so the subtree
    // below is kept.
    if (!view) {
        Log::write("layout: unknown view kind " + kind);
        view = View::create();
    }

    // Properties are applied after the factory, so the layout's values override what the factory
    // set; each is applied only when its JSON type matches and is ignored otherwise.
    if (auto frame = node.contains("frame") ? rectFromJson(node["frame"]) : std::nullopt)
        view->setFrame(*frame);
    if (const auto tag = integerValue(node, "tag"))
        view->setTag(*tag);
    if (auto color = node.contains("backgroundColor") ? colorFromJson(node["backgroundColor"]) : std::nullopt)
        view->setBackgroundColor(*color);
    if (node.contains("alpha") && node["alpha"].is_number())
        view->setAlpha(node["alpha"].get<double>());
    if (node.contains("hidden") && node["hidden"].is_boolean())
        view->setHidden(node["hidden"].get<bool>());
    if (node.contains("clipsToBounds") && node["clipsToBounds"].is_boolean())
        view->setClipsToBounds(node["clipsToBounds"].get<bool>());
    if (node.contains("userInteractionEnabled") && node["userInteractionEnabled"].is_boolean())
        view->setUserInteractionEnabled(node["userInteractionEnabled"].get<bool>());
    if (node.contains("cornerRadius") && node["cornerRadius"].is_number())
        view->setCornerRadius(node["cornerRadius"].get<double>());
    if (node.contains("borderWidth") && node["borderWidth"].is_number())
        view->setBorderWidth(node["borderWidth"].get<double>());
    if (auto color = node.contains("borderColor") ? colorFromJson(node["borderColor"]) : std::nullopt)
        view->setBorderColor(*color);
    if (node.contains("autoresizing") && node["autoresizing"].is_array()) {
        // Unrecognised flags are ignored, and an array with none of the known flags sets the mask
        // to None.
        Autoresizing mask = Autoresizing::None;
        for (const auto& flag : node["autoresizing"]) {
            if (flag == "flexibleWidth")
                mask = mask | Autoresizing::FlexibleWidth;
            else if (flag == "flexibleHeight")
                mask = mask | Autoresizing::FlexibleHeight;
        }
        view->setAutoresizingMask(mask);
    }

    // Children are built and added in array order; non-object children give null and are left out.
    if (node.contains("subviews") && node["subviews"].is_array())
        for (const auto& child : node["subviews"])
            if (auto subview = buildNode(child, connections))
                view->addSubview(subview);

    // Outlets and actions are connected after the subviews, so an outlet callback gets a view
    // whose children are already attached, and a parent's outlet fires after its children's.
    if (!connections)
        return view;
    const std::string outlet = stringValue(node, "outlet");
    if (!outlet.empty()) {
        // An outlet entry holding an empty function counts as missing and is logged.
        if (auto it = connections->outlets.find(outlet); it != connections->outlets.end() && it->second)
            it->second(view);
        else
            Log::write("layout: no outlet named " + outlet);
    }
    if (node.contains("actions") && node["actions"].is_array()) {
        auto control = std::dynamic_pointer_cast<Control>(view);
        for (const auto& action : node["actions"]) {
            const auto event = eventNamed(stringValue(action, "event", "touchUpInside"));
            const std::string selector = stringValue(action, "selector");
            auto it = connections->actions.find(selector);
            // An action connects only when the view is a Control, its event name is known
            // (touchUpInside when absent) and its selector is found; otherwise it is logged and
            // skipped.
            if (!control || !event || it == connections->actions.end()) {
                Log::write("layout: action " + selector + " cannot be connected");
                continue;
            }
            control->addTarget(it->second, *event);
        }
    }
    return view;
}

std::optional<Color> LayoutLoader::colorFromJson(const Json& value)
{
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text == "clear")
            return Color::clear();
        if (text == "white")
            return Color::whiteColor();
        if (text == "black")
            return Color::black();
        // Hex forms are "#RRGGBB" or "#RRGGBBAA"; the three names above are the only words taken.
        if (text.size() != 7 && text.size() != 9)
            return std::nullopt;
        if (text[0] != '#')
            return std::nullopt;
        double parts[4] = {0, 0, 0, 255};
        // Digit pairs are read while a full pair remains: 7 characters read i = 0..2, 9 read i =
        // 0..3. "#FF8000" gives 255, 128, 0 with the default alpha 255.
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            const int high = hexDigit(text[1 + i * 2]);
            const int low = hexDigit(text[2 + i * 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            parts[i] = high * 16 + low;
        }
        // The hex alpha byte is scaled to 0–1 here, so 80 hex gives 128/255, about 0.5; the array
        // form below passes its fourth number through unscaled.
        return Color::rgb255(parts[0], parts[1], parts[2], parts[3] / 255.0);
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (const auto& part : value)
            if (!part.is_number())
                return std::nullopt;
        const double alpha = value.size() == 4 ? value[3].get<double>() : 1.0;
        return Color::rgb255(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), alpha);
    }
    return std::nullopt;
}

std::optional<Rect> LayoutLoader::rectFromJson(const Json& value)
{
    if (!value.is_array() || value.size() != 4)
        return std::nullopt;
    for (const auto& part : value)
        if (!part.is_number())
            return std::nullopt;
    return Rect::make(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>());
}

std::string LayoutLoader::stringValue(const Json& node, const char* key, const std::string& fallback)
{
    // A value of another type is treated like a missing one and gives the fallback.
    if (node.is_object() && node.contains(key) && node[key].is_string())
        return node[key].get<std::string>();
    return fallback;
}

double LayoutLoader::numberValue(const Json& node, const char* key, double fallback)
{
    if (node.is_object() && node.contains(key) && node[key].is_number())
        return node[key].get<double>();
    return fallback;
}

std::optional<int> LayoutLoader::integerValue(const Json& node, const char* key)
{
    if (!node.is_object())
        return std::nullopt;
    const auto member = node.find(key);
    if (member == node.end() || !member->is_number())
        return std::nullopt;
    // JSON integers can be signed or unsigned, so each is range-checked in its own type before
    // narrowing to int.
    if (member->is_number_integer()) {
        const auto number = member->get<Json::number_integer_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    }
    if (member->is_number_unsigned()) {
        const auto number = member->get<Json::number_unsigned_t>();
        if (number > static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return static_cast<int>(number);
    }
    // Compared before the cast: converting a double outside int's range is undefined.
    const double number = std::trunc(member->get<double>());
    // Written as a negated test so NaN, which fails every comparison, is refused too.
    if (!(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(number);
}
