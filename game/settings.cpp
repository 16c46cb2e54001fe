/*
 * Moves the program's settings between memory and an INI file and picks the folder that file lives
 * in. A section type has one Exchange for both directions, so its key names and defaults are
 * spelled once; range checks run on reading. Window placements and grid views have separate Read
 * and Write methods, with the current value as fallback. Settings runs the sections in turn:
 * ReadMain counts the run and notes its start, WriteMain adds the elapsed time before storing it.
 * ReadMain does not load the levels but WriteMain stores them, so ReadLevels has to come before
 * the first WriteMain.
 */
#include "game/settings.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace tvx::game {

namespace fs = std::filesystem;

namespace {

constexpr bool Reading(Direction direction) {
    return direction == Direction::Read;
}

// A path key: read expands the stored text (or the stored default), write stores the path
// relative to the program directory when it lies beneath it.
void ExchangePath(TDIniFile& ini, Direction direction, std::string_view section,
                  std::string_view key, fs::path& value, std::string_view defaultStored) {
    // The default matters only on reading; a write hands over the path alone.
    if (Reading(direction))
        value = ini.ReadPath(section, key, defaultStored);
    else
        ini.WritePath(section, key, value);
}

void ExchangeColour(TDIniFile& ini, Direction direction, std::string_view section,
                    std::string_view key, uint32_t& value, uint32_t defaultValue) {
    if (Reading(direction))
        value = ini.ReadColour(section, key, defaultValue);
    else
        ini.WriteColour(section, key, value);
}

// A numbered list of paths under a count key. On reading, the count is held to 0..limit and
// entries that come out empty (a missing key) are dropped.
void ExchangePathList(TDIniFile& ini, Direction direction, std::string_view section,
                      std::string_view countKey, std::string_view prefix,
                      std::vector<fs::path>& list, int32_t limit) {
    // On a write this is the number stored; on a read Exchange replaces it with the number from
    // the file.
    int32_t count = static_cast<int32_t>(list.size());
    ini.Exchange(direction, section, countKey, count, 0);
    if (Reading(direction)) {
        // The inner max keeps the upper bound from falling below 0, which std::clamp requires. A
        // limit of 5 turns a stored 12 into 5, and a limit of -3 gives the range 0..0 and so an
        // empty list.
        count = std::clamp(count, 0, std::max(limit, 0));
        list.clear();
        // Keys count from 0: a count of 2 with the prefix "File " reads "File 0" and "File 1". The
        // loop follows count and not the list size, so a missing key in the middle does not end
        // it; later entries just move up.
        for (int32_t i = 0; i < count; ++i) {
            fs::path path;
            ExchangePath(ini, direction, section, std::string(prefix) + std::to_string(i), path,
                         {});
            if (!path.empty()) list.push_back(std::move(path));
        }
    } else {
        // Keys that an earlier, longer list left beyond the new count are not removed here. A read
        // ignores them, because it stops at the stored count.
        for (int32_t i = 0; i < count; ++i)
            ExchangePath(ini, direction, section, std::string(prefix) + std::to_string(i),
                         list[static_cast<size_t>(i)], {});
    }
}

// The most documents the "Opened Files" list reopens, a guard against a damaged count.
constexpr int32_t MaxOpenedFiles = 1000;

// The fill defaults of the board design, in the order of the section names.
constexpr FillStyle Fill(uint8_t style, uint8_t effect, uint32_t colour0, uint32_t colour1 = 0) {
    // BorderSize is not set here, so the board design's default for it is whatever FillStyle
    // itself starts with.
    FillStyle fill;
    fill.Style = style;
    fill.Effect = effect;
    fill.Color0 = colour0;
    fill.Color1 = colour1;
    return fill;
}

}  // namespace

// ---- Window placement ----

void WindowPlacement::Read(const TDIniFile& ini, std::string_view section) {
    // The present values serve as defaults, so a missing key leaves its field unchanged. The
    // caller sets the starting placement and both flags before reading.
    if (KeepsPosition) {
        Left = ini.ReadInt32(section, "Left", Left);
        Top = ini.ReadInt32(section, "Top", Top);
    }
    if (Sizeable) {
        Width = ini.ReadInt32(section, "Width", Width);
        Height = ini.ReadInt32(section, "Height", Height);
    }
}

void WindowPlacement::Write(TDIniFile& ini, std::string_view section) const {
    // A maximised window writes nothing, so the bounds stored earlier stay in the file instead of
    // being replaced by those of the maximised state.
    if (Maximised) return;
    if (KeepsPosition) {
        ini.WriteInteger(section, "Left", Left);
        ini.WriteInteger(section, "Top", Top);
    }
    if (Sizeable) {
        ini.WriteInteger(section, "Width", Width);
        ini.WriteInteger(section, "Height", Height);
    }
}

