/*
 * Shows a running search and its results: panels of figures, a curve of the game's evaluations and
 * a list of the reported lines, newest on top. The Refresh methods pull fresh data from the game
 * view and write it into the widgets, while mouse events travel the other way, through the event
 * filter to the line list's pointed move and the analysis board. A line has two numbers: rows
 * carry a 0-based one, and the engine's list, whose entry 0 is a placeholder, holds the same line
 * one higher. Both the pointed line and the count of rows already shown live between refreshes, so
 * a shrinking list has to reset them together.
 */
#include "app/tools/analysiswindow.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/qtext.h"
#include "engine/reports.h"
#include "rules/notation.h"
#include "support/format.h"

namespace tvx::app {

namespace {

enum Column { DepthColumn, TimeColumn, ScoreColumn, MovesColumn, ColumnCount };

// The line's number in the list of reported lines (oldest first).
constexpr int LineRole = Qt::UserRole + 1;
// On the moves cell: where the moves stand in its text (first character and length of each),
// and the move marked (1-based, 0 = none).
constexpr int SpansRole = Qt::UserRole + 2;
constexpr int SelectedMoveRole = Qt::UserRole + 3;

// The gap between a cell's edge and its text, as the styles leave it.
int TextMargin(const QWidget* widget) {
    // LineDelegate draws the moves from this margin and MoveAt subtracts it again; if the two
    // disagreed, the mouse would pick a move beside the one under it.
    return widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// Lower bounds are drawn in this colour.
const QColor LowerBoundColour(0, 90, 170);

}  // namespace

// The evaluations of the game's moves as a curve over the plies: above the middle the first
// player stands better, below the second; scores are held to five pawns either way (mates at
// the edge), the ply shown is marked, and moves without an evaluation leave gaps.
class TfAnalysis::Graph : public QWidget {
  public:
    Graph() {
        setObjectName("EvaluationGraph");
        setMinimumHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(70);
        setToolTip("Evaluations of the game's moves, from the first player's side");
    }
    // One entry per move of the displayed line: entry i belongs to the move drawn at position i +
    // 1, so the left edge is the position before the first move.
    std::vector<int> Scores;
    // Counted from 1 like the drawn positions; 0 leaves the marker out.
    int Ply = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.fillRect(area, palette().color(QPalette::Base));
        p.setPen(QPen(palette().color(QPalette::Mid), 1));
        p.drawRect(area);
        const double middle = area.center().y();
        p.drawLine(QPointF(area.left(), middle), QPointF(area.right(), middle));
        // At least 1, so that a game without moves does not divide by zero in x().
        const int plies = std::max<int>(1, static_cast<int>(Scores.size()));
        auto x = [&](int ply) { return area.left() + area.width() * ply / plies; };
        constexpr int Limit = 500;  // five pawns
        // Widget coordinates grow downwards, hence the subtraction. At the fixed height of 70 the
        // area is 66 high with its middle at 35, so a score of 250 lands 15.5 above it at 19.5,
        // and 900 is held to 500 and lands at 4, just inside the frame.
        auto y = [&](int score) {
            const int held = std::clamp(score, -Limit, Limit);
            return middle - (area.height() / 2 - 2) * held / Limit;
        };
        if (Ply > 0 && Ply <= plies) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            p.drawLine(QPointF(x(Ply), area.top()), QPointF(x(Ply), area.bottom()));
        }
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        QPointF last;
        bool have = false;
        for (int i = 0; i < static_cast<int>(Scores.size()); ++i) {
            const int score = Scores[static_cast<size_t>(i)];
            // Forgetting the last point keeps the curve from bridging the gap; the next evaluated
            // move starts a new stretch, and its small circle shows even when it stands alone.
            if (score == -32768) {
                have = false;
                continue;
            }
            const QPointF point(x(i + 1), y(score));
            if (have) p.drawLine(last, point);
            p.drawEllipse(point, 1.5, 1.5);
            last = point;
            have = true;
        }
    }
};

