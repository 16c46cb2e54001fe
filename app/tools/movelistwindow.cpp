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

namespace tvx::app {

namespace {

enum Column { StatusColumn, BookColumn, MoveColumn, ScoreColumn, PriorityColumn, ColumnCount };

// The value a column sorts by is kept in the item's sort role: numbers sort as numbers.
constexpr int SortRole = Qt::UserRole + 1;
constexpr int MoveRole = Qt::UserRole + 2;

class SortedItem : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        return data(SortRole).toDouble() < other.data(SortRole).toDouble() ||
               (data(SortRole) == other.data(SortRole) && text() < other.text());
    }
};

// Frames the row of the move being searched.
class FrameDelegate : public QStyledItemDelegate {
  public:
    FrameDelegate(std::function<int()> searching, QObject* parent)
        : QStyledItemDelegate(parent), searching_(std::move(searching)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant move = index.sibling(index.row(), MoveColumn).data(MoveRole);
        if (!searching_ || !move.isValid() || move.toInt() != searching_()) return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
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

TfMoveList::TfMoveList(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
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
        if (hooks_.SelectAll) hooks_.SelectAll();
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
    grid_->setItemDelegate(new FrameDelegate(hooks_.Searching, grid_));
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != MoveColumn || !hooks_.Exclude) return;
        hooks_.Exclude(item->data(MoveRole).toInt(), item->checkState() != Qt::Checked);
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

void TfMoveList::RefreshRows() {
    const std::vector<CandidateRow> rows =
        hooks_.Rows ? hooks_.Rows() : std::vector<CandidateRow>{};
    filling_ = true;
    // Sorting stays off while the rows are filled, so that they are not moved under the filling.
    const bool sorted = grid_->isSortingEnabled();
    grid_->setSortingEnabled(false);
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const CandidateRow& row = rows[static_cast<size_t>(r)];
        auto set = [this, r](int column, const QString& text, double sortValue) {
            auto* item = new SortedItem(text);
            item->setData(SortRole, sortValue);
            if (column != MoveColumn) item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, column, item);
            return item;
        };
        set(StatusColumn, row.Status, row.Status.size());
        set(BookColumn, row.BookWeight != 0 ? QString::number(row.BookWeight) : QString(),
            row.BookWeight);
        QTableWidgetItem* move = set(MoveColumn, row.MoveText, row.Move);
        move->setData(MoveRole, row.Move);
        move->setFlags(move->flags() | Qt::ItemIsUserCheckable);
        move->setCheckState(row.Excluded ? Qt::Unchecked : Qt::Checked);
        set(ScoreColumn, row.ScoreText, row.Score);
        set(PriorityColumn, QString::number(row.Priority), row.Priority);
    }
    grid_->setSortingEnabled(sorted);
    for (int column : {StatusColumn, BookColumn, ScoreColumn, PriorityColumn})
        grid_->resizeColumnToContents(column);
    filling_ = false;
    grid_->viewport()->update();
}

void TfMoveList::RefreshHeader() {
    evaluation_->setText(hooks_.Evaluation ? hooks_.Evaluation() : QString());
    const QString game = hooks_.GameOpening ? hooks_.GameOpening() : QString();
    gameOpening_->setText(game);
    gameOpening_->setVisible(!game.isEmpty());
    const QStringList lines = hooks_.PositionOpenings ? hooks_.PositionOpenings() : QStringList{};
    // The list of the start position holds every line of the book: fill it only when it changed.
    QStringList shown;
    for (int i = 0; i < positionOpenings_->count(); ++i)
        shown << positionOpenings_->itemText(i);
    if (shown != lines) {
        positionOpenings_->clear();
        positionOpenings_->addItems(lines);
        if (!lines.isEmpty()) positionOpenings_->setCurrentIndex(lines.size() - 1);
    }
    positionOpenings_->setVisible(!lines.isEmpty());
}

}  // namespace tvx::app