void GridViewSettings::Read(const TDIniFile& ini, std::string_view section,
                            const std::function<bool(int)>& sortable) {
    SortBy = ini.ReadInt32(section, "SortBy", SortBy);
    const int columns = static_cast<int>(Widths.size());
    // -1 means no sort column. With 5 columns, a stored 5 or -2 becomes -1, and a stored 2
    // survives only if sortable(2) agrees. An empty sortable function rejects all columns, and the
    // test for it comes first because calling an empty std::function throws.
    if (SortBy < -1 || SortBy >= columns || (SortBy >= 0 && (!sortable || !sortable(SortBy)))) {
        SortBy = -1;
    }
    SortBySwap = ini.ReadBool(section, "SortBySwap", SortBySwap);
    // The vector sizes decide how many keys are read, so Widths and Order must be sized for the
    // grid before this call. An entry without a key keeps its present value.
    for (size_t i = 0; i < Widths.size(); ++i)
        Widths[i] = ini.ReadInt32(section, "Width" + std::to_string(i), Widths[i]);
    for (size_t i = 0; i < Order.size(); ++i)
        Order[i] = ini.ReadInt32(section, "Order" + std::to_string(i), Order[i]);
}

void GridViewSettings::Write(TDIniFile& ini, std::string_view section) const {
    ini.WriteInteger(section, "SortBy", SortBy);
    ini.WriteBool(section, "SortBySwap", SortBySwap);
    // The key numbers are the vector indices, as in Read, so inserting a column in the middle
    // would make widths already stored apply to different columns.
    for (size_t i = 0; i < Widths.size(); ++i)
        ini.WriteInteger(section, "Width" + std::to_string(i), Widths[i]);
    for (size_t i = 0; i < Order.size(); ++i)
        ini.WriteInteger(section, "Order" + std::to_string(i), Order[i]);
}

// ---- Sections ----

void StatisticsSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Statistics";
    // A default-constructed object supplies the defaults, so they stay in the type's own
    // initialisers and a changed default needs no edit here. The other sections work the same way.
    const StatisticsSettings d;
    ini.Exchange(direction, S, "RunCount", RunCount, d.RunCount);
    ini.Exchange(direction, S, "RunTime", RunTime, d.RunTime);
    ini.Exchange(direction, S, "ReadCount", ReadCount, d.ReadCount);
    ini.Exchange(direction, S, "ReadBytes", ReadBytes, d.ReadBytes);
    ini.Exchange(direction, S, "WriteCount", WriteCount, d.WriteCount);
    ini.Exchange(direction, S, "WriteBytes", WriteBytes, d.WriteBytes);
}

void FileListSettings::Exchange(TDIniFile& ini, Direction direction) {
    const FileListSettings d;
    // The limit has to be exchanged before the list, since the next call uses it to bound the
    // count on reading. On a write the list is stored in full, whatever the limit says.
    ini.Exchange(direction, "Reopen", "ReopenLimit", ReopenLimit, d.ReopenLimit);
    ExchangePathList(ini, direction, "Reopen", "ReopenCount", "Reopen", Reopen, ReopenLimit);
    ExchangePathList(ini, direction, "Opened Files", "Count", "File ", OpenedFiles, MaxOpenedFiles);
}

void GameSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Game";
    const GameSettings d;
    ini.Exchange(direction, S, "AutomaticNewGame", AutomaticNewGame, d.AutomaticNewGame);
    ini.Exchange(direction, S, "BeforeNewGame", BeforeNewGame, d.BeforeNewGame);
}

void MovesSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Moves";
    const MovesSettings d;
    ini.Exchange(direction, S, "WideVariants", WideVariants, d.WideVariants);
    ini.Exchange(direction, S, "EvaluationProfile", EvaluationProfile, d.EvaluationProfile);
    ini.Exchange(direction, S, "TimeMove", TimeMove, d.TimeMove);
    ini.Exchange(direction, S, "ReplayTime", ReplayTime, d.ReplayTime);
    ini.Exchange(direction, S, "Notation", Notation, d.Notation);
    ini.Exchange(direction, S, "Short", Short, d.Short);
    ini.Exchange(direction, S, "Figurine", Figurine, d.Figurine);
    // A notation number above 4 falls back to the default, so a stored 7 is treated like a missing
    // key. A write stores the number as it is held.
    if (Reading(direction) && Notation > 4) Notation = d.Notation;
}

void AnalysisSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Analysis";
    const AnalysisSettings d;
    ExchangePath(ini, direction, S, "AnalysisFile", AnalysisFile, "Analysis\\Analysis.dat");
    ini.Exchange(direction, S, "AnalysisSave", AnalysisSave, d.AnalysisSave);
    ini.Exchange(direction, S, "SaveAnalysisTime", SaveAnalysisTime, d.SaveAnalysisTime);
    ini.Exchange(direction, S, "NodesTime", NodesTime, d.NodesTime);
    ini.Exchange(direction, S, "ScoreForFirstPlayer", ScoreForFirstPlayer, d.ScoreForFirstPlayer);
}

void ClockSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Clock";
    const ClockSettings d;
    ini.Exchange(direction, S, "Precision", Precision, d.Precision);
    ini.Exchange(direction, S, "Analog", Analog, d.Analog);
    ini.Exchange(direction, S, "AutoFlag", AutoFlag, d.AutoFlag);
    ini.Exchange(direction, S, "RemainTime", RemainTime, d.RemainTime);
    // The key has a leading underscore that the field lacks. Changing the key would lose the value
    // in existing files.
    ini.Exchange(direction, S, "_TimeStrategy", TimeStrategy, d.TimeStrategy);
    // Too large a precision is capped and not reset to the default: a stored 9 becomes 3.
    if (Reading(direction) && Precision > 3) Precision = 3;
}

void BoardSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Board";
    const BoardSettings d;
    // The value is masked at the end of a read, so a stored 6 becomes 2 and a stored 4 becomes 0.
    ini.Exchange(direction, S, "Rotated", Rotated, d.Rotated);
    ini.Exchange(direction, S, "SideToMove", SideToMove, d.SideToMove);
    ini.Exchange(direction, S, "Coordinates", Coordinates, d.Coordinates);
    ini.Exchange(direction, S, "EnabledSquares", EnabledSquares, d.EnabledSquares);
    ini.Exchange(direction, S, "ViewAllEnabledSquares", ViewAllEnabledSquares,
                 d.ViewAllEnabledSquares);
    ini.Exchange(direction, S, "CapturedPieces", CapturedPieces, d.CapturedPieces);
    ini.Exchange(direction, S, "ActiveSquare", ActiveSquare, d.ActiveSquare);
    ini.Exchange(direction, S, "MouseCursor", MouseCursor, d.MouseCursor);
    ini.Exchange(direction, S, "Visibled0", Visibled0, d.Visibled0);
    ini.Exchange(direction, S, "Visibled1", Visibled1, d.Visibled1);
    ini.Exchange(direction, S, "OneClickMove", OneClickMove, d.OneClickMove);
    ini.Exchange(direction, S, "SlidePieces", SlidePieces, d.SlidePieces);
    ini.Exchange(direction, S, "SlideTime", SlideTime, d.SlideTime);
    // Quarter turns: any stored number counts modulo a full turn.
    if (Reading(direction)) Rotated &= 3;
}

void EngineSettings::Exchange(TDIniFile& ini, Direction direction) {
    // The section name comes from the engine code's own constant, so a key added here must not
    // collide with a name used for an engine option there.
    static constexpr std::string_view S = engine::OptionSection;
    const EngineSettings d;
    if (Reading(direction)) {
        // Missing option keys give the option's default, not the value held before.
        Options.ResetOptions();
        Options.Read(ini);
    } else {
        Options.Write(ini);
    }
    ini.Exchange(direction, S, "HashTable", HashTable, d.HashTable);
    ini.Exchange(direction, S, "HashPositions", HashPositions, d.HashPositions);
    ini.Exchange(direction, S, "ProgramOfferDraw", ProgramOfferDraw, d.ProgramOfferDraw);
    ini.Exchange(direction, S, "ProgramResign", ProgramResign, d.ProgramResign);
    ini.Exchange(direction, S, "ResignScore", ResignScore, d.ResignScore);
    ini.Exchange(direction, S, "PriorityProcess", PriorityProcess, d.PriorityProcess);
    ini.Exchange(direction, S, "PriorityMainThread", PriorityMainThread, d.PriorityMainThread);
    ini.Exchange(direction, S, "PriorityEngineThread", PriorityEngineThread,
                 d.PriorityEngineThread);
}

// Options are compared one by one, both by number and by text, before the plain fields. The
// comparison is written out by hand, so a new field must be added to it or a change in that field
// will go unnoticed.
bool EngineSettings::operator==(const EngineSettings& other) const {
    for (int i = 0; i < engine::OptionCount; ++i) {
        if (Options[i].Value != other.Options[i].Value) return false;
        if (Options[i].Text != other.Options[i].Text) return false;
    }
    return HashTable == other.HashTable && HashPositions == other.HashPositions &&
           ProgramOfferDraw == other.ProgramOfferDraw && ProgramResign == other.ProgramResign &&
           ResignScore == other.ResignScore && PriorityProcess == other.PriorityProcess &&
           PriorityMainThread == other.PriorityMainThread &&
           PriorityEngineThread == other.PriorityEngineThread;
}

void BookSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Book";
    const BookSettings d;
    ini.Exchange(direction, S, "GameECO", GameECO, d.GameECO);
    ini.Exchange(direction, S, "ECO", ECO, d.ECO);
}

void ViewSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "View";
    const ViewSettings d;
    ini.Exchange(direction, S, "Logo", Logo, d.Logo);
    ini.Exchange(direction, S, "Analysis", Analysis, d.Analysis);
    ini.Exchange(direction, S, "AnalysisBoard", AnalysisBoard, d.AnalysisBoard);
    ini.Exchange(direction, S, "Board", Board, d.Board);
    ini.Exchange(direction, S, "Clock", Clock, d.Clock);
    ini.Exchange(direction, S, "Comment", Comment, d.Comment);
    ini.Exchange(direction, S, "Information", Information, d.Information);
    ini.Exchange(direction, S, "Levels", Levels, d.Levels);
    ini.Exchange(direction, S, "Moves", Moves, d.Moves);
    ini.Exchange(direction, S, "List", List, d.List);
    ini.Exchange(direction, S, "Design", Design, d.Design);
    ini.Exchange(direction, S, "PGN", PGN, d.PGN);
    ini.Exchange(direction, S, "PositionSetup", PositionSetup, d.PositionSetup);
    ini.Exchange(direction, S, "FreeWindows", FreeWindows, d.FreeWindows);
    ini.Exchange(direction, S, "DelayScreen", DelayScreen, d.DelayScreen);
    ini.Exchange(direction, S, "DelayScreenTime", DelayScreenTime, d.DelayScreenTime);
    ini.Exchange(direction, S, "DelaySound", DelaySound, d.DelaySound);
    ini.Exchange(direction, S, "DelaySoundTime", DelaySoundTime, d.DelaySoundTime);
}

// The caller passes the defaults in, because the same type serves several sections that each start
// with a different look.
void FillStyle::Exchange(TDIniFile& ini, Direction direction, std::string_view section,
                         const FillStyle& defaults) {
    ini.Exchange(direction, section, "Style", Style, defaults.Style);
    ini.Exchange(direction, section, "Effect", Effect, defaults.Effect);
    ExchangeColour(ini, direction, section, "Color0", Color0, defaults.Color0);
    ExchangeColour(ini, direction, section, "Color1", Color1, defaults.Color1);
    ini.Exchange(direction, section, "BorderSize", BorderSize, defaults.BorderSize);
}

// The position in this array ties a section to its entry in Fills and in Defaults, so all three
// must be reordered together. The spellings, "HighlitedSquare" included, are the names in the
// file; altering one would cut off the values already stored under it.
const std::array<std::string_view, BoardDesignSettings::FillCount>
    BoardDesignSettings::SectionNames = {"Background",      "DarkSquare",    "LightSquare",
                                         "HighlitedSquare", "LastMoveColor", "ssMeOk",
                                         "ssMeThe",         "ssSomeTo",      "ssTheTo"};

const std::array<FillStyle, BoardDesignSettings::FillCount>& BoardDesignSettings::Defaults() {
    // Built on the first call and then shared, so the returned reference stays valid for the rest
    // of the run. The order is that of SectionNames: the fourth entry, the only one given a second
    // colour, belongs to "HighlitedSquare".
    static const std::array<FillStyle, FillCount> defaults = {
        Fill(0, 16, 0x4E523C), Fill(0, 16, 0xA1A379),
        Fill(0, 16, 0xEEEEEE), Fill(8, 4, 0xFF0000, 0x800000),
        Fill(0, 0, 0),         Fill(0, 6, 0x00FF00),
        Fill(0, 6, 0),         Fill(0, 6, 0x00FFFF),
        Fill(0, 6, 0x008000)};
    return defaults;
}

// Here the index selects the section and the keys are the same in each, unlike the types above
// that keep their keys in one fixed section.
void BoardDesignSettings::Exchange(TDIniFile& ini, Direction direction) {
    for (size_t i = 0; i < Fills.size(); ++i)
        Fills[i].Exchange(ini, direction, SectionNames[i], Defaults()[i]);
}

// Builds the path in the form used in the file, with backslashes: "Graphics", then the kind's name
// as folder, then the file chosen below. GameKind::None has no pieces and gives an empty string.
std::string PieceSetSettings::DefaultPieceFile(rules::GameKind kind) {
    std::string_view file;
    // There is no default label, so GCC and Clang can warn (-Wswitch) when a kind is added to the
    // enum without a case here.
    switch (kind) {
        case rules::GameKind::Draughts:
            file = "Circle.png";
            break;
        case rules::GameKind::Chess:
            file = "Ftoz.png";
            break;
        case rules::GameKind::Shogi:
            file = "Shogi.png";
            break;
        case rules::GameKind::Gomoku:
            file = "Gomoku.png";
            break;
        case rules::GameKind::Jungle:
            file = "Book.jpg";
            break;
        case rules::GameKind::Explosion:
            file = "Explosion.png";
            break;
        case rules::GameKind::None:
            return {};
    }
    return "Graphics\\" + std::string(rules::KindName(kind)) + "\\" + std::string(file);
}

void PieceSetSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Piece Set";
    const PieceSetSettings d;
    ini.Exchange(direction, S, "GridLines", GridLines, d.GridLines);
    // Index 0 is skipped, so PieceFiles[0] is neither read nor written. The key is built from the
    // kind's name, which means that renaming a kind also renames its key.
    for (int k = 1; k < rules::GameKindCount; ++k) {
        const auto kind = static_cast<rules::GameKind>(k);
        ExchangePath(ini, direction, S, std::string(rules::KindName(kind)) + "PieceFileName",
                     PieceFiles[static_cast<size_t>(k)], DefaultPieceFile(kind));
    }
    for (size_t i = 0; i < PieceColors.size(); ++i)
        ExchangeColour(ini, direction, S, "PieceColor" + std::to_string(i), PieceColors[i],
                       d.PieceColors[i]);
    ini.Exchange(direction, S, "PieceScale", PieceScale, d.PieceScale);
    ini.Exchange(direction, S, "PieceShadows", PieceShadows, d.PieceShadows);
    ini.Exchange(direction, S, "PieceRounded", PieceRounded, d.PieceRounded);
    ini.Exchange(direction, S, "LastMoveArrow", LastMoveArrow, d.LastMoveArrow);
}

void SoundSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Sounds";
    const SoundSettings d;
    ini.Exchange(direction, S, "Enabled", Enabled, d.Enabled);
    ini.Exchange(direction, S, "Music", Music, d.Music);
    // The two switches above are always stored, but the event keys are written only once
    // EventsChanged is set. Code that edits Events must set that flag or the edit will not reach
    // the file.
    if (direction == Direction::Write && !EventsChanged) return;
    for (size_t i = 0; i < EventNames.size(); ++i) {
        const std::string name(EventNames[i]);
        Event& e = Events[i];
        if (direction == Direction::Read) {
            // The first event has no default sound. For the others the file is derived from the
            // event's name, so an event called X would default to "Sounds/X.wav".
            const std::string defaultFile = i == 0 ? std::string() : "Sounds/" + name + ".wav";
            e.File = ini.ReadPath(S, name, defaultFile);
        } else {
            ini.WritePath(S, name, e.File);
        }
        // The switch sits beside the file under the event's name with " Enabled" appended. An
        // event without this key counts as enabled.
        ini.Exchange(direction, S, name + " Enabled", e.Enabled, true);
    }
}

void PrintSettings::Exchange(TDIniFile& ini, Direction direction) {
    static constexpr std::string_view S = "Print";
    const PrintSettings d;
    ini.Exchange(direction, S, "FileName", FileName, std::string_view(d.FileName));
    ini.Exchange(direction, S, "GIn", GIn, d.GIn);
    ini.Exchange(direction, S, "Dia", Dia, d.Dia);
    ini.Exchange(direction, S, "Mov", Mov, d.Mov);
    ini.Exchange(direction, S, "Tim", Tim, d.Tim);
    ini.Exchange(direction, S, "Ovr", Ovr, d.Ovr);
}

// Exchange uses this name for reading and writing alike, so the kind's name is part of the file
// format.
std::string NewGameSettings::SectionOf(rules::GameKind kind) {
    return "New" + std::string(rules::KindName(kind));
}

std::array<rules::TGameOpt, rules::GameKindCount> NewGameSettings::DefaultOptions() {
    std::array<rules::TGameOpt, rules::GameKindCount> options;
    // Slot k belongs to the kind with number k, slot 0 included, and starts from that kind's
    // preset 0. Exchange relies on the same numbering.
    for (int k = 0; k < rules::GameKindCount; ++k) {
        options[static_cast<size_t>(k)] = rules::Preset(static_cast<rules::GameKind>(k), 0);
        // Only the rule fields are stored; the preset's name is not a choice of the dialog.
        options[static_cast<size_t>(k)].Name.clear();
    }
    return options;
}

