/*
 * Shows the default video input live in an image view, and gives the frame on screen to the shot
 * handler when the shutter is pressed. loadView() builds the preview, a hidden no-camera label and
 * the shutter. viewWillAppear() calls startCamera(), which builds the Capture once and starts it;
 * viewDidDisappear() and the destructor stop it. Frames arrive on the sink's thread, are converted
 * to Pictures and left in a shared mailbox. At most one posted main-thread task at a time takes
 * the newest frame and shows it.
 */
#include "platform/packages/CameraViewController.h"

#include <mutex>
#include <optional>

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/packages/QtPictureConversion.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

// The shutter's diameter and its gap above the bottom edge, in points.
constexpr double kShutterSize = 66;
constexpr double kShutterMargin = 24;

// The newest frame, handed from the capture's thread to the main thread. Only the newest is
// kept: a slow main thread skips frames instead of queueing them.
struct FrameMailbox {
    std::mutex mutex;
    std::optional<Picture> newest;
    // True while a main-thread task is posted and has not yet emptied the mailbox; frames arriving
    // meanwhile only replace newest.
    bool delivering = false;
};

}

// The session is handed the addresses of camera and sink, which live in this same object, so all
// three are created and destroyed together.
struct CameraViewController::Capture {
    QCamera camera;
    QMediaCaptureSession session;
    QVideoSink sink;
    // Shared so that the frame callback and the posted tasks keep the mailbox alive on their own,
    // whatever happens to the controller.
    std::shared_ptr<FrameMailbox> mailbox = std::make_shared<FrameMailbox>();

    explicit Capture(const QCameraDevice& device)
        : camera(device)
    {
    }
};

CameraViewController::CameraViewController()
{
    setTitle("拍照");
}

CameraViewController::~CameraViewController()
{
    // There is a Capture only if a device was found; a page without a camera has nothing to stop.
    if (m_capture)
        m_capture->camera.stop();
}

std::shared_ptr<CameraViewController> CameraViewController::create()
{
    return std::make_shared<CameraViewController>();
}

bool CameraViewController::isCameraAvailable()
{
    return !QMediaDevices::videoInputs().isEmpty();
}

void CameraViewController::loadView()
{
    const Rect bounds = Screen::mainScreen().bounds();
    auto container = View::create(bounds);
    container->setBackgroundColor(Color::black());

    m_preview = ImageView::create(bounds);
    m_preview->setContentMode(ContentMode::ScaleAspectFit);
    m_preview->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    container->addSubview(m_preview);

    m_noCameraLabel = Label::create(bounds, "没有可用的摄像头");
    m_noCameraLabel->setTextAlignment(TextAlignment::Center);
    m_noCameraLabel->setTextColor(Color::white(0.8));
    m_noCameraLabel->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_noCameraLabel->setHidden(true);
    container->addSubview(m_noCameraLabel);

    // Centred horizontally and kShutterMargin above the bottom; the flexible margins keep it there
    // when the view resizes.
    m_shutter = Button::create(Rect::make((bounds.size.width - kShutterSize) / 2,
        bounds.size.height - kShutterMargin - kShutterSize, kShutterSize, kShutterSize));
    m_shutter->setBackgroundColor(Color::whiteColor());
    m_shutter->setCornerRadius(kShutterSize / 2);
    m_shutter->setBorderColor(Color::white(0.6));
    m_shutter->setBorderWidth(4);
    m_shutter->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin
        | Autoresizing::FlexibleTopMargin);
    // The button holds only a weak reference, so takePicture() runs only while the controller
    // still exists, and the button does not keep it alive.
    auto weakSelf = weakFromThis<CameraViewController>();
    m_shutter->addTarget(
        [weakSelf](Control&) {
            if (auto self = weakSelf.lock())
                self->takePicture();
        },
        ControlEvent::TouchUpInside);
    container->addSubview(m_shutter);
    setView(container);
}

void CameraViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    startCamera();
}

void CameraViewController::viewDidDisappear(bool animated)
{
    ViewController::viewDidDisappear(animated);
    if (m_capture)
        m_capture->camera.stop();
}

void CameraViewController::startCamera()
{
    // The capture is built on the first appearance that finds a device; later appearances restart
    // the same camera.
    if (!m_capture) {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        // With no device, the label shows and the shutter is disabled; m_capture stays empty, so
        // the next appearance looks for a device again.
        if (device.isNull()) {
            Log::write("Camera: no video input");
            m_noCameraLabel->setHidden(false);
            m_shutter->setEnabled(false);
            return;
        }
        m_capture = std::make_unique<Capture>(device);
        m_capture->session.setCamera(&m_capture->camera);
        m_capture->session.setVideoSink(&m_capture->sink);
        QObject::connect(&m_capture->camera, &QCamera::errorOccurred, [](QCamera::Error, const QString& text) {
            Log::write("Camera: " + text.toStdString());
        });
        // Frames may come on the capture's own thread.
        auto weakSelf = weakFromThis<CameraViewController>();
        QObject::connect(&m_capture->sink, &QVideoSink::videoFrameChanged,
            [mailbox = m_capture->mailbox, weakSelf](const QVideoFrame& frame) {
                // The conversion happens on the delivering thread before the lock is taken, so the
                // lock covers only the handover.
                const QImage image = frame.toImage();
                if (image.isNull())
                    return;
                Picture picture = QtPictureConversion::pictureFromImage(image);
                std::lock_guard lock(mailbox->mutex);
                mailbox->newest = std::move(picture);
                // A task is already posted and will pick up this newer frame instead.
                if (mailbox->delivering)
                    return;
                mailbox->delivering = true;
                Dispatch::toMain([mailbox, weakSelf] {
                    std::optional<Picture> frame;
                    {
                        std::lock_guard lock(mailbox->mutex);
                        // The frame is taken and the flag cleared under one lock, so a frame
                        // arriving after this point posts a fresh task and is not left behind.
                        frame = std::move(mailbox->newest);
                        mailbox->newest.reset();
                        mailbox->delivering = false;
                    }
                    auto self = weakSelf.lock();
                    if (self && frame)
                        self->showFrame(std::move(*frame));
                });
            });
    }
    // Runs on every appearance, including after viewDidDisappear() has stopped the camera.
    m_capture->camera.start();
}

void CameraViewController::showFrame(Picture frame)
{
    m_preview->setPicture(std::move(frame));
}

void CameraViewController::takePicture()
{
    // Before the first frame reaches the preview there is nothing to hand over, so the shutter
    // does nothing.
    if (!m_preview || !m_preview->picture())
        return;
    // A copy: the preview goes on showing new frames.
    const Picture shot = *m_preview->picture();
    if (m_shotHandler)
        m_shotHandler(shot);
}
