#pragma once

#include <QDialog>
#include <array>
#include <string>
#include <vector>

class QComboBox;

namespace tvx::app {

// "Players": who plays each side of the game — a person ("External"), the program's own engine
// ("Program") or one of the installed engines of other programs that play the game at hand.
class TfPlayers : public QDialog {
    Q_OBJECT

  public:
    // A side's choice: the player type (game::PlayerExternal, PlayerProgram, PlayerEngine) and,
    // for an installed engine, its name.
    struct Choice {
        uint8_t Type = 0;
        std::string Engine;
        bool operator==(const Choice&) const = default;
    };

    // sideNames: the game's names of its two sides; engines: the installed engines that play it.
    TfPlayers(const std::array<std::string, 2>& sideNames, const std::vector<std::string>& engines,
              const std::array<Choice, 2>& current, QWidget* parent = nullptr);

    std::array<Choice, 2> Chosen() const;
    QComboBox* Side(int side) const { return sides_[static_cast<size_t>(side & 1)]; }

  private:
    std::array<QComboBox*, 2> sides_{};
};

}  // namespace tvx::app
