/*
 * Judges a connection's credentials by scanning its parameters in order. It stops at the first
 * credential-named parameter that is empty or placeholder-shaped. Redirect addresses and library
 * names are never checked.
 */
#include "platform/packages/SharingCredentials.h"

#include <algorithm>
#include <array>
#include <cctype>

bool SharingCredentials::isCredential(std::string_view parameterName)
{
    static constexpr std::array<std::string_view, 7> kNames {
        "appId", "appKey", "appSecret", "consumerKey", "consumerSecret", "apiKey", "secretKey"};
    return std::find(kNames.begin(), kNames.end(), parameterName) != kNames.end();
}

bool SharingCredentials::isPlaceholder(std::string_view value)
{
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Checked on the lowercased copy, so "EXAMPLE-KEY" counts too.
    if (lower.find("example") != std::string::npos)
        return true;
    // WeChat's ids carry their own prefix in front of the digits.
    std::string_view rest(lower);
    if (rest.starts_with("wx"))
        rest.remove_prefix(2);
    // An empty rest passes all_of, so "wx" alone counts as a placeholder. "wx000" and "0-0_0" also
    // count, while "wx1230" does not.
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '0' || c == '-' || c == '_'; });
}

std::optional<ShareError> SharingCredentials::problem(const SharingConnection* connection, const std::string& networkName)
{
    if (!connection)
        return ShareError {ShareError::kNotConnected, networkName + " is not connected"};
    bool anyCredential = false;
    for (const auto& [name, value] : connection->parameters) {
        if (!isCredential(name))
            continue;
        anyCredential = true;
        // Emptiness is tested before the placeholder shape, so an empty value gets the
        // missing-credentials error.
        if (value.empty())
            return ShareError {ShareError::kMissingCredentials, networkName + ": " + name + " is missing"};
        if (isPlaceholder(value))
            return ShareError {ShareError::kPlaceholderCredentials,
                networkName + ": " + name + " is still a placeholder; set the real value in the settings"};
    }
    // Reached when no parameter is credential-named, for instance a connection holding only a
    // redirect address.
    if (!anyCredential)
        return ShareError {ShareError::kMissingCredentials, networkName + " was connected without credentials"};
    return std::nullopt;
}
