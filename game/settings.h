#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/levels.h"
#include "engine/options.h"
#include "rules/gamekind.h"
#include "support/clock.h"
#include "support/inifile.h"

namespace tvx::game {

// The program's settings as plain values, one struct per section of the settings file. Each
// struct lists its keys once, in `Exchange`: the same list reads (missing keys take the member's
// default) and writes. Keys the program does not know stay in the file untouched, because the
// file object keeps every section and key it loaded.
//
// Paths are kept in full; the file stores them relative to the program directory when they lie
// beneath it. A path member is empty until read: its default depends on the program directory.

using support::TDIniFile;
using Direction = TDIniFile::Direction;

// ---- Window placement ----

// Where a window stands, under a section named after the window ("fMain", "fBoard", ...).
// "Left" and "Top" are kept only by windows that remember their position, "Width" and "Height"
// only by sizeable ones. The current values serve as the defaults of a read, so the caller sets
// the centred position and the design size first.
struct WindowPlacement {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Runtime state, not stored: while maximised the normal placement is unknown, so nothing is
    // written.
    bool Maximised = false;
    bool KeepsPosition = true;
    bool Sizeable = true;

    void Read(const TDIniFile& ini, std::string_view section);
    void Write(TDIniFile& ini, std::string_view section) const;

    bool operator==(const WindowPlacement&) const = default;
};

// What a grid view keeps, in a section named after the view ("DViewM", "DView", "DViewS",
// "DViewFE"): the sorting column (-1 none) and its direction, and each column's width and
// place. Reading takes the current values as defaults; a sorting column that is out of range or
// cannot sort becomes -1.
struct GridViewSettings {
    int32_t SortBy = -1;
    bool SortBySwap = false;
    std::vector<int32_t> Widths;  // one per column
    std::vector<int32_t> Order;   // one per column

    // sortable(i): whether column i can sort.
    void Read(const TDIniFile& ini, std::string_view section,
              const std::function<bool(int)>& sortable);
    void Write(TDIniFile& ini, std::string_view section) const;

    bool operator==(const GridViewSettings&) const = default;
};

// ---- Sections ----

struct StatisticsSettings {
    uint32_t RunCount = 0;
    int64_t RunTime = 0;  // milliseconds over all runs
    uint32_t ReadCount = 0;
    int64_t ReadBytes = 0;
    uint32_t WriteCount = 0;
    int64_t WriteBytes = 0;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const StatisticsSettings&) const = default;
};

// The recently used files ("Reopen" + i) and the documents open at the end of the last run
// ("File " + i), both with their count key.
struct FileListSettings {
    int32_t ReopenLimit = 10;
    std::vector<std::filesystem::path> Reopen;
    std::vector<std::filesystem::path> OpenedFiles;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const FileListSettings&) const = default;
};

struct GameSettings {
    bool AutomaticNewGame = false;
    bool BeforeNewGame = false;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const GameSettings&) const = default;
};

struct MovesSettings {
    bool WideVariants = false;
    bool EvaluationProfile = true;
    bool TimeMove = true;
    int32_t ReplayTime = 1000;  // ms
    uint8_t Notation = 0;       // 0 automatic, up to 4
    bool Short = true;
    bool Figurine = true;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const MovesSettings&) const = default;
};

struct AnalysisSettings {
    std::filesystem::path AnalysisFile;  // default "Analysis\Analysis.dat"
    bool AnalysisSave = true;
    int32_t SaveAnalysisTime = 60000;  // ms
    bool NodesTime = false;
    bool ScoreForFirstPlayer = true;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const AnalysisSettings&) const = default;
};

struct ClockSettings {
    uint8_t Precision = 1;  // digits after the seconds, 0..3
    bool Analog = false;
    bool AutoFlag = true;
    bool RemainTime = true;
    bool TimeStrategy = true;  // key "_TimeStrategy"

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const ClockSettings&) const = default;
};

struct BoardSettings {
    uint8_t Rotated = 0;  // quarter turns 0..3
    bool SideToMove = true;
    bool Coordinates = true;
    bool EnabledSquares = true;
    bool ViewAllEnabledSquares = false;
    bool CapturedPieces = true;
    bool ActiveSquare = true;
    int32_t MouseCursor = -21;  // -21 hand, 0 default arrow, -3 cross
    int32_t Visibled0 = 16;
    int32_t Visibled1 = 16;
    bool OneClickMove = true;
    bool SlidePieces = true;
    int32_t SlideTime = 400;  // ms

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const BoardSettings&) const = default;
};

// Section "Engine": the engine options under their own names, then the program's keys.
struct EngineSettings {
    engine::EngineOptions Options;
    bool HashTable = false;
    uint32_t HashPositions = 16384;
    bool ProgramOfferDraw = true;
    bool ProgramResign = true;
    int32_t ResignScore = -900;
    uint8_t PriorityProcess = 1;       // normal
    uint8_t PriorityMainThread = 3;    // normal
    uint8_t PriorityEngineThread = 3;  // normal

