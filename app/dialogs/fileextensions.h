#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "support/filetypes.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tvx::app {

// The program's icon (every size the build drew into Graphics/Icons), for every window.
QIcon ProgramIcon(const std::filesystem::path& programDir);
// The icon of a game file type ("pgn", ...), from the same folder.
QIcon FileTypeIcon(const std::filesystem::path& programDir, std::string_view extension);

// Runs a desktop tool with its arguments (never through a shell) and waits for it; a tool that
// is not installed is skipped: the desktop then reads the new files at its next start.
using ToolRunner = std::function<void(const QString& program, const QStringList& arguments)>;
ToolRunner SystemToolRunner();

// Tells the desktop about the files a registration changed: update-mime-database for the MIME
// packages, update-desktop-database for the desktop entry.
void RefreshDesktopDatabases(const support::DesktopFolders& folders,
                             const support::RegistrationResult& result, const ToolRunner& run);

// The "File Extensions" dialog: one row per game file type (extension with its icon and a
// check box, description, state, the command the desktop starts for it). "&Register" and
// "&Unregister" act on the checked rows, or on the selected ones when none is checked, and
// write into (or remove from) the user's data and config folders.
class TfFileExtensions : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        ToolRunner Run;
        // Problems met while registering, as one text.
        std::function<void(const QString&)> Report;
    };

    // Without folders (no home folder) the rows are shown but nothing can be registered.
    TfFileExtensions(std::optional<support::DesktopFolders> folders, support::ProgramFiles program,
                     Hooks hooks, QWidget* parent = nullptr);

    QTreeWidget* Rows() const { return rows_; }
    QPushButton* Button(const QString& name) const;
    // The state column of a row as shown.
    QString StateShown(int row) const;
    // What the last command did, in one line.
    QString Status() const;
    // Reads the states from the folders again.
    void Refresh();
    // Checks or clears a row's check box.
    void SetChecked(int row, bool checked);

  private:
    // The checked types, or the selected ones when none is checked.
    std::vector<const support::FileType*> Chosen() const;
    void Register(bool add);

    std::optional<support::DesktopFolders> folders_;
    support::ProgramFiles program_;
    Hooks hooks_;
    QTreeWidget* rows_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* where_ = nullptr;
};

}  // namespace tvx::app
