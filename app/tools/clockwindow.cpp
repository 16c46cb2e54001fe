/*
 * Shows a game clock for two sides, either as text labels or as analog dials that share the same
 * grid cells. The constructor builds both forms once, and RefreshAll picks the visible one from
 * the clock's settings. The refresh methods read the clock through a const reference and push
 * texts and colours into the widgets, while clicks go out through the hooks. FitFonts runs after a
 * full refresh and after a resize, because it measures the texts already in the labels.
 */
#include "app/tools/clockwindow.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "app/core/qtext.h"

namespace tvx::app {

namespace {

// The label of a side over its limit, and the move time of the side to move while the clock
// is not stopped.
const char* OverLimitStyle = "background-color: rgb(255, 190, 190); color: rgb(128, 0, 0);";
const char* ToMoveStyle = "background-color: rgb(255, 250, 205);";
// Used both as the fixed height of the time plan label and as the height FitFonts subtracts, so
// the two stay in step.
constexpr int StrategyHeight = 21;

}  // namespace

// An analog dial: a 12-hour face with 60 marks, hands for hours, minutes and seconds, and one
// for the fraction of a second when the clock shows decimals.
class TfClock::Dial : public QWidget {
  public:
    // Keeps a reference to the clock, which must outlive the dial; each repaint reads the current
    // time from it.
    Dial(const game::GameClock& clock, int side) : clock_(clock), side_(side) {
        setMinimumSize(60, 60);
    }

  protected:
    // Draws in a square of 200 units centred on the origin, so the lengths below don't depend on
    // the widget's size. A widget of 104 by 80 pixels gives size 76 and scale 0.38, and the face
    // of radius 96 comes out about 36 pixels in radius.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int size = std::min(width(), height()) - 4;
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(size / 200.0, size / 200.0);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.setBrush(clock_.OverLimit(side_) ? QColor(255, 190, 190)
                                           : palette().color(QPalette::Base));
        p.drawEllipse(QPointF(0, 0), 96, 96);
        // One mark per 6 degrees. Every fifth is thicker and 12 units long instead of 6.
        for (int mark = 0; mark < 60; ++mark) {
            p.save();
            p.rotate(mark * 6.0);
            p.setPen(QPen(palette().color(QPalette::WindowText), mark % 5 == 0 ? 4 : 1.5));
            p.drawLine(QPointF(0, mark % 5 == 0 ? -80 : -86), QPointF(0, -92));
            p.restore();
        }
        // A negative time stops at zero, because fmod keeps the sign and the hands would turn
        // backwards.
        const double ms = static_cast<double>(std::max<int64_t>(0, clock_.DialTime(side_)));
        // Takes the position as a fraction of a full turn, clockwise from the top. The line starts
        // 8 units behind the centre, and save and restore keep one hand's rotation from adding to
        // the next.
        auto hand = [&p, this](double turns, double length, double width, const QColor& colour) {
            p.save();
            p.rotate(turns * 360.0);
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, 8), QPointF(0, -length));
            p.restore();
            (void)this;
        };
        const QColor text = palette().color(QPalette::WindowText);
        // The divisors are twelve hours, one hour and one minute in milliseconds. At 5400000 ms
        // (an hour and a half) the hour hand stands at 0.125 turns or 45 degrees, the minute hand
        // at 0.5 and the second hand at 0.
        hand(std::fmod(ms / 43200000.0, 1.0), 50, 7, text);
        hand(std::fmod(ms / 3600000.0, 1.0), 75, 5, text);
        hand(std::fmod(ms / 60000.0, 1.0), 85, 2, QColor(190, 30, 30));
        if (clock_.Settings.Precision > 0)
            hand(std::fmod(ms / 1000.0, 1.0), 40, 1.5, QColor(30, 60, 190));
    }

  private:
    const game::GameClock& clock_;
    int side_;
};

TfClock::TfClock(GameView& view, Hooks hooks, QWidget* parent)
    : QWidget(parent), view_(view), clock_(view.Flow().Clock()), hooks_(std::move(hooks)) {
    // Read once, before the RefreshAll below formats the first texts with them.
    timeSeparator_ = LocaleTimeSeparator();
    decimalSeparator_ = LocaleDecimalSeparator();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    for (int side = 0; side < 2; ++side) {
        auto* player = new QPushButton;
        player->setFlat(true);
        // The ignored width keeps the button's text from widening its column.
        player->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        player->setObjectName(QString("Player%1").arg(side + 1));
        player->setToolTip("Click: played by the program or by a person");
        // The side is captured by value, since the loop variable is gone when the click comes.
        connect(player, &QPushButton::clicked, this, [this, side] {
            if (hooks_.TogglePlayer) hooks_.TogglePlayer(side);
        });
        auto* total = new QLabel;
        total->setObjectName(QString("Total%1").arg(side + 1));
        auto* move = new QLabel;
        move->setObjectName(QString("MoveTime%1").arg(side + 1));
        for (QLabel* label : {total, move}) {
            // The font follows the window's size, not the other way round.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            label->setMinimumSize(1, 1);
            label->setAlignment(Qt::AlignCenter);
            label->setAutoFillBackground(true);
            QFont font("monospace");
            font.setStyleHint(QFont::TypeWriter);
            label->setFont(font);
        }
        auto* dial = new Dial(clock_, side);
        dial->setObjectName(QString("Dial%1").arg(side + 1));
        grid->addWidget(player, 0, side);
        grid->addWidget(total, 1, side);
        grid->addWidget(move, 2, side);
        // Spans the rows of both time labels in the same column, so labels and dial must not be
        // visible together; RefreshAll sees to that.
        grid->addWidget(dial, 1, side, 2, 1);
        players_[static_cast<size_t>(side)] = player;
        totals_[static_cast<size_t>(side)] = total;
        moveTimes_[static_cast<size_t>(side)] = move;
        dials_[static_cast<size_t>(side)] = dial;
    }
    // Three equal rows, which is what FitFonts assumes when it divides the height by three.
    for (int row = 0; row < 3; ++row)
        grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    strategy_ = new QLabel;
    strategy_->setObjectName("TimeStrategy");
    strategy_->setFixedHeight(StrategyHeight);
    strategy_->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(grid, 1);
    layout->addWidget(strategy_);
    RefreshAll();
}

