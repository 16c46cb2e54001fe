/*
 * Shows the engine's analysis as a grid of captioned values, a curve of the game's evaluations and
 * a list of reported lines, newest on top. The data is pulled through the hooks when one of the
 * Refresh methods runs, so the owner decides when each part is brought up to date. Selecting a
 * line, double-clicking the score or time and opening the context menu send control back out
 * through hooks. The list grows by appending: shown_ counts the lines already in it, and
 * RebuildLines starts it afresh when lines already shown have to change.
 */
#include "app/analysiswindow.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace tvx::app {

namespace {

// The order matches the header labels and the texts handed to each item in RefreshLines; the three
// have to change together.
enum Column { DepthColumn, TimeColumn, ScoreColumn, MovesColumn, ColumnCount };

// The line's number in the list of reported lines (oldest first).
constexpr int LineRole = Qt::UserRole + 1;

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
    // One score per ply, with index 0 for ply 1; -32768 marks a move without an evaluation.
    // Setting it does not repaint, so the writer calls update() afterwards.
    std::vector<int> Scores;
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
        // At least 1, so that x() never divides by zero when there are no scores yet.
        const int plies = std::max<int>(1, static_cast<int>(Scores.size()));
        auto x = [&](int ply) { return area.left() + area.width() * ply / plies; };
        constexpr int Limit = 500;  // five pawns
        auto y = [&](int score) {
            const int held = std::clamp(score, -Limit, Limit);
            // Screen y grows downwards, so a positive score is subtracted. With the fixed height
            // of 70 the area is 66 high, and a score of 250 lies (33 - 2) * 250 / 500 = 15.5
            // pixels above the middle; the 2 keeps the extremes off the frame.
            return middle - (area.height() / 2 - 2) * held / Limit;
        };
        // Ply 0, the start of the game, gets no marker, nor does a ply beyond the scores.
        if (Ply > 0 && Ply <= plies) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
            p.drawLine(QPointF(x(Ply), area.top()), QPointF(x(Ply), area.bottom()));
        }
        p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        QPointF last;
        bool have = false;
        for (int i = 0; i < static_cast<int>(Scores.size()); ++i) {
            const int score = Scores[static_cast<size_t>(i)];
            if (score == -32768) {
                // Forgetting the last point breaks the curve here; a score between two gaps still
                // shows, as a dot alone.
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

TfAnalysis::TfAnalysis(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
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
    // Captions sit in the even grid columns and values in the odd ones, so only the values take up
    // spare width.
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
        // RefreshLines sets selecting_ while it changes the list itself; without that test its own
        // selection would be reported back as the user's. The item is null when no row is current.
        if (selecting_ || item == nullptr || !hooks_.Select) return;
        hooks_.Select(item->data(0, LineRole).toInt());
    });

    graph_ = new Graph;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // Adding the grid to this layout makes its labels children of this widget. The findChild calls
    // below and in RefreshPanels would find nothing before that.
    layout->addLayout(panels);
    layout->addWidget(graph_);
    layout->addWidget(lines_, 1);
    // Double clicks on the score and the time switch how they are shown.
    for (const char* name : {"Score", "ScoreCaption", "Time", "TimeCaption"}) {
        if (QLabel* label = findChild<QLabel*>(name)) label->installEventFilter(this);
    }
    RefreshPanels();
    RefreshLines();
    RefreshGraph();
}

// The value label is named after the panel and its caption gets the same name with "Caption"
// added, which is how the refresh and the event filter find them. Each panel takes two grid
// columns: panel column 2 fills grid columns 4 and 5.
QLabel* TfAnalysis::Panel(QGridLayout& grid, const QString& name, const QString& caption, int row,
                          int column) {
    auto* label = new QLabel(caption + ":");
    label->setObjectName(name + "Caption");
    auto* value = new QLabel;
    value->setObjectName(name);
    value->setMinimumWidth(60);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid.addWidget(label, row, 2 * column);
    grid.addWidget(value, row, 2 * column + 1);
    return label;  // the caption: the time's changes with the view
}

QString TfAnalysis::PanelText(const QString& name) const {
    const QLabel* value = findChild<QLabel*>(name);
    return value != nullptr ? value->text() : QString();
}

void TfAnalysis::RefreshPanels() {
    if (!hooks_.Panels) return;
    const AnalysisPanels p = hooks_.Panels();
    // Pairs of label name and text. The pointers lead into p, so the table must not outlive it.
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
    for (const auto& [name, text] : values) {
        if (QLabel* label = findChild<QLabel*>(name)) label->setText(*text);
    }
    if (timeCaption_ != nullptr) timeCaption_->setText(p.TimeLabel + ":");
}

void TfAnalysis::RefreshLines() {
    // Row is called without a test below, so a LineCount hook that can give more than zero needs a
    // Row hook beside it.
    const int count = hooks_.LineCount ? hooks_.LineCount() : 0;
    selecting_ = true;
    // Fewer lines than shown means that a new list has begun. Lines replaced without the count
    // falling are not noticed here; that is what RebuildLines is for.
    if (count < shown_) {
        lines_->clear();
        shown_ = 0;
    }
    // New lines go on top.
    for (int line = shown_; line < count; ++line) {
        const AnalysisRow row = hooks_.Row(line);
        auto* item = new QTreeWidgetItem({row.Depth, row.Time, row.Score, row.Moves});
        // The line's own number is kept in the item because its row shifts down with every newer
        // line.
        item->setData(0, LineRole, line);
        item->setTextAlignment(DepthColumn, Qt::AlignCenter);
        item->setTextAlignment(TimeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(ScoreColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (row.LowerBound) item->setForeground(ScoreColumn, LowerBoundColour);
        lines_->insertTopLevelItem(0, item);
    }
    shown_ = count;
    // The selected line: row 0 is the newest.
    const int selected = hooks_.Selected ? hooks_.Selected() : -1;
    const int row = count - 1 - selected;
    if (selected >= 0 && row >= 0 && row < lines_->topLevelItemCount())
        lines_->setCurrentItem(lines_->topLevelItem(row));
    selecting_ = false;
}

const std::vector<int>& TfAnalysis::GraphScores() const {
    return graph_->Scores;
}

void TfAnalysis::RefreshGraph() {
    graph_->Scores = hooks_.GameScores ? hooks_.GameScores() : std::vector<int>{};
    graph_->Ply = hooks_.CurrentPly ? hooks_.CurrentPly() : 0;
    graph_->update();
}

void TfAnalysis::RebuildLines() {
    lines_->clear();
    shown_ = 0;
    RefreshLines();
}

bool TfAnalysis::eventFilter(QObject* watched, QEvent* event) {
    // Names are matched by their beginning, so the caption and the value both react. Returning
    // true keeps the double click from the label, which would otherwise select a word of its text.
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QString name = watched->objectName();
        if (name.startsWith("Score") && hooks_.SwitchScoreView) hooks_.SwitchScoreView();
        if (name.startsWith("Time") && hooks_.SwitchTimeView) hooks_.SwitchTimeView();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfAnalysis::contextMenuEvent(QContextMenuEvent* event) {
    if (hooks_.Menu != nullptr) hooks_.Menu->exec(event->globalPos());
}

}  // namespace tvx::app
