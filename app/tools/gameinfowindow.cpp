/*
 * A form for the game's tags and result, with the file name, game type and ending shown for
 * reading only. Refresh fills it from Content, user edits set the change mark, and Apply writes
 * the fields back to the record. Apply then reports the change through the hook and asks for a
 * redraw of the views that show the result.
 */
#include "app/tools/gameinfowindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/core/qtext.h"
#include "game/ending.h"
#include "game/tables.h"

namespace tvx::app {

TfGameInfo::TfGameInfo(GameView& view, Hooks hooks, QWidget* parent)
    : QWidget(parent), view_(view), hooks_(std::move(hooks)) {
    setObjectName("GameInfo");
    auto* form = new QFormLayout;
    fileName_ = new QLabel;
    fileName_->setObjectName("FileName");
    fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gameType_ = new QLabel;
    gameType_->setObjectName("GameType");
    form->addRow("File Name", fileName_);
    form->addRow("Game Type", gameType_);
    // The order matters: index i names the field and is also the tag number read in Content and
    // written in Apply.
    static const char* const names[6] = {"Event", "Site", "Date", "Round", "White", "Black"};
    for (size_t i = 0; i < tags_.size(); ++i) {
        tags_[i] = new QLineEdit;
        tags_[i]->setObjectName(names[i]);
        form->addRow(names[i], tags_[i]);
        // textEdited is emitted for typing but not for setText, so the tags need no filling_ test,
        // unlike the result box.
        connect(tags_[i], &QLineEdit::textEdited, this, [this] { SetChanged(true); });
    }
    result_ = new QComboBox;
    result_->setObjectName("Result");
    // The index is stored as the game's Outcome: 0 for "*", 1 for "1-0", 2 for the draw and 3 for
    // "0-1". Reordering the items would change the meaning of stored results.
    result_->addItems({"*", "1-0", "1/2-1/2", "0-1"});
    form->addRow("Result", result_);
    ending_ = new QLabel;
    ending_->setObjectName("Ending");
    ending_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow("Ending", ending_);
    connect(result_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) SetChanged(true);
    });

    mark_ = new QLabel;
    mark_->setObjectName("ChangeMark");
    ok_ = new QPushButton("&OK");
    apply_ = new QPushButton("&Apply");
    auto* close = new QPushButton("&Close");
    // Without a change Apply returns at once, so OK then just closes.
    connect(ok_, &QPushButton::clicked, this, [this] {
        Apply();
        if (hooks_.Close) hooks_.Close();
    });
    connect(apply_, &QPushButton::clicked, this, [this] { Apply(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (hooks_.Close) hooks_.Close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mark_, 1);
    buttons->addWidget(ok_);
    buttons->addWidget(apply_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    Refresh();
}

void TfGameInfo::SetChanged(bool changed) {
    changed_ = changed;
    mark_->setText(changed ? "Changed" : "");
    apply_->setEnabled(changed);
}

// filling_ is set around the updates because setCurrentIndex emits the same signal as a choice by
// the user. Without a document or a game the fields are emptied and the form is disabled.
void TfGameInfo::Refresh() {
    const GameInfoContent c = Content();
    filling_ = true;
    setEnabled(c.Enabled);
    fileName_->setText(c.Enabled ? c.FileName : QString());
    gameType_->setText(c.Enabled ? c.GameType : QString());
    for (size_t i = 0; i < tags_.size(); ++i)
        tags_[i]->setText(c.Enabled ? c.Tags[i] : QString());
    result_->setCurrentIndex(c.Enabled ? c.Outcome : 0);
    ending_->setText(c.Enabled ? c.Ending : QString());
    filling_ = false;
    SetChanged(false);
    ok_->setEnabled(c.Enabled);
}

void TfGameInfo::Apply() {
    if (!changed_) return;
    // Cleared before the game test, so the mark also goes when there is no game to write to.
    SetChanged(false);
    if (!view_.HasGame()) return;
    game::TGame& g = view_.Flow().Game().Game();
    for (size_t i = 0; i < tags_.size(); ++i)
        g.Tags.Set(i, tags_[i]->text().toStdString());
    // A combo box without a selection has index -1, which the clamp turns into 0, a game without a
    // result.
    g.Outcome = static_cast<uint8_t>(std::clamp(result_->currentIndex(), 0, 3));
    if (g.Outcome == 0) g.Tags.Set(game::TagTermination, "");  // a game that goes on
    if (hooks_.Modified) hooks_.Modified();
    // The move list's and the Moves window's result.
    for (int slot : {10, ReportSlots::GameMoves})
        view_.Flow().Slots().RequestRefresh(slot);
}

// Needs both a document name and a game. A hook that isn't set counts as no document, and the
// result then has Enabled false.
GameInfoContent TfGameInfo::Content() const {
    GameInfoContent c;
    const std::optional<QString> document =
        hooks_.DocumentName ? hooks_.DocumentName() : std::nullopt;
    c.Enabled = document.has_value() && view_.HasGame();
    if (!c.Enabled) return c;
    const game::TGame& g = view_.Flow().Game().Game();
    c.FileName = *document;
    // Gives the kind's name followed by, for example, "(9 × 9, RCP)"; the last part appears only
    // when ReuseCaptured is set.
    c.GameType = Q(rules::KindName(g.Kind)) + " (" + QString::number(g.Rules.SquareX) + " \u00D7 " +
                 QString::number(g.Rules.SquareY) + (g.Rules.ReuseCaptured ? ", RCP" : "") + ")";
    for (size_t i = 0; i < c.Tags.size(); ++i)
        c.Tags[i] = Q(g.Tags[i]);
    c.Outcome = g.Outcome;
    const std::string ending = game::EndDescription(view_.NotationRules(), g);
    const std::string& termination = g.Tags[game::TagTermination];
    c.Ending = Q(ending);
    // The Termination tag is added only when it says something else. Ending A with tag B gives A
    // ("B"), an empty ending gives just ("B"), and equal texts appear once.
    if (!termination.empty() && termination != ending)
        c.Ending += (ending.empty() ? "" : " ") + QString("(\"%1\")").arg(Q(termination));
    return c;
}

}  // namespace tvx::app
