#include "converterapp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The window is sized in logical pixels; without this Qt 5 draws it at half size on a 2x screen.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    ConverterApp window;
    window.show();
    return app.exec();
}