void NewGameSettings::Exchange(TDIniFile& ini, Direction direction) {
    const NewGameSettings d;
    // The kind travels as a number, so reordering the enum would change the meaning of stored
    // files.
    auto type = static_cast<int32_t>(GameType);
    ini.Exchange(direction, "New", "GameType", type, static_cast<int32_t>(d.GameType));
    // The number is checked before it is turned into a kind. A stored 0, -1 or GameKindCount gives
    // the default kind, as no game can be started for them.
    if (Reading(direction))
        GameType = type >= 1 && type < rules::GameKindCount ? static_cast<rules::GameKind>(type)
                                                            : d.GameType;
    // Unlike the piece files, this loop starts at 0, so slot 0 gets a section of its own as well.
    // The default for a missing rule is that of the same kind, not one common to all kinds.
    for (int k = 0; k < rules::GameKindCount; ++k) {
        const std::string s = SectionOf(static_cast<rules::GameKind>(k));
        rules::TGameOpt& o = Options[static_cast<size_t>(k)];
        const rules::TGameOpt& od = d.Options[static_cast<size_t>(k)];
        ini.Exchange(direction, s, "X", o.SquareX, od.SquareX);
        ini.Exchange(direction, s, "Y", o.SquareY, od.SquareY);
        ini.Exchange(direction, s, "Shuffle", o.Shuffle, od.Shuffle);
        ini.Exchange(direction, s, "Suicide", o.Suicide, od.Suicide);
        ini.Exchange(direction, s, "ReuseCaptured", o.ReuseCaptured, od.ReuseCaptured);
        ini.Exchange(direction, s, "MustCapture", o.MustCapture, od.MustCapture);
        ini.Exchange(direction, s, "Promote", o.Promote, od.Promote);
        ini.Exchange(direction, s, "LongestJump", o.LongestJump, od.LongestJump);
        ini.Exchange(direction, s, "BackwardJump", o.BackwardJump, od.BackwardJump);
        ini.Exchange(direction, s, "FastKing", o.FastKing, od.FastKing);
        ini.Exchange(direction, s, "Fall", o.Fall, od.Fall);
        ini.Exchange(direction, s, "LineSize", o.LineSize, od.LineSize);
    }
}

// ---- Run statistics and the run log ----

std::string RunEnvironment::CurrentLocalDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's buffer and not a shared static one, so other threads cannot
    // overwrite the result. If the conversion fails, the text is empty.
    if (localtime_r(&now, &local) == nullptr) return {};
    char text[32];
    // The usual result has 19 characters and fits with its terminator. strftime returns 0 when the
    // text does not fit, which would give an empty string here.
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

