/*
 * Starts the Qt application, hands the command-line arguments after the program name and the
 * current folder to the main window, and runs the event loop, whose exit code becomes that of the
 * process.
 */
#include <QApplication>
#include <filesystem>

#include "app/mainwindow.h"
#include "support/version.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tavlix");
    QApplication::setApplicationVersion(QString::fromUtf8(tvx::support::ProgramVersion.data(),
                                                           static_cast<qsizetype>(tvx::support::ProgramVersion.size())));
    tvx::app::StartOptions options;
    for (int i = 1; i < argc; ++i)
        options.Arguments.emplace_back(argv[i]);
    options.WorkingDir = std::filesystem::current_path();
    tvx::app::TfMain window(std::move(options));
    window.show();
    return QApplication::exec();
}
