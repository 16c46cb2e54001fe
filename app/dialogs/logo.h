#pragma once

#include <QFont>
#include <QSize>
#include <QWidget>

class QPainter;

namespace tvx::app {

// The logo's picture, drawn from (0, 0) at LogoSize: a corner of a board with two stones and the
// program's name.
inline constexpr QSize LogoSize(360, 180);
void DrawLogo(QPainter& painter, const QFont& base);

// The program's logo: a small frameless window drawn by the program (a corner of a board and
// the program's name) that closes itself after a few seconds or at a click.
class TfLogo final : public QWidget {
    Q_OBJECT

  public:
    explicit TfLogo(QWidget* parent = nullptr);
    // Shows the logo centred over the screen for `ms`.
    void ShowFor(int ms);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace tvx::app
