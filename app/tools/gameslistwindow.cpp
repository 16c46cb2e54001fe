/*
 * Lists the games of a collection in a table that can be sorted by column. The model asks a
 * callback for the collection on each access and reads cells on demand, storing only which tags
 * have a column, so Reload must run after the games change. A sorting proxy lies between model and
 * view, so a row on the screen is not a game's number: the window maps rows back before it reports
 * a double click or a selection, and maps the current game forward to scroll to it.
 */
#include "app/tools/gameslistwindow.h"

#include <QContextMenuEvent>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include "app/core/qtext.h"
#include "game/tables.h"

namespace tvx::app {

// ---- The model ----

GamesListModel::GamesListModel(std::function<const game::GameCollection*()> games, QObject* parent)
    : QAbstractTableModel(parent), games_(std::move(games)) {}

// The tags change between beginResetModel and endResetModel so that the proxy and the view do not
// use old indexes with new columns. One game with a non-empty tag is enough for a column; without
// a collection only "#" is left.
void GamesListModel::Reload() {
    beginResetModel();
    tags_.clear();
    if (const game::GameCollection* games = games_ ? games_() : nullptr) {
        std::vector<bool> used(game::TagCount, false);
        for (int i = 0; i < games->Count(); ++i) {
            const game::TGame& g = games->Game(i);
            for (int tag = 0; tag < game::TagCount; ++tag)
                if (!used[static_cast<size_t>(tag)] && !g.Tags[static_cast<size_t>(tag)].empty())
                    used[static_cast<size_t>(tag)] = true;
        }
        for (int tag = 0; tag < game::TagCount; ++tag)
            if (used[static_cast<size_t>(tag)]) tags_.push_back(tag);
    }
    endResetModel();
}

int GamesListModel::TagOf(int column) const {
    // Column 1 is tags_[0]. Column 0 and columns past the last tag give -1, so callers need to
    // test just one value.
    return column >= 1 && column <= static_cast<int>(tags_.size())
               ? tags_[static_cast<size_t>(column - 1)]
               : -1;
}

int GamesListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const game::GameCollection* games = games_ ? games_() : nullptr;
    return games != nullptr ? games->Count() : 0;
}

int GamesListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1 + static_cast<int>(tags_.size());
}

QVariant GamesListModel::data(const QModelIndex& index, int role) const {
    const game::GameCollection* games = games_ ? games_() : nullptr;
    if (games == nullptr || !index.isValid() || index.row() >= games->Count()) return {};
    // Games and source rows share their numbering, so Index() can be compared with the row
    // directly.
    if (role == Qt::FontRole && index.row() == games->Index()) {
        QFont bold;
        bold.setBold(true);  // the current game
        return bold;
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    if (index.column() == 0) return index.row() + 1;
    const int tag = TagOf(index.column());
    if (tag < 0) return {};
    return Q(games->Game(index.row()).Tags[static_cast<size_t>(tag)]);
}

QVariant GamesListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    if (section == 0) return QString("#");
    const int tag = TagOf(section);
    return tag >= 0 ? Q(game::TagName(tag)) : QVariant();
}

// ---- Sorting ----

bool GamesSortModel::RoundLess(const QString& a, const QString& b) {
    const QStringList left = a.split('.'), right = b.split('.');
    for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
        bool leftNumber = false, rightNumber = false;
        const double x = left[i].trimmed().toDouble(&leftNumber);
        const double y = right[i].trimmed().toDouble(&rightNumber);
        // Numbers before texts ("?", "-"), texts among themselves as text.
        if (leftNumber != rightNumber) return leftNumber;
        // Equal parts fall through to the next one: for "2.3" and "2.12" the first parts tie, then
        // 3 < 12 decides.
        if (leftNumber && x != y) return x < y;
        if (!leftNumber && left[i] != right[i]) return left[i] < right[i];
    }
    // The shared parts are all equal, so the shorter round comes first: "3" before "3.1".
    return left.size() < right.size();
}

