/*
 * Fills a model's members from a JSON object in two passes. describeFields() returns a list of
 * keys, types and member addresses; each listed key is first converted into a temporary value, and
 * only when every field succeeds are the members written. numberFrom and textFrom hold the loose
 * conversions that the field types share. A refusal stops at the first bad field and describes it
 * in the optional error.
 */
#include "platform/packages/JsonModel.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <variant>
#include "platform/foundation/Json.h"

namespace {

// Booleans count as 1 and 0, and a text must be one whole, finite number: " +42" gives 42, while
// "42x" and "42 " give nothing.
std::optional<double> numberFrom(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        double parsed = 0;
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // std::from_chars accepts neither leading spaces nor a plus sign, so those are skipped by
        // hand; only spaces are skipped, and only at the front.
        while (begin < end && *begin == ' ')
            ++begin;
        if (begin < end && *begin == '+')
            ++begin;
        const auto result = std::from_chars(begin, end, parsed);
        // The parse must use up the whole text and give a finite value: "12abc" stops early, and
        // "inf" parses but is not finite.
        if (result.ec == std::errc() && result.ptr == end && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<std::string> textFrom(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number() || value.is_boolean())
        return JsonText::describe(value);
    return std::nullopt;
}

using Converted = std::variant<int32_t, double, bool, std::string>;

} // namespace

void JsonModel::Fields::integer(const std::string& key, int32_t& field, Presence presence)
{
    // Keeps the member's address and a type tag; fill() later uses the tag to cast the address
    // back to the right type.
    m_fields.push_back({ key, Type::Integer, &field, presence });
}

void JsonModel::Fields::number(const std::string& key, double& field, Presence presence)
{
    m_fields.push_back({ key, Type::Number, &field, presence });
}

void JsonModel::Fields::boolean(const std::string& key, bool& field, Presence presence)
{
    m_fields.push_back({ key, Type::Boolean, &field, presence });
}

void JsonModel::Fields::text(const std::string& key, std::string& field, Presence presence)
{
    m_fields.push_back({ key, Type::Text, &field, presence });
}

bool JsonModel::fill(const Json& dictionary, JsonModelError* error)
{
    // Returns false so that each refusal is a single return statement; the error is written only
    // when a pointer was given.
    auto refuse = [&](JsonModelError::Kind kind, const std::string& key, std::string description) {
        if (error)
            *error = { kind, key, std::move(description) };
        return false;
    };
    if (!dictionary.is_object())
        return refuse(JsonModelError::Kind::NotADictionary, {}, "the value is not a dictionary");

    // The field list is rebuilt on each fill, so its addresses always point into this object.
    Fields fields;
    describeFields(fields);

    // Convert everything first, so that a refused dictionary leaves the model as it was.
    std::vector<std::pair<const Fields::Field*, Converted>> values;
    for (const auto& field : fields.m_fields) {
        const auto found = dictionary.find(field.key);
        // A null value counts as absent: an optional field is skipped and its member keeps its
        // value.
        if (found == dictionary.end() || found->is_null()) {
            if (field.presence == Presence::Required)
                return refuse(JsonModelError::Kind::MissingKey, field.key, "missing required key \"" + field.key + "\"");
            continue;
        }
        const Json& value = *found;
        const auto bad = [&] {
            return refuse(JsonModelError::Kind::BadValue, field.key, "value of \"" + field.key + "\" has the wrong type");
        };
        switch (field.type) {
        case Fields::Type::Integer: {
            const auto number = numberFrom(value);
            // The range check comes before the cast, so 3e9 is refused rather than overflowing;
            // fractions are cut toward zero, so 2.7 becomes 2 and -1.5 becomes -1.
            if (!number || *number < std::numeric_limits<int32_t>::min() || *number > std::numeric_limits<int32_t>::max())
                return bad();
            values.emplace_back(&field, static_cast<int32_t>(*number));
            break;
        }
        case Fields::Type::Number: {
            const auto number = numberFrom(value);
            if (!number)
                return bad();
            values.emplace_back(&field, *number);
            break;
        }
        case Fields::Type::Boolean: {
            const auto number = numberFrom(value);
            if (!number)
                return bad();
            // Any nonzero number is true: the text "0.5" gives true, and the boolean false gives 0
            // and so false.
            values.emplace_back(&field, *number != 0);
            break;
        }
        case Fields::Type::Text: {
            auto text = textFrom(value);
            if (!text)
                return bad();
            values.emplace_back(&field, std::move(*text));
            break;
        }
        }
    }

    // This pass runs only when every field has converted. Each variant holds the alternative that
    // matches its field's type, so std::get finds it.
    for (auto& [field, value] : values) {
        switch (field->type) {
        case Fields::Type::Integer:
            *static_cast<int32_t*>(field->target) = std::get<int32_t>(value);
            break;
        case Fields::Type::Number:
            *static_cast<double*>(field->target) = std::get<double>(value);
            break;
        case Fields::Type::Boolean:
            *static_cast<bool*>(field->target) = std::get<bool>(value);
            break;
        case Fields::Type::Text:
            *static_cast<std::string*>(field->target) = std::move(std::get<std::string>(value));
            break;
        }
    }
    return true;
}
