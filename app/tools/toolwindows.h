#pragma once

// The tool windows room of the desktop program: their framework (this file: free or docked
// windows, their places and the View sets) and the windows themselves: analysis, move list,
// clock, moves, game info, games list, commentary and position setup.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <array>
#include <functional>

class QMainWindow;
class QWidget;

namespace tvx::support {
class TDIniFile;
}

namespace tvx::app {

// The tool windows the View menu lists, in its order.
enum class ToolId {
    Games,
    GameInfo,
    GameMoves,
    MoveList,
    PositionSetup,
    Clock,
    Board,
    AnalysisBoard,
    Analysis,
    Comment,
};
inline constexpr int ToolCount = 10;

// What the framework knows of a tool window: its caption, the section its placement is kept
// under, its design size and how to make its content. A window whose content cannot be made
// yet (none registered) is not available: its View item stays disabled.
struct ToolWindowInfo {
    QString Caption;
    QString Section;
    QSize DesignSize{400, 300};
    std::function<QWidget*()> Create;
};

// The tool windows of the main window. Each is made on first use. With "Free Windows" on every
// tool window is a top-level tool window of its own, with its caption, so the desktop's window
// list sees it; off, it is docked inside the main window. A window keeps its place under its
// section of the settings: read when it is made, written whenever it is hidden or closed and at
// shut-down.
class ToolWindows : public QObject {
    Q_OBJECT

  public:
    ToolWindows(QMainWindow& main, support::TDIniFile& ini);

    bool FreeWindows = true;

    // The static description of every View window: captions and sections.
    static ToolWindowInfo Describe(ToolId id);

    void Register(ToolId id, std::function<QWidget*()> create);
    bool Available(ToolId id) const;
    bool Exists(ToolId id) const;
    bool IsVisible(ToolId id) const;
    // Shows or hides a window, making it on first use.
    void SetVisible(ToolId id, bool visible);
    // The window's frame (made on first use).
    QWidget* Frame(ToolId id);
    // Places a window (Default Layout).
    void Place(ToolId id, const QRect& geometry);
    // Writes the placement of every window made.
    void WritePlacements();

  signals:
    // The window was shown or hidden, also by its own close button.
    void VisibilityChanged(tvx::app::ToolId id, bool visible);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        ToolWindowInfo Info;
        QPointer<QWidget> Frame;
    };
    static int Index(ToolId id) { return static_cast<int>(id); }
    void WritePlacement(const Entry& entry);

    QMainWindow& main_;
    support::TDIniFile& ini_;
    std::array<Entry, ToolCount> entries_;
};

}  // namespace tvx::app
