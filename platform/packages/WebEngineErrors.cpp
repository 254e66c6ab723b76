/*
 * Translates the engine's negative network error numbers into URLError codes with fixed English
 * descriptions. It also supplies ready-made errors for a timeout, a cancellation and an
 * unavailable engine. fromEngine() picks a code by the number first; only numbers it does not list
 * fall through to the certificate flag and then to a generic receive error. isAbort() lets callers
 * drop the engine's own aborts instead of reporting them.
 */
#include "platform/packages/WebEngineErrors.h"

namespace {

// The engine's network error numbers that matter here.
constexpr int kEngineAborted = -3;
constexpr int kEngineTimedOut = -7;
constexpr int kEngineConnectionClosed = -100;
constexpr int kEngineConnectionReset = -101;
constexpr int kEngineConnectionRefused = -102;
constexpr int kEngineConnectionFailed = -104;
constexpr int kEngineNameNotResolved = -105;
constexpr int kEngineInternetDisconnected = -106;
constexpr int kEngineAddressUnreachable = -109;
constexpr int kEngineConnectionTimedOut = -118;
constexpr int kEngineNameResolutionFailed = -137;
constexpr int kEngineEmptyResponse = -324;

} // namespace

URLError WebEngineErrors::fromEngine(int engineCode, bool certificateError, const std::string& engineText)
{
    auto error = [&](int code, const char* text) {
        // The engine's text follows ours in parentheses: engine text "x" on a timeout gives
        // "Timeout was reached (x)". Empty engine text leaves our description as it is.
        return URLError { code, engineText.empty() ? std::string(text) : std::string(text) + " (" + engineText + ")" };
    };
    switch (engineCode) {
    case kEngineNameNotResolved:
    case kEngineNameResolutionFailed:
        return error(URLError::kCouldNotResolveHost, "Could not resolve host name");
    case kEngineConnectionRefused:
    case kEngineConnectionFailed:
    case kEngineAddressUnreachable:
    case kEngineInternetDisconnected:
        return error(URLError::kCouldNotConnect, "Could not connect to server");
    case kEngineTimedOut:
    case kEngineConnectionTimedOut:
        return error(URLError::kTimedOut, "Timeout was reached");
    case kEngineEmptyResponse:
        return error(URLError::kGotNothing, "Server returned nothing");
    case kEngineConnectionClosed:
    case kEngineConnectionReset:
        return error(URLError::kReceiveError, "Failure when receiving data from the peer");
    default:
        break;
    }
    // Checked only after the switch, so a listed number such as a refused connection is reported
    // as that even when the certificate flag is set.
    if (certificateError)
        return error(URLError::kSslConnectError, "SSL connect error");
    // Any other number without the certificate flag becomes a receive error with a generic page
    // message.
    return error(URLError::kReceiveError, "The page could not be loaded");
}

bool WebEngineErrors::isAbort(int engineCode)
{
    return engineCode == kEngineAborted;
}

URLError WebEngineErrors::timedOut()
{
    return URLError { URLError::kTimedOut, "Timeout was reached" };
}

URLError WebEngineErrors::cancelled()
{
    return URLError { URLError::kCancelled, "The load was cancelled" };
}

URLError WebEngineErrors::engineUnavailable()
{
    // Uses the header's constant, which is the shared resource-unavailable code.
    return URLError { kEngineUnavailable, "The web engine is not available in this process" };
}
