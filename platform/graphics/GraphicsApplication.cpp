/*
 * Makes a QGuiApplication only when no Qt application object exists yet, and reports whether one
 * does.
 */
#include "platform/graphics/GraphicsApplication.h"

#include <QGuiApplication>

std::shared_ptr<void> GraphicsApplication::create(int& argc, char** argv)
{
    if (exists())
        return nullptr;
    return std::make_shared<QGuiApplication>(argc, argv);
}

bool GraphicsApplication::exists()
{
    return QCoreApplication::instance() != nullptr;
}
