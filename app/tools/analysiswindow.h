#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "app/core/gameview.h"

class QGridLayout;
class QLabel;
class QMenu;
class QTreeWidget;

namespace tvx::app {

// The panels of the analysis window, as texts.
struct AnalysisPanels {
    QString Depth;       // iteration depth / selective depth / current ply
    QString Window;      // alpha .. beta
    QString Average;     // average nodes per second
    QString LastSecond;  // nodes in the last second
    QString Hash;        // table fill
    QString TimeLabel = "Time";
    QString Time;      // time, or nodes
    QString RootMove;  // n / count and the move
    QString Ply2Move;  // n / count and the move
    QString Score;
};

// One reported line as the line list shows it.
struct AnalysisRow {
    QString Depth;  // iteration depth / line length / selective depth
    QString Time;
    QString Score;
    bool LowerBound = false;  // drawn in the second colour
    QString Moves;            // with move numbers, then the reason
    // Where each move of the line stands in Moves: its first character and its length.
    std::vector<std::pair<int, int>> MoveSpans;
    int SelectedMove = 0;  // the move pointed at last (1-based), 0 = the whole line
};

// The "Analysis" window: the search's panels (depth, window, speeds, table fill, time, the moves
// being searched and the score) over the list of reported lines, the newest first. Pointing at a
// move of a line shows the position after it on the analysis board and marks the move; clicking
// selects the line; the right-click menu is the Analysis menu.
class TfAnalysis : public QWidget {
    Q_OBJECT

  public:
    // What the window asks of the program: a double click on the score or on the time runs
    // the switches ("View Score For First Player", "View Nodes / Time"); the right-click menu.
    struct Hooks {
        std::function<void()> SwitchScoreView;
        std::function<void()> SwitchTimeView;
        QMenu* Menu = nullptr;
    };

    TfAnalysis(GameView& view, Hooks hooks, QWidget* parent = nullptr);

    // The reported line the analysis board shows: the one pointed at, else the selected one
    // (numbers of the engine's line list).
    int ShownLine() const;
    void RefreshPanels();
    // Adds the lines reported since the last refresh at the top (or rebuilds the list when it
    // was started again) and marks the selected one.
    void RefreshLines();
    // Writes every line again (the way scores or times are shown changed).
    void RebuildLines();
    // The evaluation graph of the game's moves.
    void RefreshGraph();

    QTreeWidget* Lines() const { return lines_; }
    // The move (1-based) under a point of the line list's viewport: 0 past the moves, -1 off the
    // moves column or the rows.
    int MoveAt(const QPoint& viewportPoint) const;
    QString PanelText(const QString& name) const;
    // The scores the evaluation graph draws.
    const std::vector<int>& GraphScores() const;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class Graph;
    class LineDelegate;
    void PointAt(const QPoint& viewportPoint);
    // A caption and its value in the panel grid; returns the caption.
    QLabel* Panel(QGridLayout& grid, const QString& name, const QString& caption, int row,
                  int column);
    // The panels' texts, the row of reported line `index` of the engine's line list, and the
    // evaluations stored with the game's moves by ply, from the first player's side (-32768
    // where a move has none).
    AnalysisPanels Panels();
    AnalysisRow Row(int index);
    std::vector<int> GameScores() const;
    // The mouse points at a move of a line (move 1-based, 0 = the whole line); line -1 when it
    // left the list.
    void Point(int line, int move);

    GameView& view_;

    Hooks hooks_;
    QTreeWidget* lines_ = nullptr;
    Graph* graph_ = nullptr;
    QLabel* timeCaption_ = nullptr;
    int shown_ = 0;  // lines in the list
    bool selecting_ = false;
    std::pair<int, int> pointed_{-1, -1};  // line and move the mouse points at
    // The engine's line the mouse points at, or -1.
    int pointedLine_ = -1;
    // The node counter at the last whole second of the search, for the last second's speed.
    uint64_t lastSecondNodes_ = 0;
    uint64_t lastSecondAt_ = 0;
    uint64_t lastSecondSpeed_ = 0;
    // The text of the root move being searched, kept while the engine stays on it.
    std::array<uint8_t, rules::MaxMoveBytes> rootMoveRecord_{};
    QString rootMoveText_;
    int rootMoveStyle_ = -1;
};

}  // namespace tvx::app
