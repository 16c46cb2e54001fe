/*
 * Builds the dialog that registers the program's game file types with the desktop, along with the
 * icon lookup and the tool runner it uses. The constructor adds one row per entry of
 * support::GameFileTypes(), and later code finds a row's type by its index, so rows must keep that
 * order. Register takes the chosen types, has the support functions change the folders, refreshes
 * the desktop databases and then reads every row's state again. Without known folders the table
 * still shows, but both registering buttons are disabled and Register returns at once.
 */
#include "app/dialogs/fileextensions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/qtext.h"

namespace tvx::app {

namespace {

// fromStdString reads the bytes as UTF-8, so a path in another encoding would show wrongly.
QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Collects the sizes that exist as files: name "abc" and size 32 look for
// Graphics/Icons/abc-32.png. Missing sizes are skipped, and with none present the result is a null
// icon, not an error.
QIcon IconFromFolder(const std::filesystem::path& programDir, std::string_view name) {
    QIcon icon;
    const std::filesystem::path folder = programDir / "Graphics" / "Icons";
    for (const int size : support::IconSizes()) {
        const std::filesystem::path file =
            folder / (std::string(name) + "-" + std::to_string(size) + ".png");
        // With an error code the check does not throw; an unreadable path counts as a missing
        // file.
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            icon.addFile(PathText(file), QSize(size, size));
    }
    return icon;
}

// The order must match the header labels set in the constructor, since these values are used as
// column indexes.
enum Column { ExtensionColumn, DescriptionColumn, StateColumn, CommandColumn };

}  // namespace

QIcon ProgramIcon(const std::filesystem::path& programDir) {
    return IconFromFolder(programDir, support::ProgramIconName);
}

QIcon FileTypeIcon(const std::filesystem::path& programDir, std::string_view extension) {
    return IconFromFolder(programDir, extension);
}

// The returned function blocks its caller: up to 5 s for the start and 30 s for the end of the
// tool. A tool that is not on the search path is skipped silently, and neither a failed start nor
// the exit code is reported. Standard output is discarded while errors go to the program's own
// error stream. A tool still running after the wait is killed when the QProcess is destroyed.
ToolRunner SystemToolRunner() {
    return [](const QString& program, const QStringList& arguments) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) return;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(path, arguments);
        if (process.waitForStarted(5000)) process.waitForFinished(30000);
    };
}

void RefreshDesktopDatabases(const support::DesktopFolders& folders,
                             const support::RegistrationResult& result, const ToolRunner& run) {
    // An empty runner turns the refresh off, so the dialog can register types without starting
    // other programs.
    if (!run) return;
    // A folder the removal took away has nothing left to index.
    std::error_code error;
    const std::filesystem::path mime = folders.DataHome / "mime";
    const std::filesystem::path applications = folders.DataHome / "applications";
    // Each tool runs only when its own part of the result changed, so a call that altered nothing
    // starts no process.
    if (result.MimeChanged && std::filesystem::is_directory(mime, error))
        run("update-mime-database", {PathText(mime)});
    if (result.DesktopChanged && std::filesystem::is_directory(applications, error))
        run("update-desktop-database", {PathText(applications)});
}

TfFileExtensions::TfFileExtensions(std::optional<support::DesktopFolders> folders,
                                   support::ProgramFiles program, Hooks hooks, QWidget* parent)
    : QDialog(parent),
      folders_(std::move(folders)),
      program_(std::move(program)),
      hooks_(std::move(hooks)) {
    setObjectName("FileExt");
    setWindowTitle("File Extensions");

    rows_ = new QTreeWidget;
    rows_->setObjectName("DViewFE");
    rows_->setRootIsDecorated(false);
    rows_->setHeaderLabels({"Extension", "Description", "State", "Open Command"});
    rows_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rows_->setIconSize(QSize(32, 32));
    // IconFolder is taken to end in Graphics/Icons, which IconFromFolder appends again:
    // /opt/x/Graphics/Icons becomes /opt/x here.
    const std::filesystem::path programDir = program_.IconFolder.parent_path().parent_path();
    // %F is the desktop entry code for a list of files, so it stays outside the quoting of the
    // executable's path.
    const QString command = Q(support::DesktopExecArgument(program_.Executable.string()) + " %F");
    for (const support::FileType& type : support::GameFileTypes()) {
        auto* item = new QTreeWidgetItem;
        item->setText(ExtensionColumn, "." + Q(type.Extension));
        item->setIcon(ExtensionColumn, FileTypeIcon(programDir, type.Extension));
        item->setCheckState(ExtensionColumn, Qt::Unchecked);
        item->setText(DescriptionColumn, Q(type.Description));
        item->setText(CommandColumn, command);
        item->setToolTip(CommandColumn, command);
        // A type with an alias shows both names, as in "type, alias"; one without shows no
        // trailing comma.
        const QString mime =
            Q(type.MimeType) + (type.Alias.empty() ? QString() : ", " + Q(type.Alias));
        item->setToolTip(DescriptionColumn, "MIME type " + mime);
        item->setToolTip(ExtensionColumn,
                         PathText(program_.IconFolder / type.Extension) + "-*.png");
        rows_->addTopLevelItem(item);
    }
    rows_->setColumnWidth(ExtensionColumn, 96);
    rows_->setColumnWidth(DescriptionColumn, 210);
    rows_->setColumnWidth(StateColumn, 120);
    rows_->header()->setStretchLastSection(true);

    where_ = new QLabel;
    where_->setObjectName("Where");
    where_->setWordWrap(true);
    where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (folders_) {
        where_->setText("Desktop entry, MIME types and icons go to " +
                        PathText(folders_->DataHome) + "; the default applications to " +
                        PathText(folders_->ConfigHome / "mimeapps.list") + ".");
    } else {
        where_->setText(
            "No home folder is known (HOME is not set): the file types cannot be "
            "registered.");
    }
    status_ = new QLabel;
    status_->setObjectName("Status");
    status_->setWordWrap(true);

    // The inner lambda takes no arguments and so drops the checked flag that clicked sends. The
    // object name matters, as Button() finds the widget by it.
    auto button = [this](const QString& name, const QString& text, std::function<void()> run) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        return b;
    };
    auto* add = button("Register", "&Register", [this] { Register(true); });
    auto* remove = button("Unregister", "&Unregister", [this] { Register(false); });
    // Closing has nothing to save or undo, because both other buttons act on the desktop folders
    // immediately.
    auto* close = button("Close", "&Close", [this] { accept(); });
    add->setEnabled(folders_.has_value());
    remove->setEnabled(folders_.has_value());

    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch(1);
    side->addWidget(close);
    auto* top = new QHBoxLayout;
    top->addWidget(rows_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(where_);
    layout->addWidget(status_);
    resize(820, 300);
    // Comes last because it fills the State column of the rows added above.
    Refresh();
}

