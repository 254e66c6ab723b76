#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Picture.h"
#include "platform/ui/ViewController.h"

class Button;
class ImageView;
class Label;

// The camera's page of the image picker: the machine's default video input shown live, and a
// shutter button that hands over the frame on screen. The camera runs while the page is on screen.
class CameraViewController : public ViewController {
public:
    using ShotHandler = std::function<void(const Picture& shot)>;

    CameraViewController();
    ~CameraViewController() override;
    static std::shared_ptr<CameraViewController> create();

    // True when the machine has a video input.
    [[nodiscard]] static bool isCameraAvailable();

    // Runs on the main thread with the shot.
    void setShotHandler(ShotHandler handler) { m_shotHandler = std::move(handler); }
    // What the shutter does: hands over the frame shown now; nothing before the first frame.
    void takePicture();

    [[nodiscard]] std::shared_ptr<ImageView> previewView() const { return m_preview; }
    [[nodiscard]] std::shared_ptr<Button> shutterButton() const { return m_shutter; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    struct Capture;
    void startCamera();
    void showFrame(Picture frame);

    ShotHandler m_shotHandler;
    std::unique_ptr<Capture> m_capture;
    std::shared_ptr<ImageView> m_preview;
    std::shared_ptr<Button> m_shutter;
    std::shared_ptr<Label> m_noCameraLabel;
};
