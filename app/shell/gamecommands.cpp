// The commands of the Game and Moves menus and the analysis lines' commands.
#include "app/shell/gamecommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <system_error>

#include "app/core/documents.h"
#include "app/core/qtext.h"
#include "app/core/turnflow.h"
#include "app/dialogs/playersdialog.h"
#include "engines/notation.h"
#include "game/analysisstore.h"
#include "game/settings.h"
#include "game/writer.h"
#include "rules/positiontext.h"

namespace tvx::app {

// Carries out commands on the current game that context_.Flow holds. Handlers that need input ask
// first and return without changes when the user cancels; work that must not overlap a running
// search goes into a Flow.WhenIdle callback, which takes its inputs by copy and fetches the game
// again when it runs. Game changes end in Flow.RefreshAll or refreshes of single slots, with
// Flow.TurnDecision where another side may now have to act. Both ways of changing players meet in
// PlayersChanged, and the analysis commands share the path kept in the settings.
GameCommands::GameCommands(const CommandContext& context, DocumentManager& documents, Hooks hooks)
    : context_(context), documents_(documents), hooks_(std::move(hooks)) {}

void GameCommands::NewGameInFile() {
    if (!context_.Flow.HasGame()) return;
    // Copied by value now, because after NewGameRecord the current game is the new one and the old
    // levels and players could no longer be read from it.
    const NewGameTemplate from = NewGameTemplate::Of(context_.Flow.Game().Game());
    const auto choice = context_.Ask.AskNewGame(context_.Settings.NewGame);
    if (!choice) return;
    game::CurrentGame& game = context_.Flow.Game();
    game.NewGameRecord(choice->first, choice->second);
    game.StartNewGame(nullptr, &context_.Ini, LocalNow());
    // Applied after StartNewGame, so the copied levels and player types have the last word over
    // whatever the start put there.
    from.ApplyTo(game.Game());
    context_.Ui.DocumentModified();
    context_.Flow.RefreshAll();
    context_.Flow.PlayGameSound(SoundEvent::NewGame);
    context_.Flow.TurnDecision();
}

void GameCommands::SetPlayers(int tag) {
    if (!context_.Flow.HasGame()) return;
    game::TGame& g = context_.Flow.Game().Game();
    // Bit 0 decides side 0 and bit 1 side 1: tag 1 gives the program side 0 and leaves side 1
    // external, tag 3 gives it both, tag 0 neither.
    g.PlayerType[0] = (tag & 1) != 0 ? game::PlayerProgram : game::PlayerExternal;
    g.PlayerType[1] = (tag & 2) != 0 ? game::PlayerProgram : game::PlayerExternal;
    // False keeps a running search going when an engine still plays the side to move.
    PlayersChanged(false);
}

void GameCommands::ChoosePlayers() {
    if (!context_.Flow.HasGame()) return;
    game::TGame& g = context_.Flow.Game().Game();
    std::vector<std::string> engines;
    // Offers just the installed engines for which a notation exists under this game's kind and
    // rules, so an engine that cannot play it is not in the list.
    for (const game::InstalledEngine& e : context_.Settings.Engines.List)
        if (engines::NotationFor(e.Protocol, e.Variants, g.Kind, g.Rules))
            engines.push_back(e.Name);
    std::array<TfPlayers::Choice, 2> current;
    // An engine's name is kept in the side's White or Black tag, so it is read back from there;
    // for the other player types the choice's Engine stays empty.
    for (size_t side = 0; side < 2; ++side) {
        current[side].Type = g.PlayerType[side];
        if (g.PlayerType[side] == game::PlayerEngine)
            current[side].Engine = g.Tags[side == 0 ? game::TagWhite : game::TagBlack];
    }
    TfPlayers dialog(
        {std::string(rules::SideName(g.Kind, 0)), std::string(rules::SideName(g.Kind, 1))}, engines,
        current, &context_.Window);
    // exec() runs its own event loop, so the game may be gone or replaced when it returns. That is
    // why HasGame is asked again and the game is fetched anew below instead of using g.
    if (dialog.exec() != QDialog::Accepted || !context_.Flow.HasGame()) return;
    const std::array<TfPlayers::Choice, 2> chosen = dialog.Chosen();
    // An unchanged choice ends here, before the document is marked as modified or a search is
    // disturbed.
    if (chosen == current) return;
    game::TGame& now = context_.Flow.Game().Game();
    const size_t mover = now.CurrentPosition.SideToMove == 1 ? 1 : 0;
    // Compares the whole choice of the side to move, not its type alone, before the loop below
    // overwrites the game's players.
    const bool moverChanged = chosen[mover] != current[mover];
    for (size_t side = 0; side < 2; ++side) {
        const size_t tag = side == 0 ? game::TagWhite : game::TagBlack;
        // An engine of another program plays under its own name; a person who takes over from
        // one is named by nobody yet.
        if (chosen[side].Type == game::PlayerEngine)
            now.Tags.Set(tag, chosen[side].Engine);
        else if (now.PlayerType[side] == game::PlayerEngine)
            now.Tags.Set(tag, {});
        // Written last, since the branch above needs the old type to see that an engine is leaving
        // this side and its name tag must be cleared.
        now.PlayerType[side] = chosen[side].Type;
    }
    PlayersChanged(moverChanged);
}

void GameCommands::PlayersChanged(bool moverChanged) {
    game::TGame& g = context_.Flow.Game().Game();
    context_.Ui.DocumentModified();
    context_.Ui.MenusChanged();
    for (int slot : {18, 19, 20, 21, 22})
        context_.Flow.Slots().RequestRefresh(slot);
    // A Program to move starts thinking; a side the engine was thinking for that a person
    // takes over stops the search without a move, and one another engine takes over is thought
    // for afresh by that engine.
    const int side = g.CurrentPosition.SideToMove == 1 ? 1 : 0;
    // Mode 0 lets the turn be decided at once. Mode 2 looks at the side to move only: the search
    // is aborted if no engine plays it now, or the decision is repeated once idle if its player
    // changed. Other modes are left alone.
    if (context_.Flow.EngineMode() == 0) {
        context_.Flow.TurnDecision();
    } else if (context_.Flow.EngineMode() == 2) {
        if (!game::EnginePlays(g.PlayerType[static_cast<size_t>(side)])) {
            context_.Flow.RequestStop(engine::SearchAbort);
        } else if (moverChanged) {
            context_.Flow.WhenIdle([this] { context_.Flow.TurnDecision(); });
        }
    }
}

void GameCommands::SelectGame(int index) {
    const game::GameCollection& games = context_.Flow.Game().Games;
    // Selecting the current game again is dropped too, which saves a pointless wait and refresh.
    if (index < 0 || index >= games.Count() || index == games.Index()) return;
    context_.Flow.WhenIdle([this, index] {
        context_.Flow.Game().SelectGame(index);
        context_.Flow.RefreshAll();
    });
}

void GameCommands::MoveGame(int step) {
    context_.Flow.WhenIdle([this, step] {
        game::GameCollection& games = context_.Flow.Game().Games;
        // Read inside the callback, so a selection that changed during the wait counts, and before
        // Select(-1) drops it. The first game with step -1 gives other = -1, and the last of three
        // with step 1 gives 3, which equals Count(); both return untouched.
        const int index = games.Index();
        const int other = index + step;
        if (index < 0 || other < 0 || other >= games.Count()) return;
        // The working copy goes back to its slot, the neighbours change places, and the moved
        // game is selected again at its new place.
        games.Select(-1);
        std::swap(games.Game(index), games.Game(other));
        context_.Flow.Game().SelectGame(other);
        context_.Ui.DocumentModified();
        context_.Flow.RefreshAll();
    });
}

void GameCommands::ExportGame() {
    if (!context_.Flow.HasGame()) return;
    game::GameWriter writer;
    const std::string text = writer.WriteGame(context_.Flow.Game().Game(), false);
    QGuiApplication::clipboard()->setText(Q(text));
}

void GameCommands::ExportPosition() {
    if (!context_.Flow.HasGame()) return;
    const std::string text =
        rules::PositionToText(context_.Flow.Rules(), context_.Flow.Game().Game().CurrentPosition);
    QGuiApplication::clipboard()->setText(Q(text));
}

void GameCommands::ImportGame() {
    // The clipboard is read now rather than in the callback, so a later copy cannot replace the
    // text. At most 131072 UTF-16 units are taken, cut before the conversion to UTF-8.
    const std::string text = QGuiApplication::clipboard()->text().left(131072).toStdString();
    context_.Flow.WhenIdle([this, text] {
        const bool draughts = context_.Flow.HasGame() &&
                              context_.Flow.Game().Game().Kind == rules::GameKind::Draughts;
        // A cancelled import stays silent; the message is for text that gave no game.
        if (!documents_.NewFromText(text, draughts) && !documents_.Cancelled())
            context_.Ui.ShowStatus("No game in the clipboard");
    });
}

void GameCommands::ImportPosition() {
    const std::string text = QGuiApplication::clipboard()->text().left(2048).toStdString();
    context_.Flow.WhenIdle([this, text] {
        // The text is read under the current game's kind and rules; without a game, chess with its
        // preset 0 is assumed.
        const rules::GameKind kind =
            context_.Flow.HasGame() ? context_.Flow.Game().Game().Kind : rules::GameKind::Chess;
        const rules::TGameOpt opt =
            context_.Flow.HasGame() ? context_.Flow.Game().Game().Rules : rules::Preset(kind, 0);
        const std::string problems = documents_.NewFromPosition(text, kind, opt, LocalNow());
        // An empty string means the position was accepted; anything else is the text to show.
        if (!problems.empty()) context_.Ui.ShowError(problems);
    });
}

// ---- Moves ----

void GameCommands::GoToMoveNumber() {
    if (!context_.Flow.HasGame()) return;
    const game::TGame& g = context_.Flow.Game().Game();
    const rules::Position& start = g.StartPosition;
    // Full moves are counted from the start position's move number.
    const int firstNumber = start.Ply / 2 + 1;
    const auto number = context_.Ask.AskInteger("Go To Move", "Go To Move", firstNumber,
                                                firstNumber, firstNumber + 100000);
    if (!number) return;
    const int startPly = start.Ply;
    // Turns a move number into plies after the start. With start.Ply 21 the first number is 11:
    // entering 11 gives 20 - 21 = -1, raised to 0, the start itself, and entering 12 gives 22 - 21
    // = 1.
    const int wantedPly = std::max(0, static_cast<int>((*number - 1) * 2) - startPly);
    context_.Flow.GoToPly(wantedPly);
}

void GameCommands::FindMove() {
    if (!context_.Flow.HasGame()) return;
    const auto text = context_.Ask.AskText("Find Move", "Find Move", lastFind_);
    if (!text) return;
    // Remembered before the search, so the next prompt offers the text even when nothing was
    // found.
    lastFind_ = *text;
    const std::string wanted = text->toStdString();
    context_.Flow.WhenIdle([this, wanted] {
        if (!context_.Flow.Game().FindMove(wanted)) return;
        context_.Flow.RefreshAll();
    });
}

void GameCommands::ReplayMoves() {
    // The same command starts and stops: during a replay it just stops it and asks nothing.
    if (context_.Flow.Replaying()) {
        context_.Flow.StopReplay();
        return;
    }
    // Called before the question, so the menu item is right even if the user cancels.
    hooks_.ReplayStopped();
    // The upper limit is one millisecond under 100 hours and fits the int32_t the interval is cast
    // to below.
    const auto ms = context_.Ask.AskTime("Replay Time", context_.Flow.ReplayTime, 0, 359999999, 0);
    if (!ms) return;
    context_.Flow.WhenIdle(
        [this, interval = static_cast<int32_t>(*ms)] { context_.Flow.StartReplay(interval); });
}

void GameCommands::EnterMoves() {
    if (!context_.Flow.HasGame()) return;
    const auto text = context_.Ask.AskText("Enter Moves", "Enter Moves", {});
    if (!text || text->isEmpty()) return;
    const std::string moves = text->toStdString();
    context_.Flow.WhenIdle([this, moves] {
        context_.Flow.Game().EnterMoves(moves);
        context_.Flow.RefreshAll();
        // The entered moves can leave another side to move, so who acts next is decided afresh.
        context_.Flow.TurnDecision();
    });
}

// ---- Analysis ----

void GameCommands::StepAnalysisLine(int step) {
    engine::LineList& lines = context_.Flow.Lines();
    const int index = std::clamp(lines.Selected() + step, 0, std::max(0, lines.Count() - 1));
    lines.Select(index);
    for (int slot : {0, 1, 12, 15})
        context_.Flow.Slots().RequestRefresh(slot);
}

void GameCommands::OpenAnalysis() {
    const auto file =
        context_.Ask.AskOpenFile("Open Analysis", "Any analysis (*.dat)|*.dat|Any file (*.*)|*.*");
    if (!file) return;
    const std::filesystem::path path = file->toStdString();
    context_.Flow.WhenIdle([this, path] {
        // Asked here and not before the file dialog, since the game has to exist when the load
        // runs.
        if (!context_.Flow.HasGame()) return;
        // A copy, so the load cannot alter the game's own position.
        rules::Position position = context_.Flow.Game().Game().CurrentPosition;
        const std::string problem =
            game::LoadAnalysis(path, context_.Flow.Rules(), position, context_.Flow.Lines(),
                               [this](const std::string& p) { return context_.Ui.AskRetry(p); });
        if (!problem.empty()) {
            context_.Ui.ShowError(problem);
            return;
        }
        // Remembered only after a successful load; a later SaveAnalysis without a name then writes
        // to this file.
        context_.Settings.Analysis.AnalysisFile = path;
        for (int slot : {0, 1, 12, 15})
            context_.Flow.Slots().RequestRefresh(slot);
    });
}

void GameCommands::SaveAnalysis(bool askName) {
    if (!context_.Flow.HasGame()) return;
    std::filesystem::path file = context_.Settings.Analysis.AnalysisFile;
    if (file.empty()) file = context_.DataDir / "Analysis" / "Analysis.dat";
    if (askName) {
        const auto chosen = context_.Ask.AskSaveFile(
            "Save Analysis As", "Any analysis (*.dat)|*.dat|Any file (*.*)|*.*",
            QString::fromStdString(file.string()));
        if (!chosen) return;
        file = chosen->toStdString();
    }
    std::error_code error;
    // The overload with an error_code does not throw, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(file.parent_path(), error);
    if (game::SaveAnalysis(file, context_.Flow.Engine().RootPosition, context_.Flow.Lines(),
                           [this](const std::string& p) { return context_.Ui.AskRetry(p); })) {
        // A failed save keeps the earlier path in the settings.
        context_.Settings.Analysis.AnalysisFile = file;
    }
}

void GameCommands::DeleteGames() {
    // The games selected in the games list; nothing when it was never opened.
    if (!context_.Flow.HasGame()) return;
    const std::vector<int> selected = hooks_.SelectedGames();
    game::GameCollection& games = context_.Flow.Game().Games;
    if (selected.empty()) return;
    // Refused before anything is touched: with three games, two can go but not three.
    if (static_cast<int>(selected.size()) >= games.Count()) {
        context_.Ui.ShowError("A file keeps at least one game: leave one game unselected");
        return;
    }
    context_.Flow.WhenIdle([this, selected] {
        game::GameCollection& all = context_.Flow.Game().Games;
        // Deselects first, so no game is the working copy while slots are removed.
        all.Select(-1);
        // Runs from the back because a deletion shifts the later games down: for 1 and 3, deleting
        // 3 first leaves 1 valid. This relies on the hook giving indices in ascending order.
        for (auto game = selected.rbegin(); game != selected.rend(); ++game)
            all.Delete(*game);
        context_.Flow.Game().SelectGame(0);
        context_.Ui.DocumentModified();
        context_.Flow.RefreshAll();
    });
}

}  // namespace tvx::app
