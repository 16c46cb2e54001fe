/*
 * Draws a position on a widget and turns mouse and keys into selected squares; with analysis_ set
 * it shows the end of an engine line instead and leaves input alone. Painting brings the state up
 * to date in a fixed order: layout and look, the position, the cached background, the marks, then
 * the frame. Input goes through layout_ to a square and through marks_ to the game's selection, so
 * both have to be current when a click is judged. Slides begin in StartSlide and move only as
 * TimerStep is called from outside.
 */
#include "app/board/boardwindow.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "app/core/sounds.h"
#include "app/core/turnflow.h"

namespace tvx::app {

namespace {

Qt::CursorShape PointerOf(int32_t setting) {
    if (setting == -21) return Qt::PointingHandCursor;
    if (setting == -3) return Qt::CrossCursor;
    // Any other stored number falls back to the arrow.
    return Qt::ArrowCursor;
}

}  // namespace

TfBoard::TfBoard(BoardContext context, bool analysis, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), analysis_(analysis) {
    setObjectName(analysis ? "ABoard" : "Board");
    // Tracking delivers mouse moves without a pressed button, which the active square and the
    // pointer's shape depend on.
    setMouseTracking(!analysis);
    setFocusPolicy(analysis ? Qt::NoFocus : Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to cover all of it; its
    // first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    // Lines are played out on rules of their own, so that the game's own rules object and its
    // current position are not disturbed.
    if (analysis) lineRules_ = std::make_unique<rules::Rules>();
}

QString TfBoard::Caption() const {
    return QString(analysis_ ? "Analysis Board" : "Board") + " (" + QString::number(layout_.Width) +
           " \u00D7 " + QString::number(layout_.Height) + ")";
}

void TfBoard::Invalidate() {
    background_ = QImage();
    update();
}

// ---- What is shown ----

const rules::Position* TfBoard::ShownPosition() {
    // The result points either into the game or to linePosition_, which the next call overwrites,
    // so it should not be kept. On the analysis board the call also sets lineArrow_, which
    // paintEvent reads afterwards.
    TurnFlow& flow = *context_.Flow;
    if (!flow.HasGame()) return nullptr;
    const rules::Position& game = flow.Game().Game().CurrentPosition;
    if (!analysis_) return &game;
    // The analysis board: the position at the end of the selected line of the engine.
    const engine::LineList& lines = flow.Lines();
    // Cleared before any early return, so that no arrow of an earlier line stays behind.
    lineArrow_ = {-1, -1};
    lineMove_.clear();
    const rules::Rules& shared = flow.Rules();
    rules::Rules& r = *lineRules_;
    // This runs on every paint, so the rules are set up again only when the kind or the options
    // differ.
    if (r.Kind() != shared.Kind() || r.Opt() != shared.Opt())
        r.SetupGame(shared.Kind(), shared.Opt());
    const int shown = context_.ShownLine ? context_.ShownLine() : lines.Selected();
    // Index 0 is not shown as a line. With a count of 5 and nothing selected the newest, index 4,
    // is taken; with a count of 1 the index is 0 and the game's position is shown.
    const int index = shown > 0 ? shown : lines.Count() - 1;
    if (index <= 0 || index >= lines.Count()) return &game;
    const engine::LineRecord& line = lines[index];
    // The engine's lines start from its root; a line stored with the game from the game's
    // position.
    const rules::Position& engineRoot = flow.Engine().RootPosition;
    // Once the engine has stopped, its root is used only if both hash values agree with the game's
    // position; otherwise the line is played from the game's position.
    const bool engineLine = flow.EngineRunning() || (engineRoot.HashKey == game.HashKey &&
                                                     engineRoot.HashLock == game.HashLock);
    r.CopyPosition(engineLine ? engineRoot : game, r.Current);
    // A SelectedMove of 0 plays the whole line. In a line of 10 moves, 3 stops after the third and
    // 12 is held to 10.
    const int shownMoves =
        line.SelectedMove > 0 ? std::min<int>(line.SelectedMove, line.Length) : line.Length;
    for (int i = 0; i < shownMoves; ++i) {
        r.GenerateMoves();
        if (i == 0) r.LegalMoves(false);
        const int number = line.Moves[static_cast<size_t>(i)];
        // A line stores its moves as indices into the generated list. If one does not fit the
        // position, the replay stops and the position reached so far is shown.
        if (number >= r.MoveCount()) break;
        if (i > 0 && !r.IsLegalMove(r.MoveAt(number))) break;
        const uint8_t* move = r.MoveAt(number);
        lineArrow_ =
            BoardRenderer::ArrowOf(r.Kind(), std::vector<uint8_t>(move, move + r.Geo.MoveSize));
        r.MakeMove(move);
        r.SwitchSide();
    }
    linePosition_ = r.Current;
    return &linePosition_;
}

const rules::Geometry& TfBoard::ShownGeometry() {
    // The line's rules are used only once they are set up for the game's kind; before that the
    // game's own geometry stands in.
    return analysis_ && lineRules_->Kind() == context_.Flow->Rules().Kind()
               ? lineRules_->Geo
               : context_.Flow->Rules().Geo;
}

void TfBoard::UpdateLayout() {
    look_ = context_.Pictures->Look();
    const rules::Geometry& geo = context_.Flow->Rules().Geo;
    // Where captured pieces can be used again the hands are shown whatever the setting says, since
    // those pieces are picked up there.
    const bool hands = look_.Board.CapturedPieces || geo.Opt.ReuseCaptured;
    const BoardLayout layout =
        BoardLayout::Compute(size(), geo, look_.Board.Rotated, hands, look_.Pieces.PieceScale);
    // Called on every paint, so the background is dropped and the caption sent only when one of
    // these values really differs.
    const bool changed = layout.Cell != layout_.Cell || layout.Columns != layout_.Columns ||
                         layout.Rows != layout_.Rows || layout.Rotation != layout_.Rotation ||
                         layout.Hands != layout_.Hands;
    layout_ = layout;
    if (changed) {
        background_ = QImage();
        emit CaptionChanged(Caption());
    }
}

void TfBoard::RefreshMarks() {
    TurnFlow& flow = *context_.Flow;
    if (analysis_ || !flow.HasGame()) {
        // The analysis board has no selection, so no marks may remain.
        marks_.clear();
        handMarks_.fill(0);
        return;
    }
    flow.Game().SelectionMarks(marks_, handMarks_);
}

// ---- Drawing ----

void TfBoard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    TurnFlow& flow = *context_.Flow;
    if (!flow.HasGame()) return;
    // Has to come first: the background and the frame are drawn from layout_ and look_.
    UpdateLayout();
    const rules::Position* position = ShownPosition();
    if (position == nullptr) return;
    const rules::Geometry& geo = ShownGeometry();
    const qreal dpr = devicePixelRatioF();
    // The background is kept between paints. It is drawn again after Invalidate, after a change of
    // layout, or when the window comes to a screen with another pixel ratio.
    if (background_.isNull() || backgroundRatio_ != dpr) {
        background_ = BoardRenderer::Background(layout_, geo, *position, look_, dpr);
        backgroundRatio_ = dpr;
    }
    RefreshMarks();
    BoardScene scene;
    scene.Position = position;
    if (!analysis_) {
        // The scene only points to marks_, which therefore has to be refreshed before and left
        // alone until the frame is drawn.
        scene.Marks = &marks_;
        scene.HandMarks = handMarks_;
        scene.Active = cursor_;
        const auto arrow = BoardRenderer::ArrowOf(geo.Kind, flow.Game().LastMove());
        scene.LastFrom = arrow.first;
        scene.LastTo = arrow.second;
    } else {
        scene.LastFrom = lineArrow_.first;
        scene.LastTo = lineArrow_.second;
        // A new line slides its last move in, quicker than the main board.
        if (lineMove_ != shownLineMove_) {
            shownLineMove_ = lineMove_;
            if (!lineMove_.empty()) StartSlide(lineMove_, flow.Now(), 150);
        }
    }
    if (slide_.Active) {
        scene.SlideSquare = slide_.Square;
        scene.SlidePosition = slide_.Position;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    BoardRenderer::Frame(p, background_, layout_, geo, scene, look_, context_.Pictures->Pieces(),
                         dpr);
}

void TfBoard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done at once and not left to the next paint, so that a click in between is measured against
    // the new cells.
    if (context_.Flow->HasGame()) UpdateLayout();
}

// ---- Slides ----

QPoint TfBoard::PiecePosition(int square) const {
    const rules::Coord c = context_.Flow->Rules().Geo.SquareXY(square);
    // Centres the piece: a piece of 50 in a cell of 60 starts 5 pixels in from the cell's corner.
    const int offset = (layout_.Cell - layout_.PieceSize) / 2;
    return layout_.CellRect(c.X, c.Y).topLeft() + QPoint(offset, offset);
}

void TfBoard::StartSlide(const std::vector<uint8_t>& move, uint64_t now, int durationMs) {
    // Resetting first means that a move which cannot slide also ends a slide still running.
    slide_ = {};
    if (move.empty() || !context_.Flow->HasGame()) return;
    // The start and end are pixel positions, so the layout has to fit the present size and
    // settings.
    UpdateLayout();
    const rules::GameKind kind = context_.Flow->Rules().Kind();
    int from = -1, to = -1;
    if (kind == rules::GameKind::Gomoku || kind == rules::GameKind::Explosion) {
        rules::StoneMove m;
        // Copied out because the bytes need not be aligned for the struct. The move has to hold at
        // least that many bytes.
        std::memcpy(&m, move.data(), sizeof m);
        from = to = m.Square();
        // A short drop onto the square.
        slide_.Start = PiecePosition(to) + QPoint(layout_.Cell / 6, layout_.Cell / 6);
        // The end lies a little past the square: with cells of 60 the stone goes from 10 pixels
        // right and below to 5 pixels left and above, and takes its proper place when the slide is
        // over.
        slide_.End = PiecePosition(to) - QPoint(layout_.Cell / 12, layout_.Cell / 12);
    } else {
        const auto arrow = BoardRenderer::ArrowOf(kind, move);
        from = arrow.first;
        to = arrow.second;
        if (from < 0 || to < 0) return;  // a drop appears in place
        slide_.Start = PiecePosition(from);
        slide_.End = PiecePosition(to);
    }
    slide_.Active = true;
    slide_.Square = to;
    slide_.Position = slide_.Start;
    slide_.Duration = std::max(1, durationMs);
    slide_.Elapsed = 0;
    slide_.NextStep = now + 40;
}

void TfBoard::TimerStep(uint64_t now) {
    if (!slide_.Active || now < slide_.NextStep) return;
    // Adds the real time passed, however late the timer is. A slide started at 1000 has its step
    // due at 1040; called at 1055, it adds 15 + 40 = 55. The test above keeps the unsigned
    // subtraction from wrapping.
    slide_.Elapsed += static_cast<int>(now - slide_.NextStep) + 40;
    slide_.NextStep = now + 40;
    if (slide_.Elapsed >= slide_.Duration) {
        slide_.Active = false;
        // One more paint puts the piece in its resting place.
        update();
        return;
    }
    // The distance is multiplied before it is divided: 60 pixels after 55 of 150 ms give 22, while
    // 55 / 150 in whole numbers would be 0.
    const QPoint position =
        slide_.Start + (slide_.End - slide_.Start) * slide_.Elapsed / slide_.Duration;
    if (position != slide_.Position) {
        slide_.Position = position;
        update();
    }
}

// ---- Input ----

int TfBoard::SquareOf(const BoardLayout::Hit& hit) const {
    // The sign tells the cases apart for the callers: above zero a square, below zero the type of
    // a piece in hand, zero nothing to select.
    if (hit.Kind == BoardLayout::Hit::What::Hand) return -hit.Type;
    if (hit.Kind != BoardLayout::Hit::What::Cell) return 0;
    const rules::Geometry& geo = context_.Flow->Rules().Geo;
    // Draughts uses only the cells whose coordinates add up to an even number: (1, 2) gives 0, (1,
    // 3) a square.
    if (geo.Kind == rules::GameKind::Draughts && (hit.X + hit.Y) % 2 == 1) return 0;
    return geo.SquareAt(hit.X, hit.Y);
}

void TfBoard::UpdatePointer() {
    if (analysis_) return;
    if (!cursor_) {
        setCursor(Qt::ForbiddenCursor);
        return;
    }
    const int square = SquareOf(*cursor_);
    uint8_t mark = 0;
    if (square > 0 && static_cast<size_t>(square) < marks_.size()) {
        mark = marks_[static_cast<size_t>(square)];
    } else if (square < 0) {
        TurnFlow& flow = *context_.Flow;
        // The hand marks do not say whose hand they mean, so they count only for the side to move.
        if (flow.HasGame() && cursor_->Side == flow.Game().Game().CurrentPosition.SideToMove)
            mark = handMarks_[static_cast<size_t>(-square)];
    }
    // The same two marks that Select accepts, so the special pointer appears where a click would
    // do something.
    setCursor(mark == 1 || mark == 4 ? PointerOf(look_.Board.MouseCursor) : Qt::ArrowCursor);
}

void TfBoard::mouseMoveEvent(QMouseEvent* event) {
    if (analysis_ || !context_.Flow->HasGame()) return;
    const BoardLayout::Hit hit = layout_.HitTest(event->position().toPoint());
    std::optional<BoardLayout::Hit> cursor;
    if (hit.Kind != BoardLayout::Hit::What::None) cursor = hit;
    const bool changed = cursor.has_value() != cursor_.has_value() ||
                         (cursor && (cursor->Kind != cursor_->Kind || cursor->X != cursor_->X ||
                                     cursor->Y != cursor_->Y || cursor->Side != cursor_->Side ||
                                     cursor->Type != cursor_->Type));
    cursor_ = cursor;
    // UpdatePointer reads the marks, so they are refreshed first.
    RefreshMarks();
    UpdatePointer();
    // Moving within one cell, or with the active square switched off, needs no repaint.
    if (changed && look_.Board.ActiveSquare) update();
}

void TfBoard::leaveEvent(QEvent*) {
    // Only the pointer's shape is reset. cursor_ stays, so the keyboard goes on from the last cell
    // under the mouse.
    if (!analysis_) unsetCursor();
}

void TfBoard::Select(int square) {
    TurnFlow& flow = *context_.Flow;
    if (!flow.HasGame() || square == 0) return;
    RefreshMarks();
    uint8_t mark = 0;
    if (square > 0 && static_cast<size_t>(square) < marks_.size()) {
        mark = marks_[static_cast<size_t>(square)];
    } else if (square < 0) {
        // Held to the highest piece code so that the index stays inside the array.
        mark = handMarks_[static_cast<size_t>(std::min(-square, rules::MaxPieceCode))];
    }
    // Squares with other marks, or none, are ignored without a sound.
    if (mark != 1 && mark != 4) return;
    flow.Game().SelectBySquare(square, true);
    update();
}

void TfBoard::mousePressEvent(QMouseEvent* event) {
    if (analysis_) return;
    // The setup hook sees both buttons first and, by returning true, keeps the click from the menu
    // and the selection. For a hand it gets square 0 and has to look at the hit itself.
    if (context_.SetupClick &&
        (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
        const BoardLayout::Hit hit = layout_.HitTest(event->position().toPoint());
        const int square = hit.Kind == BoardLayout::Hit::What::Cell ? SquareOf(hit) : 0;
        if (context_.SetupClick(hit, square, event->button() == Qt::RightButton)) return;
    }
    if (event->button() == Qt::RightButton) {
        if (context_.PopupMenu != nullptr)
            context_.PopupMenu->exec(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const BoardLayout::Hit hit = layout_.HitTest(event->position().toPoint());
    if (hit.Kind == BoardLayout::Hit::What::None) return;
    // Kept even if the click selects nothing, so that the arrow keys continue from here.
    cursor_ = hit;
    if (hit.Kind == BoardLayout::Hit::What::Hand &&
        hit.Side != context_.Flow->Game().Game().CurrentPosition.SideToMove) {
        return;
    }
    Select(SquareOf(hit));
}

bool TfBoard::HandleKey(QKeyEvent* event) {
    TurnFlow& flow = *context_.Flow;
    // False means that the key was not used, and keyPressEvent then passes it on; true ends its
    // handling, even where only a warning sounded.
    if (analysis_ || !flow.HasGame()) return false;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    if (ctrl && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const int ply = flow.Game().CurrentPly();
        // Only the step back from the start is stopped here; a step past the last ply is left to
        // GoToPly.
        if (key == Qt::Key_Left && ply == 0) {
            flow.PlayGameSound(SoundEvent::Warning);
        } else {
            flow.GoToPly(ply + (key == Qt::Key_Left ? -1 : 1));
        }
        return true;
    }
    if (alt && key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int depth = key - Qt::Key_0;
        if (context_.SetFixedDepth && !context_.SetFixedDepth(depth))
            flow.PlayGameSound(SoundEvent::Warning);
        return true;
    }
    // Has to stand before the letters and digits, or Ctrl+A would move the cursor to the first
    // column.
    if (ctrl || alt) return false;
    // A letter the setup hook does not take falls through and is handled as a column below.
    if ((mods & Qt::ShiftModifier) && key >= Qt::Key_A && key <= Qt::Key_Z &&
        context_.SetupLetter && context_.SetupLetter(static_cast<char>('A' + (key - Qt::Key_A))))
        return true;
    const rules::Geometry& geo = flow.Rules().Geo;
    BoardLayout::Hit cursor = cursor_.value_or(BoardLayout::Hit{});
    // The keys move over cells only, so a cursor on a hand is replaced by a cell hit with its
    // default coordinates.
    if (cursor.Kind != BoardLayout::Hit::What::Cell) {
        cursor = {};
        cursor.Kind = BoardLayout::Hit::What::Cell;
    }
    auto moveOnScreen = [&](int dc, int dr) {
        // The step is made in screen cells and turned back, so the arrows follow what is seen on a
        // rotated board too.
        QPoint screen = layout_.ScreenCell(cursor.X, cursor.Y);
        // Wraps round at the edges. Adding the column count keeps the remainder from going
        // negative: from column 0 of 8 a step left gives (0 - 1 + 8) % 8 = 7.
        screen.rx() = (screen.x() + dc + layout_.Columns) % layout_.Columns;
        screen.ry() = (screen.y() + dr + layout_.Rows) % layout_.Rows;
        const QPoint board = layout_.BoardCell(screen.x(), screen.y());
        cursor.X = board.x();
        cursor.Y = board.y();
    };
    const bool keypad = mods & Qt::KeypadModifier;
    switch (key) {
        case Qt::Key_Left:
            moveOnScreen(-1, 0);
            break;
        case Qt::Key_Right:
            moveOnScreen(1, 0);
            break;
        case Qt::Key_Up:
            moveOnScreen(0, -1);
            break;
        case Qt::Key_Down:
            moveOnScreen(0, 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cursor_ = cursor;
            Select(SquareOf(cursor));
            return true;
        case Qt::Key_QuoteLeft: {
            game::MoveNode* node = flow.Game().CurrentNode();
            // Marks that are all zero count as none, and then there is nothing to clear.
            if (node == nullptr || node->Marks == std::array<uint8_t, 3>{}) {
                flow.PlayGameSound(SoundEvent::Warning);
            } else {
                node->Marks = {};
                flow.DocumentModified();
                flow.Slots().RequestRefresh(ReportSlots::GameMoves);
            }
            return true;
        }
        default:
            if (key >= Qt::Key_A && key <= Qt::Key_N) {
                const int x = key - Qt::Key_A;
                // MaxX is the last valid column. A letter beyond it is used up without moving the
                // cursor.
                if (x > geo.MaxX) return true;
                cursor.X = x;
            } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
                // Key 3 gives row index 2. Zero stands for the tenth row, index 9, but only on the
                // keypad; the other zero key is passed on.
                int y = key - Qt::Key_1;
                if (key == Qt::Key_0) {
                    if (!keypad) return false;
                    y = 9;
                }
                if (y > geo.MaxY) return true;
                cursor.Y = y;
            } else {
                return false;
            }
            break;
    }
    cursor_ = cursor;
    update();
    return true;
}

void TfBoard::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event)) return;
    if (context_.OtherKeys) {
        context_.OtherKeys(event);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tvx::app