    void Exchange(TDIniFile& ini, Direction direction);
    // Options compare by their values and texts.
    bool operator==(const EngineSettings& other) const;
};

// The engines of other programs the person installed: section "Engines" with their count, and
// a section "Engine N" (N from 1) for each, with its name, command line (split as a shell splits
// words, run without a shell), working folder, protocol ("uci", "usi", "xboard"), the games it
// plays (the protocol's variant names, comma-separated) and its own options as "NAME=VALUE".
struct InstalledEngine {
    std::string Name;
    std::string Command;
    std::filesystem::path Folder;
    std::string Protocol;
    std::vector<std::string> Variants;
    std::vector<std::pair<std::string, std::string>> Options;

    bool operator==(const InstalledEngine&) const = default;
};

struct InstalledEngines {
    std::vector<InstalledEngine> List;
    // The engine chosen for analysis by name; empty: the program's own engine.
    std::string AnalysisEngine;

    // The engine of that name; none when it is not installed.
    const InstalledEngine* Find(std::string_view name) const;
    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const InstalledEngines&) const = default;
};

struct BookSettings {
    bool GameECO = true;
    bool ECO = true;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const BookSettings&) const = default;
};

struct ViewSettings {
    bool Logo = true;
    bool Analysis = true;
    bool AnalysisBoard = true;
    bool Board = true;
    bool Clock = true;
    bool Comment = false;
    bool Information = false;
    bool Levels = false;
    bool Moves = true;
    bool List = true;
    bool Design = false;
    bool PGN = false;
    bool PositionSetup = false;
    bool FreeWindows = true;
    bool DelayScreen = true;
    int32_t DelayScreenTime = 400;  // ms
    bool DelaySound = true;
    int32_t DelaySoundTime = 400;  // ms

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const ViewSettings&) const = default;
};

// One fill of the board design, kept in a section of its own.
struct FillStyle {
    uint8_t Style = 0;
    uint8_t Effect = 0;
    uint32_t Color0 = 0;  // colour numbers, red in the low byte
    uint32_t Color1 = 0;
    uint8_t BorderSize = 0;

    void Exchange(TDIniFile& ini, Direction direction, std::string_view section,
                  const FillStyle& defaults);
    bool operator==(const FillStyle&) const = default;
};

// The board design: nine fills, each in the section of its name.
struct BoardDesignSettings {
    static constexpr int FillCount = 9;
    static const std::array<std::string_view, FillCount> SectionNames;
    // Background, DarkSquare, LightSquare, HighlitedSquare, LastMoveColor, ssMeOk, ssMeThe,
    // ssSomeTo, ssTheTo.
    static const std::array<FillStyle, FillCount>& Defaults();

    std::array<FillStyle, FillCount> Fills = Defaults();

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const BoardDesignSettings&) const = default;
};

// The pieces of the board design, section "Piece Set".
struct PieceSetSettings {
    bool GridLines = false;
    // Indexed by game kind; None has no piece file and no key.
    std::array<std::filesystem::path, rules::GameKindCount> PieceFiles;
    // Light pieces, dark pieces, their outline and the fill of a neutral piece; the last is the
    // channel-wise average of the default light and dark squares.
    std::array<uint32_t, 4> PieceColors = {0xF5FDF3, 0x131313, 0x131313, 0xC7C8B3};
    int32_t PieceScale = 80;  // per cent
    bool PieceShadows = true;
    bool PieceRounded = true;
    bool LastMoveArrow = true;

    // The stored default of a kind's piece file ("Graphics\Chess\Ftoz.png"); empty for None.
    static std::string DefaultPieceFile(rules::GameKind kind);

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const PieceSetSettings&) const = default;
};

// Section "Sounds": the two switches. The per-event keys belong to the sounds dialog.
struct SoundSettings {
    // The sound events in their numbering; each name is also its settings key.
    static constexpr std::array<std::string_view, 14> EventNames = {
        "Warning",    "New Game", "Move",    "Capture", "Castle", "Question", "Resign",
        "Draw Offer", "Draw",     "No Draw", "Win",     "Tick",   "Time Up",  "Set Clock"};
    struct Event {
        std::filesystem::path File;  // empty: no file (the "Warning" event beeps)
        bool Enabled = true;
        bool operator==(const Event&) const = default;
    };

    bool Enabled = true;
    bool Music = true;
    // Read at start-up with their defaults (the program folder's "Sounds/" + name + ".wav");
    // written only when EventsChanged (the Sounds dialog changed them during the run).
    std::array<Event, 14> Events{};
    bool EventsChanged = false;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const SoundSettings&) const = default;
};

// Section "Print": the file name and the print dialog's switches.
struct PrintSettings {
    std::string FileName;
    bool GIn = true;
    bool Dia = true;
    bool Mov = true;
    bool Tim = true;
    bool Ovr = false;

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const PrintSettings&) const = default;
};

