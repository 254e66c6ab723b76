/*
 * Builds cascade file paths from the configured folder, falling back to kDefaultFolder when the
 * setting is empty.
 */
#include "platform/packages/FaceDetectorCascades.h"

#include <string>

#include "platform/foundation/Settings.h"

std::filesystem::path FaceDetectorCascades::folder()
{
    const std::string configured = Settings::shared().faceCascadeFolder();
    return configured.empty() ? std::filesystem::path(kDefaultFolder) : std::filesystem::path(configured);
}

std::filesystem::path FaceDetectorCascades::file(std::string_view name)
{
    return folder() / name;
}
