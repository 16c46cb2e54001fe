/*
 * Shows the moves of the displayed line as a two-column picture and turns clicks into jumps to a
 * position. Refresh takes a snapshot of the game with Content, sizes the picture with Layout and
 * scrolls to the current move. Painting and hit testing work from that snapshot and share the same
 * cell geometry, so what is drawn and what is clicked stay in step. The data must be replaced
 * before Layout runs, and Layout before a cell's position is asked for.
 */
#include "app/tools/gamemoveswindow.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/core/qtext.h"
#include "app/drawing/boardrender.h"
#include "engine/reports.h"
#include "game/clock.h"
#include "game/ending.h"
#include "game/tables.h"
#include "rules/notation.h"

namespace tvx::app {

namespace {

// The fonts of the picture, by pixel size: moves and numbers 12, names 10, times and "$" marks 8.
QFont PixelFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

constexpr int BarLimit = 64;       // a profile bar's longest half
// Two halves of BarLimit and one pixel for the centre line: 2 * 64 + 1 = 129. Change it together
// with BarLimit.
constexpr int ProfileWidth = 129;  // the profile's width beside the move columns
constexpr int Padding = 3;         // between a cell's edge and its text

}  // namespace

// The picture of the moves, as large as the line needs; the scroll area shows a part of it.
class TfGameMoves::Picture : public QWidget {
  public:
    explicit Picture(TfGameMoves& owner) : owner_(owner) {
        setObjectName("GameMovesPicture");
        setMouseTracking(true);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) Go(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Dragging sends an event for each small movement; Go drops those that stay on the current
        // move, so a jump happens only when the target differs from it.
        if ((event->buttons() & Qt::LeftButton) != 0) Go(at);
        // The hand over a move that is not the current one.
        const GameMovesData& d = owner_.data_;
        bool onMove = false;
        for (int i = 0; i < static_cast<int>(d.Moves.size()) && !onMove; ++i)
            onMove = i + 1 != d.Current && owner_.CellRect(i).contains(at);
        setCursor(onMove ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

  private:
    void Go(const QPoint& at) {
        const int target = owner_.TargetAt(at);
        if (target < 0 || target == owner_.data_.Current || !owner_.view_.HasGame()) return;
        owner_.view_.Flow().GoToPly(target);
    }

    TfGameMoves& owner_;
};

void TfGameMoves::Picture::paintEvent(QPaintEvent* event) {
    const GameMovesData& d = owner_.data_;
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    const QFont moveFont = PixelFont(font(), 12);
    const QFont nameFont = PixelFont(font(), 10);
    const QFont smallFont = PixelFont(font(), 8);

    // The header: each player's name in the player's colours.
    p.setFont(nameFont);
    for (int side = 0; side < 2; ++side) {
        const QRect cell(owner_.numberWidth_ + side * owner_.moveWidth_, 0, owner_.moveWidth_,
                         owner_.header_);
        p.fillRect(cell, d.Fill[static_cast<size_t>(side)]);
        p.setPen(QPen(d.Outline[static_cast<size_t>(side)], 2));
        p.drawRect(cell.adjusted(1, 1, -1, -1));
        const QString name = p.fontMetrics().elidedText(d.Names[static_cast<size_t>(side)],
                                                        Qt::ElideRight, cell.width() - 6);
        p.drawText(cell, Qt::AlignCenter, name);
    }

    // Only the rows in the part to draw.
    const int firstRow = std::max(0, (event->rect().top() - owner_.header_) / owner_.rowHeight_);
    const int lastRow = std::min(owner_.RowCount() - 1,
                                 (event->rect().bottom() - owner_.header_) / owner_.rowHeight_);
    const QColor text = palette().color(QPalette::Text);
    p.setFont(moveFont);
    p.setPen(text);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect number = owner_.NumberRect(row).adjusted(0, 0, -Padding, 0);
        // StartPly / 2 full moves lie before the line: with StartPly 5, row 0 is numbered 5 / 2 +
        // 1 = 3.
        p.drawText(number, Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(d.StartPly / 2 + 1 + row) + ".");
    }
    const int count = static_cast<int>(d.Moves.size());
    const int startCell = 2 * firstRow, endCell = 2 * lastRow + 1;
    // Undoes CellIndex for the first visible cell: row 3 begins with cell 6, which is move 5 when
    // StartPly is odd. In row 0 an odd start would give -1, hence the limit at 0.
    for (int i = std::max(0, startCell - d.StartPly % 2);
         i < count && owner_.CellIndex(i) <= endCell; ++i) {
        const GameMovesCell& move = d.Moves[static_cast<size_t>(i)];
        const QRect cell = owner_.CellRect(i);
        const bool current = i + 1 == d.Current;
        if (current) {
            p.fillRect(cell, palette().color(QPalette::Highlight));
            p.setPen(Qt::white);
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        const QColor ink = current ? palette().color(QPalette::HighlightedText) : text;
        // Painted after the highlight so that the square also shows on the current move.
        if (move.Alternatives) p.fillRect(QRect(cell.topLeft(), QSize(4, 4)), Qt::black);
        QRect area = cell.adjusted(Padding + 2, 0, -Padding, 0);
        p.setPen(ink);
        p.setFont(moveFont);
        p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, move.Move);
        area.setLeft(area.left() + p.fontMetrics().horizontalAdvance(move.Move + ' '));
        if (!move.Marks.isEmpty()) {
            p.setFont(move.Marks.startsWith('$') ? smallFont : moveFont);
            p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, move.Marks);
        }
        if (d.ShowTime && !move.Time.isEmpty()) {
            p.setFont(smallFont);
            p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, move.Time);
        }
    }
    // After the last move: the result, or the dots of a game going on.
    if (owner_.CellIndex(count) >= startCell && owner_.CellIndex(count) <= endCell) {
        p.setFont(moveFont);
        p.setPen(text);
        p.drawText(owner_.CellRect(count).adjusted(Padding + 2, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter, d.After);
    }
    if (!d.Ending.isEmpty()) {
        p.setFont(moveFont);
        p.setPen(text);
        // RowCount includes an extra row when Ending is set, so the last row is free for this text
        // across both move columns.
        const QRect row(owner_.numberWidth_ + Padding + 2,
                        owner_.header_ + (owner_.RowCount() - 1) * owner_.rowHeight_,
                        2 * owner_.moveWidth_ - Padding - 2, owner_.rowHeight_);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, d.Ending);
    }

