/*
 * Lets the user edit one time value through several controls that mirror each other. The value in
 * milliseconds is the single source: an edit in a slider, a spin box or the text field ends in
 * SetValue, which clamps it and has ShowValue rewrite all the controls. A flag set during that
 * rewriting keeps the controls' own change signals from starting another edit.
 */
#include "app/dialogs/timeinput.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/levelsdialog.h"
#include "game/clock.h"

namespace tvx::app {

TfTimeInput::TfTimeInput(const QString& caption, int32_t value, int32_t minimum, int32_t maximum,
                         int32_t defaultValue, std::function<void(int32_t)> apply, QWidget* parent)
    : QDialog(parent),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)),
      default_(defaultValue) {
    setWindowTitle(caption);
    // The entry value is kept after clamping, so "Cur" returns to a permitted value even if the
    // caller passed one outside the limits.
    value_ = entry_ = game::ClampTimeInput(value, minimum_, maximum_);
    default_ = game::ClampTimeInput(defaultValue, minimum_, maximum_);

    const game::TimeInputRanges ranges = game::TimeInputRangesFor(minimum_, maximum_);
    const std::array<game::TimeRange, 4> range = {ranges.Hours, ranges.Minutes, ranges.Seconds,
                                                  ranges.Millis};
    static constexpr std::array<const char*, 4> Letters = {"H", "M", "S", "D"};
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < 4; ++i) {
        auto* slider = new QSlider(Qt::Horizontal);
        auto* spin = new QSpinBox;
        slider->setObjectName(QString("Track") + Letters[i]);
        spin->setObjectName(QString("Part") + Letters[i]);
        slider->setRange(range[i].Min, range[i].Max);
        spin->setRange(range[i].Min, range[i].Max);
        slider->setMinimumWidth(200);
        // A slider does not set the value itself. It moves its spin box, whose signal then calls
        // TakeParts, so both controls share one path.
        connect(slider, &QSlider::valueChanged, this, [this, spin](int v) {
            if (showing_) return;
            spin->setValue(v);
        });
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!showing_) TakeParts();
        });
        auto* letter = new QLabel(Letters[i]);
        letter->setBuddy(spin);
        const int row = static_cast<int>(i);
        grid->addWidget(slider, row, 0);
        grid->addWidget(spin, row, 1);
        grid->addWidget(letter, row, 2);
        sliders_[i] = slider;
        spins_[i] = spin;
    }
    text_ = new QLineEdit;
    text_->setObjectName("TimeText");
    connect(text_, &QLineEdit::editingFinished, this, [this] {
        // Text that cannot be read leaves the value alone, and the ShowValue below replaces it
        // with the current time.
        if (const auto ms = ReadDuration(text_->text(), 1000)) SetValue(*ms);
        ShowValue();
    });

    auto* quick = new QHBoxLayout;
    // The targets are functions, so the member is read at the click and not while the list is
    // built.
    const std::array<std::pair<const char*, std::function<int32_t()>>, 4> presets = {{
        {"Min", [this] { return minimum_; }},
        {"Cur", [this] { return entry_; }},
        {"Def", [this] { return default_; }},
        {"Max", [this] { return maximum_; }},
    }};
    for (const auto& [name, target] : presets) {
        auto* button = new QPushButton(name);
        button->setObjectName(name);
        // Keeps Enter for the default button "OK" when the focus is on one of these.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, target] { SetValue(target()); });
        quick->addWidget(button);
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (apply) {
        // Beside the other windows, on top of them, without blocking them.
        setModal(false);
        setWindowFlag(Qt::WindowStaysOnTopHint);
        QPushButton* applyButton = AddDialogButton(*buttons, "&Apply", QDialogButtonBox::ApplyRole);
        connect(applyButton, &QPushButton::clicked, this, [this, apply] { apply(value_); });
        // OK applies once more before closing. Cancel calls nothing, so values already handed over
        // by Apply stand.
        connect(ok, &QPushButton::clicked, this, [this, apply] {
            apply(value_);
            accept();
        });
    } else {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(text_);
    layout->addLayout(quick);
    layout->addWidget(buttons);
    ShowValue();
}

// The parameter is 64 bits wide, so that a value beyond the range of int32_t reaches the clamp
// without wrapping.
void TfTimeInput::SetValue(int64_t value) {
    value_ = game::ClampTimeInput(value, minimum_, maximum_);
    ShowValue();
}

// Reads the spin boxes in the order hours, minutes, seconds, milliseconds, the order in which the
// constructor stored them. The joined time can pass a limit: with a maximum of 90000, 1 minute 45
// seconds joins to 105000, is clamped, and shows as 1 minute 30 seconds.
void TfTimeInput::TakeParts() {
    game::TimeParts parts{spins_[0]->value(), spins_[1]->value(), spins_[2]->value(),
                          spins_[3]->value()};
    SetValue(game::JoinTime(parts));
}

void TfTimeInput::ShowValue() {
    // The controls are set one after another, so their signals must be ignored meanwhile. Going
    // from 0:59:59 to 1:00:00, the changed hours would otherwise be joined with the old minutes
    // and seconds and overwrite the value.
    showing_ = true;
    const game::TimeParts parts = game::SplitTime(value_);
    const std::array<int32_t, 4> values = {parts.Hours, parts.Minutes, parts.Seconds, parts.Millis};
    for (size_t i = 0; i < 4; ++i) {
        spins_[i]->setValue(values[i]);
        sliders_[i]->setValue(values[i]);
    }
    text_->setText(Q(engine::FormatLevelTime(value_)));
    showing_ = false;
}

}  // namespace tvx::app
