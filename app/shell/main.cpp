#include <QApplication>
#include <filesystem>

#include "app/core/terminatesignals.h"
#include "app/shell/mainwindow.h"
#include "support/version.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // From now on a terminate signal closes the program in order, once its window is there.
    tvx::app::CatchTerminateSignals();
    QApplication::setApplicationName("Tavlix");
    QApplication::setApplicationVersion(
        QString::fromUtf8(tvx::support::ProgramVersion.data(),
                          static_cast<qsizetype>(tvx::support::ProgramVersion.size())));
    // The desktop entry the windows belong to (tavlix.desktop), for the task bar's icon.
    QGuiApplication::setDesktopFileName("tavlix");
    tvx::app::StartOptions options;
    for (int i = 1; i < argc; ++i)
        options.Arguments.emplace_back(argv[i]);
    options.WorkingDir = std::filesystem::current_path();
    tvx::app::TfMain window(std::move(options));
    window.show();
    tvx::app::CloseOnTerminateSignals(window);
    return QApplication::exec();
}