    // The evaluation profile: a bar per scored move from a centre line, the first player's in
    // the upper half of the row, the second's in the lower, each in the mover's colour.
    if (d.ShowProfile) {
        const int centre = owner_.numberWidth_ + 2 * owner_.moveWidth_ + BarLimit;
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawLine(centre, owner_.header_, centre, height());
        for (int i = 0; i < count; ++i) {
            const QRect bar = owner_.BarRect(i);
            if (bar.isEmpty() || !bar.intersects(event->rect())) continue;
            const int side = (d.StartPly + i) % 2;
            p.fillRect(bar, d.Fill[static_cast<size_t>(side)]);
            p.setPen(QPen(d.Outline[static_cast<size_t>(side)], 1));
            p.drawRect(bar.adjusted(0, 0, -1, -1));
        }
    }
}

TfGameMoves::TfGameMoves(GameView& view, QMenu* menu, QWidget* parent)
    : QScrollArea(parent), view_(view), menu_(menu) {
    setObjectName("GameMoves");
    // The canvas must exist before Refresh, which resizes and repaints it; setWidget hands its
    // ownership to the scroll area.
    canvas_ = new Picture(*this);
    setWidget(canvas_);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Window);
    Refresh();
}

QWidget* TfGameMoves::Canvas() const {
    return canvas_;
}

// Derives the row and column sizes from data_ and the fonts. The pixel sizes 12, 10 and 8 must
// match those in paintEvent, or texts would not fit their cells.
void TfGameMoves::Layout() {
    const QFontMetrics moves(PixelFont(font(), 12));
    const QFontMetrics names(PixelFont(font(), 10));
    const QFontMetrics small(PixelFont(font(), 8));
    rowHeight_ = moves.height() + 2;
    header_ = std::max(16, names.height() + 4);
    numberWidth_ = moves.horizontalAdvance("888.") + 8;
    moveWidth_ = moves.horizontalAdvance(data_.Sample) + 2 * Padding + 2;
    if (data_.ShowTime) moveWidth_ += small.horizontalAdvance("00:00:00.000") + Padding;
    // The minimum also covers a window without a game, whose Sample is empty. TargetAt divides by
    // this width, so it must stay above 0.
    moveWidth_ = std::max(64, moveWidth_);
    const int width = numberWidth_ + 2 * moveWidth_ + (data_.ShowProfile ? ProfileWidth : 0);
    canvas_->setFixedSize(width, header_ + RowCount() * rowHeight_);
}