// An empty path means there is no log, and the result is then false. The file is opened for each
// line and closed on return, so no handle is held between calls.
bool AppendRunLogLine(const fs::path& runLog, std::string_view line) {
    if (runLog.empty()) return false;
    // Append mode puts the line at the end of what is already there, and binary mode leaves the
    // explicit CR LF untouched.
    std::ofstream out(runLog, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << line << "\r\n";
    // A write error may show up only when the buffer is emptied, so the flush has to come before
    // the stream state is returned.
    out.flush();
    return static_cast<bool>(out);
}

// ---- All settings ----

void Settings::ReadMain(TDIniFile& ini, const RunEnvironment& environment) {
    // The start line is logged before any setting is read. The result is ignored here and in
    // WriteMain, so a log that cannot be written stops neither.
    AppendRunLogLine(environment.RunLog, "S\t" + environment.LocalDateTime());
    if (!environment.StartNote.empty()) AppendRunLogLine(environment.RunLog, environment.StartNote);
    Statistics.Exchange(ini, Direction::Read);
    // This must follow the read, which would otherwise overwrite the increase. The new count
    // reaches the file only with the next WriteMain.
    ++Statistics.RunCount;
    // WriteMain measures the running time from this moment.
    RunStart = environment.Milliseconds();
    Files.Exchange(ini, Direction::Read);
    MainWindow.Read(ini, "fMain");
    Game.Exchange(ini, Direction::Read);
    Moves.Exchange(ini, Direction::Read);
    Analysis.Exchange(ini, Direction::Read);
    Clock.Exchange(ini, Direction::Read);
    Board.Exchange(ini, Direction::Read);
    Engine.Exchange(ini, Direction::Read);
    Engines.Exchange(ini, Direction::Read);
    Book.Exchange(ini, Direction::Read);
    View.Exchange(ini, Direction::Read);
    Design.Exchange(ini, Direction::Read);
    Pieces.Exchange(ini, Direction::Read);
    Sounds.Exchange(ini, Direction::Read);
}

void Settings::WriteMain(TDIniFile& ini, const RunEnvironment& environment) {
    const int64_t now = environment.Milliseconds();
    // With RunStart at 1000 and now at 61000, 60000 is added. If the clock was set back the
    // difference is negative and counts as 0, so the total never shrinks here.
    Statistics.RunTime += std::max<int64_t>(now - RunStart, 0);
    // Moving the start forward lets WriteMain run more than once: the next call adds only the time
    // since this one.
    RunStart = now;
    AppendRunLogLine(environment.RunLog, "F\t" + environment.LocalDateTime());
    // The statistics go out after the update above, or the file would miss the time of this run.
    Statistics.Exchange(ini, Direction::Write);
    Files.Exchange(ini, Direction::Write);
    MainWindow.Write(ini, "fMain");
    Game.Exchange(ini, Direction::Write);
    Moves.Exchange(ini, Direction::Write);
    Analysis.Exchange(ini, Direction::Write);
    Clock.Exchange(ini, Direction::Write);
    Board.Exchange(ini, Direction::Write);
    Engine.Exchange(ini, Direction::Write);
    Engines.Exchange(ini, Direction::Write);
    Book.Exchange(ini, Direction::Write);
    View.Exchange(ini, Direction::Write);
    Design.Exchange(ini, Direction::Write);
    Pieces.Exchange(ini, Direction::Write);
    // This stores whatever Levels holds, so calling WriteMain without an earlier ReadLevels
    // replaces the stored levels.
    WriteLevels(ini);
    Sounds.Exchange(ini, Direction::Write);
}

// Print and new game settings are not part of ReadMain or WriteMain; the caller has to load and
// store them with this pair.
void Settings::ReadDialogs(TDIniFile& ini) {
    Print.Exchange(ini, Direction::Read);
    NewGame.Exchange(ini, Direction::Read);
}

void Settings::WriteDialogs(TDIniFile& ini) {
    Print.Exchange(ini, Direction::Write);
    NewGame.Exchange(ini, Direction::Write);
}

void Settings::ReadLevels(const TDIniFile& ini) {
    // The position in Levels selects the section, here and in WriteLevels, so the order of the
    // array must stay as it is.
    for (size_t i = 0; i < Levels.size(); ++i)
        Levels[i] = engine::ReadLevel(ini, engine::LevelSection(static_cast<int>(i)));
}

void Settings::WriteLevels(TDIniFile& ini) const {
    for (size_t i = 0; i < Levels.size(); ++i)
        engine::WriteLevel(ini, engine::LevelSection(static_cast<int>(i)), Levels[i]);
}

// The first match wins if two engines share a name, and nullptr means there is none. The pointer
// leads into List, so it must not be kept across a change to List such as a read.
const InstalledEngine* InstalledEngines::Find(std::string_view name) const {
    for (const InstalledEngine& e : List)
        if (e.Name == name) return &e;
    return nullptr;
}

void InstalledEngines::Exchange(TDIniFile& ini, Direction direction) {
    // Guards against a damaged count.
    constexpr int32_t MaxEngines = 100, MaxOptions = 500;
    int32_t count = static_cast<int32_t>(List.size());
    ini.Exchange(direction, "Engines", "Count", count, 0);
    ini.Exchange(direction, "Engines", "AnalysisEngine", AnalysisEngine, "");
    // The old list is replaced by blank entries, so nothing of it survives a read. The count is
    // clamped before the cast, because a negative number would become a huge size: -1 gives 0
    // entries and 250 gives 100.
    if (Reading(direction)) List.assign(static_cast<size_t>(std::clamp(count, 0, MaxEngines)), {});
    for (size_t i = 0; i < List.size(); ++i) {
        InstalledEngine& e = List[i];
        // Sections count from 1, so the first engine is in "Engine 1". Entries dropped after a
        // read close the gap, and the next write numbers the remaining ones anew: if the second of
        // three was dropped, the third is stored as "Engine 2".
        const std::string section = "Engine " + std::to_string(i + 1);
        ini.Exchange(direction, section, "Name", e.Name, "");
        ini.Exchange(direction, section, "Command", e.Command, "");
        ExchangePath(ini, direction, section, "Folder", e.Folder, "");
        ini.Exchange(direction, section, "Protocol", e.Protocol, "");
        // The variants share one key, joined by commas, so a variant's name must not contain a
        // comma. On reading the entry is still blank and this text starts empty.
        std::string variants;
        for (const std::string& v : e.Variants)
            variants += (variants.empty() ? "" : ",") + v;
        ini.Exchange(direction, section, "Variants", variants, "");
        int32_t options = static_cast<int32_t>(e.Options.size());
        ini.Exchange(direction, section, "Options", options, 0);
        if (Reading(direction)) {
            e.Variants.clear();
            size_t start = 0;
            // Splits at commas and skips empty parts. In "chess,,shogi" the first comma is at 5
            // and gives "chess", the next at 6 gives nothing, and the search from 7 finds none, so
            // min turns npos into the length 12 and "shogi" is taken.
            while (start < variants.size()) {
                const size_t comma = std::min(variants.find(',', start), variants.size());
                if (comma > start) e.Variants.push_back(variants.substr(start, comma - start));
                start = comma + 1;
            }
            e.Options.clear();
            // Options are also numbered from 1, and the stored number is held to 0..500 on
            // reading.
            for (int32_t o = 0; o < std::clamp(options, 0, MaxOptions); ++o) {
                const std::string text =
                    ini.ReadText(section, "Option" + std::to_string(o + 1), "");
                const size_t equals = text.find('=');
                // Only the first equals sign splits, so "a=b=c" gives the name "a" and the value
                // "b=c"; a name must therefore not contain one. Text without an equals sign, as
                // from a missing key, or without a name is skipped, while an empty value is kept.
                if (equals == std::string::npos || equals == 0) continue;
                e.Options.emplace_back(text.substr(0, equals), text.substr(equals + 1));
            }
        } else {
            for (size_t o = 0; o < e.Options.size(); ++o)
                ini.WriteText(section, "Option" + std::to_string(o + 1),
                              e.Options[o].first + "=" + e.Options[o].second);
        }
    }
    // Engines without a name or a command (a damaged section) are left out.
    if (Reading(direction))
        std::erase_if(List,
                      [](const InstalledEngine& e) { return e.Name.empty() || e.Command.empty(); });
}

// RunStart is not compared, since it is a clock reading and not a setting. A section added to
// Settings must be added here too, or a change in it will not be seen.
bool Settings::operator==(const Settings& other) const {
    return Statistics == other.Statistics && Files == other.Files &&
           MainWindow == other.MainWindow && Game == other.Game && Moves == other.Moves &&
           Analysis == other.Analysis && Clock == other.Clock && Board == other.Board &&
           Engine == other.Engine && Engines == other.Engines && Book == other.Book &&
           View == other.View && Design == other.Design && Pieces == other.Pieces &&
           Sounds == other.Sounds && Print == other.Print && NewGame == other.NewGame &&
           Levels == other.Levels;
}

// ---- Where the settings file lives ----

bool FolderWritable(const fs::path& folder) {
    std::error_code error;
    // The overload with an error code does not throw, so a folder that is missing or cannot be
    // examined simply counts as not writable.
    if (!fs::is_directory(folder, error)) return false;
    // Really creating a file also detects a read-only file system, which permission bits do not
    // show. The process number keeps two running instances from using the same probe.
    const fs::path probe = folder / (".tavlix-write-test-" + std::to_string(::getpid()));
    {
        // The inner block closes the file before it is removed below.
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    fs::remove(probe, error);
    return true;
}

SettingsLocation LocateSettings(
    const fs::path& programDirectory,
    const std::function<std::optional<std::string>(const char*)>& environment,
    const std::function<bool(const fs::path&)>& writable) {
    SettingsLocation location;
    location.File = programDirectory / "tavlix.ini";
    location.RunLog = programDirectory / "tavlix.log";
    location.DataFolder = programDirectory;
    // With a writable program folder everything stays there and the environment is not consulted.
    if (writable(programDirectory)) return location;

    // Only an absolute XDG variable counts; otherwise the home folder's default.
    const auto home = environment("HOME");
    const bool haveHome = home && fs::path(*home).is_absolute();
    // With HOME as /home/u and XDG_CONFIG_HOME unset, the result is /home/u/.config/tavlix. With
    // the variable set to /cfg it is /cfg/tavlix, while a relative cfg is passed over in favour of
    // the home folder. Without an absolute home either, the result is empty.
    auto base = [&](const char* variable, const char* underHome) -> fs::path {
        if (const auto xdg = environment(variable); xdg && fs::path(*xdg).is_absolute())
            return fs::path(*xdg) / "tavlix";
        return haveHome ? fs::path(*home) / underHome / "tavlix" : fs::path();
    };
    const fs::path config = base("XDG_CONFIG_HOME", ".config");
    const fs::path data = base("XDG_DATA_HOME", ".local/share");
    std::error_code ignored;
    if (!data.empty()) {
        // Creating the subfolder also creates the data folder above it. A failure is not reported
        // here.
        fs::create_directories(data / "Analysis", ignored);
        location.DataFolder = data;
    }
    // Without a configuration folder, File and RunLog keep their places in the program folder and
    // Fallback is not set here, even if DataFolder has already moved.
    if (config.empty()) return location;

    fs::create_directories(config, ignored);
    location.File = config / "tavlix.ini";
    location.RunLog = config / "tavlix.log";
    location.Fallback = true;
    // The note names the data folder only when one was found.
    location.Note = "The program folder " + programDirectory.string() +
                    " is not writable; settings are kept in " + location.File.string() +
                    (data.empty() ? "" : ", the program's files in " + data.string());
    return location;
}

SettingsLocation LocateSettings(const fs::path& programDirectory) {
    return LocateSettings(programDirectory, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A variable that is not set must become nullopt, as building a std::string from a null
        // pointer is undefined. The text is copied because a later change to the environment may
        // invalidate what getenv returned.
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace tvx::game
