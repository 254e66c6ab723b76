#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>

namespace {

// Builds the value as nlohmann's own builder does, and stops the parse as soon as lists and
// dictionaries nest deeper than the bound: the parser itself does not recurse, so nothing deeper is
// ever held.
class DepthBoundedBuilder {
public:
    explicit DepthBoundedBuilder(Json& root) : m_builder(root, false) { }

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(Json::number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text) { return m_builder.number_float(value, text); }
    bool string(Json::string_t& value) { return m_builder.string(value); }
    bool binary(Json::binary_t& value) { return m_builder.binary(value); }
    bool key(Json::string_t& value) { return m_builder.key(value); }
    bool start_object(std::size_t length) { return enter() && m_builder.start_object(length); }
    bool end_object() { --m_depth; return m_builder.end_object(); }
    bool start_array(std::size_t length) { return enter() && m_builder.start_array(length); }
    bool end_array() { --m_depth; return m_builder.end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return m_builder.parse_error(position, token, error);
    }

private:
    bool enter() { return ++m_depth <= JsonText::kMaxDepth; }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    std::size_t m_depth = 0;
};

std::string numberText(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool needsQuotes(const std::string& text)
{
    if (text.empty())
        return true;
    for (unsigned char c : text) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80))
            return true;
    }
    return false;
}

void describeInto(const Json& value, std::string& out, std::size_t depth)
{
    // Beyond the bound a list or dictionary is only named: the recursion and the indents (which
    // grow with the square of the depth) stay bounded whatever built the value.
    if (depth >= JsonText::kMaxDepth && (value.is_array() || value.is_object())) {
        out += value.is_array() ? "(...)" : "{...}";
        return;
    }
    const std::string indent(depth * 4, ' ');
    const std::string inner((depth + 1) * 4, ' ');
    auto element = [&](const Json& item) {
        if (item.is_string()) {
            const auto& text = item.get_ref<const std::string&>();
            out += needsQuotes(text) ? "\"" + text + "\"" : text;
        } else {
            describeInto(item, out, depth + 1);
        }
    };
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "(null)";
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "1" : "0";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<long long>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<unsigned long long>());
        break;
    case Json::value_t::number_float:
        out += numberText(value.get<double>());
        break;
    case Json::value_t::string:
        out += value.get_ref<const std::string&>();
        break;
    case Json::value_t::array: {
        out += "(\n";
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ",\n";
            first = false;
            out += inner;
            element(item);
        }
        out += "\n" + indent + ")";
        break;
    }
    case Json::value_t::object:
        out += "{\n";
        for (auto it = value.begin(); it != value.end(); ++it) {
            out += inner + (needsQuotes(it.key()) ? "\"" + it.key() + "\"" : it.key()) + " = ";
            element(it.value());
            out += ";\n";
        }
        out += indent + "}";
        break;
    case Json::value_t::binary:
        out += "<binary>";
        break;
    }
}

} // namespace

std::optional<Json> JsonText::parse(std::string_view text, Fragments fragments)
{
    // The parser takes a NUL byte for the end of the input, so a value followed by NULs would pass
    // as the whole text; JSON holds no raw NUL anywhere, so any is a malformed text.
    if (text.find('\0') != std::string_view::npos)
        return std::nullopt;
    Json value;
    DepthBoundedBuilder builder(value);
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return std::nullopt;
    if (fragments == Fragments::Refused && !value.is_object() && !value.is_array())
        return std::nullopt;
    return value;
}

std::string JsonText::describe(const Json& value)
{
    std::string out;
    describeInto(value, out, 0);
    return out;
}

std::string JsonText::describe(const Json* value)
{
    return value ? describe(*value) : std::string("(null)");
}
