#pragma once

#include <string>

// A loading error: a numeric code and a description a person can read. Every code the platform
// reports is listed here, so that one number means one thing everywhere. Transfer failures carry
// libcurl's numbers (positive); the platform's own are negative.
struct URLError {
    // From libcurl, also reported by the web view for the same failures.
    static constexpr int kCouldNotResolveHost = 6;
    static constexpr int kCouldNotConnect = 7;
    static constexpr int kTimedOut = 28;
    static constexpr int kSslConnectError = 35;
    static constexpr int kGotNothing = 52;
    static constexpr int kReceiveError = 56;

    // The platform's own.
    static constexpr int kCancelled = -999; // cancelled before its completion ran
    static constexpr int kBadURL = -1000; // no valid URL to load
    static constexpr int kUnsupportedURL = -1002; // a scheme that is not loaded (anything but http and https)
    static constexpr int kResourceUnavailable = -1008; // nothing in this process can load it (no web engine)
    static constexpr int kRedirectRefused = -1010; // a redirect the request may not follow (another origin)
    static constexpr int kBadServerResponse = -1011; // an answer with a status the caller does not accept
    static constexpr int kCannotDecodeContent = -1016; // the bytes are not what was asked for (no picture)
    static constexpr int kDataLengthExceedsMaximum = -1103; // the answer, unpacked, is larger than allowed

    int code = 0;
    std::string description;
};
