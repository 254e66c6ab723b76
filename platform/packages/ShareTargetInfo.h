#pragma once

#include <string>

#include "platform/packages/SharingClient.h"

// What the share sheet knows of one target: the network that carries it, a stable identifier
// (the outbox's folder name and the post's "network") and the name a user knows it by.
struct ShareTargetInfo {
    ShareTarget target;
    ShareNetwork network;
    std::string identifier;
    std::string displayName;

    [[nodiscard]] static ShareTargetInfo of(ShareTarget target);
};
