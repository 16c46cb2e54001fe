/*
 * Edits a list of sound events in a working copy and writes it back to the shared settings on
 * request. The constructor builds the widgets but leaves the list empty: Start has to run before
 * use, as it loads the copy and adds one row per event name. From then on a row's number is also
 * its index in the copy. The buttons change the copy through the selected rows and then redraw the
 * list, and applying compares the copy with the settings entry by entry.
 */
#include "app/dialogs/soundsdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/core/qtext.h"
#include "app/core/sounds.h"

namespace tvx::app {

// The settings and the sounds are held by reference, so both must outlive the dialog. The child
// widgets are made without a parent and get one when the outer layout takes them in.
TfSounds::TfSounds(game::SoundSettings& settings, GameSounds& sounds, Hooks hooks, QWidget* parent)
    : QDialog(parent), settings_(settings), sounds_(sounds), hooks_(std::move(hooks)) {
    setObjectName("Sounds");
    setWindowTitle("Sounds");
    events_ = new QTreeWidget;
    events_->setObjectName("Events");
    events_->setRootIsDecorated(false);
    events_->setHeaderLabels({"Event", "Sound File Name"});
    events_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    events_->setColumnWidth(0, 114);
    events_->setColumnWidth(1, 238);
    events_->header()->setStretchLastSection(true);
    connect(events_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) {
                // The file column alone previews. The row number is used directly as the index in
                // the working copy, so the list must stay unsorted.
                if (column == 1)
                    sounds_.Preview(
                        working_[static_cast<size_t>(events_->indexOfTopLevelItem(item))].File);
            });
    connect(events_, &QTreeWidget::currentItemChanged, this, [this] { ShowRows(); });

    auto button = [this](const QString& name, const QString& text, std::function<void()> run) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // An empty function gets no click handler. Sound and Music are made that way: they only
        // toggle, and Apply reads their state later.
        if (run) connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        return b;
    };
    auto* file = button("SelectFile", "Select &File...", [this] {
        if (!hooks_.AskFile) return;
        const auto chosen = hooks_.AskFile();
        if (!chosen) return;
        // Checked at once: a problem is told now, not at the next game.
        std::string problem;
        // Only the problem text matters here, so the loaded sound is dropped. The path is stored
        // below even when a problem was reported.
        GameSounds::LoadWave(*chosen, problem);
        if (!problem.empty() && hooks_.Report) hooks_.Report(chosen->string() + ": " + problem);
        for (int row : SelectedRows())
            working_[static_cast<size_t>(row)].File = *chosen;
        ShowRows();
    });
    enable_ = button("Enable", "&Disable", [this] {
        const int current = events_->currentIndex().row();
        // The focused row decides for the whole selection, so that rows do not each flip their own
        // state. With an enabled row focused and a mixed selection, every selected row ends up
        // disabled.
        const bool on = current >= 0 ? !working_[static_cast<size_t>(current)].Enabled : true;
        for (int row : SelectedRows())
            working_[static_cast<size_t>(row)].Enabled = on;
        ShowRows();
    });
    auto* preview = button("Preview", "&Preview", [this] {
        const std::vector<int> rows = SelectedRows();
        if (!rows.empty()) sounds_.Preview(working_[static_cast<size_t>(rows.front())].File);
    });
    auto* clear = button("Clear", "C&lear", [this] {
        for (int row : SelectedRows())
            working_[static_cast<size_t>(row)].File.clear();
        ShowRows();
    });
    sound_ = button("Sound", "&Sound", {});
    sound_->setCheckable(true);
    music_ = button("Music", "&Music", {});
    music_->setCheckable(true);
    // The switches say their state in words, not only by looking pressed.
    connect(sound_, &QPushButton::toggled, this,
            [this](bool on) { sound_->setText(on ? "&Sound: On" : "&Sound: Off"); });
    connect(music_, &QPushButton::toggled, this,
            [this](bool on) { music_->setText(on ? "&Music: On" : "&Music: Off"); });
    auto* apply = button("Apply", "&Apply", [this] { Apply(); });
    auto* ok = button("OK", "&OK", [this] {
        Apply();
        accept();
    });
    // Edits since the last Apply are lost with the working copy; what was applied before stays in
    // the settings.
    auto* cancel = button("Cancel", "&Cancel", [this] { reject(); });

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {file, enable_, preview, clear})
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(sound_);
    side->addWidget(music_);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(events_, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    for (QPushButton* b : {apply, ok, cancel})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(560, 380);
}

// Finds the button by the object name given in the constructor, and returns null for an unknown
// name.
QPushButton* TfSounds::Button(const QString& name) const {
    return findChild<QPushButton*>(name);
}

void TfSounds::Start() {
    // The copy must be filled before the list is touched, because a change of the current item
    // calls ShowRows, which reads it.
    working_ = settings_.Events;
    sound_->setChecked(settings_.Enabled);
    music_->setChecked(settings_.Music);
    events_->clear();
    for (const std::string_view name : game::SoundSettings::EventNames)
        events_->addTopLevelItem(new QTreeWidgetItem({Q(name), QString()}));
    events_->setCurrentItem(events_->topLevelItem(0));
    ShowRows();
}

void TfSounds::ShowRows() {
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    const QColor text = palette().color(QPalette::Text);
    for (int row = 0; row < events_->topLevelItemCount(); ++row) {
        const game::SoundSettings::Event& e = working_[static_cast<size_t>(row)];
        QTreeWidgetItem* item = events_->topLevelItem(row);
        item->setText(1, QString::fromStdString(e.File.filename().string()));
        item->setToolTip(1, QString::fromStdString(e.File.string()));
        for (int column = 0; column < 2; ++column)
            item->setForeground(column, e.Enabled ? text : grey);
    }
    // The switch shows the state of the focused row.
    const int current = events_->currentIndex().row();
    // The button names what a click will do, so an enabled row gives "Disable". Without a focused
    // row it also says "Disable".
    const bool on = current < 0 || working_[static_cast<size_t>(current)].Enabled;
    enable_->setText(on ? "&Disable" : "&Enable");
}

std::vector<int> TfSounds::SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < events_->topLevelItemCount(); ++row)
        if (events_->topLevelItem(row)->isSelected()) rows.push_back(row);
    // Without a selection the focused row stands in. The result is in ascending order, which makes
    // its first entry the topmost row for Preview, and it is empty only when nothing is focused
    // either.
    if (rows.empty() && events_->currentIndex().isValid())
        rows.push_back(events_->currentIndex().row());
    return rows;
}

void TfSounds::Apply() {
    for (size_t i = 0; i < working_.size(); ++i) {
        // The comparisons have to come before the assignment below, which makes both sides equal.
        // Switching an event on or off alone marks the list as changed but does not make the
        // sounds forget its file.
        if (working_[i] == settings_.Events[i]) continue;
        // A changed file is read again at its next use; the list is written at exit.
        if (working_[i].File != settings_.Events[i].File) sounds_.Forget(static_cast<int>(i));
        settings_.Events[i] = working_[i];
        settings_.EventsChanged = true;
    }
    settings_.Enabled = sound_->isChecked();
    settings_.Music = music_->isChecked();
}

}  // namespace tvx::app
