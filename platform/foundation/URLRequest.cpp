/*
 * Keeps header fields as name-value pairs in insertion order and finds them by case-insensitive
 * name, always through findField, which returns the first match only. setValue and addValue change
 * a matching field in place and keep the name it was first written with.
 */
#include "platform/foundation/URLRequest.h"

#include <algorithm>
#include <cctype>

bool isSameHeaderName(std::string_view a, std::string_view b)
{
    // The length test comes first, because std::equal with three iterators reads as many
    // characters of b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

namespace {

HeaderFields::const_iterator findField(const HeaderFields& fields, std::string_view name)
{
    return std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return isSameHeaderName(field.first, name); });
}

} // namespace

std::optional<std::string> URLRequest::valueForHeaderField(const std::string& name) const
{
    const auto it = findField(m_headers, name);
    if (it == m_headers.end())
        return std::nullopt;
    return it->second;
}

void URLRequest::setValue(const std::string& value, const std::string& name)
{
    // findField returns a const_iterator; its offset from cbegin gives a mutable iterator at the
    // same place.
    auto it = m_headers.begin() + (findField(m_headers, name) - m_headers.cbegin());
    if (it == m_headers.end())
        m_headers.emplace_back(name, value);
    else
        it->second = value;
}

void URLRequest::addValue(const std::string& value, const std::string& name)
{
    auto it = m_headers.begin() + (findField(m_headers, name) - m_headers.cbegin());
    if (it == m_headers.end())
        m_headers.emplace_back(name, value);
    else
        it->second += "," + value;
}

std::optional<std::string> URLResponse::valueForHeaderField(const std::string& name) const
{
    const auto it = findField(headerFields, name);
    if (it == headerFields.end())
        return std::nullopt;
    return it->second;
}
