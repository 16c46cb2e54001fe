#pragma once

// The dialogs room of the desktop program: the message boxes and small inputs (this file),
// New Game, levels, engine parameters, the time input, print, sounds, file extensions, about,
// the logo and the progress of reading a file.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "game/settings.h"

class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace tvx::app {

// A button of a dialog's button row ("&OK" as AcceptRole, ...) named after its caption without
// the "&" ("OK"), so that tests find it.
QPushButton* AddDialogButton(QDialogButtonBox& box, const QString& caption, int role);

// The program's message boxes, questions and small input dialogs. Every window asks through
// this interface, so tests can answer with a script instead of a person.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    enum class Kind { Warning, Error, Information, Confirm };
    virtual void Message(Kind kind, const QString& text) = 0;
    // A question with buttons; returns the index of the button pressed, -1 when the box was
    // closed without one.
    virtual int Question(const QString& text, const QStringList& buttons) = 0;
    // A whole number between min and max (none: cancelled).
    virtual std::optional<int64_t> AskInteger(const QString& caption, const QString& prompt,
                                              int64_t value, int64_t min, int64_t max) = 0;
    virtual std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                           const QString& value) = 0;
    // A time in milliseconds between min and max, offering a default (none: cancelled).
    virtual std::optional<int64_t> AskTime(const QString& caption, int64_t value, int64_t min,
                                           int64_t max, int64_t defaultValue) = 0;
    // The same input without blocking the other windows: every "Apply" and the "OK" hand the
    // value to apply; "OK" then runs done.
    virtual void ShowTime(const QString& caption, int64_t value, int64_t min, int64_t max,
                          int64_t defaultValue, std::function<void(int64_t)> apply,
                          std::function<void()> done) = 0;
    // File dialogs with a filter of the form "Name (*.a,*.b)|*.a;*.b|...".
    virtual std::optional<QString> AskOpenFile(const QString& caption, const QString& filter) = 0;
    virtual std::optional<QString> AskSaveFile(const QString& caption, const QString& filter,
                                               const QString& suggestion) = 0;
    // The "New Game" dialog over the new-game settings (written back on OK): the kind and
    // rules of the game to make, none when cancelled.
    virtual std::optional<std::pair<rules::GameKind, rules::TGameOpt>> AskNewGame(
        game::NewGameSettings& settings) = 0;
};

// The dialogs shown to a person.
class QtDialogs final : public Dialogs {
  public:
    explicit QtDialogs(QWidget* parent) : parent_(parent) {}
    void Message(Kind kind, const QString& text) override;
    int Question(const QString& text, const QStringList& buttons) override;
    std::optional<int64_t> AskInteger(const QString& caption, const QString& prompt, int64_t value,
                                      int64_t min, int64_t max) override;
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& value) override;
    std::optional<int64_t> AskTime(const QString& caption, int64_t value, int64_t min, int64_t max,
                                   int64_t defaultValue) override;
    void ShowTime(const QString& caption, int64_t value, int64_t min, int64_t max,
                  int64_t defaultValue, std::function<void(int64_t)> apply,
                  std::function<void()> done) override;
    std::optional<QString> AskOpenFile(const QString& caption, const QString& filter) override;
    std::optional<QString> AskSaveFile(const QString& caption, const QString& filter,
                                       const QString& suggestion) override;
    std::optional<std::pair<rules::GameKind, rules::TGameOpt>> AskNewGame(
        game::NewGameSettings& settings) override;

  private:
    QWidget* parent_;
};

// "Name (*.a)|*.a;*.b|Other (*.c)|*.c" in the form of Qt's file dialogs:
// "Name (*.a *.b);;Other (*.c)".
QString QtFileFilter(const QString& filter);

}  // namespace tvx::app
