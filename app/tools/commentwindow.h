#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "app/core/gameview.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tvx::app {

// The two comments the Commentary window edits: of the current move the one written before it
// and the one after it; at the start position the game's "Comment" tag and its closing comment.
struct CommentContent {
    bool Enabled = false;
    bool AtStart = false;
    QString Upper, Lower;
};

// The "Commentary" window: two text areas, "&Apply" (only after an edit), "&Default" (reads the
// record again) and "&Close".
class TfComment : public QWidget {
    Q_OBJECT

  public:
    // What the window asks of the program.
    struct Hooks {
        // The comments were changed.
        std::function<void()> Modified;
        std::function<void()> Close;
    };

    TfComment(GameView& view, Hooks hooks, QWidget* parent = nullptr);

    // Loads both areas from the record and clears the change mark.
    void Refresh();
    bool Changed() const { return changed_; }

    QPlainTextEdit* Upper() const { return upper_; }
    QPlainTextEdit* Lower() const { return lower_; }
    QPushButton* ApplyButton() const { return apply_; }
    QPushButton* DefaultButton() const { return default_; }

  private:
    void SetChanged(bool changed);
    CommentContent Content() const;
    void Apply();

    GameView& view_;
    Hooks hooks_;
    QLabel* upperCaption_ = nullptr;
    QLabel* lowerCaption_ = nullptr;
    QPlainTextEdit* upper_ = nullptr;
    QPlainTextEdit* lower_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* default_ = nullptr;
    bool changed_ = false;
    bool filling_ = false;
};

}  // namespace tvx::app
