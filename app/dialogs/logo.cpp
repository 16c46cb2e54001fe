/*
 * Draws the program's logo with QPainter and shows it as a splash window. ShowFor places and shows
 * the window and starts a timer; Qt then calls paintEvent, which leaves the picture to DrawLogo.
 * The timer or a click hides the window without destroying it.
 */
#include "app/dialogs/logo.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace tvx::app {

TfLogo::TfLogo(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("fLogo");
    setWindowTitle("Logo");
    setFixedSize(LogoSize);
}

void TfLogo::ShowFor(int ms) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    show();
    raise();
    // With this as the receiver, the timer does nothing if the window is destroyed first.
    QTimer::singleShot(ms, this, &QWidget::hide);
}

void DrawLogo(QPainter& p, const QFont& base) {
    p.setRenderHint(QPainter::Antialiasing);
    // The board colours of the default design.
    const QColor dark(0x79, 0xA3, 0xA1), light(0xEE, 0xEE, 0xEE), back(0x3C, 0x52, 0x4E);
    p.fillRect(QRect(QPoint(0, 0), LogoSize), back);
    const int cell = 30;
    const QPoint origin(20, 30);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            p.fillRect(QRect(origin + QPoint(x * cell, y * cell), QSize(cell, cell)),
                       (x + y) % 2 == 0 ? light : dark);
        }
    }
    // Two stones on the corner, one of each side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF3, 0xFD, 0xF5));
    // The centre is 45 = 1.5 cells across and 75 = 2.5 cells down, the middle of a dark square;
    // the radius of 12 leaves 3 pixels to each edge.
    p.drawEllipse(origin + QPoint(cell * 3 / 2, cell * 5 / 2), cell * 2 / 5, cell * 2 / 5);
    p.setBrush(QColor(0x13, 0x13, 0x13));
    p.drawEllipse(origin + QPoint(cell * 5 / 2, cell / 2), cell * 2 / 5, cell * 2 / 5);
    p.setPen(Qt::white);
    QFont title = base;
    title.setPointSize(26);
    title.setBold(true);
    p.setFont(title);
    // The text starts 20 pixels right of the board, at 20 + 4 * 30 + 20 = 160, which leaves a
    // width of 360 - 160 - 10 = 190.
    const int textLeft = origin.x() + 4 * cell + 20;
    const QRect text(textLeft, 30, LogoSize.width() - textLeft - 10, 70);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, "Tavlix");
    QFont small = base;
    small.setPointSize(10);
    p.setFont(small);
    p.drawText(QRect(text.left(), 100, text.width(), 60), Qt::AlignLeft | Qt::TextWordWrap,
               "Two-player board games:\nplay, analyse, study");
}

void TfLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DrawLogo(p, font());
}

void TfLogo::mousePressEvent(QMouseEvent*) {
    hide();
}

}  // namespace tvx::app
