/*
 * Builds the level dialog and keeps the controls, the short text line and the level handed to the
 * callback in step. ShowLevel stores a level in base_ and writes it into the controls; Level()
 * goes the other way, reading the controls over a copy of base_. A change in a control runs
 * ShowText, which rebuilds the text from Level(), while a chosen template or a parsed text goes
 * back through ShowLevel. The showing_ flag holds ShowText back until ShowLevel has filled the
 * controls.
 */
#include "app/dialogs/levelsdialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"

namespace tvx::app {

namespace {

constexpr int64_t Second = 1000;
constexpr int64_t Minute = 60 * Second;
// One millisecond short of 100 hours (100 * 3600000 - 1), which also fits the uint32_t that
// Milliseconds returns.
constexpr int64_t MaxTime = 359999999;  // the largest time a level field holds

// The radio buttons, by level type 1..10.
const std::array<const char*, 10> TypeCaptions = {
    "Infinite",       "Fixed Depth",  "Shortest Win",   "Win In",         "Hourglass",
    "Minimal / Move", "Equal / Move", "Average / Move", "Maximal / Move", "Time Controls"};

QString Duration(int64_t ms) {
    return Q(engine::FormatLevelTime(ms));
}

QStringList Durations(std::initializer_list<int64_t> values) {
    QStringList list;
    for (const int64_t ms : values)
        list << Duration(ms);
    return list;
}

QStringList Numbers(int from, int to) {
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << QString::number(n);
    return list;
}

// A whole number typed into a list, held to [low, high]; none when unreadable.
std::optional<int64_t> Whole(const QString& text, int64_t low, int64_t high) {
    // Commas and spaces are dropped first, so "1,000 000" reads as 1000000. Empty or non-numeric
    // text gives none, while a number out of range moves to the nearer bound, such as 100 to 64
    // for the depth.
    QString digits = text;
    digits.remove(',').remove(' ');
    bool ok = false;
    const int64_t n = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::clamp(n, low, high);
}

// Reads a list's text as a time held to 0..MaxTime, so the cast to 32 bits loses nothing. Text
// that ReadDuration rejects gives the fallback, so a half-typed entry leaves the level's old
// value.
uint32_t Milliseconds(const QComboBox* list, int64_t unitMs, uint32_t fallback) {
    const auto ms = ReadDuration(list->currentText(), unitMs);
    return ms ? static_cast<uint32_t>(std::clamp<int64_t>(*ms, 0, MaxTime)) : fallback;
}

}  // namespace

std::optional<int64_t> ReadDuration(const QString& text, int64_t unitMs) {
    const QString t = text.trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    // "h:mm:ss", "m:ss": the last part is seconds.
    if (t.contains(':')) {
        double total = 0;
        for (const QString& part : t.split(':')) {
            bool ok = false;
            const double v = part.trimmed().toDouble(&ok);
            if (!ok || v < 0) return std::nullopt;
            total = total * 60 + v;
        }
        return std::llround(total * 1000);
    }
    // Numbers with their units ("1 h 30 min", "2.5 s"); a lone number is in the list's unit.
    static const QRegularExpression pair(R"((\d+(?:\.\d+)?)\s*(ms|s|sec|min|m|h)?)");
    double total = 0;
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = pair.globalMatch(t);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only blanks may stand between the numbers, so stray characters reject the text instead
        // of being skipped; the minus sign in "-5 s" is caught here too.
        if (!t.mid(at, m.capturedStart() - at).trimmed().isEmpty()) return std::nullopt;
        const double value = m.captured(1).toDouble();
        const QString unit = m.captured(2);
        const double scale = unit == "ms"                   ? 1
                             : unit == "s" || unit == "sec" ? 1000
                             : unit == "min" || unit == "m" ? 60000
                             : unit == "h"                  ? 3600000
                                                            : static_cast<double>(unitMs);
        // The parts add up: "1 h 30 min" is 3600000 + 1800000 = 5400000 ms, and a plain "2.5" in a
        // list of seconds is 2500 ms.
        total += value * scale;
        at = m.capturedEnd();
    }
    if (at == 0 || !t.mid(at).trimmed().isEmpty()) return std::nullopt;
    return std::llround(total);
}