// Four moves from an even start put the result in cell 4, which makes 4 / 2 + 1 = 3 rows, or 4
// with an Ending. Without moves there is still one row.
int TfGameMoves::RowCount() const {
    // The cell after the last move holds the result; why the game ended takes a row below it.
    return CellIndex(static_cast<int>(data_.Moves.size())) / 2 + 1 +
           (data_.Ending.isEmpty() ? 0 : 1);
}

// Also valid for an index equal to the number of moves, which is the result's cell. With an odd
// StartPly move 3 is cell 4: row 2, left column.
QRect TfGameMoves::CellRect(int move) const {
    const int cell = CellIndex(move);
    return QRect(numberWidth_ + (cell % 2) * moveWidth_, header_ + (cell / 2) * rowHeight_,
                 moveWidth_, rowHeight_);
}

QRect TfGameMoves::NumberRect(int row) const {
    return QRect(0, header_ + row * rowHeight_, numberWidth_, rowHeight_);
}

// The score is from the mover's side, so the first player's is negated and a bar to the left
// favours the first player whoever moved. A score of 100 gives -25 for the first player and 25 for
// the second; 256 already reaches the limit of 64, and scores from -3 to 3 give no bar.
int TfGameMoves::BarLength(int score, bool firstPlayer) {
    const int length = firstPlayer ? -score / 4 : score / 4;
    return std::clamp(length, -BarLimit, BarLimit);
}

QRect TfGameMoves::BarRect(int move) const {
    if (!data_.ShowProfile || move < 0 || move >= static_cast<int>(data_.Moves.size())) return {};
    const int score = data_.Moves[static_cast<size_t>(move)].Score;
    const bool first = (data_.StartPly + move) % 2 == 0;
    const int length = BarLength(score, first);
    if (length == 0) return {};
    const QRect cell = CellRect(move);
    const int centre = numberWidth_ + 2 * moveWidth_ + BarLimit;
    const int half = rowHeight_ / 2;
    const int top = cell.top() + (first ? 0 : half);
    return QRect(QPoint(std::min(centre, centre + length), top), QSize(std::abs(length), half));
}

// Returns how many moves to play, not a move's index: a click on move i answers i + 1.
int TfGameMoves::TargetAt(const QPoint& point) const {
    // Checked before dividing, since integer division would round a small negative distance to row
    // 0.
    if (point.y() < header_ || point.x() < 0) return -1;
    const int row = (point.y() - header_) / rowHeight_;
    if (row >= RowCount()) return -1;  // below the last row
    const int count = static_cast<int>(data_.Moves.size());
    const int shift = data_.StartPly % 2;
    int move;
    if (point.x() < numberWidth_) {
        // Row 2 with an odd start gives 2 * 2 - 1 = 3. In row 0 the result would be -1, so the
        // line's first move is taken instead.
        move = std::max(0, 2 * row - shift);  // the row's first player's move
    } else if (point.x() >= numberWidth_ + 2 * moveWidth_) {
        return count;  // right of the moves: the last move
    } else {
        move = 2 * row + (point.x() - numberWidth_) / moveWidth_ - shift;
        if (move < 0) return -1;  // the empty cell before a second player's first move
    }
    // The result's cell, an empty one beside it and the Ending row lie past the last move and are
    // brought back to it.
    return std::min(move + 1, count);
}

