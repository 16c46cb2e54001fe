// The commands that open the program's own dialogs and pages.
#include "app/shell/dialogcommands.h"

#include <QDesktopServices>
#include <QTreeWidget>
#include <QUrl>
#include <optional>
#include <system_error>

#include "app/core/commandline.h"
#include "app/core/gridviews.h"
#include "app/core/qtext.h"
#include "app/core/sounds.h"
#include "app/core/turnflow.h"
#include "app/dialogs/about.h"
#include "app/dialogs/logo.h"
#include "app/dialogs/soundsdialog.h"
#include "game/settings.h"
#include "support/filetypes.h"

namespace tvx::app {

// Context, sounds and history are kept as references and must outlive this object; the history
// therefore shows messages added later. An empty desktopTools is replaced by the system's runner,
// so the file types dialog gets a runner in either case.
DialogCommands::DialogCommands(const CommandContext& context, GameSounds& sounds,
                               const QStringList& history, ToolRunner desktopTools)
    : context_(context),
      sounds_(sounds),
      history_(history),
      desktopTools_(desktopTools ? std::move(desktopTools) : SystemToolRunner()) {}

DialogCommands::~DialogCommands() = default;

void DialogCommands::ShowSounds() {
    // The dialog is built at the first call and reused. The QPointer turns null if the window is
    // destroyed elsewhere, and the next call then builds a new one. The hooks capture this, so
    // they must not be called after this object is gone.
    if (!soundsDialog_) {
        TfSounds::Hooks hooks;
        hooks.AskFile = [this]() -> std::optional<std::filesystem::path> {
            const auto file = context_.Ask.AskOpenFile(
                "Sound File", "Sound Wave (*.wav)|*.wav|Any file (*.*)|*.*");
            // No file means that the user cancelled, which the dialog receives as an empty
            // optional.
            if (!file) return std::nullopt;
            return std::filesystem::path(file->toStdString());
        };
        hooks.Report = [this](const std::string& problem) {
            context_.Report(Dialogs::Kind::Warning, Q(problem));
        };
        soundsDialog_ =
            new TfSounds(context_.Settings.Sounds, sounds_, std::move(hooks), &context_.Window);
        context_.KeepPlace(*soundsDialog_, "fSounds");
    }
    // Start runs at each opening, for a reused dialog too, and before the window is shown.
    soundsDialog_->Start();
    ShowInFront(*soundsDialog_);
}

void DialogCommands::ShowFileExtensions() {
    if (!fileExtensions_) {
        TfFileExtensions::Hooks hooks;
        hooks.Run = desktopTools_;
        hooks.Report = [this](const QString& problems) {
            context_.Report(Dialogs::Kind::Warning, problems);
        };
        // The running program is what the desktop starts for the files.
        const std::filesystem::path& programDir = context_.ProgramDir;
        std::error_code error;
        // On Linux this link names the binary of the running process. The error_code form reports
        // failure without throwing. If the link can't be read, or names another file, such as
        // "tavlix (deleted)" after the binary was replaced, the path is built from the program's
        // folder.
        std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error || executable.filename() != "tavlix") executable = programDir / "tavlix";
        fileExtensions_ = new TfFileExtensions(
            support::UserDesktopFolders(),
            support::ProgramFiles{executable, programDir / "Graphics" / "Icons"}, std::move(hooks),
            &context_.Window);
        context_.KeepPlace(*fileExtensions_, "fFileExt");
        KeepGridView(*fileExtensions_->Rows(), context_.Ini, "DViewFE");
    }
    // The dialog outlives its closing, so its rows are read again each time it is shown.
    fileExtensions_->Refresh();
    ShowInFront(*fileExtensions_);
}

void DialogCommands::OpenHelpFile(const std::filesystem::path& file) {
    // fromLocalFile builds a proper file URL, so blanks or a "#" in the path are not taken for URL
    // syntax. A false result means the desktop could not open it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())))) {
        context_.Ui.ShowError("Can not open " + file.string() + "\n" +
                              "The file could not be opened");
    }
}

void DialogCommands::ShowParametersHelp() {
    context_.Ask.Message(Dialogs::Kind::Information, Q(ParametersHelpText()));
}

void DialogCommands::ShowMessages() {
    context_.Ask.Message(Dialogs::Kind::Information,
                         history_.isEmpty() ? QString("No message found") : history_.join("\n"));
}

void DialogCommands::About() {
    // No pointer is kept: each call makes a new window, and WA_DeleteOnClose frees it when the
    // user closes it.
    auto* about = new TfAbout(&context_.Window);
    about->setAttribute(Qt::WA_DeleteOnClose);
    ShowInFront(*about);
}

void DialogCommands::ShowLogo(bool visible) {
    // Hiding does not create a logo that was never shown.
    if (!visible) {
        if (logo_) logo_->hide();
        return;
    }
    if (!logo_) logo_ = new TfLogo(&context_.Window);
    // The pointer is declared as QWidget, but the line above is the only place that sets it, so
    // the cast to TfLogo holds.
    static_cast<TfLogo*>(logo_.data())->ShowFor(2500);
}

}  // namespace tvx::app
