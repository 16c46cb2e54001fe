#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/book.h"
#include "game/record.h"
#include "rules/gamekind.h"
#include "rules/rules.h"

namespace tvx::game {

// What the writer reads from the program's settings.
struct WriterSettings {
    // The opening list that classifies the main line and names its opening; none: no names.
    const engine::OpeningBook* Book = nullptr;
    // "View Game ECO": keep the opening the record already holds instead of classifying the
    // main line again.
    bool ViewGameEco = false;
};

// Writes game records as game-file text (PGN, or PDN for draughts: tags, then the move text)
// or as the move text of an HTML page.
//
// The writer replays every game on a rules object of its own, set up for the game's kind and
// rules, so writing never touches the displayed game and each game of a mixed collection is
// read under its own rules. The object is set up again only when the kind or the rules change
// from one game to the next.
class GameWriter {
  public:
    explicit GameWriter(WriterSettings settings = {});
    ~GameWriter();
    GameWriter(const GameWriter&) = delete;
    GameWriter& operator=(const GameWriter&) = delete;

    // The text of one game. The game-file style first fills the tags it derives (players'
    // types and names, ply count, opening, set-up position, time control, "?" for an unknown
    // roster tag) and stores them, with the opening's line, in the record; the HTML style
    // leaves the record as it is. The displayed position and the move tree are never changed.
    std::string WriteGame(TGame& game, bool html);
    // The HTML style on its own: the move text with marks and comments, then the result in
    // bold. Everything taken from the record (comments above all) is escaped for the page, so
    // a comment shows as the text it is and can add no markup.
    std::string WriteGameHtml(const TGame& game);

    WriterSettings Settings;

  private:
    // Sets the rules object up for the game's kind and rules unless it already is.
    void Prepare(const TGame& game);
    void FillTags(TGame& game);
    // The tags that describe rules other than the kind's default, after the table's tags.
    void WriteVariantTags(const TGame& game, std::string& out) const;
    // The move text: the tree written from the game's start position.
    void WriteMoveText(const TGame& game, bool html, std::string& out);

    std::unique_ptr<rules::Rules> rules_;
    bool prepared_ = false;
    rules::GameKind kind_ = rules::GameKind::None;
    rules::TGameOpt opt_;
};

// The time spent on a move as the "%emt" comment writes it: hours, two-digit minutes and
// seconds, and up to three decimals of seconds without trailing zeros ("0:01:05.5").
std::string MoveTimeText(int32_t ms);

// An evaluation as "%eval" writes it, the score from the first player's side: in the program's
// form "score,depth", in pawns with one or two decimals ("0.24", "-1.3", "2.0") or as a mate
// distance ("#3", "#-2"), the last two followed by ",depth" when the form has EvalWithDepth.
std::string EvalText(int score, int depth, uint8_t form);

}  // namespace tvx::game
