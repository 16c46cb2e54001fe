#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QSortFilterProxyModel>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "game/collection.h"

class QMenu;
class QTableView;

namespace tvx::app {

// The games of a file as a table: "#" and one column per tag that some game uses, in the tag
// table's order. Cells are read from the games when they are drawn, so a file of any size
// costs only what is on the screen.
class GamesListModel : public QAbstractTableModel {
  public:
    explicit GamesListModel(std::function<const game::GameCollection*()> games,
                            QObject* parent = nullptr);

    // The games changed: the used tags are found again and every row is read anew.
    void Reload();
    // The tag number of a column (-1 for "#").
    int TagOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::function<const game::GameCollection*()> games_;
    std::vector<int> tags_;  // the tags shown, by column - 1
};

// Sorts the rows by a column as text, "#" and "Round" as numbers ("2" before "10").
class GamesSortModel : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // "1.10" after "1.9": the numbers of a round compared one by one.
    static bool RoundLess(const QString& a, const QString& b);
    void setSourceModel(QAbstractItemModel* model) override;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    // The locale's collation keys of the sorted column's cells by row, made once per sort:
    // comparing two keys is far cheaper than comparing two texts by the locale's rules, which
    // made sorting a file of 100,000 games take seconds. Dropped whenever the rows are read
    // anew.
    mutable std::vector<QCollatorSortKey> keys_;
    mutable int keyColumn_ = -1;
};

// The games list window. A double click selects a game; the rows selected are what "Delete
// Game" removes; the right-click menu is the Game menu.
class TfGamesList : public QWidget {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<const game::GameCollection*()> Games;
        std::function<void(int game)> Select;
        QMenu* Menu = nullptr;
    };

    explicit TfGamesList(Hooks hooks, QWidget* parent = nullptr);

    void Refresh();
    // The games (file order, 0-based) of the selected rows.
    std::vector<int> SelectedGames() const;
    QTableView* View() const { return view_; }
    GamesListModel& Model() { return model_; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Hooks hooks_;
    GamesListModel model_;
    GamesSortModel sorted_;
    QTableView* view_ = nullptr;
};

}  // namespace tvx::app
