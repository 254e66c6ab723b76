/*
 * mkdtemp fills in the trailing XXXXXX to create a unique folder. On failure the path stays empty
 * and the destructor removes nothing.
 */
#include "TempDir.h"

#include <cstdlib>
#include <string>

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tingxi-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        m_path = made;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}
