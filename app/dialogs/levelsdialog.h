#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "engine/levels.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace tvx::app {

// A duration typed into a level list: "5 min", "20 s", "1.5 s", "1:30" (minutes and seconds),
// "1:00:00", or a bare number counted in `unitMs`. None for text that is no duration.
std::optional<int64_t> ReadDuration(const QString& text, int64_t unitMs);

// The level dialog, "Levels - Player 1", "Levels - Player 2" or "Levels - Common": one radio
// button per level type, lists for every field (each also takes typed text), the templates and
// the level's short text, which is read back when edited. "&Apply" and "&OK" hand the level the
// controls say to Apply; "&Cancel" closes without.
class TfLevels : public QDialog {
    Q_OBJECT

  public:
    TfLevels(const engine::Level& level, const QString& who,
             std::function<void(const engine::Level&)> apply, QWidget* parent = nullptr);

    // The level the controls say (fields they do not show keep the level's values).
    engine::Level Level() const;
    // Shows a level in every control.
    void ShowLevel(const engine::Level& level);

  private:
    QComboBox* List(const QString& name, const QStringList& items);
    // The level text and its hint follow the controls.
    void ShowText();

    std::function<void(const engine::Level&)> apply_;
    engine::Level base_;
    bool showing_ = false;
    QButtonGroup* types_ = nullptr;
    QComboBox* depth_ = nullptr;
    QComboBox* winIn_ = nullptr;
    QComboBox* timeOrNodes_ = nullptr;
    QComboBox* time_ = nullptr;
    QComboBox* nodes_ = nullptr;
    QComboBox* increment_ = nullptr;
    QComboBox* freeTime_ = nullptr;
    QComboBox* periods_ = nullptr;
    std::array<QComboBox*, 4> periodTime_{};
    std::array<QComboBox*, 3> periodMoves_{};
    QComboBox* templates_ = nullptr;
    QLineEdit* text_ = nullptr;
};

}  // namespace tvx::app