namespace {

// A long move text of each kind: the window's columns are this wide.
QString SampleMove(rules::GameKind kind) {
    // Layout measures this text; it is not drawn. A kind with longer moves needs its own case, as
    // too short a sample leaves its moves no room.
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

GameMovesData TfGameMoves::Content() {
    GameMovesData d;
    const game::Settings& settings = view_.Settings();
    d.ShowTime = settings.Moves.TimeMove;
    d.ShowProfile = settings.Moves.EvaluationProfile;
    const std::array<uint32_t, 4>& colours = settings.Pieces.PieceColors;
    for (size_t side = 0; side < 2; ++side) {
        d.Fill[side] = ColourOf(colours[side]);
        d.Outline[side] = ColourOf(colours[2 + side]);
    }
    if (!view_.HasGame()) return d;
    const game::TGame& g = view_.Flow().Game().Game();
    d.Names = {Q(g.Tags[game::TagWhite]), Q(g.Tags[game::TagBlack])};
    d.StartPly = g.StartPosition.Ply;
    d.Sample = SampleMove(g.Kind);
    d.Current = view_.Flow().Game().CurrentPly();

    // The displayed line, replayed from the start position on the windows' rules object.
    rules::Rules& r = view_.NotationRules();
    r.CopyPosition(g.StartPosition, r.Current);
    rules::NotationSettings notation = view_.Notation();
    notation.Short = settings.Moves.Short;
    notation.Figurine = settings.Moves.Figurine;
    const int precision = settings.Clock.Precision;
    bool ended = true;  // the line reached its last stored move
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr;) {
        // Each list holds the alternatives at one point of the game; CurrentEntry is the one on
        // the displayed line, and its Next is the list that follows.
        const game::MoveNode& node = list->CurrentEntry();
        // The stored move is an index into the moves of the position now on r, so they are
        // generated again for each position before the index is checked and used.
        r.GenerateMoves();
        r.LegalMoves(false);
        if (node.Move >= r.MoveCount()) {
            ended = false;  // a move this position does not have: the line stops here
            break;
        }
        const uint8_t* move = r.MoveAt(node.Move);
        GameMovesCell cell;
        // The text is made before MakeMove, while r still holds the position the move is played
        // from.
        cell.Move = Q(rules::MoveToText(r, move, true, notation));
        cell.Marks = Q(game::MarksText(node.Marks, game::MarkStyle::MoveList));
        cell.Alternatives = list->Count() > 1;
        if (node.Time != 0)
            cell.Time = Q(game::FormatMoveTime(node.Time, precision, LocaleTimeSeparator(),
                                               LocaleDecimalSeparator()))
                            .trimmed();  // the clock's alignment blanks
        // Without a stored score Score stays 0, which BarLength turns into no bar.
        if (node.Result().Reason != 0 && node.Result().Score != engine::NoScore)
            cell.Score = node.Result().Score;
        d.Moves.push_back(std::move(cell));
        r.MakeMove(move);
        r.SwitchSide();
        list = node.Next.get();
    }
    // The result is shown only when the replay got through the whole line; a line cut short ends
    // in the dots even if an outcome is stored.
    d.After = ended && g.Outcome != 0 ? Q(game::ResultText(g.Outcome)) : QString(" . . .");
    if (ended && g.Outcome != 0) {
        // EndDescription is given r as the replay left it, at the end of the line, so this must
        // follow the loop.
        const std::string ending = game::EndDescription(r, g);
        if (!ending.empty()) d.Ending = "(" + Q(ending) + ")";
    }
    return d;
}

void TfGameMoves::Refresh() {
    data_ = Content();
    Layout();
    canvas_->update();
    if (data_.Current > 0) {
        const QRect cell = CellRect(data_.Current - 1);
        // The margins reach half a cell and 2 pixels from the centre, so the whole cell comes into
        // view, not just its middle.
        ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + 2,
                      cell.height() / 2 + 2);
    } else {
        verticalScrollBar()->setValue(0);
    }
}

void TfGameMoves::ScrollToActualMove() {
    if (data_.Current <= 0) {
        verticalScrollBar()->setValue(0);
        return;
    }
    // Canvas and scroll bar share their coordinates. The bar limits the value to its range, so a
    // move near the end may not reach the top.
    verticalScrollBar()->setValue(CellRect(data_.Current - 1).top());
}

void TfGameMoves::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    if (menu_ != nullptr) {
        // The actions are only lent: the menu built here ends with this call, while menu_ keeps
        // its entries.
        menu.addActions(menu_->actions());
        menu.addSeparator();
    }
    menu.addAction("Scroll to Actual Move", this, &TfGameMoves::ScrollToActualMove);
    menu.exec(event->globalPos());
}

}  // namespace tvx::app
