#pragma once

#include <QDialog>
#include <QString>

namespace tvx::app {

// What the about window tells of the build: the version, when and with which compiler and Qt it
// was built, and the Qt it runs with.
QString BuildDescription();

// The "About Tavlix" window: the logo, the version, what the program plays, the build.
class TfAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TfAbout(QWidget* parent = nullptr);
};

}  // namespace tvx::app
