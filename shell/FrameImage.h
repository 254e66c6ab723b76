#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QRegion>

#include "platform/graphics/Geometry.h"

class QPainter;
class Window;

// The picture the desktop window shows: a copy of the key window's kept frame, brought up to date
// only where the window drew again, in the window's own pixel format so that copying is a row copy.
class FrameImage {
public:
    // Copies what `window` drew again in its last renderFrame() (`redrawn`, device pixels), or all
    // of its frame when it is another window or another size. Returns the widget area to repaint,
    // in points.
    QRegion update(const std::shared_ptr<Window>& window, const std::vector<Rect>& redrawn, double scale);
    void clear();
    [[nodiscard]] bool isNull() const { return m_image.isNull(); }
    // Paints the frame's part under `area` (points) at the same place.
    void paint(QPainter& painter, const QRect& area) const;

private:
    QImage m_image;
    std::weak_ptr<Window> m_window;
};
