/*
 * Turns the game and settings into what the tool windows display.
 */
#include "app/core/gameview.h"

#include "app/core/qtext.h"
#include "engine/reports.h"

namespace tvx::app {

QString GameView::Score(int score, uint8_t bound) const {
    // Scores are the side to move's; the second player's are turned for the first player's view.
    const bool second = HasGame() && flow_.Game().Game().CurrentPosition.SideToMove == 1;
    return Q(engine::ScoreText(score, second, engine::ScoreMode::Display, bound,
                               settings_.Analysis.ScoreForFirstPlayer));
}

rules::NotationSettings GameView::Notation() const {
    rules::NotationSettings notation;
    notation.Style = settings_.Moves.Notation;
    return notation;
}

rules::Rules& GameView::NotationRules() {
    if (!rules_) rules_ = std::make_unique<rules::Rules>();
    rules::Rules& r = *rules_;
    const game::TGame& g = flow_.Game().Game();
    // Set up again only when the game's kind or options differ; the position is copied on every
    // call, so changes a caller made to it do not last.
    if (r.Kind() != g.Kind || r.Opt() != g.Rules) r.SetupGame(g.Kind, g.Rules);
    r.CopyPosition(g.CurrentPosition, r.Current);
    return r;
}

}  // namespace tvx::app
