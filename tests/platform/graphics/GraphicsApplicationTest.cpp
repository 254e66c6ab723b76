#include <thread>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsApplication.h"
#include "platform/graphics/ImageContext.h"

// Qt's application object belongs to the thread that made it. The test main makes it on the main
// thread before any test runs (each test runs in a process of its own), so a worker that draws
// first, text and all, draws with the main thread's object and never makes one of its own.
TEST(GraphicsApplicationTest, TheProgramMakesItOnTheMainThreadAndAWorkerThatDrawsFirstNeverDoes)
{
    ASSERT_TRUE(GraphicsApplication::exists());
    QThread* const mainThread = QThread::currentThread();
    bool drew = false;
    std::thread([&] {
        ImageContext context({ 40, 20 }, false, 2);
        context.canvas().drawText("Ag", Rect::make(0, 0, 40, 20), Font::systemFont(12), Color::black());
        drew = context.takePicture().pixelWidth() == 80;
    }).join();
    EXPECT_TRUE(drew);
    ASSERT_TRUE(QCoreApplication::instance());
    EXPECT_EQ(QCoreApplication::instance()->thread(), mainThread);
    int argc = 0;
    EXPECT_FALSE(GraphicsApplication::create(argc, nullptr)) << "the program has one already";
}
