/*
 * Edits one board position in place for the set-up mode and keeps the rules object in step with
 * it. An edit of the position runs between BeforeEdit, which saves the restore point on the first
 * change, and AfterEdit, which prunes castling rights, recomputes the key and copies the result
 * into the rules' Current. Default is the exception: it puts the saved position back and ends the
 * mode, so it takes no new restore point. The position and the rules are held by reference and
 * shared with the caller, so each edit is visible there at once.
 */
#include "game/positioneditor.h"

#include <algorithm>
#include <cctype>

#include "rules/notation.h"
#include "rules/positiontext.h"

namespace tvx::game {

namespace {

// Chess piece codes the castling rights and the en-passant squares look at.
constexpr int Pawn = 1, Rook = 4, King = 6;

}  // namespace

PositionEditor::PositionEditor(rules::Rules& rules, rules::Position& position)
    : rules_(rules), position_(position) {}

// Only the first call stores the position. Later edits find active_ set, so the restore point
// stays the position from before the whole series; after Leave the next edit saves a new one.
void PositionEditor::Enter() {
    if (active_) return;
    active_ = true;
    restore_ = position_;
}

// Must run before the first write to position_, or the restore point would already hold part of
// the edit.
void PositionEditor::BeforeEdit() {
    Enter();
}

// The range test comes first because the board is indexed with the square; a number outside the
// range stops there and is never looked up.
bool PositionEditor::Playable(int square) const {
    const rules::Geometry& g = rules_.Geo;
    return square >= g.FirstSquare && square <= g.LastSquare &&
           position_.Board[static_cast<size_t>(square)] != rules::OffBoard;
}

// The order matters: rights are pruned first, then the key is computed, and the copy comes last so
// that Current receives both results.
void PositionEditor::AfterEdit() {
    rules::Position& p = position_;
    if (rules_.Geo.Kind == rules::GameKind::Chess) {
        for (int i = 0; i < 4; ++i)
            if (!CastlingPossible(i)) p.Castling[static_cast<size_t>(i)] = 0;
    }
    rules_.ComputeKey(p);
    rules_.CopyPosition(p, rules_.Current);
}

// Codes whose letter is "?" are not used by this kind and are skipped. Past the largest code the
// result is 0, which as a cell value is an empty square.
int PositionEditor::NextType(int code) const {
    const rules::GameKind kind = rules_.Geo.Kind;
    for (int t = code + 1; t <= rules::InfoOf(kind).LargestPiece; ++t)
        if (rules::PieceLetter(kind, t) != "?") return t;
    return 0;
}

// ---- Pieces ----

void PositionEditor::Click(int square) {
    if (!Playable(square)) return;
    BeforeEdit();
    int8_t& cell = position_.Board[static_cast<size_t>(square)];
    if (cell == 0) {
        cell = static_cast<int8_t>(SetupPiece);
    } else if (cell > 0) {
        cell = static_cast<int8_t>(NextType(cell));
    } else {
        // NextType counts in positive codes, so the sign is taken off and put back. A result of 0
        // stays 0 and empties the square, and the next click starts again with the set-up piece.
        cell = static_cast<int8_t>(-NextType(-cell));
    }
    AfterEdit();
}

void PositionEditor::RightClick() {
    BeforeEdit();
    if (SetupPiece != 0) {
        SetupPiece = -SetupPiece;
        // Colours count 0 for the first player and 1 for the second, while piece codes use the
        // sign: set-up piece -4 gives colour 1.
        const int colour = SetupPiece > 0 ? 0 : 1;
        if (colour != position_.SideToMove) SetSideToMove(colour);
    } else {
        // With no set-up piece there is no colour to follow, so the click just passes the turn.
        SetSideToMove(1 - position_.SideToMove);
    }
    AfterEdit();
}

// Changes only the set-up piece, not the position, so it neither enters set-up mode nor refreshes
// the rules. An unknown letter leaves the piece as it was.
void PositionEditor::SelectPieceByLetter(char letter) {
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    const int type = rules::PieceFromLetter(
        rules_.Geo.Kind, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    if (type == 0) return;
    if (std::abs(SetupPiece) == type) {
        SetupPiece = -SetupPiece;
    } else {
        SetupPiece = SetupPiece < 0 ? -type : type;
    }
}

// Code 0 has no owner and larger codes have no counter, so both are refused before set-up mode is
// entered. The count stops at 0: taking one from an empty hand leaves 0.
void PositionEditor::ChangeHand(int code, int delta) {
    if (code == 0 || std::abs(code) > rules::MaxPieceCode) return;
    BeforeEdit();
    int32_t& count = position_.CapturedOf(code);
    count = std::max(0, count + delta);
    AfterEdit();
}

// ---- Fields ----

void PositionEditor::SetSideToMove(int side) {
    BeforeEdit();
    // The full move number is kept while the side changes. Ply 7 is move 4 with the second player
    // to move; giving the turn to the first player makes it 2 * 3 + 0 = 6, still move 4.
    const int number = position_.Ply / 2 + 1;
    position_.SideToMove = side != 0 ? 1 : 0;
    position_.Ply = 2 * (number - 1) + position_.SideToMove;
    AfterEdit();
}

void PositionEditor::SetMoveNumber(int number) {
    BeforeEdit();
    // Numbers below 1 count as 1, so the ply cannot become negative. Move 12 with the second
    // player to move gives 2 * 11 + 1 = 23.
    position_.Ply = 2 * (std::max(1, number) - 1) + position_.SideToMove;
    AfterEdit();
}

void PositionEditor::SetLongDraw(uint32_t plies) {
    BeforeEdit();
    position_.LongDraw = plies;
    AfterEdit();
}

std::vector<int> PositionEditor::EnPassantSquares() const {
    std::vector<int> squares;
    const rules::Geometry& g = rules_.Geo;
    if (g.Kind != rules::GameKind::Chess) return squares;
    const int side = position_.SideToMove;
    const int mine = side == 0 ? Pawn : -Pawn;
    // The opponent's pawns move toward row 0 when the opponent is the second player: the square
    // passed lies one row behind the pawn.
    const int behind = side == 0 ? 1 : -1;
    for (int y = 0; y <= g.MaxY; ++y) {
        for (int x = 0; x <= g.MaxX; ++x) {
            // Looks for an opposing pawn at (x, y), which needs an empty square behind it and an
            // own pawn next to it on the same row. For the first player to move, a pawn at column
            // 4, row 4 offers the square at column 4, row 5.
            if (position_.Board[static_cast<size_t>(g.SquareAt(x, y))] != -mine) continue;
            const int passedY = y + behind;
            if (passedY < 0 || passedY > g.MaxY) continue;
            const int passed = g.SquareAt(x, passedY);
            if (position_.Board[static_cast<size_t>(passed)] != 0) continue;
            const bool beside =
                (x > 0 && position_.Board[static_cast<size_t>(g.SquareAt(x - 1, y))] == mine) ||
                (x < g.MaxX && position_.Board[static_cast<size_t>(g.SquareAt(x + 1, y))] == mine);
            if (beside) squares.push_back(passed);
        }
    }
    std::sort(squares.begin(), squares.end());
    return squares;
}

void PositionEditor::SetEnPassant(int square) {
    BeforeEdit();
    position_.EpSquare = static_cast<uint8_t>(std::clamp(square, 0, 255));
    AfterEdit();
}

// The index splits into side (index / 2) and wing (index % 2). Index 3 is the second player with
// the rook toward the first column, so it needs codes -6 and -4 on those squares.
bool PositionEditor::CastlingPossible(int index) const {
    const rules::Geometry& g = rules_.Geo;
    if (g.Kind != rules::GameKind::Chess || index < 0 || index > 3) return false;
    const size_t side = static_cast<size_t>(index / 2);
    const int sign = side == 0 ? 1 : -1;
    const int rook = index % 2 == 0 ? g.RookSquareMaxX[side] : g.RookSquare0[side];
    return position_.Board[g.KingSquare[side]] == King * sign &&
           position_.Board[static_cast<size_t>(rook)] == Rook * sign;
}

void PositionEditor::SetCastling(int index, bool on) {
    if (index < 0 || index > 3) return;
    BeforeEdit();
    // Switching a right on while king or rook is away stores 0, so the request is dropped without
    // a message.
    position_.Castling[static_cast<size_t>(index)] = on && CastlingPossible(index) ? 1 : 0;
    AfterEdit();
}

std::string PositionEditor::ReadText(std::string_view text) {
    const rules::GameKind kind = rules_.Geo.Kind;
    const rules::TGameOpt before = rules_.Opt();
    rules::TGameOpt opt = before;
    size_t pos = 0;
    std::string messages;
    // Reads into a local position, so position_ stays untouched until the text is accepted. The
    // board size is compared afterwards, because a text can be read without messages and still be
    // for another board.
    const rules::Position read = rules::TextToPosition(rules_, kind, opt, text, pos, messages);
    if (messages.empty() && (opt.SquareX != before.SquareX || opt.SquareY != before.SquareY))
        messages = "The text is for a board of " + std::to_string(opt.SquareX) + " x " +
                   std::to_string(opt.SquareY) + " squares\n";
    if (!messages.empty()) {
        // The reader set the rules up for the text: back to the game's.
        rules_.SetupGame(kind, before);
        rules_.CopyPosition(position_, rules_.Current);
        while (!messages.empty() && messages.back() == '\n')
            messages.pop_back();
        return messages;
    }
    // Set-up mode is entered only after a good read; a rejected text leaves the mode and the
    // restore point alone.
    BeforeEdit();
    // The text has no hands: the drop games keep theirs.
    const auto hands = position_.Captured;
    position_ = read;
    if (rules_.Opt().ReuseCaptured) position_.Captured = hands;
    AfterEdit();
    return {};
}

std::string PositionEditor::Text() const {
    return rules::PositionToText(rules_, position_);
}

// ---- Buttons ----

void PositionEditor::Clear() {
    BeforeEdit();
    rules::FillEmptyBoard(rules_.Geo, position_.Board);
    position_.Captured.fill(0);
    position_.EpSquare = 0;
    AfterEdit();
}

bool PositionEditor::ClearChanges() const {
    const rules::Geometry& g = rules_.Geo;
    for (int i = 0; i < g.SquareCount; ++i) {
        const int8_t cell = position_.Board[g.SquareList[static_cast<size_t>(i)]];
        if (cell != 0 && cell != rules::OffBoard) return true;
    }
    return std::any_of(position_.Captured.begin(), position_.Captured.end(),
                       [](int32_t n) { return n != 0; });
}

void PositionEditor::Default() {
    // Without set-up mode restore_ holds no current restore point, so nothing may be copied from
    // it.
    if (!active_) return;
    position_ = restore_;
    AfterEdit();
    active_ = false;
}

bool PositionEditor::DefaultChanges() const {
    return active_ && !rules_.PositionsEqual(position_, restore_);
}

void PositionEditor::StartPosition() {
    BeforeEdit();
    position_ = rules_.Start;
    AfterEdit();
}

bool PositionEditor::StartPositionChanges() const {
    // Castling rights and ply are compared separately as well: the start position with ply 10
    // still counts as changed.
    return !rules_.PositionsEqual(position_, rules_.Start) ||
           position_.Castling != rules_.Start.Castling || position_.Ply != rules_.Start.Ply;
}

void PositionEditor::Shift(int dx, int dy) {
    if ((dx == 0 && dy == 0) || rules_.Geo.Kind == rules::GameKind::None) return;
    BeforeEdit();
    const rules::Geometry& g = rules_.Geo;
    // Pieces are read from this copy while the board is written, so a cell filled early in the
    // loop is not moved a second time.
    const rules::Position before = position_;
    auto playable = [&](int x, int y) {
        const int s = g.SquareAt(x, y);
        return (g.Kind != rules::GameKind::Draughts || s != 0) && Playable(s);
    };
    // Each piece goes to the next playable cell in the direction, wrapping at the edge: light
    // draughts squares and river cells are passed over, so every line turns as a whole.
    for (int y = 0; y <= g.MaxY; ++y) {
        for (int x = 0; x <= g.MaxX; ++x) {
            if (playable(x, y)) position_.Board[static_cast<size_t>(g.SquareAt(x, y))] = 0;
        }
    }
    for (int y = 0; y <= g.MaxY; ++y) {
        for (int x = 0; x <= g.MaxX; ++x) {
            if (!playable(x, y)) continue;
            int tx = x, ty = y;
            do {
                // Adding the width keeps the remainder from going negative: on 8 columns, x = 0
                // with dx = -1 gives 7. The loop ends because the steps lead back to the starting
                // cell, which is playable.
                tx = (tx + dx + g.Width) % g.Width;
                ty = (ty + dy + g.Height) % g.Height;
            } while (!playable(tx, ty));
            position_.Board[static_cast<size_t>(g.SquareAt(tx, ty))] =
                before.Board[static_cast<size_t>(g.SquareAt(x, y))];
        }
    }
    position_.EpSquare = 0;
    AfterEdit();
}

void PositionEditor::MirrorColumns() {
    const rules::Geometry& g = rules_.Geo;
    if (g.Kind == rules::GameKind::None) return;
    BeforeEdit();
    for (int y = 0; y <= g.MaxY; ++y) {
        // Stops before the middle so that no pair is swapped twice; with an odd number of columns
        // the middle one stays in place.
        for (int x = 0; x < g.MaxX - x; ++x) {
            const int a = g.SquareAt(x, y), b = g.SquareAt(g.MaxX - x, y);
            // Only between playable cells: a piece never lands outside the playing area.
            if (!Playable(a) || !Playable(b) ||
                (g.Kind == rules::GameKind::Draughts && (a == 0 || b == 0)))
                continue;
            std::swap(position_.Board[static_cast<size_t>(a)],
                      position_.Board[static_cast<size_t>(b)]);
        }
    }
    // 0 means no en-passant square and must stay 0 instead of being mirrored as a square.
    if (position_.EpSquare != 0) {
        const rules::Coord c = g.SquareXY(position_.EpSquare);
        position_.EpSquare = static_cast<uint8_t>(g.SquareAt(g.MaxX - c.X, c.Y));
    }
    AfterEdit();
}

void PositionEditor::MirrorRows() {
    const rules::Geometry& g = rules_.Geo;
    if (g.SquareCount == 0) return;
    BeforeEdit();
    const int count = g.SquareCount;
    const bool draughts = g.Kind == rules::GameKind::Draughts;
    // Walking half the list visits each pair once; a second visit would undo the swap. With 64
    // entries index 0 pairs with 63, in draughts with 32 entries 0 pairs with 16.
    for (int k = 0; k < count / 2; ++k) {
        const int other = draughts ? k + count / 2 : count - 1 - k;
        std::swap(position_.Board[g.SquareList[static_cast<size_t>(k)]],
                  position_.Board[g.SquareList[static_cast<size_t>(other)]]);
    }
    position_.EpSquare = 0;
    AfterEdit();
}

// The side to move stays the same. Castling rights held before go in AfterEdit, since the king
// squares then hold the other colour.
void PositionEditor::SwapColours() {
    BeforeEdit();
    const rules::Geometry& g = rules_.Geo;
    for (int i = 0; i < g.SquareCount; ++i) {
        int8_t& cell = position_.Board[g.SquareList[static_cast<size_t>(i)]];
        if (cell != rules::OffBoard) cell = static_cast<int8_t>(-cell);
    }
    // The hands change owners with the pieces.
    for (int code = 1; code <= rules::MaxPieceCode; ++code)
        std::swap(position_.CapturedOf(code), position_.CapturedOf(-code));
    position_.EpSquare = 0;
    AfterEdit();
}

}  // namespace tvx::game
