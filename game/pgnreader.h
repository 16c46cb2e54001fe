#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/currentgame.h"
#include "support/parser.h"

namespace tvx::game {

// Reads game files (PGN for the chess-like kinds, PDN for draughts) into the collection of a
// current game: one record per game with its tags, start position and move tree with
// variations, comments, marks, move times and evaluations. Problems never stop the reading:
// each becomes a message with its line and column, and the games read so far stay.
//
// Besides the program's own files it reads the looser forms the file standard allows and other
// programs write: comments from ";" to the end of the line, lines starting with "%" (skipped),
// games without tags (beginning at their first move number), tag values with "\"" and "\\"
// escapes or a "]" inside, an en-passant suffix after a move ("exd6 e.p."), castling with zeros
// and a check mark ("0-0+"), the draughts file standard's results ("2-0", "0-2", "1-1"), and
// results at the end of variations (dropped: only the main line's result ends a game). A
// comment after a game's result on the same line goes to that game's last move; other
// comments between games go to the game that follows.
//
// Choices where files leave room:
// - A move that fits several legal moves is played as the last of them (the message says so);
//   a move that fits none is recorded as a pass, so the record always replays from its start.
// - The start position ("FEN") is read when the tags are over, under the kind and rules all
//   the tags named, whatever their order.
// - The game type and the rule tags the writer emits ("SquareX" ... "Captured") set the game's
//   rules, so that games of other rules read back as they were written; the writer writes them
//   from the rules, so they are not kept as text.
// - A mark before the first move has no move to attach to and is dropped.
// - Variations nest at most MaxVariationDepth deep; a deeper one is reported and skipped.
// - Draughts: a number without a dot that names a legal move is that move ("20", the short
//   form); a number joined to a following "-15" or "x22" word is read as one move ("11-15")
//   when that names a legal move; a capture that fits two paths is the one after which the
//   file's next move can be played; a game without game type and position whose square
//   numbers stay within 32 is read as English draughts.
class PgnReader {
  public:
    static constexpr int MaxVariationDepth = 200;

    explicit PgnReader(CurrentGame& game) : game_(game) {}

    // Reads every game of the text into the collection (a PDN file's games default to
    // draughts, others to chess). True when the collection holds a game afterwards; the last
    // game becomes the current one.
    bool ReadGames(std::string_view text, bool pdn);

    const support::MessageList& Messages() const { return messages_; }

    // Called after each game with the characters read so far and the text's length; when it
    // returns false the reading stops there and the games read so far stay (a cancelled open).
    std::function<bool(size_t done, size_t total)> Progress;
    // Whether the last ReadGames stopped because Progress said so.
    bool Cancelled() const { return cancelled_; }

  private:
    using Token = support::TDParser::Token;
    enum class End { Text, Bracket, Termination, Close };

    Token Next();
    void Push(Token t) { pushed_ = std::move(t); }
    void Warning(const Token& at, std::string text);
    void Error(const Token& at, std::string text);
    // One error for each line of a text of problems.
    void ErrorLines(const Token& at, const std::string& lines);

    // Whether a token outside a game begins a game without tags: a move number.
    bool BeginsMovetext(const Token& t) const;
    // The text of the comment that `opening` ("{" or ";") begins, which is read past.
    std::string CommentText(const Token& opening);
    // The tag section from its first "[" on; returns the first token after it.
    Token ReadTags(Token bracket);
    // A tag value written as a string, with its "]" read past; none (nothing read) when the
    // value is not one string closed on its line.
    std::optional<std::string> QuotedTagValue();
    void HandleTag(const Token& name, std::string value);
    void BeginMovetext();
    End ReadMovetext(int depth);
    // The outcome when the number began a result; otherwise it was read as a move number or
    // a move.
    std::optional<int> HandleNumber(const Token& number);
    // Reads past the en-passant suffix ("e.p.", "ep") after a chess move, taking it off the
    // move's text when it was run into it.
    void SkipEnPassantSuffix(std::string& move);
    void HandleMove(const std::string& text, const Token& at);
    // Whether a whole move text names a legal move of the reading position.
    bool NamesAMove(const std::string& text);
    // Of the moves a draughts text left standing in the rules' list, the first after which the
    // file's next move can be played; -1 when none or nothing follows.
    int PathMeant();
    std::string NextMoveText() const;
    // The highest square number in the draughts movetext ahead.
    int HighestSquareAhead() const;
    // A comment's text ("{...}" or "; ..." to the end of the line) for the current move, or for
    // the game before its first move.
    void HandleComment(const Token& brace, std::string text);
    // "!", "?", "!!", "??", "!?" or "?!" after a move: the move mark of that meaning.
    void HandleSuffix(const Token& first);
    void Terminate(int outcome, const Token& at);
    End ReadVariation(int depth);
    // Skips a variation too deep to read, up to its closing parenthesis.
    End SkipVariation(const Token& open);

    CurrentGame& game_;
    support::MessageList messages_;
    std::optional<support::TDParser> parser_;
    std::optional<Token> pushed_;
    rules::GameKind defaultKind_ = rules::GameKind::Chess;
    // The current game's tags that take effect when the movetext begins.
    std::optional<std::string> fen_;
    Token fenAt_;
    std::optional<std::string> captured_;
    bool numberChecked_ = false;
    // The line of the last game's result.
    int endLine_ = 0;
    bool typeSeen_ = false;
    bool cancelled_ = false;
    std::string_view text_;
};

}  // namespace tvx::game