// Draws a line's moves itself, so that the move pointed at can be marked and found again under
// the mouse from the same text positions.
class TfAnalysis::LineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != MovesColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With the text emptied the style draws just the background and the selection; the moves
        // are drawn below, where their pixel positions are known.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const int margin = TextMargin(widget);
        const QRect area = opt.rect.adjusted(margin, 0, -margin, 0);
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        const QFontMetrics metrics(opt.font);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        // The move pointed at: a frame around it.
        const int mark = index.data(SelectedMoveRole).toInt();
        const QList<QVariant> spans = index.data(SpansRole).toList();
        // The spans are a flat list of start and length pairs, so move 3 reads entries 4 and 5 and
        // needs at least six. A mark beyond the moves written draws no frame.
        if (mark > 0 && 2 * mark <= spans.size()) {
            const int start = spans[2 * mark - 2].toInt();
            const int length = spans[2 * mark - 1].toInt();
            // The frame is placed by measuring the text before the move, the same way MoveAt
            // measures it for the mouse.
            const int left = area.left() + metrics.horizontalAdvance(text.left(start));
            const int width = metrics.horizontalAdvance(text.mid(start, length));
            const QRect frame(left - 2, area.top() + 1, width + 4, area.height() - 2);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(
                QPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight),
                     1.2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }
        painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

TfAnalysis::TfAnalysis(GameView& view, Hooks hooks, QWidget* parent)
    : QWidget(parent), view_(view), hooks_(std::move(hooks)) {
    auto* panels = new QGridLayout;
    panels->setHorizontalSpacing(10);
    panels->setVerticalSpacing(2);
    Panel(*panels, "Depth", "Depth", 0, 0);
    Panel(*panels, "Window", "Window", 0, 1);
    Panel(*panels, "Score", "Score", 0, 2);
    Panel(*panels, "Average", "Avg. N/s", 1, 0);
    Panel(*panels, "LastSecond", "N/ last s", 1, 1);
    Panel(*panels, "Hash", "Hash", 1, 2);
    timeCaption_ = Panel(*panels, "Time", "Time", 2, 0);
    Panel(*panels, "RootMove", "Move", 2, 1);
    Panel(*panels, "Ply2Move", "Ply 2", 2, 2);
    // The odd grid columns hold the values, which share the spare width; the captions keep their
    // own size.
    for (int c = 1; c < 6; c += 2)
        panels->setColumnStretch(c, 1);

    lines_ = new QTreeWidget;
    lines_->setObjectName("Lines");
    lines_->setRootIsDecorated(false);
    lines_->setUniformRowHeights(true);
    lines_->setHeaderLabels({"Depth", "Time", "Score", "Line"});
    lines_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lines_->header()->setStretchLastSection(true);
    connect(lines_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // RefreshLines sets the current row itself while selecting_ is true; without this test
        // that would be taken for the user's choice and written back to the line list. The item is
        // null when the list loses its current row.
        if (selecting_ || item == nullptr) return;
        // The line list's first entry is a placeholder: the reported lines follow it.
        view_.Flow().Lines().Select(item->data(0, LineRole).toInt() + 1);
        view_.Flow().Slots().RequestRefresh(ReportSlots::AnalysisBoard);
    });
    // A double click adds the line to the game as a variation.
    connect(lines_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) view_.Flow().AddLineToGame(item->data(0, LineRole).toInt() + 1);
    });
    lines_->setItemDelegate(new LineDelegate(lines_));
    // Without tracking, move events would come only while a button is held, and pointing at a move
    // would do nothing.
    lines_->setMouseTracking(true);
    // The rows are painted on the viewport, which is also what receives the mouse events, so the
    // filter belongs there and not on the tree itself.
    lines_->viewport()->installEventFilter(this);

    graph_ = new Graph;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Adding the grid to the window's layout makes its labels children of this window. The
    // findChild lookups, here and in RefreshPanels, find nothing before that.
    layout->addLayout(panels);
    layout->addWidget(graph_);
    layout->addWidget(lines_, 1);
    // Double clicks on the score and the time switch how they are shown.
    for (const char* name : {"Score", "ScoreCaption", "Time", "TimeCaption"}) {
        if (QLabel* label = findChild<QLabel*>(name)) label->installEventFilter(this);
    }
    // The window may be made in the middle of a search or a game, so it fills itself at once
    // instead of waiting for the next report.
    RefreshPanels();
    RefreshLines();
    RefreshGraph();
}

