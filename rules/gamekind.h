#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tvx::rules {

// The game kinds. The value is stored (settings, game files through its name), so it is a
// plain byte-sized enumeration with fixed values.
enum class GameKind : uint8_t {
    None = 0,
    Draughts = 1,
    Chess = 2,
    Shogi = 3,
    Gomoku = 4,
    Jungle = 5,
    Explosion = 6,
};
inline constexpr int GameKindCount = 7;

// Board cells: 0 empty, OffBoard outside the playable area, +code a piece of side 0 and
// -code the same piece of side 1.
inline constexpr int8_t OffBoard = 127;
inline constexpr int BoardCells = 512;
// Piece codes run from -MaxPieceCode to MaxPieceCode over all kinds (Shogi has the most).
inline constexpr int MaxPieceCode = 17;

// Fixed per-kind constants.
struct KindInfo {
    std::string_view Name;  // as shown and stored; empty for None
    int LargestPiece;       // bounds every loop over piece codes
    int RepetitionLimit;    // occurrences of one position that end the game
    int MoveSize;           // bytes of one move record
    int MoveSizeLog;        // base-2 logarithm of MoveSize
    int StepEntries;        // step-table entries used per side
    int Capacity;           // board array capacity in squares
    int NameStyle;          // default square-name style (1..4)
    std::array<std::string_view, 2> SideNames;
    int PictureColumns;  // piece-picture columns (Shogi has 14, others LargestPiece)
};

const KindInfo& InfoOf(GameKind kind);
std::string_view KindName(GameKind kind);
// The kind whose name matches text exactly (case-blind); None when no kind does.
GameKind KindFromName(std::string_view text);
// Side name ("White", "Black", ...) and its one-letter tag: the lower-cased first letter of the
// name, "-" for an empty name.
std::string_view SideName(GameKind kind, int side);
char SideTag(GameKind kind, int side);

// The letter of a piece code of the kind: "?" for a code the kind does not list, "_" for the
// off-board code and "0" for an empty cell. Only positive codes are listed.
std::string_view PieceLetter(GameKind kind, int code);
// The first code 1..L whose letter is exactly the one character (case matters); 0 when none.
int PieceFromLetter(GameKind kind, char letter);

// The rules of one game: board size and variant switches. The field order is fixed; presets
// are copied as whole records.
struct TGameOpt {
    std::string Name;  // preset name; only presets fill it
    uint32_t SquareX = 0;
    uint32_t SquareY = 0;
    int32_t Shuffle = 0;
    bool Suicide = false;
    bool ReuseCaptured = false;
    bool MustCapture = false;
    bool Illegal = false;
    bool Promote = false;
    bool LongestJump = false;
    bool BackwardJump = false;
    bool FastKing = false;
    bool Fall = false;
    int32_t LineSize = 0;

    bool operator==(const TGameOpt&) const = default;
};

inline constexpr int PresetSlots = 4;
// Preset slot 0..3 of a kind; slot 0 is the default of the kind and an unused slot has an
// empty Name. Out-of-range arguments give an empty record.
const TGameOpt& Preset(GameKind kind, int slot);
// Number of used preset slots of a kind.
int PresetCount(GameKind kind);

}  // namespace tvx::rules