void GamesSortModel::setSourceModel(QAbstractItemModel* model) {
    QSortFilterProxyModel::setSourceModel(model);
    // Before the proxy sorts the new rows (it does so when the reset ends).
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The keys are indexed by source row, and lessThan notices only a changed column or row
        // count. Texts edited in the same number of rows would otherwise be sorted by their old
        // keys.
        keys_.clear();
        keyColumn_ = -1;
    });
}

bool GamesSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The cast is unchecked and holds only while the source is a GamesListModel, as the window
    // sets it.
    const auto* model = static_cast<const GamesListModel*>(sourceModel());
    if (left.column() == 0) return left.row() < right.row();  // file order
    if (model->TagOf(left.column()) == game::TagRound)
        return RoundLess(left.data().toString(), right.data().toString());
    const int rows = model->rowCount();
    // The keys are built at the first comparison for a column and reused for the rest of the sort,
    // hence the mutable members in a const method.
    if (keyColumn_ != left.column() || static_cast<int>(keys_.size()) != rows) {
        const QCollator collator;  // the locale's order, as QString::localeAwareCompare
        keys_.clear();
        keys_.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            keys_.push_back(collator.sortKey(model->index(r, left.column()).data().toString()));
        keyColumn_ = left.column();
    }
    return keys_[static_cast<size_t>(left.row())].compare(keys_[static_cast<size_t>(right.row())]) <
           0;
}

// ---- The window ----

TfGamesList::TfGamesList(Hooks hooks, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)), model_(hooks_.Games) {
    // The model was given hooks_.Games, not the moved-from parameter's, so hooks_ must stay
    // declared before model_.
    setObjectName("GamesList");
    sorted_.setSourceModel(&model_);
    view_ = new QTableView;
    view_->setObjectName("Games");
    view_->setModel(&sorted_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setSectionsMovable(true);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // file order
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be set to
    // no column first.
    view_->setSortingEnabled(true);
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (hooks_.Select) hooks_.Select(sorted_.mapToSource(index).row());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    Refresh();
}

void TfGamesList::Refresh() {
    const int columns = model_.columnCount();
    model_.Reload();
    // Columns as wide as their headings and the first rows when the columns changed; a person's
    // widths stay otherwise.
    if (model_.columnCount() != columns) {
        QHeaderView* header = view_->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        QFont bold = view_->font();  // the current game's row is bold
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        // Measuring stops after 100 rows so that a large file does not have every cell read just
        // for the widths.
        const int rows = std::min(model_.rowCount(), 100);
        for (int c = 0; c < model_.columnCount(); ++c) {
            int width = header->fontMetrics().horizontalAdvance(
                            model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                        24;  // room for the sort mark
            for (int r = 0; r < rows; ++r)
                width = std::max(
                    width, metrics.horizontalAdvance(model_.index(r, c).data().toString()) + 12);
            // One long text may not take over the table: 400 pixels of text make 412 with the
            // margin and are cut to 320.
            header->resizeSection(c, std::min(width, 320));
        }
    }
    // The current game's row in view.
    const game::GameCollection* games = hooks_.Games ? hooks_.Games() : nullptr;
    if (games != nullptr && games->Index() >= 0 && games->Index() < model_.rowCount())
        view_->scrollTo(sorted_.mapFromSource(model_.index(games->Index(), 0)));
}

std::vector<int> TfGamesList::SelectedGames() const {
    std::vector<int> games;
    for (const QModelIndex& row : view_->selectionModel()->selectedRows())
        games.push_back(sorted_.mapToSource(row).row());
    // The selection's order need not be the file's, least of all in a sorted view, so the numbers
    // are put in ascending order here.
    std::sort(games.begin(), games.end());
    return games;
}

void TfGamesList::contextMenuEvent(QContextMenuEvent* event) {
    if (hooks_.Menu != nullptr) hooks_.Menu->exec(event->globalPos());
}

}  // namespace tvx::app
