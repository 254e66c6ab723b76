#include "platform/foundation/Json.h"

#include <charconv>
#include <cmath>

namespace {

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

void describeInto(const Json& value, std::string& out, int depth)
{
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    const std::string inner(static_cast<size_t>(depth + 1) * 4, ' ');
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
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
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
