// The game-text vocabulary: tag names and annotation texts, numbered as the records store them.
#include "game/tables.h"

#include "support/text.h"

namespace tvx::game {

// Returns the text stored for a tag, or a shared empty string when the tag has none, so a lookup
// never adds an entry. The result is a reference: one to a stored value stays usable only until a
// Set call that inserts, erases or replaces entries, so a caller that changes tags in between must
// copy the string first.
const std::string& TagValues::operator[](size_t tag) const {
    static const std::string none;
    for (const auto& [number, value] : values_) {
        if (number == tag) return value;
        // Set keeps the entries in ascending tag order, so the first larger number proves the tag
        // absent. With tags 0, 4 and 32 stored, a search for 2 stops at 4.
        if (number > tag) break;
    }
    return none;
}

// Stores, replaces or removes one tag's text, and keeps two rules the lookup leans on: numbers
// ascend without duplicates, and no entry holds an empty text. An absent tag and one set to empty
// text therefore read the same. The number is kept in one byte, so the tag must be below 256.
void TagValues::Set(size_t tag, std::string value) {
    auto at = values_.begin();
    // Stops at the first entry whose number is not below the tag: either the tag's own entry or
    // the place where it has to be inserted to keep the order. For an empty list, or a tag above
    // all the others, that place is the end.
    while (at != values_.end() && at->first < tag)
        ++at;
    const bool present = at != values_.end() && at->first == tag;
    // Empty text means removal; for a tag that is not stored, nothing happens.
    if (value.empty()) {
        if (present) values_.erase(at);
    } else if (present) {
        at->second = std::move(value);
    } else {
        // Grown a little at a time: records keep their tags for as long as the file is open.
        if (values_.size() == values_.capacity()) {
            // Growing the storage invalidates the iterator, so the position is carried across as
            // an index and turned back into an iterator afterwards. Using the old iterator in the
            // insertion would be undefined behaviour.
            const size_t index = static_cast<size_t>(at - values_.begin());
            values_.reserve(values_.size() + 4);
            at = values_.begin() + static_cast<std::ptrdiff_t>(index);
        }
        // Inserting at the found place rather than at the end is what keeps the numbers ascending.
        // There is always room at this point, so the insertion itself does not reallocate.
        values_.emplace(at, static_cast<uint8_t>(tag), std::move(value));
    }
}

namespace {

// The position in this table is the tag's number: Event is 0, White is 4, FEN is 32. Inserting,
// removing or reordering a name would change the meaning of the numbers after it, so the order has
// to stay. More names than TagCount do not compile, while fewer would leave empty names at the
// end.
constexpr std::array<std::string_view, TagCount> TagNames = {
    "Event",        "Site",
    "Date",         "Round",
    "White",        "Black",
    "Result",       "WhiteTitle",
    "BlackTitle",   "WhiteElo",
    "BlackElo",     "WhiteUSCF",
    "BlackUSCF",    "WhiteNA",
    "BlackNA",      "WhiteType",
    "BlackType",    "EventDate",
    "EventSponsor", "Section",
    "Stage",        "Board",
    "Opening",      "Variation",
    "SubVariation", "ECO",
    "NIC",          "Time",
    "UTCTime",      "UTCDate",
    "TimeControl",  "SetUp",
    "FEN",          "Termination",
    "Annotator",    "Mode",
    "PlyCount",     "Comment",
    "Source",       "SourceDate",
    "WhiteTeam",    "WhiteTeamCountry",
    "BlackTeam",    "BlackTeamCountry",
    "WhiteClock",   "BlackClock",
    "Remark",       "Title",
    "CurrentMove",  "GameType",
    "Variant",      "BackwardJump",
    "Fall",         "FallDown",
    "FastKing",     "LineSize",
    "LongestJump",  "MustCapture",
    "Promote",      "ReuseCaptured",
    "Shuffle",      "SquareX",
    "SquareY",      "Suicide",
};

// Indexed by the annotation number, the same one MarksText writes after the dollar sign. Entries 1
// to 6 must stay in step with the symbols in MarkSymbol, and 18 and 19 with the two signs
// MarksText spells out itself.
constexpr std::array<std::string_view, AnnotationCount> AnnotationTexts = {
    "null annotation",
    "good move (traditional \"!\")",
    "poor move (traditional \"?\")",
    "very good move (traditional \"!!\")",
    "very poor move (traditional \"??\")",
    "speculative move (traditional \"!?\")",
    "questionable move (traditional \"?!\")",
    "forced move (all others lose quickly)",
    "singular move (no reasonable alternatives)",
    "worst move",
    "drawish position",
    "equal chances, quiet position",
    "equal chances, active position",
    "unclear position",
    "White has a slight advantage",
    "Black has a slight advantage",
    "White has a moderate advantage",
    "Black has a moderate advantage",
    "White has a decisive advantage +-",
    "Black has a decisive advantage -+",
    "White has a crushing advantage (Black should resign)",
    "Black has a crushing advantage (White should resign)",
    "White is in zugzwang",
    "Black is in zugzwang",
    "White has a slight space advantage",
    "Black has a slight space advantage",
    "White has a moderate space advantage",
    "Black has a moderate space advantage",
    "White has a decisive space advantage",
    "Black has a decisive space advantage",
    "White has a slight time (development) advantage",
    "Black has a slight time (development) advantage",
    "White has a moderate time (development) advantage",
    "Black has a moderate time (development) advantage",
    "White has a decisive time (development) advantage",
    "Black has a decisive time (development) advantage",
    "White has the initiative",
    "Black has the initiative",
    "White has a lasting initiative",
    "Black has a lasting initiative",
    "White has the attack",
    "Black has the attack",
    "White has insufficient compensation for material deficit",
    "Black has insufficient compensation for material deficit",
    "White has sufficient compensation for material deficit",
    "Black has sufficient compensation for material deficit",
    "White has more than adequate compensation for material deficit",
    "Black has more than adequate compensation for material deficit",
    "White has a slight center control advantage",
    "Black has a slight center control advantage",
    "White has a moderate center control advantage",
    "Black has a moderate center control advantage",
    "White has a decisive center control advantage",
    "Black has a decisive center control advantage",
    "White has a slight kingside control advantage",
    "Black has a slight kingside control advantage",
    "White has a moderate kingside control advantage",
    "Black has a moderate kingside control advantage",
    "White has a decisive kingside control advantage",
    "Black has a decisive kingside control advantage",
    "White has a slight queenside control advantage",
    "Black has a slight queenside control advantage",
    "White has a moderate queenside control advantage",
    "Black has a moderate queenside control advantage",
    "White has a decisive queenside control advantage",
    "Black has a decisive queenside control advantage",
    "White has a vulnerable first rank",
    "Black has a vulnerable first rank",
    "White has a well protected first rank",
    "Black has a well protected first rank",
    "White has a poorly protected king",
    "Black has a poorly protected king",
    "White has a well protected king",
    "Black has a well protected king",
    "White has a poorly placed king",
    "Black has a poorly placed king",
    "White has a well placed king",
    "Black has a well placed king",
    "White has a very weak pawn structure",
    "Black has a very weak pawn structure",
    "White has a moderately weak pawn structure",
    "Black has a moderately weak pawn structure",
    "White has a moderately strong pawn structure",
    "Black has a moderately strong pawn structure",
    "White has a very strong pawn structure",
    "Black has a very strong pawn structure",
    "White has poor knight placement",
    "Black has poor knight placement",
    "White has good knight placement",
    "Black has good knight placement",
    "White has poor bishop placement",
    "Black has poor bishop placement",
    "White has good bishop placement",
    "Black has good bishop placement",
    "White has poor rook placement",
    "Black has poor rook placement",
    "White has good rook placement",
    "Black has good rook placement",
    "White has poor queen placement",
    "Black has poor queen placement",
    "White has good queen placement",
    "Black has good queen placement",
    "White has poor piece coordination",
    "Black has poor piece coordination",
    "White has good piece coordination",
    "Black has good piece coordination",
    "White has played the opening very poorly",
    "Black has played the opening very poorly",
    "White has played the opening poorly",
    "Black has played the opening poorly",
    "White has played the opening well",
    "Black has played the opening well",
    "White has played the opening very well",
    "Black has played the opening very well",
    "White has played the middlegame very poorly",
    "Black has played the middlegame very poorly",
    "White has played the middlegame poorly",
    "Black has played the middlegame poorly",
    "White has played the middlegame well",
    "Black has played the middlegame well",
    "White has played the middlegame very well",
    "Black has played the middlegame very well",
    "White has played the ending very poorly",
    "Black has played the ending very poorly",
    "White has played the ending poorly",
    "Black has played the ending poorly",
    "White has played the ending well",
    "Black has played the ending well",
    "White has played the ending very well",
    "Black has played the ending very well",
    "White has slight counterplay",
    "Black has slight counterplay",
    "White has moderate counterplay",
    "Black has moderate counterplay",
    "White has decisive counterplay",
    "Black has decisive counterplay",
    "White has moderate time control pressure",
    "Black has moderate time control pressure",
    "White has severe time control pressure",
    "Black has severe time control pressure",
    "with the idea",
    "aimed against",
    "better is",
    "worse is",
    "equivalent is",
    "RR",
    "N",
    "weak point",
    "endgame",
    "line",
    "diagonal",
    "White has pair of bishops",
    "Black has pair of bishops",
    "Bishops of opposite color",
    "Bishops of same color",
    "White has united pawns",
    "Black has united pawns",
    "White has separated pawns",
    "Black has separated pawns",
    "White has doubled pawns",
    "Black has doubled pawns",
    "White has passed pawn",
    "Black has passed pawn",
    "White has adv. in no. pawns",
    "Black has adv. in no. pawns",
};

}  // namespace
// The lower bound is tested before the cast, since a negative number would turn into a huge index.
// The view points at a string literal, so it stays valid for the whole run.
std::string_view TagName(int tag) {
    return tag >= 0 && tag < TagCount ? TagNames[static_cast<size_t>(tag)] : std::string_view{};
}

// The reverse of TagName, found by a linear search. The comparison is exact and case-sensitive:
// "FEN" gives 32, "fen" gives nothing.
std::optional<int> TagNumber(std::string_view name) {
    for (int i = 0; i < TagCount; ++i)
        if (TagNames[static_cast<size_t>(i)] == name) return i;
    return std::nullopt;
}

// Gives the long description, where MarkSymbol gives the short sign; a number outside the table
// yields an empty view.
std::string_view AnnotationText(int mark) {
    return mark >= 0 && mark < AnnotationCount ? AnnotationTexts[static_cast<size_t>(mark)]
                                               : std::string_view{};
}

std::string_view MarkSymbol(int mark) {
    // Indexed directly by the mark, with an unused empty entry for 0. LastMoveMark must not exceed
    // 6, or the lookup below would run past the end.
    static constexpr std::array<std::string_view, 7> Symbols = {"",   "!",  "?", "!!",
                                                                "??", "!?", "?!"};
    return mark >= 1 && mark <= LastMoveMark ? Symbols[static_cast<size_t>(mark)]
                                             : std::string_view{};
}

// Sorts a mark into one of three groups, numbered 0 to 2 like the places of the array MarksText
// takes. The limits are tested in ascending order, so each test only has to check the upper end of
// its group. Mark 0 falls into group 0, and a number outside the annotation table has no group.
std::optional<int> MarkSlot(int mark) {
    if (mark < 0 || mark >= AnnotationCount) return std::nullopt;
    if (mark <= LastMoveMark) return 0;
    return mark <= LastPositionMark ? 1 : 2;
}

std::string_view ResultText(int outcome, bool html) {
    static constexpr std::array<std::string_view, 4> Pgn = {"*", "1-0", "1/2-1/2", "0-1"};
    static constexpr std::array<std::string_view, 4> Html = {"", "1-0", "&frac12;-&frac12;", "0-1"};
    // An unknown outcome is treated as 0, which also keeps the index within both tables. Outcome 0
    // reads "*" in the plain form but is empty in the HTML form.
    if (outcome < 0 || outcome > 3) outcome = 0;
    return html ? Html[static_cast<size_t>(outcome)] : Pgn[static_cast<size_t>(outcome)];
}

// Joins the marks in array order, each followed by a space, so text that is not empty ends in one.
// The marks 1, 18 and 0 become "$1 $18 " in the Pgn style; in the other styles 18 becomes "+- ".
std::string MarksText(const std::array<uint8_t, 3>& marks, MarkStyle style) {
    std::string text;
    for (const uint8_t m : marks) {
        // Zero stands for an empty place and leaves no text, not even a space.
        if (m == 0) continue;
        if (style == MarkStyle::Pgn) {
            // The byte is promoted to int here, so its decimal digits are written and not the
            // character with that code.
            text += "$" + std::to_string(m) + " ";
        } else if (m <= LastMoveMark) {
            // The order of the tests matters: Pgn has already been handled, so the symbols and the
            // two advantage signs serve all remaining styles, and only marks without a short sign
            // reach the style test further down.
            text += std::string(MarkSymbol(m)) + " ";
        } else if (m == 18) {
            text += "+- ";
        } else if (m == 19) {
            text += "-+ ";
        } else if (style == MarkStyle::Html) {
            // Only the HTML style spells a mark out in words; the remaining style falls back to
            // the dollar number.
            text += support::EscapeHtml(AnnotationText(m)) + " ";
        } else {
            text += "$" + std::to_string(m) + " ";
        }
    }
    // The italic tags go around the whole text once, trailing space included. Without marks the
    // result stays empty instead of becoming an empty pair of tags.
    if (style == MarkStyle::Html && !text.empty()) text = "<i>" + text + "</i>";
    return text;
}

// Appends one complete line to the text already in the output, so several calls in a row build up
// a block of tags. Only the value is escaped; the name is written as it is and must not need
// escaping.
void WriteTagPair(std::string& out, std::string_view name, std::string_view value) {
    out += "[";
    out += name;
    out += " \"";
    // The file standard's string escapes: a backslash before every quote and backslash.
    for (const char c : value) {
        // The backslash goes in before the character itself, so a quote inside the value cannot
        // end the string early. The value a"b is written as a\"b, and a single backslash becomes
        // two.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += "\"]\r\n";
}

}  // namespace tvx::game