// Makes one caption and value pair and names both labels, \"Score\" and \"ScoreCaption\" for
// instance. These names are the link to RefreshPanels, PanelText and the double click test in
// eventFilter, so a renamed panel must be renamed there too.
QLabel* TfAnalysis::Panel(QGridLayout& grid, const QString& name, const QString& caption, int row,
                          int column) {
    auto* label = new QLabel(caption + ":");
    label->setObjectName(name + "Caption");
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setMinimumWidth(60);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Each panel takes two grid columns: panel column 2 puts its caption in 4 and its value in 5.
    grid.addWidget(label, row, 2 * column);
    grid.addWidget(value, row, 2 * column + 1);
    return label;  // the caption: the time's changes with the view
}

QString TfAnalysis::PanelText(const QString& name) const {
    const QLabel* value = findChild<QLabel*>(name);
    return value != nullptr ? value->text() : QString();
}

// The line under the mouse goes before the selected one. It is checked against the count again
// because the list may have become shorter since Point stored it; 0 is the placeholder and does
// not count as pointed at.
int TfAnalysis::ShownLine() const {
    const engine::LineList& lines = view_.Flow().Lines();
    return pointedLine_ > 0 && pointedLine_ < lines.Count() ? pointedLine_ : lines.Selected();
}

void TfAnalysis::Point(int line, int move) {
    engine::LineList& lines = view_.Flow().Lines();
    pointedLine_ = line >= 0 && line + 1 < lines.Count() ? line + 1 : -1;
    // The mark is kept in the line's record as well as on the row, so that Row can hand it to a
    // row built anew.
    if (pointedLine_ > 0) lines[pointedLine_].SelectedMove = static_cast<uint8_t>(move);
    view_.Flow().Slots().RequestRefresh(ReportSlots::AnalysisBoard);
}

// Reads the engine's present state into texts. Not const: it moves on the last-second counters and
// keeps the text of the root move between calls.
AnalysisPanels TfAnalysis::Panels() {
    AnalysisPanels p;
    const game::Settings& settings = view_.Settings();
    const engine::Engine& e = view_.Flow().Session().Searcher;
    const engine::SearchInfo& info = e.Info;
    auto plain = [](int v) {
        return v == engine::NoScore ? QString("-")
                                    : Q(engine::ScoreText(v, false, engine::ScoreMode::Display, 0));
    };
    p.Depth = QString("%1 / %2 / %3")
                  .arg(info.Depth)
                  .arg(info.SelectiveDepth)
                  .arg(std::max(0, e.Stack.CurrentPly));
    p.Window = plain(info.Alpha) + " .. " + plain(info.Beta);
    const uint64_t elapsed = e.ElapsedMs;
    // Adding half the time rounds to the nearest whole number: 2000 nodes in 300 ms give 6667 a
    // second, not 6666. Before the first millisecond the result is 0 rather than a division by
    // zero.
    p.Average = Q(engine::ShortCount(
        static_cast<int64_t>(elapsed > 0 ? (e.Nodes * 1000 + elapsed / 2) / elapsed : 0)));
    // The nodes of the last whole second of the search.
    if (elapsed < lastSecondAt_ || e.Nodes < lastSecondNodes_) lastSecondAt_ = lastSecondNodes_ = 0;
    // Going from 1950 to 2030 ms crosses a whole second, so the nodes since the last mark become
    // the new figure; a refresh at 2500 ms leaves it as it is.
    if (elapsed / 1000 != lastSecondAt_ / 1000) {
        lastSecondSpeed_ = e.Nodes - lastSecondNodes_;
        lastSecondNodes_ = e.Nodes;
        lastSecondAt_ = elapsed;
    }
    p.LastSecond = Q(engine::ShortCount(static_cast<int64_t>(lastSecondSpeed_)));
    const engine::TranspositionTable& table = view_.Flow().Session().Table;
    p.Hash = Q(engine::FillText(table.HashFillCount(), table.HashSize()));
    if (settings.Analysis.NodesTime) {
        p.TimeLabel = "Nodes";
        p.Time = Q(engine::ShortCount(static_cast<int64_t>(e.Nodes)));
    } else {
        p.Time = Q(support::FormatSeconds(static_cast<int64_t>(elapsed)));
    }
    // The move being searched in the long form, which needs no other move of the position. The
    // ten panel slots of one report ask for it together: it is written once per move.
    if (view_.HasGame() && info.MoveIndex[0] >= 0) {
        // The notation style is part of the test, since a change of style must rewrite the text
        // even while the same move is searched.
        if (info.MoveRecord[0] != rootMoveRecord_ || settings.Moves.Notation != rootMoveStyle_) {
            rules::NotationSettings notation = view_.Notation();
            // Changes a local copy, so the line list keeps the notation the user chose.
            notation.Short = false;
            rootMoveRecord_ = info.MoveRecord[0];
            rootMoveStyle_ = settings.Moves.Notation;
            rootMoveText_ = Q(rules::MoveToText(view_.NotationRules(), info.MoveRecord[0].data(),
                                                true, notation));
        }
        p.RootMove =
            QString("%1 / %2 ").arg(info.MoveIndex[0] + 1).arg(info.RootMoveCount) + rootMoveText_;
    }
    // A count of 0xFFFF leaves the panel empty instead of showing that number.
    if (info.MoveIndex[1] >= 0 && info.Ply2MoveCount != 0xFFFF)
        p.Ply2Move = QString("%1 / %2").arg(info.MoveIndex[1] + 1).arg(info.Ply2MoveCount);
    p.Score = view_.Score(info.RootScore, info.Bound);
    return p;
}

