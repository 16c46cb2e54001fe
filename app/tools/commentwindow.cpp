/*
 * Edits two comments of the game record in two text areas. Refresh fills the areas from what
 * Content reads, and Apply writes them back; both choose between the current move and the game
 * itself by the current ply. Apply writes to the move that is current at that moment, so the areas
 * need a Refresh whenever the position changes.
 */
#include "app/tools/commentwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/qtext.h"

namespace tvx::app {

namespace {

// Comments are kept with CR LF between their lines, as the reader joins them.
std::string StoredComment(const QString& text) {
    QString stored = text;
    // Reducing everything to LF first keeps an existing CR LF from gaining a second CR:
    // "a\r\nb\nc" becomes "a\r\nb\r\nc".
    stored.replace("\r\n", "\n").replace('\n', "\r\n");
    return stored.toStdString();
}
QString ShownComment(const std::string& text) {
    return Q(text).replace("\r\n", "\n");
}

}  // namespace

TfComment::TfComment(GameView& view, Hooks hooks, QWidget* parent)
    : QWidget(parent), view_(view), hooks_(std::move(hooks)) {
    setObjectName("Commentary");
    upperCaption_ = new QLabel;
    lowerCaption_ = new QLabel;
    upper_ = new QPlainTextEdit;
    upper_->setObjectName("UpperComment");
    lower_ = new QPlainTextEdit;
    lower_->setObjectName("LowerComment");
    upperCaption_->setBuddy(upper_);
    lowerCaption_->setBuddy(lower_);
    for (QPlainTextEdit* area : {upper_, lower_}) {
        area->setTabChangesFocus(true);
        connect(area, &QPlainTextEdit::textChanged, this, [this] {
            // setPlainText emits textChanged as well, so the flag keeps Refresh from counting as
            // an edit.
            if (!filling_) SetChanged(true);
        });
    }
    apply_ = new QPushButton("&Apply");
    default_ = new QPushButton("&Default");
    auto* close = new QPushButton("&Close");
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (!changed_) return;
        Apply();
        // Apply leaves the change mark alone, so it is cleared here, which also disables both
        // buttons.
        SetChanged(false);
    });
    connect(default_, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(close, &QPushButton::clicked, this, [this] {
        if (hooks_.Close) hooks_.Close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(default_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(upperCaption_);
    layout->addWidget(upper_, 1);
    layout->addWidget(lowerCaption_);
    layout->addWidget(lower_, 1);
    layout->addLayout(buttons);
    // Comes last because it touches both areas, their captions and, through SetChanged, the two
    // buttons.
    Refresh();
}

void TfComment::SetChanged(bool changed) {
    changed_ = changed;
    apply_->setEnabled(changed);
    default_->setEnabled(changed);
}

// The mark is cleared after the areas are filled, so the window always starts unchanged from the
// record.
void TfComment::Refresh() {
    const CommentContent c = Content();
    filling_ = true;
    setEnabled(c.Enabled);
    upperCaption_->setText(c.AtStart ? "&Game comment (\"Comment\" tag)"
                                     : "Comment &before the move");
    lowerCaption_->setText(c.AtStart ? "Closing co&mment of the game" : "Comment a&fter the move");
    upper_->setPlainText(c.Upper);
    lower_->setPlainText(c.Lower);
    filling_ = false;
    SetChanged(false);
}

CommentContent TfComment::Content() const {
    CommentContent c;
    c.Enabled = view_.HasGame();
    if (!c.Enabled) return c;
    game::CurrentGame& game = view_.Flow().Game();
    // At ply 0 no move has been played; the null node selects the game's own comments.
    const game::MoveNode* node = game.CurrentPly() > 0 ? game.CurrentNode() : nullptr;
    c.AtStart = node == nullptr;
    if (node != nullptr) {
        c.Upper = ShownComment(node->CommentBefore());
        c.Lower = ShownComment(node->Comment());
    } else {
        const game::TGame& g = game.Game();
        // The tag number is dereferenced without a test, so "Comment" must remain a name that
        // TagNumber knows; Apply relies on the same.
        c.Upper = ShownComment(g.Tags[static_cast<size_t>(*game::TagNumber("Comment"))]);
        c.Lower = ShownComment(g.GameComment);
    }
    return c;
}

// Does nothing without a game. At the start position the upper text is flattened by simplified(),
// so "a", a line break and "b" are stored as "a b", while the lower text keeps its lines.
void TfComment::Apply() {
    if (!view_.HasGame()) return;
    const QString upper = upper_->toPlainText();
    const QString lower = lower_->toPlainText();
    game::CurrentGame& game = view_.Flow().Game();
    game::MoveNode* node = game.CurrentPly() > 0 ? game.CurrentNode() : nullptr;
    if (node != nullptr) {
        game::MoveDetails& d = node->Edit();
        d.CommentBefore = StoredComment(upper);
        d.Comment = StoredComment(lower);
        node->Tidy();
    } else {
        game::TGame& g = game.Game();
        // The tag is one line in a game file.
        g.Tags.Set(static_cast<size_t>(*game::TagNumber("Comment")),
                   upper.simplified().toStdString());
        g.GameComment = StoredComment(lower);
    }
    // Called after both comments are in the record, so the receiver can read the new state.
    if (hooks_.Modified) hooks_.Modified();
}

}  // namespace tvx::app
