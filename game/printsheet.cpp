/*
 * Turns a game record into the text of a printed sheet. TextSheetParts builds the information,
 * diagram and moves as separate strings, and TextSheet joins them. Diagram and moves share one
 * local rules object: its Current first takes the displayed position for drawing, then the start
 * position, from which SheetMoveRows replays the line. The header and signature functions let a
 * caller begin a print file and recognise one later.
 */
#include "game/printsheet.h"

#include "game/replay.h"
#include "game/tables.h"
#include "rules/notation.h"

namespace tvx::game {

namespace {

constexpr std::string_view LineEnd = "\r\n";

// The box-drawing characters of the PC code page 437 the diagram is made of.
constexpr char DoubleHorizontal = '\xCD', DoubleVertical = '\xBA';
constexpr char TopLeft = '\xC9', TopRight = '\xBB', BottomLeft = '\xC8', BottomRight = '\xBC';
// These joints tie the double outer frame to the single lines between the cells.
constexpr char TopJoin = '\xD1', BottomJoin = '\xCF';
constexpr char SingleHorizontal = '\xC4', SingleVertical = '\xB3', Cross = '\xC5';
constexpr char LeftJoin = '\xC7', RightJoin = '\xB6';
constexpr char FullBlock = '\xDB', ShadedBlock = '\xB1';

// A frame line: the left end, one two-character cell fill per column with the joint between
// two cells, the right end.
std::string FrameLine(int columns, char left, char fill, char joint, char right) {
    // The width has to match the board rows: 8 columns give 1 + 16 + 7 + 1 = 25 characters before
    // the line end.
    std::string line(1, left);
    for (int x = 0; x < columns; ++x) {
        if (x != 0) line += joint;
        line += fill;
        line += fill;
    }
    line += right;
    line += LineEnd;
    return line;
}

std::string_view DiagramCell(int code) {
    // Static, because the function returns views: a view of a local string would dangle after the
    // return.
    static const std::string full(2, FullBlock), shaded(2, ShadedBlock);
    switch (code) {
        case 1: return full;
        case 2: return "MM";
        case -1: return shaded;
        case -2: return "WW";
        default: return "  ";
    }
}

bool Known(const std::string& tag) { return !tag.empty() && tag != "?"; }

// A move's time as a clock shows it: "0:05", "12:30", "1:02:03".
std::string SheetTime(int32_t ms) {
    // Part seconds are cut off, so 5999 ms shows as "0:05" and 400 ms as "0:00".
    const int32_t seconds = ms / 1000;
    auto two = [](int32_t v) {
        std::string text = std::to_string(v);
        return v < 10 ? std::string("0") + text : text;
    };
    // 3723 seconds give 1 hour, 62 % 60 = 2 minutes and 3 seconds: "1:02:03". Minutes get a
    // leading zero only behind hours.
    const int32_t hours = seconds / 3600, minutes = seconds / 60 % 60;
    std::string text = hours > 0 ? std::to_string(hours) + ":" + two(minutes)
                                 : std::to_string(minutes);
    return text + ":" + two(seconds % 60);
}

}  // namespace

std::string PrintFileHeader() {
    // The signature must stay first and the whole header at 256 bytes or more, or IsPrintFile
    // would reject a file holding nothing else.
    std::string header(PrintFileSignature);
    header += "version 1";
    header += LineEnd;
    for (std::string_view line : {
             "This file collects the game sheets Tavlix printed to it: game information,",
             "diagrams and moves, one sheet after another. Tavlix appends new sheets to it,",
             "or rewrites it when \"Overwrite\" is chosen in the print dialog. The diagrams use",
             "the box-drawing characters of the PC code page 437.",
             "----------------------------------------------------------------------------",
         }) {
        header += line;
        header += LineEnd;
    }
    return header;
}

bool IsPrintFile(std::string_view content) {
    return content.size() >= 256 && content.substr(0, PrintFileSignature.size()) == PrintFileSignature;
}

std::vector<std::string> SheetInfoLines(const TGame& game) {
    std::vector<std::string> lines;
    for (int tag = 0; tag < RosterTags; ++tag) {
        std::string value = game.Tags[static_cast<size_t>(tag)];
        // A known result tag wins; only when it is missing does the recorded outcome supply the
        // text.
        if (tag == TagResult && !Known(value) && game.Outcome != 0)
            value = std::string(ResultText(game.Outcome));
        // "*" is the result of a game still going on: nothing to tell.
        if (Known(value) && !(tag == TagResult && value == "*"))
            lines.push_back(std::string(TagName(tag)) + ": " + value);
    }
    return lines;
}

std::vector<SheetRow> SheetMoveRows(rules::Rules& r, const TGame& game, bool times) {
    std::vector<SheetRow> rows;
    // Move indexes count in the legal move list of the position before each move, so the replay
    // must begin at the game's own start position.
    r.CopyPosition(game.StartPosition, r.Current);
    int ply = game.StartPosition.Ply;
    for (const MoveList* list = game.FirstMoves.get(); list != nullptr;) {
        const MoveNode& node = list->CurrentEntry();
        // The list has to be rebuilt for every move, and the text made before the move is played,
        // while the index still fits the position.
        r.ListLegalMoves();
        // An index beyond the list, such as NullMove, has no move data, so the pointer stays null
        // and MarkCheck is skipped.
        uint8_t* move = node.Move < r.MoveCount() ? r.MoveAt(node.Move) : nullptr;
        if (move != nullptr) rules::MarkCheck(r, move);
        std::string text = rules::MoveToText(r, move, false, rules::NotationSettings{});
        if (times && node.Time > 0) {
            text += " (";
            text += SheetTime(node.Time);
            text += ")";
        }

        // Even plies open a row and odd ones complete it. A start at ply 23 gives row "12" with
        // "..." first; ply 24 then opens row "13".
        const std::string number = std::to_string(ply / 2 + 1);
        if (ply % 2 == 0)
            rows.push_back({number, std::move(text), {}});
        else if (rows.empty())
            rows.push_back({number, "...", std::move(text)});
        else
            rows.back().Second = std::move(text);

        PlayListedMove(r, node.Move);
        ++ply;
        list = node.Next.get();
    }
    return rows;
}

std::string TextDiagram(const rules::Rules& r) {
    const int columns = r.Geo.Width;
    std::string out = FrameLine(columns, TopLeft, DoubleHorizontal, TopJoin, TopRight);
    // Rows run from the highest down, so row 0 is printed at the bottom.
    for (int y = r.Geo.MaxY; y >= 0; --y) {
        out += DoubleVertical;
        for (int x = 0; x < columns; ++x) {
            if (x != 0) out += SingleVertical;
            // Squares with an odd sum of column and row are drawn blank without a board lookup.
            const int code = (x + y) % 2 != 0 ? 0 : r.Current.Board[static_cast<size_t>(r.SquareAt(x, y))];
            out += DiagramCell(code);
        }
        out += DoubleVertical;
        out += LineEnd;
        if (y != 0) out += FrameLine(columns, LeftJoin, SingleHorizontal, Cross, RightJoin);
    }
    out += FrameLine(columns, BottomLeft, DoubleHorizontal, BottomJoin, BottomRight);
    out += LineEnd;
    return out;
}

std::string TextMoves(const std::vector<SheetRow>& rows) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SheetRow& row = rows[i];
        // Only the first row is tested, since SheetMoveRows writes "..." nowhere else.
        if (i == 0 && row.First == "...") {
            out += row.Number + " . . .       " + row.Second;
        } else {
            out += row.Number + ". " + row.First;
            if (!row.Second.empty()) out += " " + row.Second;
        }
        out += LineEnd;
    }
    return out;
}

SheetTexts TextSheetParts(const TGame& game, const SheetParts& parts) {
    SheetTexts out;
    if (parts.GameInfo) {
        for (const std::string& line : SheetInfoLines(game))
            out.Info += line + std::string(LineEnd);
        out.Info += LineEnd;
    }
    // Without a game kind there are no rules to set up, so only the information is returned.
    if (game.Kind == rules::GameKind::None) return out;
    rules::Rules r;
    r.SetupGame(game.Kind, game.Rules);
    if (parts.Diagram) {
        // The diagram must be drawn before the moves, because the replay overwrites Current.
        r.CopyPosition(game.CurrentPosition, r.Current);
        out.Diagram = TextDiagram(r);
    }
    if (parts.Moves) out.Moves = TextMoves(SheetMoveRows(r, game, parts.Time));
    return out;
}

std::string TextSheet(const TGame& game, const SheetParts& parts) {
    const SheetTexts texts = TextSheetParts(game, parts);
    return texts.Info + texts.Diagram + texts.Moves;
}

}  // namespace tvx::game