QPushButton* TfFileExtensions::Button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

// A row outside the table gives an empty string, since topLevelItem returns null for it.
QString TfFileExtensions::StateShown(int row) const {
    const QTreeWidgetItem* item = rows_->topLevelItem(row);
    return item != nullptr ? item->text(StateColumn) : QString();
}

QString TfFileExtensions::Status() const {
    return status_->text();
}

void TfFileExtensions::SetChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = rows_->topLevelItem(row))
        item->setCheckState(ExtensionColumn, checked ? Qt::Checked : Qt::Unchecked);
}

void TfFileExtensions::Refresh() {
    const auto types = support::GameFileTypes();
    for (int row = 0; row < rows_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = rows_->topLevelItem(row);
        if (!folders_) {
            item->setText(StateColumn, "not registered");
            continue;
        }
        // The state is computed again from the folders on each refresh, not remembered from the
        // last action.
        const support::RegistrationState state =
            support::StateOf(*folders_, program_, types[static_cast<size_t>(row)]);
        item->setText(StateColumn, Q(support::StateText(state)));
        // Registered rows stand out; a partly registered one is marked as needing attention.
        QFont font = item->font(StateColumn);
        // Both flags are set every time, so a row that leaves a state also loses its bold or
        // italic look.
        font.setBold(state == support::RegistrationState::Registered);
        font.setItalic(state == support::RegistrationState::PartlyRegistered);
        item->setFont(StateColumn, font);
    }
}

// Check marks win over the selection: with rows 0 and 2 checked and row 3 selected, the result is
// rows 0 and 2. The selection counts only when nothing is checked, and with neither the list is
// empty. Types come back in row order.
std::vector<const support::FileType*> TfFileExtensions::Chosen() const {
    const auto types = support::GameFileTypes();
    std::vector<const support::FileType*> checked;
    std::vector<const support::FileType*> selected;
    for (int row = 0; row < rows_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = rows_->topLevelItem(row);
        const support::FileType* type = &types[static_cast<size_t>(row)];
        if (item->checkState(ExtensionColumn) == Qt::Checked) checked.push_back(type);
        if (item->isSelected()) selected.push_back(type);
    }
    return checked.empty() ? selected : checked;
}

void TfFileExtensions::Register(bool add) {
    // Repeats the condition that disables the buttons, as the calls below dereference folders_.
    if (!folders_) return;
    const std::vector<const support::FileType*> types = Chosen();
    if (types.empty()) {
        status_->setText("Check or select the file types first.");
        return;
    }
    // Removal needs no program_, only the folders and the types.
    const support::RegistrationResult result =
        add ? support::RegisterFileTypes(*folders_, program_, types)
            : support::UnregisterFileTypes(*folders_, types);
    // Runs even when there were problems, so whatever part did change still reaches the databases.
    RefreshDesktopDatabases(*folders_, result, hooks_.Run);
    Refresh();

    QString names;
    // Two types "abc" and "xyz" give ".abc, .xyz". These are the types asked for, so after
    // problems the State column tells what each one reached.
    for (const support::FileType* type : types)
        names += (names.isEmpty() ? "." : ", .") + Q(type->Extension);
    status_->setText((add ? "Registered " : "Unregistered ") + names +
                     (result.Problems.empty() ? "." : " with problems."));
    // The status line only says that there were problems; their texts, one per line, go to the
    // Report hook when one is set.
    if (!result.Problems.empty() && hooks_.Report) {
        QString text;
        for (const std::string& problem : result.Problems)
            text += (text.isEmpty() ? "" : "\n") + Q(problem);
        hooks_.Report(text);
    }
}

}  // namespace tvx::app
