/*
 * Builds a form with one combo box per side of the game, filled with two fixed entries and then
 * the engines, and preselects the current choices. Each entry carries its player type as item
 * data, and Chosen reads type and engine name straight back from the boxes, so no second copy of
 * the choice has to be kept in step.
 */
#include "app/dialogs/playersdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "game/record.h"

namespace tvx::app {

TfPlayers::TfPlayers(const std::array<std::string, 2>& sideNames,
                     const std::vector<std::string>& engines, const std::array<Choice, 2>& current,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Players");
    auto* form = new QFormLayout;
    for (size_t side = 0; side < 2; ++side) {
        auto* box = new QComboBox(this);
        box->setObjectName(side == 0 ? "FirstPlayer" : "SecondPlayer");
        box->addItem("External", game::PlayerExternal);
        box->addItem("Program", game::PlayerProgram);
        for (const std::string& name : engines)
            box->addItem(QString::fromStdString(name), game::PlayerEngine);
        const Choice& c = current[side];
        int index = c.Type == game::PlayerProgram ? 1 : 0;
        // An engine missing from the list gives -1 and leaves index 0, the "External" entry.
        // Engines start at index 2, so a match on one of the two fixed captions does not count.
        if (c.Type == game::PlayerEngine) {
            const int found = box->findText(QString::fromStdString(c.Engine), Qt::MatchExactly);
            if (found >= 2) index = found;
        }
        box->setCurrentIndex(index);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        sides_[side] = box;
        auto* label = new QLabel(QString::fromStdString(sideNames[side]) + ":", this);
        label->setBuddy(box);
        form->addRow(label, box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::array<TfPlayers::Choice, 2> TfPlayers::Chosen() const {
    std::array<Choice, 2> chosen;
    for (size_t side = 0; side < 2; ++side) {
        const QComboBox* box = sides_[side];
        chosen[side].Type = static_cast<uint8_t>(box->currentData().toInt());
        // For the other types Engine stays empty, so two such choices compare equal whenever their
        // types match.
        if (chosen[side].Type == game::PlayerEngine)
            chosen[side].Engine = box->currentText().toStdString();
    }
    return chosen;
}

}  // namespace tvx::app
