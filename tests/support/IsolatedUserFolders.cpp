#include "IsolatedUserFolders.h"

#include <cstdio>
#include <cstdlib>

IsolatedUserFolders::IsolatedUserFolders()
{
    if (m_root.path().empty()) {
        // Running on with the user's folders would write into them: better no test at all.
        std::fprintf(stderr, "cannot make a temporary folder for the user's data and cache\n");
        std::abort();
    }
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = { { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" } };
    for (const auto& [variable, folder] : folders) {
        const auto path = m_root / folder;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
}