TfLevels::TfLevels(const engine::Level& level, const QString& who,
                   std::function<void(const engine::Level&)> apply, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)), base_(level) {
    setWindowTitle("Levels - " + who);

    // The types.
    auto* typeBox = new QGroupBox("Level");
    auto* typeLayout = new QVBoxLayout(typeBox);
    types_ = new QButtonGroup(this);
    for (int i = 0; i < static_cast<int>(TypeCaptions.size()); ++i) {
        auto* radio = new QRadioButton(TypeCaptions[static_cast<size_t>(i)]);
        radio->setObjectName(QString(TypeCaptions[static_cast<size_t>(i)]).remove(' ').remove('/'));
        // The button id is the level type itself, 1..10, which lets ShowLevel find the button by
        // level.Type and Level() read the type back from checkedId().
        types_->addButton(radio, i + 1);
        typeLayout->addWidget(radio);
    }
    typeLayout->addStretch();

    // The fields.
    depth_ = List("Depth", Numbers(0, 64));
    winIn_ = List("WinIn", Numbers(1, 64));
    timeOrNodes_ = new QComboBox;
    timeOrNodes_->setObjectName("TimeOrNodes");
    timeOrNodes_->addItems({"Time", "Nodes"});
    time_ = List("Time", Durations({2 * Second, 5 * Second, 10 * Second, 20 * Second, Minute}));
    QStringList nodeCounts;
    for (int64_t n = 1000; n <= 100000000; n *= 10)
        nodeCounts << QString::number(n);
    nodes_ = List("Nodes", nodeCounts);
    increment_ =
        List("Increment", Durations({0, 2 * Second, 5 * Second, 10 * Second, 20 * Second, Minute}));
    freeTime_ = List("FreeTime", Durations({0, 3 * Second, 10 * Second}));
    periods_ = List("Periods", Numbers(1, 4));
    // Level() takes the number of periods from the list index, and typed text need not match an
    // index, so this list accepts no typing.
    periods_->setEditable(false);
    const QStringList periodTimes =
        Durations({0, 3 * Minute, 5 * Minute, 20 * Minute, 25 * Minute, 60 * Minute, 80 * Minute,
                   90 * Minute, 120 * Minute});
    for (size_t p = 0; p < periodTime_.size(); ++p)
        periodTime_[p] = List(QString("PeriodTime%1").arg(p + 1), periodTimes);
    for (size_t p = 0; p < periodMoves_.size(); ++p)
        periodMoves_[p] = List(QString("PeriodMoves%1").arg(p + 1), {"20", "40"});

    auto* fields = new QFormLayout;
    fields->addRow("&Depth", depth_);
    fields->addRow("&Win in (moves)", winIn_);
    fields->addRow("Limit by", timeOrNodes_);
    fields->addRow("&Time", time_);
    fields->addRow("&Nodes", nodes_);
    fields->addRow("&Increment", increment_);
    fields->addRow("&Free time", freeTime_);
    fields->addRow("&Periods", periods_);
    auto* periodGrid = new QGridLayout;
    periodGrid->addWidget(new QLabel("Period"), 0, 0);
    periodGrid->addWidget(new QLabel("Time"), 0, 1);
    periodGrid->addWidget(new QLabel("Moves"), 0, 2);
    for (int p = 0; p < 4; ++p) {
        periodGrid->addWidget(new QLabel(QString::number(p + 1)), p + 1, 0);
        periodGrid->addWidget(periodTime_[static_cast<size_t>(p)], p + 1, 1);
        if (p < 3) periodGrid->addWidget(periodMoves_[static_cast<size_t>(p)], p + 1, 2);
    }
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->addLayout(fields);
    fieldColumn->addLayout(periodGrid);
    fieldColumn->addStretch();

    // The templates and the level's text.
    templates_ = new QComboBox;
    templates_->setObjectName("Templates");
    // The blank entry stands for no template and shifts the others by one, so list index 1 is
    // LevelTemplates()[0].
    templates_->addItem("");
    for (const engine::LevelTemplate& t : engine::LevelTemplates())
        templates_->addItem(Q(engine::LevelTemplateText(t)));
    text_ = new QLineEdit;
    text_->setObjectName("LevelText");

    auto* buttons = new QDialogButtonBox;
    QPushButton* applyButton = AddDialogButton(*buttons, "&Apply", QDialogButtonBox::ApplyRole);
    QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    ok->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(typeBox);
    top->addLayout(fieldColumn, 1);
    auto* bottom = new QFormLayout;
    bottom->addRow("T&emplate", templates_);
    bottom->addRow("&Level text", text_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->addWidget(buttons);

    // Every change shows in the level text; a template or an edited text shows in the controls.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        if (list == templates_) continue;
        connect(list, &QComboBox::currentTextChanged, this, [this] { ShowText(); });
    }
    connect(types_, &QButtonGroup::idClicked, this, [this] { ShowText(); });
    // activated comes only from a choice by the user, and also when the same entry is picked
    // again, so a template can be reloaded after the fields were changed.
    connect(templates_, &QComboBox::activated, this, [this](int index) {
        if (index <= 0) return;
        ShowLevel(engine::LevelTemplates()[static_cast<size_t>(index - 1)].Value);
    });
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        // The text is parsed into a copy, so a failed parse leaves the controls alone and the
        // ShowText below puts back the text that fits them.
        engine::Level read = Level();
        if (engine::ParseLevelText(text_->text().toStdString(), read)) ShowLevel(read);
        ShowText();
    });
    connect(applyButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, hence the test; the dialog stays open after this
        // button.
        if (apply_) apply_(Level());
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply_) apply_(Level());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    ShowLevel(level);
}

