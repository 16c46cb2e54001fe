#include <QApplication>

#include "app/mainwindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tavlix");
    tvx::app::TfMain window;
    window.show();
    return QApplication::exec();
}
