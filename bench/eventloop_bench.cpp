// How live the windows stay while the engine thinks: the main window analyses the chess start
// position for five seconds while a 1 ms timer records the longest time between two of its own
// turns of the event loop. Run on the offscreen platform (make bench sets it).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "app/shell/mainwindow.h"
#include "app/tools/gameslistwindow.h"

namespace {

// Nobody answers on the offscreen platform: messages are printed, questions take the first
// button, inputs are cancelled.
class PrintedDialogs final : public tvx::app::Dialogs {
  public:
    void Message(Kind, const QString& text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    int Question(const QString&, const QStringList&) override { return 0; }
    std::optional<int64_t> AskInteger(const QString&, const QString&, int64_t, int64_t,
                                      int64_t) override {
        return std::nullopt;
    }
    std::optional<QString> AskText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<int64_t> AskTime(const QString&, int64_t, int64_t, int64_t, int64_t) override {
        return std::nullopt;
    }
    void ShowTime(const QString&, int64_t, int64_t, int64_t, int64_t, std::function<void(int64_t)>,
                  std::function<void()>) override {}
    std::optional<QString> AskOpenFile(const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> AskSaveFile(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    // The first run's new game: chess.
    std::optional<std::pair<tvx::rules::GameKind, tvx::rules::TGameOpt>> AskNewGame(
        tvx::game::NewGameSettings&) override {
        return std::make_pair(tvx::rules::GameKind::Chess,
                              tvx::rules::Preset(tvx::rules::GameKind::Chess, 0));
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    tvx::app::StartOptions options;
    options.ProgramDir = TVX_BIN_DIR;
    options.SettingsFile = dir.filePath("tavlix.ini").toStdString();
    options.WorkingDir = dir.path().toStdString();
    options.Ask = std::make_unique<PrintedDialogs>();
    tvx::app::TfMain window(std::move(options));
    window.show();  // the first run opens a new chess game
    // The engine's windows open: analysis, analysis board, move list and clock.
    window.Action("Standard1")->trigger();
    QApplication::processEvents();

    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QElapsedTimer clock;
    qint64 last = -1, longest = 0, turns = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) longest = std::max(longest, now - last);
        last = now;
        ++turns;
    });
    QTimer::singleShot(seconds * 1000, [&] { window.Action("StopAnalysis1")->trigger(); });
    clock.start();
    probe.start();
    window.Action("AnalyseNoMove1")->trigger();  // returns when the analysis stopped
    probe.stop();
    const qint64 total = clock.elapsed();
    const auto& engine = window.Flow().Engine();
    std::printf("analysis of the chess start position: %.1f s, %llu nodes, depth %d\n",
                static_cast<double>(total) / 1000.0, static_cast<unsigned long long>(engine.Nodes),
                engine.IterationDepth);
    std::printf("event-loop turns seen by a 1 ms timer: %lld\n", turns);
    std::printf("longest gap between two turns (timer): %lld ms\n", longest);
    std::printf("longest gap between two engine polls:  %llu ms\n",
                static_cast<unsigned long long>(window.LongestPumpGap()));
    std::printf("fast-timer ticks during the search:    %llu\n",
                static_cast<unsigned long long>(window.Flow().TicksDuringSearch()));
    // What one refresh and repaint of every window costs, with the lines of this search.
    QElapsedTimer refresh;
    refresh.start();
    constexpr int Refreshes = 50;
    for (int i = 0; i < Refreshes; ++i) {
        window.Flow().Slots().RefreshAll();
        QApplication::processEvents();  // and the painting
    }
    std::printf("one refresh of every window:           %.2f ms\n",
                static_cast<double>(refresh.nsecsElapsed()) / 1e6 / Refreshes);

    // Opening a file of 1,575 games with the games list shown, until the list is drawn.
    const std::filesystem::path games =
        std::filesystem::path(TVX_REFDATA_DIR) / "pgn" / "carlsen_pgnmentor.pgn";
    if (std::filesystem::exists(games)) {
        window.Tools().SetVisible(tvx::app::ToolId::Games, true);
        QApplication::processEvents();
        QElapsedTimer open;
        open.start();
        window.Documents().Open(games);
        QApplication::processEvents();
        const auto* list = window.findChild<tvx::app::TfGamesList*>();
        std::printf("open %s with the games list:   %.0f ms, %d rows\n",
                    games.filename().string().c_str(),
                    static_cast<double>(open.nsecsElapsed()) / 1e6,
                    list != nullptr ? list->View()->model()->rowCount() : -1);
    }
    window.close();
    return 0;
}
