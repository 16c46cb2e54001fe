#pragma once

#include <QString>
#include <memory>

#include "app/core/turnflow.h"
#include "game/settings.h"
#include "rules/notation.h"
#include "rules/rules.h"

namespace tvx::app {

// What a tool window reads to work out what it shows: the game, the engine and its reports
// through the turn flow, the settings, and a rules object of the windows' own for writing moves
// (the program's may be deep inside a search). The windows keep their own state beside it.
class GameView {
  public:
    GameView(TurnFlow& flow, const game::Settings& settings) : flow_(flow), settings_(settings) {}
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    TurnFlow& Flow() const { return flow_; }
    const game::Settings& Settings() const { return settings_; }
    bool HasGame() const { return flow_.HasGame(); }

    // A score of the current position as the analysis settings show it ("View Score For First
    // Player"), with its bound.
    QString Score(int score, uint8_t bound) const;
    // The moves' notation as the settings write it (the move windows add the short form).
    rules::NotationSettings Notation() const;
    // The windows' rules object, set up for the current game and holding its current position.
    rules::Rules& NotationRules();

  private:
    TurnFlow& flow_;
    const game::Settings& settings_;
    std::unique_ptr<rules::Rules> rules_;
};

}  // namespace tvx::app
