#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/core/gameview.h"

class QLabel;
class QComboBox;
class QTableWidget;

namespace tvx::app {

// One root move as the candidate-move window shows it.
struct CandidateRow {
    int Move = 0;  // the root move number (its index in the legal moves of the position)
    QString Status;
    int BookWeight = 0;
    QString MoveText;
    QString ScoreText;
    int Score = -32768;  // for sorting; -32768 when the move has no score
    int Priority = 0;
    bool Excluded = false;
};

// The "Move List" window: the root moves of the current position with their status in the
// record ("*" in the record, "a" the line followed, "m" the main line), book weight, notation,
// score with its bound and depth, and priority. A click on a column heading sorts by it; the
// check box of a row switches the move off for the searches of this position ("Select All"
// switches them all on again); the move being searched is framed. Above the grid: the static
// evaluation with its two components, the game's opening and the opening lines through the
// position (the last, the most specific one, selected) when the book names them.
class TfMoveList : public QWidget {
    Q_OBJECT

  public:
    explicit TfMoveList(GameView& view, QWidget* parent = nullptr);

    // The grid (slot 10) and the header (slot 14).
    void RefreshRows();
    void RefreshHeader();

    QTableWidget* Grid() const { return grid_; }

  private:
    // The rows of the grid for the current position; the root move the engine is searching
    // now, or -1.
    std::vector<CandidateRow> Rows();
    int Searching() const;
    // The evaluation line and the opening lines above the grid: the game's own opening ("View
    // Game ECO"; empty when off or none) and every opening line through the position ("View
    // Actual ECO"; empty when off).
    QString Evaluation();
    QString GameOpening() const;
    QStringList PositionOpenings() const;

    GameView& view_;
    QLabel* evaluation_ = nullptr;
    QLabel* gameOpening_ = nullptr;
    QComboBox* positionOpenings_ = nullptr;
    QTableWidget* grid_ = nullptr;
    bool filling_ = false;
};

}  // namespace tvx::app
