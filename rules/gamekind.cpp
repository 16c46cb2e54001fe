/*
 * Answers lookups on the game kinds from tables fixed at build time plus one preset table built on
 * first use. The kind's numeric value is the row index throughout, so the rows of each table must
 * stay in the order of the enumeration. Out-of-range kinds fall back to the row of None or to an
 * empty record, which keeps the accessors inside their arrays. Piece lookups take their upper
 * bound from the kind's LargestPiece, so that field and the letter rows have to change together.
 */
#include "rules/gamekind.h"

#include "support/text.h"

#include <cctype>

namespace tvx::rules {

namespace {

// Row 0 serves None and also stands in for invalid kinds: its LargestPiece of 0 makes loops over
// piece codes run zero times.
constexpr std::array<KindInfo, GameKindCount> Kinds = {{
    {"", 0, 0, 0, 0, 0, 0, 1, {"White", "Black"}, 0},
    {"Draughts", 2, 3, 32, 5, 10, 256, 3, {"Black", "White"}, 2},
    {"Chess", 6, 3, 8, 3, 20, 256, 1, {"White", "Black"}, 6},
    {"Shogi", 17, 4, 8, 3, 20, 256, 2, {"Red", "Blue"}, 14},
    {"Gomoku", 1, 2, 4, 2, 8, 512, 1, {"Blue", "Red"}, 1},
    {"Jungle", 8, 2, 8, 3, 8, 256, 1, {"Black", "White"}, 8},
    {"Explosion", 4, 2, 4, 2, 8, 512, 1, {"White", "Black"}, 4},
}};

// Piece letters by kind and code 0..17; an empty entry means the kind has no such piece.
using LetterRow = std::array<std::string_view, MaxPieceCode + 1>;
// The position within a row is the piece code, so gaps need an empty entry. In the Shogi row codes
// 1, 2 and 5 are unused, which puts "K" at 6 and "+R" at 17.
constexpr std::array<LetterRow, GameKindCount> Letters = {{
    {},
    {"", "P", "K"},
    {"", "P", "N", "B", "R", "Q", "K"},
    {"", "", "", "B", "R", "", "K", "P", "N", "L", "S", "G", "+P", "+N", "+L", "+S", "+B", "+R"},
    {"", "A"},
    {"", "M", "C", "J", "D", "W", "P", "T", "E"},
    {"", "A", "B", "C", "D"},
}};

TGameOpt MakeOpt(const char* name, uint32_t x, uint32_t y, int lineSize) {
    TGameOpt o;
    o.Name = name;
    o.SquareX = x;
    o.SquareY = y;
    o.LineSize = lineSize;
    return o;
}

// Lays the presets out flat, PresetSlots entries per kind: Chess slot 3 is entry 2 * 4 + 3 = 11.
// Slots not assigned here keep an empty Name, which marks them as unused.
std::array<TGameOpt, GameKindCount * PresetSlots> BuildPresets() {
    std::array<TGameOpt, GameKindCount * PresetSlots> p{};
    auto at = [&p](GameKind kind, int slot) -> TGameOpt& {
        return p[static_cast<int>(kind) * PresetSlots + slot];
    };

    // The record is first assigned into the table and the reference then binds to that table
    // entry, so the switches set below change the stored preset, not a copy.
    TGameOpt& international = at(GameKind::Draughts, 0) = MakeOpt("International", 10, 10, 4);
    international.MustCapture = international.Promote = true;
    international.LongestJump = international.BackwardJump = true;
    TGameOpt& english = at(GameKind::Draughts, 1) = MakeOpt("English Draughts", 8, 8, 3);
    english.MustCapture = english.Promote = true;
    TGameOpt& suicideEnglish = at(GameKind::Draughts, 2) =
        MakeOpt("Suicide English Draughts", 8, 8, 3);
    suicideEnglish.Suicide = suicideEnglish.MustCapture = true;
    suicideEnglish.Promote = suicideEnglish.LongestJump = true;
    TGameOpt& czech = at(GameKind::Draughts, 3) = MakeOpt("Czech Dama", 8, 8, 2);
    czech.MustCapture = czech.Promote = czech.LongestJump = czech.FastKing = true;

    at(GameKind::Chess, 0) = MakeOpt("Standard", 8, 8, 0);
    at(GameKind::Chess, 0).Promote = true;
    TGameOpt& giveAway = at(GameKind::Chess, 1) = MakeOpt("Suicide (Give Away)", 8, 8, 0);
    giveAway.Suicide = giveAway.MustCapture = giveAway.Illegal = giveAway.Promote = true;
    TGameOpt& wild = at(GameKind::Chess, 2) = MakeOpt("Wild (Shuffle)", 8, 8, 0);
    wild.Shuffle = 960;
    wild.Promote = true;
    TGameOpt& crazy = at(GameKind::Chess, 3) = MakeOpt("Crazyhouse (Reuse Captured)", 8, 8, 0);
    crazy.ReuseCaptured = crazy.Promote = true;

    TGameOpt& shogi = at(GameKind::Shogi, 0) = MakeOpt("Standard", 9, 9, 0);
    shogi.ReuseCaptured = shogi.Promote = true;

    at(GameKind::Gomoku, 0) = MakeOpt("Standard", 15, 15, 5);
    at(GameKind::Gomoku, 1) = MakeOpt("Fall Down", 7, 6, 4);
    at(GameKind::Gomoku, 1).Fall = true;
    at(GameKind::Gomoku, 2) = MakeOpt("Tic Tac Toe", 3, 3, 3);

    at(GameKind::Jungle, 0) = MakeOpt("Standard", 7, 9, 0);
    at(GameKind::Explosion, 0) = MakeOpt("Standard", 6, 6, 0);
    return p;
}

const std::array<TGameOpt, GameKindCount * PresetSlots>& Presets() {
    // Built once, on the first call; references handed out by Preset stay valid because the array
    // is never rebuilt.
    static const auto presets = BuildPresets();
    return presets;
}

bool ValidKind(GameKind kind) {
    // The enumeration's underlying type is unsigned, so only the upper bound needs a test. None
    // passes as valid.
    return static_cast<int>(kind) < GameKindCount;
}

}  // namespace

const KindInfo& InfoOf(GameKind kind) {
    return Kinds[ValidKind(kind) ? static_cast<int>(kind) : 0];
}

std::string_view KindName(GameKind kind) {
    return InfoOf(kind).Name;
}

GameKind KindFromName(std::string_view text) {
    for (int k = 1; k < GameKindCount; ++k) {
        if (support::EqualIgnoringCase(Kinds[k].Name, text)) return static_cast<GameKind>(k);
    }
    return GameKind::None;
}

std::string_view SideName(GameKind kind, int side) {
    // Keeping the lowest bit confines the index to 0 or 1 for whatever side number is passed.
    return InfoOf(kind).SideNames[side & 1];
}

char SideTag(GameKind kind, int side) {
    std::string_view name = SideName(kind, side);
    if (name.empty()) return '-';
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
}

std::string_view PieceLetter(GameKind kind, int code) {
    if (code == 0) return "0";
    if (code == OffBoard) return "_";
    // This also guards the table access below: an invalid kind has LargestPiece 0, so every code
    // leaves here. Negative codes give "?" too.
    if (code < 1 || code > InfoOf(kind).LargestPiece) return "?";
    std::string_view letter = Letters[static_cast<int>(kind)][code];
    return letter.empty() ? std::string_view("?") : letter;
}

int PieceFromLetter(GameKind kind, char letter) {
    if (!ValidKind(kind)) return 0;
    for (int code = 1; code <= InfoOf(kind).LargestPiece; ++code) {
        std::string_view l = Letters[static_cast<int>(kind)][code];
        // Two-character entries such as "+P" are skipped, so promoted Shogi pieces can't be found
        // through a single letter; 'B' gives 3, while '+' gives 0.
        if (l.size() == 1 && l[0] == letter) return code;
    }
    return 0;
}

const TGameOpt& Preset(GameKind kind, int slot) {
    // Static because the function returns a reference, which must outlive the call.
    static const TGameOpt empty;
    if (!ValidKind(kind) || slot < 0 || slot >= PresetSlots) return empty;
    return Presets()[static_cast<int>(kind) * PresetSlots + slot];
}

int PresetCount(GameKind kind) {
    int n = 0;
    for (int slot = 0; slot < PresetSlots; ++slot) {
        if (!Preset(kind, slot).Name.empty()) ++n;
    }
    return n;
}

}  // namespace tvx::rules