// Makes a list that also takes typed text, so ShowLevel can show values that are not among the
// items; NoInsert keeps typed entries from being added to them.
QComboBox* TfLevels::List(const QString& name, const QStringList& items) {
    auto* list = new QComboBox;
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    return list;
}

void TfLevels::ShowLevel(const engine::Level& level) {
    // The setters below can emit currentTextChanged; without the flag ShowText would read controls
    // that are half old and half new.
    showing_ = true;
    // Kept as the source for fields without a control and as the fallback when a time, depth or
    // node entry cannot be read.
    base_ = level;
    if (QAbstractButton* radio = types_->button(level.Type)) radio->setChecked(true);
    depth_->setCurrentText(QString::number(level.Depth));
    winIn_->setCurrentText(QString::number(std::max<int>(1, level.WinIn)));
    timeOrNodes_->setCurrentIndex(level.ByNodes != 0 ? 1 : 0);
    time_->setCurrentText(Duration(level.Time));
    nodes_->setCurrentText(QString::number(level.Nodes));
    increment_->setCurrentText(Duration(level.IncTime));
    freeTime_->setCurrentText(Duration(level.FreeTime));
    periods_->setCurrentIndex(level.Periods() - 1);
    for (size_t p = 0; p < periodTime_.size(); ++p)
        periodTime_[p]->setCurrentText(Duration(level.ControlTime[p]));
    for (size_t p = 0; p < periodMoves_.size(); ++p)
        periodMoves_[p]->setCurrentText(QString::number(level.ControlMoveCount[p]));
    // Cleared before the call, since ShowText returns at once while it is set.
    showing_ = false;
    ShowText();
}

engine::Level TfLevels::Level() const {
    engine::Level level = base_;
    if (types_->checkedId() > 0) level.Type = static_cast<uint8_t>(types_->checkedId());
    level.Depth = static_cast<uint8_t>(Whole(depth_->currentText(), 0, 64).value_or(level.Depth));
    level.WinIn = static_cast<uint8_t>(
        Whole(winIn_->currentText(), 1, 64).value_or(std::max<int>(1, level.WinIn)));
    level.ByNodes = timeOrNodes_->currentIndex() == 1 ? 1 : 0;
    level.Time = Milliseconds(time_, Second, level.Time);
    level.Nodes = Whole(nodes_->currentText(), 1, int64_t{1} << 40).value_or(level.Nodes);
    level.IncTime = Milliseconds(increment_, Second, level.IncTime);
    level.FreeTime = Milliseconds(freeTime_, Second, level.FreeTime);
    level.ControlCount = periods_->currentIndex() + 1;
    // A bare number counts as minutes here but as seconds in the lists above: "5" is 300000 ms for
    // a period and 5000 ms in time_.
    for (size_t p = 0; p < periodTime_.size(); ++p)
        level.ControlTime[p] = Milliseconds(periodTime_[p], Minute, level.ControlTime[p]);
    // Moves of a period: 1..511, or 20, 40 and 60 when the field cannot be read.
    static constexpr std::array<uint32_t, 3> Fallback = {20, 40, 60};
    for (size_t p = 0; p < periodMoves_.size(); ++p)
        level.ControlMoveCount[p] = static_cast<uint32_t>(
            Whole(periodMoves_[p]->currentText(), 1, 511).value_or(Fallback[p]));
    return level;
}

// setText does not emit editingFinished, so writing the line here does not start another parse.
void TfLevels::ShowText() {
    if (showing_) return;
    const engine::Level level = Level();
    text_->setText(Q(engine::LevelText(level, false)));
    text_->setToolTip(Q(engine::LevelText(level, true)));
}

}  // namespace tvx::app