QString TfClock::TotalText(int side) const {
    return totals_[static_cast<size_t>(side)]->text();
}

QString TfClock::MoveTimeText(int side) const {
    return moveTimes_[static_cast<size_t>(side)]->text();
}

// Besides the total, brings the side's player label up to date and asks for a repaint of the dial,
// whose face colour depends on the limit too.
void TfClock::RefreshTotal(int side) {
    QLabel* label = totals_[static_cast<size_t>(side)];
    label->setText(Q(clock_.TotalText(side, timeSeparator_, decimalSeparator_)));
    const bool over = clock_.OverLimit(side);
    label->setProperty("overLimit", over);
    label->setStyleSheet(over ? OverLimitStyle : "");
    const bool program = IsProgram(side);
    players_[static_cast<size_t>(side)]->setText(program ? "Program" : "External");
    dials_[static_cast<size_t>(side)]->update();
}

void TfClock::RefreshMoveTime(int side) {
    QLabel* label = moveTimes_[static_cast<size_t>(side)];
    label->setText(Q(clock_.MoveTimeText(side, timeSeparator_, decimalSeparator_)));
    const bool toMove = clock_.State() != game::ClockState::Stopped && clock_.SideToMove() == side;
    label->setStyleSheet(toMove ? ToMoveStyle : "");
    // Both time refreshes ask for this repaint; Qt normally merges such requests into one paint
    // event.
    dials_[static_cast<size_t>(side)]->update();
}

void TfClock::RefreshStrategy() {
    const bool shown = clock_.Settings.TimeStrategy;
    strategy_->setVisible(shown);
    if (!shown) return;
    // The engine's time plan for the move, with the game lengths of the kind as its hint.
    TurnFlow& flow = view_.Flow();
    // The game lengths are filled in on a local copy, so the clock itself stays untouched.
    engine::LevelClockState state = clock_.LevelState();
    state.MaxGameLength = flow.Rules().Geo.MaxGameLength;
    state.AverageGameLength = flow.Rules().Geo.AverageGameLength;
    strategy_->setText(Q(engine::ClockLevelText(clock_.Limits())));
    strategy_->setToolTip(Q(engine::ClockLevelHint(state)));
}

// Without a game the answer is false, and the label reads "External". HasGame is tested first, so
// the game is not read when there is none.
bool TfClock::IsProgram(int side) const {
    return view_.HasGame() &&
           view_.Flow().Game().Game().PlayerType[static_cast<size_t>(side)] == game::PlayerProgram;
}

// Visibility and texts come first and FitFonts last, since it measures the new texts and asks
// whether the time plan is visible.
void TfClock::RefreshAll() {
    const bool analog = clock_.Settings.Analog;
    for (int side = 0; side < 2; ++side) {
        totals_[static_cast<size_t>(side)]->setVisible(!analog);
        moveTimes_[static_cast<size_t>(side)]->setVisible(!analog);
        dials_[static_cast<size_t>(side)]->setVisible(analog);
        RefreshTotal(side);
        RefreshMoveTime(side);
    }
    RefreshStrategy();
    FitFonts();
}

// An odd width makes a top-level window one pixel wider: 301 becomes 302, and the event this
// causes finds an even width and goes no further. Inside another widget the width is left alone.
void TfClock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The width stays even, so both columns get the same room.
    if (width() % 2 != 0 && isWindow()) resize(width() + 1, height());
    FitFonts();
}

void TfClock::FitFonts() {
    // The times take a third of the height each (without the time plan), as large as the column
    // allows.
    const int rows = std::max(1, (height() - (strategy_->isVisible() ? StrategyHeight : 0)) / 3);
    for (int side = 0; side < 2; ++side) {
        for (QLabel* label :
             {totals_[static_cast<size_t>(side)], moveTimes_[static_cast<size_t>(side)]}) {
            // Starts from the label's own font, so the monospace family stays and only the size
            // changes.
            QFont font = label->font();
            // With a height of 321 and the plan visible, a row is (321 - 21) / 3 = 100 pixels and
            // the font starts at 60. In a window 316 wide the column allows 150; a text measuring
            // 200 shrinks the font to 60 * 150 / 200 = 45. It never goes below 8 pixels, even if
            // the text is then too wide.
            int pixels = std::max(8, rows * 6 / 10);
            font.setPixelSize(pixels);
            const int columnWidth = std::max(20, width() / 2 - 8);
            const int textWidth = QFontMetrics(font).horizontalAdvance(label->text() + " ");
            if (textWidth > columnWidth) {
                pixels = std::max(8, pixels * columnWidth / std::max(1, textWidth));
                font.setPixelSize(pixels);
            }
            label->setFont(font);
        }
    }
}

// The position is in screen coordinates, as exec expects, and the call returns when the menu
// closes. Without a menu the click has no effect.
void TfClock::contextMenuEvent(QContextMenuEvent* event) {
    if (hooks_.Menu != nullptr) hooks_.Menu->exec(event->globalPos());
}

}  // namespace tvx::app
