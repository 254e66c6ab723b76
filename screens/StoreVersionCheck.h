#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/URLRequest.h"

// What the store's lookup service said: a connection error's description, or the "results" value
// of a reply that is a JSON object (null for any other reply).
struct StoreLookupReply {
    std::optional<std::string> errorDescription;
    Json results;
};

// The store's lookup of the newest published version, and the verdict on it.
class StoreVersionCheck {
public:
    enum class Verdict { UpToDate, UpdateOffered, CheckFailed };

    StoreVersionCheck() = delete;

    // The lookup address from the settings: "store_lookup_url" when set, else "/lookup" on the
    // store lookup host.
    [[nodiscard]] static std::string lookupAddress();
    // POST to the lookup address with the one query key "id" (the store identifier), no body.
    [[nodiscard]] static URLRequest lookupRequest(const std::string& storeIdentifier);
    // Sends the request synchronously and reads the reply; the status code is not examined. Any thread.
    [[nodiscard]] static StoreLookupReply fetch(const std::string& storeIdentifier);
    // Equal text of the first entry's "version" is up to date; any other first entry offers the
    // update; no entries (or no list) is a failed check.
    [[nodiscard]] static Verdict judge(const Json& results, const std::string& runningVersion);
};
