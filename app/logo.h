#pragma once

#include <QWidget>

namespace tvx::app {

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
