// The game writer: tags and move text of a record in the game-file style or for HTML pages.
#include "game/writer.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/levels.h"
#include "engine/search.h"
#include "game/opening.h"
#include "game/replay.h"
#include "game/tables.h"
#include "rules/chessquery.h"
#include "rules/notation.h"
#include "rules/positiontext.h"
#include "support/text.h"
#include "support/version.h"

namespace tvx::game {

namespace {

// Move text lines are broken before an entry that would make them longer than this.
constexpr size_t LineWidth = 80;

// The name a side gets when the program plays it.
std::string ProgramPlayerName() {
    std::string name = "TVX " + std::string(support::ProgramVersion);
    if (name.size() > 15) name.resize(15);
    return name;
}

std::string TwoDigits(int64_t v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// HTML pages use the letters of the figurine fonts for the chess pieces.
void HtmlPieceLetters(std::string& move) {
    for (char& ch : move) {
        switch (ch) {
            case 'N':
                ch = 'J';
                break;
            case 'B':
                ch = 'S';
                break;
            case 'R':
                ch = 'V';
                break;
            case 'Q':
                ch = 'D';
                break;
            default:
                break;
        }
    }
}

// A comment of the game-file style: in braces, or, when its text holds a "}" that would close
// the braces early, as comments to the end of the line, a ";" line for each line of the text
// (read back and joined, they give the same text).
std::string CommentBlock(const std::string& text) {
    if (text.find('}') == std::string::npos) return "{" + text + "} ";
    std::string out;
    for (size_t from = 0;;) {
        const size_t end = text.find_first_of("\r\n", from);
        out += ';';
        out.append(text, from, end == std::string::npos ? std::string::npos : end - from);
        out += "\r\n";
        if (end == std::string::npos) break;
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}

// Writes the move tree from the rules object's current position (the game's start position).
//
// Every list is written as its main move, then each alternative as a variation in brackets
// with its own continuation, then the main line goes on with the main move's list. The walk
// keeps its own stack of the lists being written: the main line goes on inside one stack
// entry, and each variation opened adds one entry, so neither long lines nor deeply nested
// variations use the call stack.
class MoveTextWriter {
  public:
    MoveTextWriter(rules::Rules& r, const TGame& game, bool html, std::string& out)
        : r_(r), startPly_(game.StartPosition.Ply), html_(html), out_(out) {}

    void Write(const MoveList* first) {
        if (first == nullptr) return;
        std::vector<Frame> stack;
        stack.push_back({first, 0, r_.Current, 0, false});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const MoveList& list = *f.List;
            if (f.Written < list.Count()) {
                // The main move first, then the others in their order.
                const int k = f.Written++;
                const bool main = k == 0;
                const int index = main ? list.Main : (k - 1 < list.Main ? k - 1 : k);
                const MoveNode& node = list.Entries[static_cast<size_t>(index)];
                // A chess move without alternatives that the line goes on after is played as
                // its text is made (see EntryText); the line continues with the next list.
                if (list.Count() == 1 && node.Next && r_.Kind() == rules::GameKind::Chess) {
                    Append(EntryText(node, f.Depth, main, true));
                    f.List = node.Next.get();
                    ++f.Depth;
                    if (f.List->Count() > 1) f.Before = r_.Current;
                    f.Written = 0;
                    continue;
                }
                // Before the first entry the position is still the list's own.
                if (k > 0) r_.CopyPosition(f.Before, r_.Current);
                Append(EntryText(node, f.Depth, main, false));
                if (main) continue;
                ReplayMove(r_, node.Move);
                if (node.Next) {
                    const int depth = f.Depth + 1;  // f is not valid after the push
                    stack.push_back({node.Next.get(), depth, r_.Current, 0, true});
                } else {
                    CloseVariation();
                }
                continue;
            }
            // Every alternative is written: the line goes on after the main move. A main move
            // without alternatives was the last one written, so the list of the position before
            // it is still the one its text was made from.
            const MoveNode& main = list.MainEntry();
            if (list.Count() == 1) {
                PlayListedMove(r_, main.Move);
            } else {
                r_.CopyPosition(f.Before, r_.Current);
                ReplayMove(r_, main.Move);
            }
            if (main.Next) {
                f.List = main.Next.get();
                ++f.Depth;
                if (f.List->Count() > 1) f.Before = r_.Current;
                f.Written = 0;
                continue;
            }
            const bool variation = f.Variation;
            stack.pop_back();
            if (variation) CloseVariation();
        }
    }

  private:
    // One list being written: its depth (moves from the start position), the position before
    // its moves (kept when it has alternatives to go back to), how many of its alternatives
    // are written, and whether it continues a variation that is closed when its line ends.
    struct Frame {
        const MoveList* List;
        int Depth;
        rules::Position Before;
        int Written;
        bool Variation;
    };

    // The text of one move of a list at `depth`, played on r_.Current: "(" for a variation, the
    // move number, the move, its marks and its comments. With play, the move is also made and
    // the position after it looked at for the check mark (a query, or the listing of its legal
    // moves), which the next move's text then takes instead of looking again.
    std::string EntryText(const MoveNode& node, int depth, bool main, bool play) {
        const int ply = startPly_ + depth;
        const bool second = ply % 2 != 0;
        std::string text;
        if (!main) text += "(";
        // The second player's moves carry their number only where a line starts.
        if (!(second && main && depth != 0)) {
            text += std::to_string(ply / 2 + 1);
            text += second ? "... " : ". ";
        }

        const int mover = r_.Current.SideToMove;
        // Checks and mates are marked ("Qh5+", "Qxf7#"), as the file standard asks.
        std::string moveText;
        if (play && !listed_ && !next_) next_.emplace(r_);
        if (play && next_ && next_->Covered()) {
            moveText = QuickMoveText(node.Move);
        } else {
            next_.reset();
            moveText = ListedMoveText(node.Move, play);
        }
        if (html_) {
            HtmlPieceLetters(moveText);
            moveText = support::EscapeHtml(moveText);
        }
        text += moveText;
        text += " ";
        if (node.Marks != std::array<uint8_t, 3>{}) {
            text += MarksText(node.Marks, html_ ? MarkStyle::Html : MarkStyle::Pgn);
        }
        // Most moves have neither a time nor details (comments, evaluation).
        if (node.Time == 0 && !node.Details) return text;

        std::string block = node.CommentBefore();
        if (!html_ && node.Time != 0) block += "[%emt " + MoveTimeText(node.Time) + "]";
        if (node.Result().Reason != 0) {
            // Scores are written from the first player's side, in the form they were read.
            int score = node.Result().Score;
            if (mover != 0 && score != engine::NoScore) score = -score;
            block += "[%eval " + EvalText(score, node.Result().Depth, node.EvalForm()) + "]";
        }
        block += node.Comment();
        // A page shows a comment as text: whatever markup it holds is escaped.
        if (!block.empty())
            text += html_ ? "<i>" + support::EscapeHtml(block) + "</i> " : CommentBlock(block);
        return text;
    }

    // A move's text from the listing of r_.Current (made unless the previous move left it);
    // with play the move is also made and the moves after it listed, which gives its mark.
    std::string ListedMoveText(uint16_t index, bool play) {
        if (!listed_) r_.ListLegalMoves();
        listed_ = false;
        uint8_t* move = index < r_.MoveCount() ? r_.MoveAt(index) : nullptr;
        std::string text;
        if (play) {
            text = rules::MoveToText(r_, move, false, rules::NotationSettings{});
            PlayListedMove(r_, index);
            MarkFromListing(text, move != nullptr);
        } else {
            if (move != nullptr) rules::MarkCheck(r_, move);
            text = rules::MoveToText(r_, move, false, rules::NotationSettings{});
        }
        return text;
    }

    // The same for a chess position the query next_ covers, without listing every move: the
    // move is found by its index, its origin told apart from the moves of its kind onto the
    // same square, and it is made; the query of the position after it gives the mark and is
    // kept for the next move's text.
    std::string QuickMoveText(uint16_t index) {
        rules::ChessQuery& query = *next_;
        rules::PieceMove move;
        const bool real = query.MoveAt(index, move);
        std::string text = "--";
        if (real) {
            std::array<rules::PieceMove, rules::ChessQuery::MaxFound> rivals;
            const int count = query.Rivals(move, rivals);
            text = rules::StandardMoveText(r_, move, rivals.data(), count);
        }
        r_.MakeMove(real ? rules::MoveBytes(move) : nullptr);
        r_.SwitchSide();
        ++r_.Current.Ply;
        next_.emplace(r_);
        if (!next_->Covered()) {
            next_.reset();
            MarkFromListing(text, real);
        } else if (real && next_->InCheck()) {
            text += next_->HasMove() ? '+' : '#';
        }
        return text;
    }

    // Lists the legal moves of the position a move led to, which the next move's text takes,
    // and adds the move's mark (a real move only): "+" when the side to move is in check, "#"
    // when it also has no legal move.
    void MarkFromListing(std::string& text, bool real) {
        r_.ListLegalMoves();
        listed_ = true;
        if (real && r_.Gen.InCheck[r_.Current.SideToMove] != 0) {
            text += r_.MoveCount() == 0 ? '#' : '+';
        }
    }

    void Append(const std::string& entry) {
        lineLength_ += entry.size();
        if (lineLength_ > LineWidth) {
            out_ += "\r\n";
            lineLength_ = entry.size();
        }
        out_ += entry;
        // An entry that ends with a comment to the end of the line ends the line.
        if (!out_.empty() && out_.back() == '\n') lineLength_ = 0;
    }

    void CloseVariation() {
        if (!out_.empty() && out_.back() == ' ') out_.pop_back();
        if (out_.empty() || out_.back() != '\n') out_ += ' ';
        out_ += ") ";
    }

    rules::Rules& r_;
    int32_t startPly_;
    bool html_;
    std::string& out_;
    size_t lineLength_ = 0;
    bool listed_ = false;  // r_'s list holds the legal moves of r_.Current (made by play)
    // The query of r_.Current made after the last move played, for the next move's text (and
    // made for it when a line starts).
    std::optional<rules::ChessQuery> next_;
};

}  // namespace

std::string MoveTimeText(int32_t ms) {
    int64_t t = ms;
    std::string text;
    if (t < 0) {
        text = "-";
        t = -t;
    }
    text += std::to_string(t / 3600000) + ":" + TwoDigits(t / 60000 % 60) + ":" +
            TwoDigits(t / 1000 % 60);
    if (const int64_t fraction = t % 1000; fraction != 0) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::string EvalText(int score, int depth, uint8_t form) {
    std::string text;
    if (form == EvalPoints) {
        text += std::to_string(score);
        text += ',';
        text += std::to_string(depth);
        return text;
    }
    if ((form & 3) == EvalMate) {
        text += score >= 0 ? "#" : "#-";
        text += std::to_string(32767 - std::abs(score));
    } else {
        const int magnitude = std::abs(score);
        if (score < 0) text += '-';
        text += std::to_string(magnitude / 100);
        text += '.';
        text += TwoDigits(magnitude % 100);
        if (text.back() == '0') text.pop_back();  // "2.0", "-1.3", "0.24"
    }
    if ((form & EvalWithDepth) != 0) {
        text += ',';
        text += std::to_string(depth);
    }
    return text;
}

GameWriter::GameWriter(WriterSettings settings)
    : Settings(settings), rules_(std::make_unique<rules::Rules>()) {}

GameWriter::~GameWriter() = default;

void GameWriter::Prepare(const TGame& game) {
    if (prepared_ && game.Kind == kind_ && game.Rules == opt_) return;
    rules_->SetupGame(game.Kind, game.Rules);
    kind_ = game.Kind;
    opt_ = game.Rules;
    prepared_ = true;
}

void GameWriter::FillTags(TGame& game) {
    auto& tags = game.Tags;
    for (int side = 0; side < 2; ++side) {
        const uint8_t type = game.PlayerType[static_cast<size_t>(side)];
        const bool program = EnginePlays(type);
        tags.Set(side == 0 ? TagWhiteType : TagBlackType, program ? "program" : "human");
        if (type == PlayerProgram) tags.Set(side == 0 ? TagWhite : TagBlack, ProgramPlayerName());
    }
    tags.Set(TagPlyCount, std::to_string(MainLineLength(game, true)));

    // The names of the program's own classification; names the program did not give (read from
    // a file) stay when it finds none, names it gave go with their classification.
    const bool ownNames = game.OpeningIndex != 0;
    if (!Settings.ViewGameEco) game.OpeningIndex = FindOpening(game, *rules_, Settings.Book);
    const engine::OpeningBook* book = Settings.Book;
    if (game.OpeningIndex != 0 && book != nullptr && game.OpeningIndex <= book->Names().size()) {
        const engine::TBookName& name = book->Names()[game.OpeningIndex - 1u];
        tags.Set(TagOpening, name.Name);
        tags.Set(TagVariation, name.Variation);
        tags.Set(TagECO, name.Code);
    } else if (ownNames) {
        tags.Set(TagOpening, {});
        tags.Set(TagVariation, {});
        tags.Set(TagECO, {});
    }

    const rules::Position& start = game.StartPosition;
    if (start.Ply == 0 && rules_->PositionsEqual(start, rules_->Start)) {
        tags.Set(TagSetUp, {});
        tags.Set(TagFEN, {});
    } else {
        tags.Set(TagSetUp, "1");
        tags.Set(TagFEN, rules::PositionToText(*rules_, start));
    }
    // The level's text, unless the tag already says the same in a form of its own ("60+0" for
    // "60"): files come back as they were.
    engine::Level stated = game.Levels[2];
    const std::string& text = tags[TagTimeControl];
    if (text.empty() || !engine::ParseLevelText(text, stated) || !(stated == game.Levels[2]))
        tags.Set(TagTimeControl, engine::LevelText(game.Levels[2], false));
    for (int tag = 0; tag < RosterTags; ++tag)
        if (tags[static_cast<size_t>(tag)].empty()) tags.Set(static_cast<size_t>(tag), "?");
}

void GameWriter::WriteVariantTags(const TGame& game, std::string& out) const {
    using rules::GameKind;
    const GameKind kind = game.Kind;
    const rules::TGameOpt& opt = game.Rules;
    const rules::TGameOpt& standard = rules::Preset(kind, 0);
    auto number = [&out](int tag, int64_t value) {
        WriteTagPair(out, TagName(tag), std::to_string(value));
    };

    if (kind != GameKind::Chess) WriteTagPair(out, TagName(TagGameType), rules::KindName(kind));
    if (opt.SquareX != standard.SquareX) number(TagSquareX, opt.SquareX);
    if (opt.SquareY != standard.SquareY) number(TagSquareY, opt.SquareY);
    if (opt.Shuffle != standard.Shuffle) number(TagShuffle, opt.Shuffle);
    if (opt.Suicide != standard.Suicide) number(TagSuicide, opt.Suicide);
    if (kind == GameKind::Gomoku || kind == GameKind::Explosion) {
        if (opt.Fall != standard.Fall) number(TagFallDown, opt.Fall);
    } else {
        // Written as 0 when captures are compulsory and -1 when they are not.
        if (opt.MustCapture != standard.MustCapture)
            number(TagMustCapture, static_cast<int>(opt.MustCapture) - 1);
        if (!standard.Promote) number(TagPromote, opt.Promote);
        if (opt.ReuseCaptured != standard.ReuseCaptured)
            number(TagReuseCaptured, opt.ReuseCaptured);
        if (kind == GameKind::Draughts) {
            if (opt.LongestJump != standard.LongestJump) number(TagLongestJump, opt.LongestJump);
            if (opt.BackwardJump != standard.BackwardJump)
                number(TagBackwardJump, opt.BackwardJump);
            if (opt.FastKing != standard.FastKing) number(TagFastKing, opt.FastKing);
        }
    }
    if ((kind == GameKind::Draughts || kind == GameKind::Gomoku) &&
        opt.LineSize != standard.LineSize)
        number(TagLineSize, opt.LineSize);

    // The hands of the start position: side 0's captures of codes 1..L, then side 1's.
    if (opt.ReuseCaptured) {
        const int largest = rules::InfoOf(kind).LargestPiece;
        bool inHand = false;
        std::string counts;
        for (const int sign : {1, -1}) {
            for (int code = 1; code <= largest; ++code) {
                const int32_t n = game.StartPosition.CapturedOf(sign * code);
                inHand = inHand || n > 0;
                if (!counts.empty()) counts += ";";
                counts += std::to_string(n);
            }
        }
        if (inHand) WriteTagPair(out, "Captured", counts);
    }
}

std::string GameWriter::WriteGame(TGame& game, bool html) {
    if (html) return WriteGameHtml(game);
    Prepare(game);
    std::string out;
    FillTags(game);
    game.Tags.ForEach([&out](size_t tag, const std::string& value) {
        WriteTagPair(out, TagName(static_cast<int>(tag)), value);
    });
    WriteVariantTags(game, out);
    for (const auto& [name, value] : game.OtherTags)
        WriteTagPair(out, name, value);
    out += "\r\n";
    if (!game.GameComment.empty()) out += CommentBlock(game.GameComment);
    WriteMoveText(game, false, out);
    out += " ";
    out += ResultText(game.Outcome);
    out += "\r\n\r\n";
    return out;
}

std::string GameWriter::WriteGameHtml(const TGame& game) {
    Prepare(game);
    std::string out;
    if (!game.GameComment.empty()) out += "<i>" + support::EscapeHtml(game.GameComment) + "</i> ";
    WriteMoveText(game, true, out);
    out += "<b>";
    out += ResultText(game.Outcome, true);
    out += "\r\n\r\n</b>";
    return out;
}

void GameWriter::WriteMoveText(const TGame& game, bool html, std::string& out) {
    rules_->CopyPosition(game.StartPosition, rules_->Current);
    MoveTextWriter(*rules_, game, html, out).Write(game.FirstMoves.get());
}

}  // namespace tvx::game