// Builds the texts of one row from the engine's line; index is the list's number, with the
// placeholder at 0. A bad index or a missing game gives an empty row.
AnalysisRow TfAnalysis::Row(int index) {
    AnalysisRow row;
    const engine::LineList& lines = view_.Flow().Lines();
    if (index < 0 || index >= lines.Count() || !view_.HasGame()) return row;
    const engine::LineRecord& line = lines[index];
    row.Depth = QString("%1/%2/%3").arg(line.Depth).arg(line.Length).arg(line.SelectiveDepth);
    row.Time = view_.Settings().Analysis.NodesTime
                   ? Q(engine::ShortCount(static_cast<int64_t>(line.Nodes)))
                   : Q(support::FormatSeconds(static_cast<int64_t>(line.ElapsedMs)));
    row.Score = view_.Score(line.Score, line.Bound);
    row.LowerBound = line.Bound == engine::BoundLower;
    // The moves from the game's position, numbered; "..." first for the second player.
    rules::Rules& r = view_.NotationRules();
    // Copied, so that the numbering below starts from this position whatever happens to r while
    // the moves are written.
    const rules::Position root = r.Current;
    const rules::NotationSettings notation = view_.Notation();
    const std::vector<std::string> moves = engine::LineMoveTexts(
        r, root, line, [&notation](const rules::Rules& rules, const uint8_t* move) {
            return rules::MoveToText(rules, move, true, notation);
        });
    // Even plies belong to the first player. From ply 7 the text starts with \"4...\" and the
    // move, and the following move at ply 8 gets \"5.\".
    int ply = root.Ply;
    QString& text = row.Moves;
    auto add = [&text](const QString& word) {
        if (!text.isEmpty()) text += ' ';
        text += word;
    };
    for (size_t i = 0; i < moves.size(); ++i, ++ply) {
        const bool second = ply % 2 != 0;
        if (!second) {
            add(QString("%1.").arg(ply / 2 + 1));
        } else if (i == 0) {
            add(QString("%1...").arg(ply / 2 + 1));
        }
        const QString move = Q(moves[i]);
        add(move);
        // Taken right after the move is appended, so the span leaves out the number: in \"4...
        // Nf6\" the move starts at 5 and is 3 long.
        row.MoveSpans.emplace_back(text.size() - move.size(), move.size());
    }
    // The reason follows the last span, which is how MoveAt can tell it from the moves.
    const std::string reason = engine::ReasonText(line.Reason);
    if (!reason.empty()) add("(" + Q(reason) + ")");
    row.SelectedMove = line.SelectedMove;
    return row;
}

