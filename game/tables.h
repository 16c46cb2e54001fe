#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvx::game {

// The tags of a game record, numbered as the record's Tags array holds them; game files write
// them in this order.
inline constexpr int TagCount = 64;
enum TagIndex : int {
    TagEvent = 0,
    TagSite = 1,
    TagDate = 2,
    TagRound = 3,
    TagWhite = 4,
    TagBlack = 5,
    TagResult = 6,
    TagWhiteType = 15,
    TagBlackType = 16,
    TagOpening = 22,
    TagVariation = 23,
    TagECO = 25,
    TagTime = 27,
    TagTimeControl = 30,
    TagSetUp = 31,
    TagFEN = 32,
    TagTermination = 33,
    TagPlyCount = 36,
    TagComment = 37,
    TagGameType = 49,
    TagVariant = 50,
    TagBackwardJump = 51,
    TagFall = 52,
    TagFallDown = 53,
    TagFastKing = 54,
    TagLineSize = 55,
    TagLongestJump = 56,
    TagMustCapture = 57,
    TagPromote = 58,
    TagReuseCaptured = 59,
    TagShuffle = 60,
    TagSquareX = 61,
    TagSquareY = 62,
    TagSuicide = 63,
};
// The tags 0..6, which every written game carries ("?" when unknown).
inline constexpr int RosterTags = 7;

std::string_view TagName(int tag);
// The number of a tag name (exact spelling), or none.
std::optional<int> TagNumber(std::string_view name);

// The values of a record's tags by tag number; a tag without a value is absent. Only the tags a
// game has take room (a game of a large file carries a dozen of the 64).
class TagValues {
  public:
    // The value of a tag; empty when the game does not have it.
    const std::string& operator[](size_t tag) const;
    // Gives a tag its value; an empty value removes the tag.
    void Set(size_t tag, std::string value);
    void Clear() { values_.clear(); }
    // Calls visit(tag, value) for each tag the game has, in tag number order.
    template <class Visit>
    void ForEach(Visit visit) const {
        for (const auto& [number, value] : values_)
            visit(static_cast<size_t>(number), value);
    }
    // Frees the room kept for tags that were never added (after a game is read).
    void Compact() { values_.shrink_to_fit(); }
    // The highest tag number plus one: tags are numbered below it.
    static constexpr size_t size() { return TagCount; }

  private:
    std::vector<std::pair<uint8_t, std::string>> values_;  // ordered by tag number
};

// Annotation marks: 0..6 move marks, 7..139 position marks, 140..164 further marks. A move
// keeps one of each group, in its three mark slots.
inline constexpr int AnnotationCount = 165;
inline constexpr int LastMoveMark = 6;
inline constexpr int LastPositionMark = 139;
std::string_view AnnotationText(int mark);  // "" outside 0..164
// "!", "?", "!!", "??", "!?", "?!" for marks 1..6; "" otherwise.
std::string_view MarkSymbol(int mark);
// The mark slot (0, 1 or 2) a mark number belongs to; none outside 0..164.
std::optional<int> MarkSlot(int mark);

// The result texts by outcome (0 undecided, 1 first player won, 2 draw, 3 second player won).
std::string_view ResultText(int outcome, bool html = false);

// How marks are written: in the move list, in game files, in HTML pages.
enum class MarkStyle : uint8_t { MoveList = 0, Pgn = 1, Html = 2 };
// The text of a move's three marks in a style (each mark followed by a blank; HTML wraps a
// non-empty text in italics).
std::string MarksText(const std::array<uint8_t, 3>& marks, MarkStyle style);

// Appends [Name "Value"] and CR LF; a quote or backslash in the value gets a backslash before
// it, as the file standard writes strings.
void WriteTagPair(std::string& out, std::string_view name, std::string_view value);

}  // namespace tvx::game
