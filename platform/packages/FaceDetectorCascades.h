#pragma once

#include <filesystem>
#include <string_view>

// Where OpenCV's Haar cascade files are found at run time: the setting "face_cascade_folder"
// (environment TINGXI_FACE_CASCADE_FOLDER) when set, else the folder Debian's opencv-data installs.
class FaceDetectorCascades {
public:
    static constexpr std::string_view kDefaultFolder = "/usr/share/opencv4/haarcascades";
    static constexpr std::string_view kFrontalFace = "haarcascade_frontalface_default.xml";
    static constexpr std::string_view kEye = "haarcascade_eye.xml";
    static constexpr std::string_view kEyeWithGlasses = "haarcascade_eye_tree_eyeglasses.xml";
    // Each answers to one eye only, named as the person sees it: their right eye is the one on the
    // picture's left.
    static constexpr std::string_view kPersonsRightEye = "haarcascade_righteye_2splits.xml";
    static constexpr std::string_view kPersonsLeftEye = "haarcascade_lefteye_2splits.xml";

    [[nodiscard]] static std::filesystem::path folder();
    [[nodiscard]] static std::filesystem::path file(std::string_view name);
};