// The new-game dialog's choices: the selected kind (section "New", key "GameType") and one
// rule set per kind 0..6 in section "New" + kind name ("New" itself for kind 0).
struct NewGameSettings {
    rules::GameKind GameType = rules::GameKind::Draughts;
    std::array<rules::TGameOpt, rules::GameKindCount> Options = DefaultOptions();

    static std::string SectionOf(rules::GameKind kind);
    // Each kind's standard rule set.
    static std::array<rules::TGameOpt, rules::GameKindCount> DefaultOptions();

    void Exchange(TDIniFile& ini, Direction direction);
    bool operator==(const NewGameSettings&) const = default;
};

// ---- Run statistics and the run log ----

// What the run statistics need from outside: the run log file, a millisecond clock for the run
// time and the local date and time of the log lines. Tests replace the clocks.
struct RunEnvironment {
    std::filesystem::path RunLog;  // empty: no run log
    std::function<int64_t()> Milliseconds = support::SteadyMilliseconds;
    std::function<std::string()> LocalDateTime = CurrentLocalDateTime;
    // A line added to the run log after the start line (the settings location note); empty for
    // none.
    std::string StartNote;

    // "YYYY-MM-DD hh:mm:ss" in local time.
    static std::string CurrentLocalDateTime();
};

// Appends one line ending in CR LF to the run log; false when it could not be written.
bool AppendRunLogLine(const std::filesystem::path& runLog, std::string_view line);

// ---- All settings ----

struct Settings {
    StatisticsSettings Statistics;
    FileListSettings Files;
    WindowPlacement MainWindow;  // section "fMain"
    GameSettings Game;
    MovesSettings Moves;
    AnalysisSettings Analysis;
    ClockSettings Clock;
    BoardSettings Board;
    EngineSettings Engine;
    InstalledEngines Engines;
    BookSettings Book;
    ViewSettings View;
    BoardDesignSettings Design;
    PieceSetSettings Pieces;
    SoundSettings Sounds;
    PrintSettings Print;
    NewGameSettings NewGame;
    // Levels0 (player 1), Levels1 (player 2), Levels2 (the common level).
    std::array<engine::Level, 3> Levels = {engine::DefaultLevel(), engine::DefaultLevel(),
                                           engine::DefaultLevel()};
    // The run's start on the environment's millisecond clock, noted by ReadMain.
    int64_t RunStart = 0;

    // Start-up: logs the start ("S" + tab + local date and time), reads the statistics and counts
    // the run, notes the start time, then reads the file lists, the main window's placement,
    // Game, Moves, Analysis, Clock, Board, Engine, Book, View and the board design, then the
    // sounds. The levels are not read here.
    void ReadMain(TDIniFile& ini, const RunEnvironment& environment);
    // Shut-down and "Save Settings": adds the run time since the start (and moves the start to
    // now, so a second save does not count the same time twice), logs "F" + tab + local date and
    // time, writes the same sections in the same order, then the three level sections and the
    // sounds.
    void WriteMain(TDIniFile& ini, const RunEnvironment& environment);
    // The print and new-game dialogs' sections, read when they are created and written at exit.
    void ReadDialogs(TDIniFile& ini);
    void WriteDialogs(TDIniFile& ini);
    // Reset to the default level and then take the stored keys (a new game without a template).
    void ReadLevels(const TDIniFile& ini);
    void WriteLevels(TDIniFile& ini) const;

    // Every stored value compares; RunStart does not.
    bool operator==(const Settings& other) const;
};

// ---- Where the settings file lives ----

struct SettingsLocation {
    std::filesystem::path File;    // the settings file
    std::filesystem::path RunLog;  // the run log, beside it
    // Where the program writes its own files (Analysis/, Data/F/, Data/Numbers/): the program
    // folder, or the user's data folder when the program folder is not writable.
    std::filesystem::path DataFolder;
    bool Fallback = false;  // the program folder was not writable
    // For the run log when the fallback is used; empty otherwise.
    std::string Note;
};

// True when a file can be created in the folder (tried with a scratch file that is removed).
bool FolderWritable(const std::filesystem::path& folder);

// "tavlix.ini" and "tavlix.log" in the program folder when it is writable; otherwise in
// "$XDG_CONFIG_HOME/tavlix" (an unset, empty or relative XDG_CONFIG_HOME means
// "$HOME/.config"), which is created when missing, and the program's own files in
// "$XDG_DATA_HOME/tavlix" (likewise "$HOME/.local/share"), created with its Analysis folder.
// Without any usable home folder the program folder stays in use. `environment` gives a
// variable's value or nothing.
SettingsLocation LocateSettings(
    const std::filesystem::path& programDirectory,
    const std::function<std::optional<std::string>(const char*)>& environment,
    const std::function<bool(const std::filesystem::path&)>& writable = FolderWritable);
// The same with the process environment.
SettingsLocation LocateSettings(const std::filesystem::path& programDirectory);

}  // namespace tvx::game
