#pragma once

#include <cstdint>
#include <string_view>

namespace tvx::game {

// The answers to the question "Input New Move", asked when a move differs from every move
// the record already has at that point.
enum class NewMoveAnswer : uint8_t { NewVariation, NewMainLine, Overwrite, Cancel };

// What the game code needs from the program around it: its questions and message boxes and
// the refresh of the views. The desktop program shows dialogs and redraws windows; tests
// answer with scripts. Every method has a harmless default.
class GameHost {
  public:
    virtual ~GameHost() = default;

    // The question box "Input New Move" with the buttons "New Variantion", "New Main Line",
    // "Overwrite" and "Cancel"; closing the box is "Cancel".
    virtual NewMoveAnswer AskNewMove() { return NewMoveAnswer::NewVariation; }
    // A message box with an OK button.
    virtual void ShowMessage(std::string_view text) { (void)text; }
    // The question "Overwrite" + LF + file name with "Yes" (true: replace the file) and "No"
    // (false: add to its end).
    virtual bool AskOverwrite(std::string_view file) {
        (void)file;
        return true;
    }
    // A file could not be read or written: true tries again, false gives up.
    virtual bool AskRetry(std::string_view problem) {
        (void)problem;
        return false;
    }

    // The engine thinks for a move (or replays moves) and the user may not move meanwhile.
    virtual bool EngineBusy() { return false; }
    // The board's selection marks changed (a move is half entered).
    virtual void BoardMarksChanged() {}
    // The position or the record changed: board, move list and the other views.
    virtual void RefreshViews() {}
    // The document holding the game was changed.
    virtual void DocumentModified() {}
    // The current game has just ended (rules::EndCheckmate, ...); its result is set.
    virtual void GameEnded(uint8_t endState) { (void)endState; }
};

}  // namespace tvx::game
