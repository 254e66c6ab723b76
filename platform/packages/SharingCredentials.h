#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/packages/ShareSheet.h"
#include "platform/packages/SharingClient.h"

// Whether a connected network was given credentials it could post with. A key, secret or id that
// is empty, or still of the placeholder form the bundled settings carry (zeros, optionally after the
// network's own prefix and with hyphens, or a value containing "example"), cannot be.
class SharingCredentials {
public:
    // Nothing when the connection's credentials look usable; otherwise the error to report, which
    // names the network (`networkName`) and the parameter but never shows a value.
    [[nodiscard]] static std::optional<ShareError> problem(const SharingConnection* connection,
        const std::string& networkName);
    [[nodiscard]] static bool isPlaceholder(std::string_view value);
    // Whether a connection parameter of this name is a credential (not a redirect address or a
    // library name).
    [[nodiscard]] static bool isCredential(std::string_view parameterName);
};