// Walks the chosen entry of each move list to the end of the line. A move without an evaluation
// still adds an entry, otherwise the later scores would slide to the wrong ply.
std::vector<int> TfAnalysis::GameScores() const {
    std::vector<int> scores;
    if (!view_.HasGame()) return scores;
    // The displayed line; the record keeps the mover's view.
    const game::TGame& g = view_.Flow().Game().Game();
    // A game may start from a position with the second player to move, so the ply comes from the
    // start position and not from 0; it decides the signs below.
    int ply = g.StartPosition.Ply;
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr; ++ply) {
        const game::MoveNode& node = list->CurrentEntry();
        int score = engine::NoScore;
        // Scores are turned to the first player's side: +30 on an odd ply, good for the second
        // player, becomes -30. The missing score is left out of this, as negating it would hide
        // the gap.
        if (node.Result().Reason != 0 && node.Result().Score != engine::NoScore)
            score = ply % 2 == 0 ? node.Result().Score : -node.Result().Score;
        scores.push_back(score);
        list = node.Next.get();
    }
    return scores;
}

void TfAnalysis::RefreshPanels() {
    const AnalysisPanels p = Panels();
    const std::array<std::pair<const char*, const QString*>, 9> values = {{
        {"Depth", &p.Depth},
        {"Window", &p.Window},
        {"Score", &p.Score},
        {"Average", &p.Average},
        {"LastSecond", &p.LastSecond},
        {"Hash", &p.Hash},
        {"Time", &p.Time},
        {"RootMove", &p.RootMove},
        {"Ply2Move", &p.Ply2Move},
    }};
    // The names must match those given to Panel in the constructor; a name without a label is
    // passed over.
    for (const auto& [name, text] : values) {
        if (QLabel* label = findChild<QLabel*>(name)) label->setText(*text);
    }
    if (timeCaption_ != nullptr) timeCaption_->setText(p.TimeLabel + ":");
}

