// The main window's record windows: Game Moves, and the hooks that tie them to the game.

#include "app/gamemoveswindow.h"
#include "app/mainwindow.h"
#include "app/qtext.h"
#include "engine/reports.h"
#include "game/clock.h"
#include "game/tables.h"
#include "rules/notation.h"

namespace tvx::app {

namespace {

// A long move text of each kind: the Game Moves window's columns are this wide.
QString SampleMove(rules::GameKind kind) {
    switch (kind) {
        case rules::GameKind::Draughts:
            return "Kw8xw8xw8xw8xw8xw8";
        case rules::GameKind::Jungle:
            return "Pw8-w8";
        case rules::GameKind::Gomoku:
        case rules::GameKind::Explosion:
            return "Pw8";
        default:
            return "Pw8-w8=R+";
    }
}

}  // namespace

GameMovesData TfMain::GameMovesContent() {
    GameMovesData d;
    d.ShowTime = settings_.Moves.TimeMove;
    d.ShowProfile = settings_.Moves.EvaluationProfile;
    const std::array<uint32_t, 4>& colours = settings_.Pieces.PieceColors;
    for (size_t side = 0; side < 2; ++side) {
        d.Fill[side] = ColourOf(colours[side]);
        d.Outline[side] = ColourOf(colours[2 + side]);
    }
    if (!flow_->HasGame()) return d;
    const game::TGame& g = flow_->Game().Game();
    d.Names = {Q(g.Tags[game::TagWhite]), Q(g.Tags[game::TagBlack])};
    d.StartPly = g.StartPosition.Ply;
    d.Sample = SampleMove(g.Kind);
    d.Current = flow_->Game().CurrentPly();

    // The displayed line, replayed from the start position on the list's rules object.
    rules::Rules& r = ListRules();
    r.CopyPosition(g.StartPosition, r.Current);
    rules::NotationSettings notation;
    notation.Style = settings_.Moves.Notation;
    notation.Short = settings_.Moves.Short;
    notation.Figurine = settings_.Moves.Figurine;
    const int precision = settings_.Clock.Precision;
    bool ended = true;  // the line reached its last stored move
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr;) {
        const game::MoveNode& node = list->CurrentEntry();
        r.GenerateMoves();
        r.LegalMoves(false);
        if (node.Move >= r.MoveCount()) {
            ended = false;  // a move this position does not have: the line stops here
            break;
        }
        const uint8_t* move = r.MoveAt(node.Move);
        GameMovesCell cell;
        cell.Move = Q(rules::MoveToText(r, move, true, notation));
        cell.Marks = Q(game::MarksText(node.Marks, game::MarkStyle::MoveList));
        cell.Alternatives = list->Count() > 1;
        if (node.Time != 0)
            cell.Time = Q(game::FormatMoveTime(node.Time, precision, LocaleTimeSeparator(),
                                               LocaleDecimalSeparator()))
                            .trimmed();  // the clock's alignment blanks
        if (node.Result.Reason != 0 && node.Result.Score != engine::NoScore)
            cell.Score = node.Result.Score;
        d.Moves.push_back(std::move(cell));
        r.MakeMove(move);
        r.SwitchSide();
        list = node.Next.get();
    }
    d.After = ended && g.Outcome != 0 ? Q(game::ResultText(g.Outcome)) : QString(" . . .");
    return d;
}

QWidget* TfMain::MakeGameMoves() {
    TfGameMoves::Hooks hooks;
    hooks.Data = [this] { return GameMovesContent(); };
    hooks.GoTo = [this](int moves) {
        if (flow_->HasGame()) flow_->GoToPly(moves);
    };
    hooks.Menu = movesMenu_;
    gameMoves_ = new TfGameMoves(std::move(hooks));
    return gameMoves_;
}

}  // namespace tvx::app
