#pragma once

// What the widget tests share: dialogs answered from a script, and a main window started in a
// folder of its own with a fresh settings file.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/dialogs.h"
#include "app/shell/mainwindow.h"
#include "rules/positiontext.h"

namespace tvx::app::test {

// Records every message and answers questions and inputs from queues; an empty queue answers
// with the first button (questions) or cancels (inputs).
class ScriptedDialogs final : public Dialogs {
  public:
    struct Log {
        QStringList Messages;         // "Information: text", "Warning: text", ...
        int MessagesOverReading = 0;  // messages shown while a file's reading dialog was up
        QStringList Questions;        // the question texts
        std::deque<int> Answers;
        std::deque<int64_t> Integers;
        std::deque<QString> Texts;
        std::deque<QString> Files;
        // New Game: the kind and preset chosen (none queued: standard chess); a negative kind
        // cancels.
        std::deque<std::pair<int, int>> NewGames;
    };
    explicit ScriptedDialogs(std::shared_ptr<Log> log) : log_(std::move(log)) {}

    void Message(Kind kind, const QString& text) override {
        static const char* const names[] = {"Warning", "Error", "Information", "Confirm"};
        log_->Messages << QString(names[static_cast<int>(kind)]) + ": " + text;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == "ReadingProgress")
            ++log_->MessagesOverReading;
    }
    int Question(const QString& text, const QStringList&) override {
        log_->Questions << text;
        if (log_->Answers.empty()) return 0;
        const int answer = log_->Answers.front();
        log_->Answers.pop_front();
        return answer;
    }
    std::optional<int64_t> AskInteger(const QString&, const QString&, int64_t, int64_t min,
                                      int64_t max) override {
        if (log_->Integers.empty()) return std::nullopt;
        const int64_t value = log_->Integers.front();
        log_->Integers.pop_front();
        return std::clamp(value, min, max);
    }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return Next(log_->Texts);
    }
    // The input that stays open: the queue's next value is applied and "OK" pressed.
    void ShowTime(const QString& caption, int64_t value, int64_t min, int64_t max, int64_t,
                  std::function<void(int64_t)> apply, std::function<void()> done) override {
        const auto chosen = AskInteger(caption, caption, value, min, max);
        if (!chosen) return;
        apply(*chosen);
        if (done) done();
    }
    // Times come from the same queue as whole numbers.
    std::optional<int64_t> AskTime(const QString& caption, int64_t value, int64_t min, int64_t max,
                                   int64_t) override {
        return AskInteger(caption, caption, value, min, max);
    }
    std::optional<QString> AskOpenFile(const QString&, const QString&) override {
        return Next(log_->Files);
    }
    std::optional<QString> AskSaveFile(const QString&, const QString&, const QString&) override {
        return Next(log_->Files);
    }

    std::optional<std::pair<rules::GameKind, rules::TGameOpt>> AskNewGame(
        game::NewGameSettings& settings) override {
        std::pair<int, int> choice{static_cast<int>(rules::GameKind::Chess), 0};
        if (!log_->NewGames.empty()) {
            choice = log_->NewGames.front();
            log_->NewGames.pop_front();
        }
        if (choice.first < 0) return std::nullopt;
        const rules::GameKind kind = rules::GameKind(choice.first);
        settings.GameType = kind;
        settings.Options[static_cast<size_t>(kind)] = rules::Preset(kind, choice.second);
        return std::make_pair(kind, settings.Options[static_cast<size_t>(kind)]);
    }

  private:
    static std::optional<QString> Next(std::deque<QString>& queue) {
        if (queue.empty()) return std::nullopt;
        QString value = queue.front();
        queue.pop_front();
        return value;
    }
    std::shared_ptr<Log> log_;
};

// The position text of the game shown.
inline QString PositionText(TfMain& w) {
    return QString::fromStdString(
        rules::PositionToText(w.Flow().Rules(), w.Flow().Game().Game().CurrentPosition));
}

// A program folder with its settings file, shared by the starts of one test.
// An audio output that only counts what it was asked to play.
struct RecordingAudio final : AudioOutput {
    int Plays = 0;
    int Beeps = 0;
    void Play(const std::vector<uint8_t>&) override { ++Plays; }
    void Beep() override { ++Beeps; }
};

struct Sandbox {
    QTemporaryDir Dir;
    std::shared_ptr<ScriptedDialogs::Log> Log = std::make_shared<ScriptedDialogs::Log>();
    std::shared_ptr<RecordingAudio> Audio = std::make_shared<RecordingAudio>();
    // Changes to the start options of every Start (none: as the program starts).
    std::function<void(StartOptions&)> Adjust;

    std::filesystem::path Path(const QString& name) const {
        return std::filesystem::path(Dir.filePath(name).toStdString());
    }
    std::filesystem::path Settings() const { return Path("tavlix.ini"); }
    QString SettingsText() const {
        QFile file(Dir.filePath("tavlix.ini"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll());
    }
    std::filesystem::path Write(const QString& name, const QByteArray& content) const {
        QFile file(Dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return Path(name);
    }
    // A main window as the program makes it, in this folder.
    std::unique_ptr<TfMain> Start(std::vector<std::string> arguments = {}) {
        StartOptions options;
        options.ProgramDir = TVX_BIN_DIR;
        options.SettingsFile = Settings();
        options.Arguments = std::move(arguments);
        options.WorkingDir = Path("");
        options.Ask = std::make_unique<ScriptedDialogs>(Log);
        options.Audio = Audio;
        if (Adjust) Adjust(options);
        return std::make_unique<TfMain>(std::move(options));
    }
};

// Runs a main-window command by its action's name; the command must be enabled.
inline void Trigger(TfMain& w, const char* name) {
    QAction* action = w.Action(name);
    QVERIFY2(action != nullptr, name);
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
}

// Shows the main window as the program starts it and lets the start-up finish: the first run's
// new game comes once the window shows.
inline void ShowMain(TfMain& w) {
    w.show();
    QCoreApplication::processEvents();
}

}  // namespace tvx::app::test
