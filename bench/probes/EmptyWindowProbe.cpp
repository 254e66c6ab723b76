// The reference of the start-up benchmarks: an empty Qt window of the application's size, in a
// program that links Qt's widgets and nothing else. It shows the window, paints it once and exits.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QWidget window;
    window.setFixedSize(768, 1024);
    window.show();
    window.repaint();
    return 0;
}