void TfAnalysis::RefreshLines() {
    // The placeholder is not a row.
    const int count = std::max(0, view_.Flow().Lines().Count() - 1);
    // Clearing the list and setting its current row both signal a change of row; the flag tells
    // the handler that the user did not make it.
    selecting_ = true;
    // Lines are otherwise only added, so fewer than shown means that the list was started again
    // and the rows are stale.
    if (count < shown_) {
        lines_->clear();
        shown_ = 0;
        // A new search: the line pointed at is gone.
        if (pointed_.first >= 0) Point(-1, 0);
        pointed_ = {-1, -1};
    }
    // New lines go on top.
    for (int line = shown_; line < count; ++line) {
        const AnalysisRow row = Row(line + 1);
        auto* item = new QTreeWidgetItem({row.Depth, row.Time, row.Score, row.Moves});
        // Row positions shift with each insertion, so the item carries its own line number.
        item->setData(0, LineRole, line);
        QList<QVariant> spans;
        for (const auto& [start, length] : row.MoveSpans)
            spans << start << length;
        item->setData(MovesColumn, SpansRole, spans);
        item->setData(MovesColumn, SelectedMoveRole, row.SelectedMove);
        item->setTextAlignment(DepthColumn, Qt::AlignCenter);
        item->setTextAlignment(TimeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ScoreColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (row.LowerBound) item->setForeground(ScoreColumn, LowerBoundColour);
        lines_->insertTopLevelItem(0, item);
    }
    shown_ = count;
    // The selected line: row 0 is the newest.
    const int selected = view_.Flow().Lines().Selected() - 1;
    const int row = count - 1 - selected;
    if (selected >= 0 && row >= 0 && row < lines_->topLevelItemCount())
        lines_->setCurrentItem(lines_->topLevelItem(row));
    selecting_ = false;
}

const std::vector<int>& TfAnalysis::GraphScores() const {
    return graph_->Scores;
}

void TfAnalysis::RefreshGraph() {
    graph_->Scores = GameScores();
    // Without a game the ply is 0, which removes the marker along with the curve.
    graph_->Ply = view_.HasGame() ? view_.Flow().Game().CurrentPly() : 0;
    graph_->update();
}

// Row texts are made once, so they must all be written again when the way of showing them changes.
// Setting shown_ to 0 first makes RefreshLines add every line without taking it for a new search,
// so the line pointed at is kept.
void TfAnalysis::RebuildLines() {
    lines_->clear();
    shown_ = 0;
    RefreshLines();
}

// Gives the 1-based move under the mouse, 0 for the line as a whole, or -1 when the point is off
// the rows or left of the moves column.
int TfAnalysis::MoveAt(const QPoint& viewportPoint) const {
    const QModelIndex index = lines_->indexAt(viewportPoint);
    if (!index.isValid()) return -1;
    const QModelIndex cell = index.siblingAtColumn(MovesColumn);
    const QRect rect = lines_->visualRect(cell);
    if (viewportPoint.x() < rect.left()) return -1;
    const QString text = cell.data(Qt::DisplayRole).toString();
    const QList<QVariant> spans = cell.data(SpansRole).toList();
    const QFontMetrics metrics(lines_->font());
    // Measured from the first character, as the widths below are.
    const int x = viewportPoint.x() - rect.left() - TextMargin(lines_);
    auto advance = [&](int move) {  // where the text of a move (1-based) ends
        const int end = spans[2 * move - 2].toInt() + spans[2 * move - 1].toInt();
        return metrics.horizontalAdvance(text.left(end));
    };
    // Past the last move (on the reason) the whole line; otherwise the move whose text, or the
    // number and blanks before it, is under the mouse.
    const int count = static_cast<int>(spans.size()) / 2;
    if (count == 0 || x >= advance(count)) return 0;
    // Goes from the last move back to the first whose predecessor ends at or before x. With moves
    // ending at 40, 90 and 140, x = 60 gives move 2, x = 20 falls through to move 1, and x = 150
    // has already returned 0.
    for (int move = count; move > 1; --move) {
        if (x >= advance(move - 1)) return move;
    }
    return 1;
}

void TfAnalysis::PointAt(const QPoint& viewportPoint) {
    QTreeWidgetItem* item = lines_->itemAt(viewportPoint);
    const int move = item != nullptr ? MoveAt(viewportPoint) : -1;
    if (move < 0) return;  // off the moves: the move pointed at last stays
    const int line = item->data(0, LineRole).toInt();
    // The mouse sends many events within one move; stopping here saves a redraw of the analysis
    // board for each.
    if (std::pair(line, move) == pointed_) return;
    pointed_ = {line, move};
    // The row's copy makes the delegate draw the frame, and Point then tells the line's record and
    // the board.
    item->setData(MovesColumn, SelectedMoveRole, move);
    Point(line, move);
}

bool TfAnalysis::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lines_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            PointAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave && pointed_.first >= 0) {
            // With the pointing cleared, ShownLine falls back to the selected line. Forgetting the
            // pair also lets the same move be pointed at again when the mouse returns.
            pointed_ = {-1, -1};
            Point(-1, 0);
        }
        // The events are only watched: the tree still needs them for selecting and scrolling.
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QString name = watched->objectName();
        // The prefix covers the value and its caption alike. A hook that is not set is skipped.
        if (name.startsWith("Score") && hooks_.SwitchScoreView) hooks_.SwitchScoreView();
        if (name.startsWith("Time") && hooks_.SwitchTimeView) hooks_.SwitchTimeView();
        // Consumed, so that the double click does not also select a word in the label's selectable
        // text.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfAnalysis::contextMenuEvent(QContextMenuEvent* event) {
    if (hooks_.Menu != nullptr) hooks_.Menu->exec(event->globalPos());
}

}  // namespace tvx::app
