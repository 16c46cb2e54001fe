#include "app/tools/commentwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::app {

TfComment::TfComment(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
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
            if (!filling_) SetChanged(true);
        });
    }
    apply_ = new QPushButton("&Apply");
    default_ = new QPushButton("&Default");
    auto* close = new QPushButton("&Close");
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (!changed_) return;
        if (hooks_.Apply) hooks_.Apply(upper_->toPlainText(), lower_->toPlainText());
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
    Refresh();
}

void TfComment::SetChanged(bool changed) {
    changed_ = changed;
    apply_->setEnabled(changed);
    default_->setEnabled(changed);
}

void TfComment::Refresh() {
    const CommentContent c = hooks_.Content ? hooks_.Content() : CommentContent{};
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

}  // namespace tvx::app
