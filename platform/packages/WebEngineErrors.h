#pragma once

#include <string>

#include "platform/foundation/URLRequest.h"

// The web view's failures as URLErrors, with the shared error codes (URLError.h) so that a
// page that could not load reads like any other request that could not: the browser engine's own
// network error numbers are turned into those here, and nowhere else.
class WebEngineErrors {
public:
    // A load that could not start because the engine is not available in this process.
    static constexpr int kEngineUnavailable = URLError::kResourceUnavailable;

    // The engine's failure `engineCode` (its network error numbers, negative); `certificateError`
    // when the engine reported it in its certificate domain. `engineText` is kept in the
    // description after ours.
    [[nodiscard]] static URLError fromEngine(int engineCode, bool certificateError, const std::string& engineText);
    // Whether `engineCode` is the engine's own abort, which a newer load or a stop causes.
    [[nodiscard]] static bool isAbort(int engineCode);

    [[nodiscard]] static URLError timedOut();
    [[nodiscard]] static URLError cancelled();
    [[nodiscard]] static URLError engineUnavailable();
};
