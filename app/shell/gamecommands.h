#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/shell/commandcontext.h"
#include "engine/levels.h"
#include "game/record.h"

namespace tvx::app {

class DocumentManager;

// What a new game takes over from the game it is made after: the levels and the players.
struct NewGameTemplate {
    std::array<engine::Level, 3> Levels;
    bool PlayerLevels = false;
    std::array<uint8_t, 2> PlayerType{};
    static NewGameTemplate Of(const game::TGame& game) {
        return {game.Levels, game.PlayerLevels, game.PlayerType};
    }
    void ApplyTo(game::TGame& game) const {
        game.Levels = Levels;
        game.PlayerLevels = PlayerLevels;
        game.PlayerType = PlayerType;
    }
};

// The commands of the Game menu (a new game in the file, the players, selecting, moving and
// deleting games, the clipboard), of the Moves menu that ask for something (go to a move, find
// a move, replay, enter moves) and the analysis lines' commands (the next and previous line, the
// analysis file). Each works on the current game of the current document.
class GameCommands {
  public:
    // What the commands ask of the main window.
    struct Hooks {
        // The games selected in the games list (none when it was never opened).
        std::function<std::vector<int>()> SelectedGames;
        // "Replay Moves..." was chosen while no replay ran: its item stays unchecked until the
        // replay starts.
        std::function<void()> ReplayStopped;
    };

    GameCommands(const CommandContext& context, DocumentManager& documents, Hooks hooks);

    // "New Game": a game of the chosen kind added to the current file.
    void NewGameInFile();
    // The players' types: bit 0 player 1 is the program, bit 1 player 2.
    void SetPlayers(int tag);
    // "Choose Players...": each side a person, the program's own engine or an installed engine
    // of another program that plays the game.
    void ChoosePlayers();
    void SelectGame(int index);
    // The current game one place up (-1) or down (1) in the file.
    void MoveGame(int step);
    // "Delete Game": the games selected in the games list.
    void DeleteGames();
    void ExportGame();
    void ExportPosition();
    void ImportGame();
    void ImportPosition();
    void GoToMoveNumber();
    void FindMove();
    void ReplayMoves();
    void EnterMoves();
    void StepAnalysisLine(int step);
    void OpenAnalysis();
    // Into the analysis file of the settings (the data folder's Analysis.dat at first), or a
    // file the user names.
    void SaveAnalysis(bool askName);

  private:
    // After a change of players: the views, and who moves now; moverChanged: the side to move
    // has a new player.
    void PlayersChanged(bool moverChanged);
    const CommandContext& context_;
    DocumentManager& documents_;
    Hooks hooks_;
    QString lastFind_;
};

}  // namespace tvx::app
