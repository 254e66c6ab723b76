#pragma once

#include <string>

#include "tests/support/TempDir.h"

// Sends standard error to a temporary file for its lifetime and lets a test read what has been
// written so far, so that it can wait for a line that another thread's report leaves later.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written to standard error since the capture began.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] bool contains(const std::string& piece) const { return text().find(piece) != std::string::npos; }

private:
    TempDir m_folder;
    int m_savedDescriptor = -1;
};
