/*
 * Shows the root moves of the current position in a sortable grid, with the evaluation and the
 * opening names above it. Rows gathers a fresh snapshot from the game, the book and the engine,
 * and RefreshRows writes it into the table; RefreshHeader does the same for the lines above. The
 * number of a move ties the parts together: it indexes the sources, is stored in the Move cell,
 * and comes back from there when a check box is clicked or the searched row is framed. While
 * filling_ is set, changes of cells count as the program's own and do not reach the game flow.
 */
#include "app/tools/movelistwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/core/qtext.h"
#include "engine/reports.h"
#include "rules/notation.h"

namespace tvx::app {

namespace {

// The order must match the heading labels given to the grid. ColumnCount stays last, since it
// serves as the number of columns and marks the right edge of the frame.
enum Column { StatusColumn, BookColumn, MoveColumn, ScoreColumn, PriorityColumn, ColumnCount };

// The value a column sorts by is kept in the item's sort role: numbers sort as numbers.
constexpr int SortRole = Qt::UserRole + 1;
// Only the cells of the Move column carry this role. Sorting moves rows about, so the row number
// cannot stand for the move.
constexpr int MoveRole = Qt::UserRole + 2;

class SortedItem : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;
    // Numbers decide first and the text breaks ties. Two statuses "*" and "a" both have the sort
    // value 1 (their length), so the text puts "*" first; "*m" has 2 and comes after both when
    // ascending.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(SortRole).toDouble() < other.data(SortRole).toDouble() ||
               (data(SortRole) == other.data(SortRole) && text() < other.text());
    }
};

// Frames the row of the move being searched.
class FrameDelegate : public QStyledItemDelegate {
  public:
    // The callback is asked again at each painting, so the frame can follow the engine without the
    // rows being filled anew.
    FrameDelegate(std::function<int()> searching, QObject* parent)
        : QStyledItemDelegate(parent), searching_(std::move(searching)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Whatever cell is being painted, the move number is read from the Move cell of its row.
        // The validity test matters: a missing value would read as 0 and match the first move.
        // When nothing is searched the callback gives -1, which matches no row.
        const QVariant move = index.sibling(index.row(), MoveColumn).data(MoveRole);
        if (!searching_ || !move.isValid() || move.toInt() != searching_()) return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        // One pixel inwards at the top and bottom keeps the two-pixel pen out of the neighbouring
        // rows. Each cell draws its own part of the frame, and only the outer columns add the
        // vertical edges.
        const QRect r = option.rect.adjusted(0, 1, 0, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        if (index.column() == 0) painter->drawLine(r.topLeft(), r.bottomLeft());
        if (index.column() == ColumnCount - 1) painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

  private:
    std::function<int()> searching_;
};

}  // namespace

TfMoveList::TfMoveList(GameView& view, QWidget* parent) : QWidget(parent), view_(view) {
    evaluation_ = new QLabel;
    evaluation_->setObjectName("Evaluation");
    gameOpening_ = new QLabel;
    gameOpening_->setObjectName("GameOpening");
    gameOpening_->setToolTip("The game's opening");
    // A long opening name must not widen the window beyond its place.
    gameOpening_->setMinimumWidth(60);
    gameOpening_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    positionOpenings_ = new QComboBox;
    positionOpenings_->setObjectName("PositionOpenings");
    positionOpenings_->setToolTip("The opening lines through this position");
    positionOpenings_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    positionOpenings_->setMinimumContentsLength(12);
    auto* selectAll = new QPushButton("Select All");
    selectAll->setObjectName("SelectAll");
    connect(selectAll, &QPushButton::clicked, this, [this] {
        // The exclusions are cleared in the flow first; the refill then reads them back and ticks
        // every box.
        view_.Flow().ClearExcluded();
        RefreshRows();
    });

    grid_ = new QTableWidget(0, ColumnCount);
    grid_->setObjectName("Candidates");
    grid_->setHorizontalHeaderLabels({"Status", "Book", "Move", "Score", "Priority"});
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);  // a long score is cut at its end, rows keep one line
    // Every column as wide as its texts, so that no score is cut (measured after each filling:
    // measuring as every cell is set costs far more); the moves take what is left.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setSectionResizeMode(MoveColumn, QHeaderView::Stretch);
    grid_->horizontalHeader()->setMinimumSectionSize(40);
    // Unsorted (the order of the generator) until a heading is clicked.
    grid_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid_->setSortingEnabled(true);
    // One line of text per row.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
    // A view does not take ownership of its delegate, so the grid is also given as its parent and
    // deletes it.
    grid_->setItemDelegate(new FrameDelegate([this] { return Searching(); }, grid_));
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // The signal comes for changes in all columns and also for cells set by RefreshRows.
        // Without the filling_ test, filling the grid would write the boxes back into the flow as
        // if the user had clicked them.
        if (filling_ || item->column() != MoveColumn) return;
        view_.Flow().SetExcluded(item->data(MoveRole).toInt(), item->checkState() != Qt::Checked);
    });

    auto* top = new QHBoxLayout;
    top->addWidget(evaluation_, 1);
    top->addWidget(selectAll);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(gameOpening_);
    layout->addWidget(positionOpenings_);
    layout->addWidget(grid_, 1);
    RefreshHeader();
    RefreshRows();
}

