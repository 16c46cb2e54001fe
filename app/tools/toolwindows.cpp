/*
 * Makes each tool window on demand from a creation function handed to Register and wraps its
 * content in a frame, free or docked. Frame does the making and SetVisible goes through it to show
 * a window, while Place and the queries leave an unmade window unmade. All of them share the
 * entries_ table, indexed by ToolId. An event filter on each frame reports showing and hiding
 * through VisibilityChanged and saves the placement on hiding. Register has to come before the
 * first use of a window, since Frame gives null without a creation function.
 */
#include "app/tools/toolwindows.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

#include "game/settings.h"

namespace tvx::app {

// Both references are kept, so the main window and the settings have to outlive this object.
ToolWindows::ToolWindows(QMainWindow& main, support::TDIniFile& ini) : main_(main), ini_(ini) {
    for (int i = 0; i < ToolCount; ++i)
        entries_[static_cast<size_t>(i)].Info = Describe(ToolId(i));
}

// Section serves both as the settings section and as the frame's object name, so changing one here
// loses the place stored under the old name.
ToolWindowInfo ToolWindows::Describe(ToolId id) {
    switch (id) {
        case ToolId::Games:
            return {"Games", "fPGN", {600, 300}, {}};
        case ToolId::GameInfo:
            return {"Game Info", "fGameInfo", {400, 360}, {}};
        case ToolId::GameMoves:
            return {"Moves", "fMoves", {300, 400}, {}};
        case ToolId::MoveList:
            return {"Move List", "fNextMove", {380, 400}, {}};
        case ToolId::PositionSetup:
            return {"Position Setup", "fPosition", {360, 420}, {}};
        case ToolId::Clock:
            return {"Clock", "fClock", {300, 160}, {}};
        case ToolId::Board:
            return {"Board", "fBoard", {480, 480}, {}};
        case ToolId::AnalysisBoard:
            return {"Analysis Board", "fABoard", {320, 320}, {}};
        case ToolId::Analysis:
            return {"Analysis", "fAnalys", {600, 300}, {}};
        case ToolId::Comment:
            return {"Commentary", "fComment", {360, 300}, {}};
    }
    return {};
}

// A later call replaces the creation function, but a frame already made keeps its content.
void ToolWindows::Register(ToolId id, std::function<QWidget*()> create) {
    entries_[static_cast<size_t>(Index(id))].Info.Create = std::move(create);
}

bool ToolWindows::Available(ToolId id) const {
    return static_cast<bool>(entries_[static_cast<size_t>(Index(id))].Info.Create);
}

// The QPointer turns null when Qt deletes the frame, so a destroyed window counts as unmade and
// the next call of Frame makes a new one.
bool ToolWindows::Exists(ToolId id) const {
    return !entries_[static_cast<size_t>(Index(id))].Frame.isNull();
}

bool ToolWindows::IsVisible(ToolId id) const {
    const Entry& entry = entries_[static_cast<size_t>(Index(id))];
    return !entry.Frame.isNull() && entry.Frame->isVisible();
}

QWidget* ToolWindows::Frame(ToolId id) {
    Entry& entry = entries_[static_cast<size_t>(Index(id))];
    if (!entry.Frame.isNull() || !entry.Info.Create) return entry.Frame;
    QWidget* content = entry.Info.Create();
    QWidget* frame;
    // FreeWindows is read when the frame is made; changing it later does not turn an existing
    // frame into the other kind.
    if (FreeWindows) {
        // Qt::Tool makes it a window of its own although it has a parent; the parent still deletes
        // it.
        frame = new QWidget(&main_, Qt::Tool);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    } else {
        auto* dock = new QDockWidget(entry.Info.Caption, &main_);
        dock->setWidget(content);
        main_.addDockWidget(Qt::BottomDockWidgetArea, dock);
        frame = dock;
    }
    frame->setObjectName(entry.Info.Section);
    frame->setWindowTitle(entry.Info.Caption);
    // The design size centred on the screen, unless the settings know better.
    game::WindowPlacement placement;
    const QRect screen = QGuiApplication::primaryScreen() != nullptr
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    placement.Width = entry.Info.DesignSize.width();
    placement.Height = entry.Info.DesignSize.height();
    // Without a screen, a 600 by 300 window gets Left (1024 - 600) / 2 = 212 and Top (768 - 300) /
    // 2 = 234.
    placement.Left = screen.left() + (screen.width() - placement.Width) / 2;
    placement.Top = screen.top() + (screen.height() - placement.Height) / 2;
    placement.Read(ini_, entry.Info.Section.toStdString());
    // A dock gets its place from the main window's layout. The lower bounds keep a free window
    // visible when the stored size is tiny or negative.
    if (FreeWindows) {
        frame->resize(std::max(80, placement.Width), std::max(60, placement.Height));
        frame->move(placement.Left, placement.Top);
    }
    frame->installEventFilter(this);
    entry.Frame = frame;
    return frame;
}

void ToolWindows::SetVisible(ToolId id, bool visible) {
    // Hiding must not make a window that was never used.
    if (!visible && !Exists(id)) return;
    QWidget* frame = Frame(id);
    if (frame == nullptr) return;
    frame->setVisible(visible);
}

void ToolWindows::Place(ToolId id, const QRect& geometry) {
    Entry& entry = entries_[static_cast<size_t>(Index(id))];
    if (entry.Frame.isNull() || !FreeWindows) return;
    entry.Frame->resize(geometry.size());
    entry.Frame->move(geometry.topLeft());
}

void ToolWindows::WritePlacement(const Entry& entry) {
    if (entry.Frame.isNull()) return;
    game::WindowPlacement placement;
    // x() and y() include the window's border while geometry() leaves it out. That matches move()
    // and resize() in Frame, so a window does not drift each time it is saved and restored.
    const QRect frame = entry.Frame->geometry();
    placement.Left = entry.Frame->x();
    placement.Top = entry.Frame->y();
    placement.Width = frame.width();
    placement.Height = frame.height();
    placement.Maximised = entry.Frame->isMaximized();
    placement.Write(ini_, entry.Info.Section.toStdString());
}

void ToolWindows::WritePlacements() {
    for (const Entry& entry : entries_)
        WritePlacement(entry);
}

bool ToolWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        for (int i = 0; i < ToolCount; ++i) {
            const Entry& entry = entries_[static_cast<size_t>(i)];
            if (entry.Frame.data() != watched) continue;
            const bool visible = event->type() == QEvent::Show;
            // The entry is saved before the signal, so a receiver finds the settings already up to
            // date.
            if (!visible) WritePlacement(entry);
            emit VisibilityChanged(ToolId(i), visible);
        }
    }
    // The base class returns false, so the frame still handles the event itself.
    return QObject::eventFilter(watched, event);
}

}  // namespace tvx::app
