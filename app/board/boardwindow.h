#pragma once

// The board room of the desktop program: the board windows (this file: the board and the
// analysis board, played with the mouse and keys) and the board design dialog.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/board/boardpictures.h"
#include "app/drawing/boardrender.h"
#include "rules/rules.h"

class QMenu;

namespace tvx::app {

class TurnFlow;

// What a board window needs from the program: the turn flow it shows and feeds, how the board
// looks now with the pictures of the pieces, the pop-up menu and the main window's keys.
struct BoardContext {
    TurnFlow* Flow = nullptr;
    BoardPictures* Pictures = nullptr;
    QMenu* PopupMenu = nullptr;
    // The engine line the analysis board shows (an index into the line list).
    std::function<int()> ShownLine;
    // Position set-up: a click on a square (or a hand slot) edits the position instead of
    // playing (true when it did); Shift with a letter picks the piece a click puts down.
    std::function<bool(const BoardLayout::Hit& hit, int square, bool right)> SetupClick;
    std::function<bool(char letter)> SetupLetter;
    // Keys the board does not use go on to the main window.
    std::function<void(QKeyEvent*)> OtherKeys;
    // Alt with a digit: the edited level becomes that fixed depth (false: it already was).
    std::function<bool(int depth)> SetFixedDepth;
};

// A board window's content. The main board ("Board") shows the current position of the game
// and takes moves from the mouse and the keyboard; the analysis board ("Analysis Board") shows
// the position the engine's selected line leads to and takes no input. Both draw through the
// board renderer at the screen's pixel ratio, so the board stays sharp on high-DPI screens, and
// slide moved pieces on the program's fast timer.
class TfBoard final : public QWidget {
    Q_OBJECT

  public:
    TfBoard(BoardContext context, bool analysis, QWidget* parent = nullptr);

    bool IsAnalysisBoard() const { return analysis_; }
    const BoardLayout& Layout() const { return layout_; }
    // The board window's caption with the picture's size in pixels.
    QString Caption() const;

    // The position shown: the game's, or the position the analysis line leads to (nullptr
    // without a game).
    const rules::Position* ShownPosition();

    // Drops the cached background and piece pictures (kind, rotation, design changed).
    void Invalidate();
    // Starts sliding the piece of a move about to be played on the main board.
    void StartSlide(const std::vector<uint8_t>& move, uint64_t now, int durationMs);
    // One step of the fast timer: advances the slide.
    void TimerStep(uint64_t now);
    bool Sliding() const { return slide_.Active; }

    // Keyboard input of the main board; false when the key is not the board's.
    bool HandleKey(QKeyEvent* event);
    // The cursor square (board coordinates) or hand slot.
    std::optional<BoardLayout::Hit> Cursor() const { return cursor_; }
    // Gives a board square (or a hand slot: the negated piece type) to the selection.
    void Select(int square);

  signals:
    void CaptionChanged(const QString& caption);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    struct Slide {
        bool Active = false;
        int Square = -1;  // where the piece stands after the move
        QPoint Start, End, Position;
        int Duration = 400;
        int Elapsed = 0;
        uint64_t NextStep = 0;
    };
    // The geometry of the position shown.
    const rules::Geometry& ShownGeometry();
    void UpdateLayout();
    void RefreshMarks();
    void UpdatePointer();
    int SquareOf(const BoardLayout::Hit& hit) const;
    QPoint PiecePosition(int square) const;

    BoardContext context_;
    bool analysis_;
    BoardLayout layout_;
    BoardLook look_;
    QImage background_;
    qreal backgroundRatio_ = 0;
    std::vector<uint8_t> marks_;
    std::array<uint8_t, rules::MaxPieceCode + 1> handMarks_{};
    std::optional<BoardLayout::Hit> cursor_;
    Slide slide_;
    // The analysis board replays the engine's line on a rules object of its own.
    std::unique_ptr<rules::Rules> lineRules_;
    rules::Position linePosition_;
    std::pair<int, int> lineArrow_{-1, -1};
    // The last move of the line shown, and of the line shown before: a new one slides.
    std::vector<uint8_t> lineMove_, shownLineMove_;
};

}  // namespace tvx::app