// Every source is read at the same index i, so the moves generated here must come in the same
// order as those of the candidate list and of the engine's root arrays.
std::vector<CandidateRow> TfMoveList::Rows() {
    std::vector<CandidateRow> rows;
    if (!view_.HasGame()) return rows;
    TurnFlow& flow = view_.Flow();
    const game::TGame& g = flow.Game().Game();
    const game::CandidateList& candidates = flow.Game().Candidates();
    rules::Rules& r = view_.NotationRules();
    r.GenerateMoves();
    r.LegalMoves(false);
    // The shorter list sets the number of rows: with 30 legal moves and 28 candidates, 28 rows are
    // made. The weights still cover all the legal moves, because the book gets the whole list.
    const int count = std::min(r.MoveCount(), candidates.Count());
    std::vector<uint16_t> weights(static_cast<size_t>(r.MoveCount()), 0);
    engine::EngineSession& session = flow.Session();
    if (r.Geo.StandardChess && session.Book.Loaded()) session.Book.RootWeights(r, weights);
    // Scores only from a search of this very position.
    const engine::Engine& e = session.Searcher;
    const bool scored = r.PositionsEqual(e.RootPosition, g.CurrentPosition);
    const rules::NotationSettings notation = view_.Notation();
    for (int i = 0; i < count; ++i) {
        CandidateRow row;
        row.Move = i;
        // The flags are stored in display order, so the move number is translated first. Each set
        // bit adds its sign: flags 5 (bits 0 and 2) give "*m".
        const uint8_t flags = candidates.TreeFlags[candidates.ToDisplay[static_cast<size_t>(i)]];
        static constexpr std::array<char, 4> Signs = {'*', 'a', 'm', 'b'};
        for (size_t bit = 0; bit < Signs.size(); ++bit)
            if ((flags & (1u << bit)) != 0) row.Status += Signs[bit];
        row.BookWeight = weights[static_cast<size_t>(i)];
        row.MoveText = Q(rules::MoveToText(r, r.MoveAt(i), true, notation));
        const auto at = static_cast<size_t>(i);
        // A move beyond the engine's list or without a score keeps the row's defaults: no text,
        // and -32768, which sorts below real scores. RootBound and RootDepth are read at the same
        // index and must be as long as RootScore.
        if (scored && at < e.RootScore.size() && e.RootScore[at] != engine::NoScore) {
            row.Score = e.RootScore[at];
            row.ScoreText =
                view_.Score(row.Score, e.RootBound[at]) + " / " + QString::number(e.RootDepth[at]);
        }
        row.Priority = candidates.Record(i)[0];
        row.Excluded = flow.IsExcluded(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The engine reports a place in its own search order, which RootOrder turns into a move number:
// place 2 in the order 5, 0, 7 means move 7.
int TfMoveList::Searching() const {
    const engine::Engine& e = view_.Flow().Session().Searcher;
    const int index = e.Info.MoveIndex[0];
    if (e.EngineMode == 0 || index < 0 || index >= static_cast<int>(e.RootOrder.size())) return -1;
    return e.RootOrder[static_cast<size_t>(index)];
}

QString TfMoveList::Evaluation() {
    if (!view_.HasGame()) return {};
    // The static evaluation of the position and its two sums, from the side to move.
    rules::Rules& r = view_.NotationRules();
    r.GenerateMoves();
    const int side = r.Current.SideToMove;
    auto score = [](int v) {
        return Q(engine::ScoreText(v, false, engine::ScoreMode::Display, 0));
    };
    // The mover's sum comes first: with side 1 to move this is Sum[1] and then Sum[0].
    return score(r.Gen.StaticEval) + " = " + score(r.Gen.Sum[static_cast<size_t>(side)]) +
           " \u2013 " + score(r.Gen.Sum[static_cast<size_t>(side ^ 1)]);
}

QString TfMoveList::GameOpening() const {
    if (!view_.HasGame() || !view_.Settings().Book.GameECO) return {};
    const game::TGame& g = view_.Flow().Game().Game();
    const engine::OpeningBook& book = view_.Flow().Session().Book;
    // Lines count from 1; BookLineText is empty outside the list.
    return g.OpeningIndex != 0 ? Q(book.BookLineText(g.OpeningIndex)) : QString();
}

QStringList TfMoveList::PositionOpenings() const {
    QStringList lines;
    TurnFlow& flow = view_.Flow();
    const engine::OpeningBook& book = flow.Session().Book;
    if (!view_.HasGame() || !view_.Settings().Book.ECO || !book.Loaded() ||
        !flow.Rules().Geo.StandardChess)
        return lines;
    const std::optional<engine::BookRecord> entry =
        book.BookEntry(flow.Game().Game().CurrentPosition);
    if (!entry) return lines;
    // Both ends belong to the range, so First 12 and Last 14 give three lines.
    for (int line = entry->First; line <= entry->Last; ++line)
        lines << Q(book.BookLineText(line));
    return lines;
}

void TfMoveList::RefreshRows() {
    const std::vector<CandidateRow> rows = Rows();
    filling_ = true;
    // Sorting stays off while the rows are filled, so that they are not moved under the filling.
    const bool sorted = grid_->isSortingEnabled();
    grid_->setSortingEnabled(false);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CandidateRow& row = rows[static_cast<size_t>(r)];
        auto set = [this, r](int column, const QString& text, double sortValue) {
            auto* item = new SortedItem(text);
            // The sort value is set before the item enters the grid, which then owns it and
            // deletes the item it replaces.
            item->setData(SortRole, sortValue);
            if (column != MoveColumn) item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, column, item);
            return item;
        };
        set(StatusColumn, row.Status, row.Status.size());
        set(BookColumn, row.BookWeight != 0 ? QString::number(row.BookWeight) : QString(),
            row.BookWeight);
        // This column sorts by move number, not by notation, so an ascending sort on it brings
        // back the generator's order.
        QTableWidgetItem* move = set(MoveColumn, row.MoveText, row.Move);
        move->setData(MoveRole, row.Move);
        move->setFlags(move->flags() | Qt::ItemIsUserCheckable);
        move->setCheckState(row.Excluded ? Qt::Unchecked : Qt::Checked);
        set(ScoreColumn, row.ScoreText, row.Score);
        set(PriorityColumn, QString::number(row.Priority), row.Priority);
    }
    // Switching sorting on again sorts at once by the heading chosen before, so a refresh keeps
    // the user's order.
    grid_->setSortingEnabled(sorted);
    for (int column : {StatusColumn, BookColumn, ScoreColumn, PriorityColumn})
        grid_->resizeColumnToContents(column);
    filling_ = false;
    // The frame depends on the engine's state and not on cell data, so the whole view is repainted
    // even where no text changed.
    grid_->viewport()->update();
}

void TfMoveList::RefreshHeader() {
    evaluation_->setText(Evaluation());
    const QString game = GameOpening();
    gameOpening_->setText(game);
    gameOpening_->setVisible(!game.isEmpty());
    const QStringList lines = PositionOpenings();
    // The list of the start position holds every line of the book: fill it only when it changed.
    QStringList shown;
    for (int i = 0; i < positionOpenings_->count(); ++i)
        shown << positionOpenings_->itemText(i);
    // When the lines are the same the box is left alone, and with it the entry the user picked.
    if (shown != lines) {
        positionOpenings_->clear();
        positionOpenings_->addItems(lines);
        if (!lines.isEmpty()) positionOpenings_->setCurrentIndex(lines.size() - 1);
    }
    positionOpenings_->setVisible(!lines.isEmpty());
}

}  // namespace tvx::app
