#pragma once

#include <string>

#include "platform/foundation/Json.h"

// What one call of the face-analysis service brought back. A success is an HTTP 200 whose body is a
// JSON object, which `content` then holds; anything else fails with a message a person can read:
// the service's own "error" text, or the transfer's failure.
struct FaceAnalysisReply {
    bool success = false;
    // The service's JSON object on success; an empty object otherwise.
    Json content = Json::object();
    // On failure: the service's "error_code", the HTTP status when it gave none, or the transfer's
    // URLError code; 0 on success.
    int errorCode = 0;
    std::string errorMessage;
};
