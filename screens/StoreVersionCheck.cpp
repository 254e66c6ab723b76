/*
 * This code builds and sends the store lookup request and turns its reply into a verdict. fetch
 * blocks until the store answers, so the home screen calls it off the main thread. It returns an
 * error description on a connection failure, the "results" value when the reply is an object, and
 * an empty reply otherwise. judge then looks only at the first result's "version".
 */
#include "screens/StoreVersionCheck.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLSession.h"

std::string StoreVersionCheck::lookupAddress()
{
    const std::string configured = Settings::shared().value("store_lookup_url");
    // An empty setting counts as unset and falls back to the store lookup host.
    if (!configured.empty())
        return configured;
    return Settings::shared().storeLookupURL() + "/lookup";
}

URLRequest StoreVersionCheck::lookupRequest(const std::string& storeIdentifier)
{
    // The identifier is escaped as one query value, so a setting cannot change the query's shape.
    URLRequest request(URL::fromString(lookupAddress() + "?id=" + URLEscaping::escapeQueryValue(storeIdentifier)));
    request.setMethod("POST");
    return request;
}

StoreLookupReply StoreVersionCheck::fetch(const std::string& storeIdentifier)
{
    const URLResult result = URLSession::shared().sendSynchronous(lookupRequest(storeIdentifier));
    StoreLookupReply reply;
    // On an error, results stays null; the home screen checks the error first.
    if (result.error) {
        reply.errorDescription = result.error->description;
        return reply;
    }
    // Fragments are allowed, so a bare scalar parses but then fails the object test.
    const auto parsed = JsonText::parse(result.body, JsonText::Fragments::Allowed);
    if (!parsed || !parsed->is_object()) {
        Log::write("version check: the store's reply is no JSON object");
        // A reply with neither an error nor results makes judge return CheckFailed.
        return reply;
    }
    if (const auto results = parsed->find("results"); results != parsed->end())
        reply.results = *results;
    return reply;
}

StoreVersionCheck::Verdict StoreVersionCheck::judge(const Json& results, const std::string& runningVersion)
{
    if (!results.is_array() || results.empty())
        return Verdict::CheckFailed;
    const Json& first = results.front();
    if (first.is_object()) {
        const auto version = first.find("version");
        // The check is an exact text match: "2.10" against "2.1" offers an update, and so does a
        // store version lower than the running one or a version that is a number.
        if (version != first.end() && version->is_string() && version->get<std::string>() == runningVersion)
            return Verdict::UpToDate;
    }
    return Verdict::UpdateOffered;
}
