/*
 * Builds a form from the engine's option table and carries edits back through hooks, never writing
 * the options itself. Build makes one control per option and stores it in controls_ under the
 * option's index; ShowValues and Apply walk the table and that list side by side, so both must
 * keep the same length and order. ShowValues copies values into the controls, and Apply collects
 * those that differ and hands them to Change in one call.
 */
#include "app/dialogs/engineparams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/qtext.h"
#include "app/dialogs/dialogs.h"
#include "support/inifile.h"

namespace tvx::app {

namespace {

// The layout's measures: rows 32 pixels apart, a label and a control of 128 pixels each, columns
// 264 pixels wide.
constexpr int RowHeight = 32;
constexpr int CellWidth = 128;
// Two cells of 128 with the grid's horizontal spacing of 8 between them: 128 + 8 + 128 = 264.
constexpr int ColumnWidth = 264;

}  // namespace

// "Multi-PV Count" becomes "MultiPVCount". Only blanks and hyphens are removed; the case stays.
QString TfEngineParameters::ControlName(const engine::TOption& option) {
    QString name = Q(option.Name);
    name.remove(' ');
    name.remove('-');
    return name;
}

// The options are held by reference and must outlive the dialog. Build has to come before
// ShowValues, which reads controls_ by option index.
TfEngineParameters::TfEngineParameters(const engine::EngineOptions& options, Hooks hooks,
                                       QWidget* parent)
    : QDialog(parent), options_(options), hooks_(std::move(hooks)) {
    setWindowTitle("Engine Parameters");
    Build();
    ShowValues();
}

void TfEngineParameters::Build() {
    const auto& table = options_.Table();
    const int count = static_cast<int>(table.size());
    // As many columns as it takes for every row to fit the screen's height, starting with two
    // and no more than fit its width.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int buttonsHeight = 3 * RowHeight / 2;
    const int widest = std::max(1, area.width() / ColumnWidth);
    int columns = 2;
    // Division rounded up, so a last, partly filled column is counted. With 50 options on a 1024
    // by 768 area, two columns need 25 rows, 25 * 32 + 48 = 848 pixels, which is too high; three
    // need 17 rows and 592 pixels, and three is also the most that 1024 / 264 allows.
    int rows = (count + columns - 1) / columns;
    while (rows * RowHeight + buttonsHeight > area.height() && columns < widest) {
        ++columns;
        rows = (count + columns - 1) / columns;
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    controls_.assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const engine::TOption& o = table[static_cast<size_t>(i)];
        const QString name = Q(o.Name);
        QWidget* control = nullptr;
        QString hint;
        switch (o.Kind) {
            case engine::OptionCheck: {
                auto* toggle = new QPushButton(name);
                // Being checkable is what tells this button from a command button later;
                // ShowValues and Apply both test for it, as the two have the same class.
                toggle->setCheckable(true);
                control = toggle;
                hint = o.Default != 0 ? "true" : "false";
                break;
            }
            case engine::OptionSpin:
                control = new QLineEdit;
                hint = QString("%1 (%2..%3)").arg(o.Default).arg(o.Min).arg(o.Max);
                break;
            case engine::OptionCombo: {
                auto* list = new QComboBox;
                // Entry 0 stands for Min, not for zero: with limits 2 to 4 the entries are Item2,
                // Item3 and Item4. ShowValues subtracts Min and Apply adds it again.
                for (int n = o.Min; n <= o.Max; ++n)
                    list->addItem(QString("Item%1").arg(n));
                control = list;
                break;
            }
            case engine::OptionButton: {
                auto* button = new QPushButton(name);
                // The index is captured by value, so each button keeps its own option after the
                // loop has moved on.
                connect(button, &QPushButton::clicked, this, [this, i] {
                    if (hooks_.Press) hooks_.Press(i);
                });
                control = button;
                break;
            }
            default:  // a text
                control = new QLineEdit;
                hint = Q(o.DefaultText);
                break;
        }
        control->setObjectName(ControlName(o));
        control->setProperty("tag", i);
        control->setMinimumWidth(CellWidth);
        control->setToolTip(hint);
        auto* label = new QLabel(name);
        label->setToolTip(hint);
        label->setMinimumWidth(CellWidth);
        label->setBuddy(control);
        // Columns are filled from top to bottom: with 17 rows, option 20 lands in column 1, row 3.
        // Each column takes two grid columns, label and control. rows is zero only for an empty
        // table, when this loop does not run.
        const int column = i / rows, row = i % rows;
        grid->addWidget(label, row, 2 * column);
        grid->addWidget(control, row, 2 * column + 1);
        grid->setRowMinimumHeight(row, RowHeight - grid->verticalSpacing());
        controls_[static_cast<size_t>(i)] = control;
    }

    auto* buttons = new QDialogButtonBox;
    QPushButton* apply = AddDialogButton(*buttons, "&Apply", QDialogButtonBox::ApplyRole);
    QPushButton* ok = AddDialogButton(*buttons, "&OK", QDialogButtonBox::AcceptRole);
    QPushButton* defaults = AddDialogButton(*buttons, "&Default", QDialogButtonBox::ResetRole);
    QPushButton* cancel = AddDialogButton(*buttons, "&Cancel", QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The changes are handed on before the dialog closes, so they have reached the hook by the
        // time the caller sees it accepted.
        Apply();
        accept();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        if (hooks_.ResetDefaults) hooks_.ResetDefaults();
        // The hook works on the options, not on the controls, so these have to be filled again.
        ShowValues();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    setMinimumWidth(columns * ColumnWidth);
}

void TfEngineParameters::ShowValues() {
    const auto& table = options_.Table();
    for (size_t i = 0; i < table.size(); ++i) {
        const engine::TOption& o = table[i];
        QWidget* control = controls_[i];
        // A command button passes none of the three tests and is left alone.
        if (auto* toggle = qobject_cast<QPushButton*>(control); toggle && toggle->isCheckable()) {
            toggle->setChecked(o.Value != 0);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(o.Kind == engine::OptionString ? Q(o.Text) : QString::number(o.Value));
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setCurrentIndex(o.Value - o.Min);
        }
    }
}

// Collects the differences first and calls Change after the loop, so the table is not altered
// while it is being walked.
void TfEngineParameters::Apply() {
    std::vector<std::pair<std::string, std::string>> changes;
    const auto& table = options_.Table();
    for (size_t i = 0; i < table.size(); ++i) {
        const engine::TOption& o = table[i];
        QWidget* control = controls_[i];
        std::string value;
        if (auto* toggle = qobject_cast<QPushButton*>(control); toggle && toggle->isCheckable()) {
            // Compared as on and off, so any nonzero value counts as checked.
            if (toggle->isChecked() == (o.Value != 0)) continue;
            value.assign(1, toggle->isChecked() ? '1' : '0');
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            const std::string text = edit->text().toStdString();
            if (o.Kind == engine::OptionString) {
                if (text == o.Text) continue;
                value = text;
            } else {
                // A number or an arithmetic expression, held to the limits.
                const int64_t read = support::EvaluateInteger(text).value_or(o.Default);
                const int64_t number = std::clamp<int64_t>(read, o.Min, o.Max);
                // The edit shows what was understood, even when nothing changed. With limits 1 to
                // 64 and default 16, "100" becomes 64 and unreadable text becomes 16, the default
                // rather than the current value.
                edit->setText(QString::number(number));
                if (number == o.Value) continue;
                value = std::to_string(number);
            }
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            const int number = list->currentIndex() + o.Min;
            if (number == o.Value) continue;
            value = std::to_string(number);
        } else {
            continue;  // a command button
        }
        changes.emplace_back(std::string(o.Name), value);
    }
    // Called also with an empty list when no control differs, so the hook must accept that.
    if (hooks_.Change) hooks_.Change(changes);
}

}  // namespace tvx::app
