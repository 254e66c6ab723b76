#pragma once

#include "tests/support/TempDir.h"

// Points the user's data and cache folders (XDG_DATA_HOME, XDG_CACHE_HOME) at fresh folders of
// this process for as long as it lives, so that the defaults store, the picture cache and the
// browser engine's profile never touch the real user's files. Made first thing in a test program's
// main, before any process-wide object has read the variables; the folders go with it.
class IsolatedUserFolders {
public:
    IsolatedUserFolders();
    IsolatedUserFolders(const IsolatedUserFolders&) = delete;
    IsolatedUserFolders& operator=(const IsolatedUserFolders&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return m_root.path(); }

private:
    TempDir m_root;
};
