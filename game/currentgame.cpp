/*
 * Keeps three views of the shown game in step: the move tree in the record, the position in the
 * shared rules object, and the candidate list that the board and move commands address. A move is
 * stored in the tree as its number among the legal moves of its position, so going back means
 * replaying from the start position. Playing a move makes it on the rules object, copies the
 * position into the record, extends the tree and then rebuilds the candidates. Walks such as
 * GoToPly leave the candidates alone, so RefreshPosition has to follow before the candidates or
 * the game state are read. Edits of the tree finish through AfterEdit, which does that.
 */
#include "game/currentgame.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "engine/levels.h"
#include "game/ending.h"
#include "game/opening.h"
#include "game/replay.h"
#include "rules/notation.h"

namespace tvx::game {

namespace {

// Records of these kinds are read as a StoneMove with one square and no origin, so a single click
// names the whole move.
bool IsStoneKind(rules::GameKind kind) {
    return kind == rules::GameKind::Gomoku || kind == rules::GameKind::Explosion;
}

// The record is a run of bytes inside a larger buffer with no promised alignment, so it is copied
// out instead of being cast.
rules::PieceMove PieceMoveOf(const uint8_t* record) {
    rules::PieceMove m;
    std::memcpy(&m, record, sizeof m);
    return m;
}

rules::DraughtsMove DraughtsMoveOf(const uint8_t* record) {
    rules::DraughtsMove m;
    std::memcpy(&m, record, sizeof m);
    return m;
}

// The square a move starts from on the board; none (-1) for drops, which come from the hand,
// and for stone moves.
int OriginOf(rules::GameKind kind, const uint8_t* record) {
    if (kind == rules::GameKind::Draughts) return DraughtsMoveOf(record).Path[0];
    if (IsStoneKind(kind)) return -1;
    const rules::PieceMove m = PieceMoveOf(record);
    return m.Special == rules::SpecialDrop ? -1 : m.From;
}

// strftime returns 0 when the result does not fit in the 32 bytes, which gives an empty string;
// the date format used here needs 10 characters.
std::string Stamp(const std::tm& t, const char* format) {
    char text[32];
    const size_t n = std::strftime(text, sizeof text, format, &t);
    return std::string(text, n);
}

}  // namespace

CurrentGame::CurrentGame(rules::Rules& rules, GameHost& host) : rules_(rules), host_(host) {}

// ---- Records ----

void CurrentGame::NewGameRecord(rules::GameKind kind, const rules::TGameOpt& opt) {
    // Append first hands the previous working copy back to its slot. Without it, the assignments
    // below would overwrite the game that was shown before.
    Games.Append();
    TGame& g = Game();
    g.Kind = kind;
    rules_.SetupGame(kind, opt);
    g.Rules = rules_.Opt();  // as the set-up held it to the board's limits
    g.FirstMoves.reset();
    g.StartPosition = rules_.Start;
    g.CurrentPosition = rules_.Start;
    g.Cursor = {static_cast<uint32_t>(rules_.Geo.FirstSquare), 0, 0};
    nodeList_ = nullptr;
    // The repetition table gets a local copy, so the call cannot alter the start position kept in
    // the record.
    rules::Position start = g.StartPosition;
    rules_.ResetRepetitions(start);
    lastMove_.clear();
    RefreshPosition();
}

void CurrentGame::StartNewGame(const TGame* previous, const support::KeyValueStore* settings,
                               const std::tm& now) {
    TGame& g = Game();
    g.Tags.Set(TagDate, Stamp(now, "%Y.%m.%d"));
    g.Tags.Set(TagTime, Stamp(now, "%H:%M:%S"));
    g.Tags.Set(TagResult, std::string(ResultText(0)));
    if (previous != nullptr) {
        g.Levels = previous->Levels;
        g.PlayerType = previous->PlayerType;
    } else {
        for (int i = 0; i < 3; ++i) {
            g.Levels[static_cast<size_t>(i)] =
                settings != nullptr ? engine::ReadLevel(*settings, engine::LevelSection(i))
                                    : engine::DefaultLevel();
        }
    }
}

void CurrentGame::SelectGame(int index) {
    Games.Select(index);
    // nodeList_ still points into the tree of the game shown before, so it is dropped before
    // anything asks for the current node.
    nodeList_ = nullptr;
    lastMove_.clear();
    TGame& g = Game();
    if (Games.Index() < 0 || g.Kind == rules::GameKind::None) {
        candidates_ = {};
        state_ = rules::GameGoesOn;
        return;
    }
    rules_.SetupGame(g.Kind, g.Rules);
    // Rebuild the displayed line from the start up to where the game was shown.
    const int ply = std::max(0, g.CurrentPosition.Ply - g.StartPosition.Ply);
    // The huge ply makes GoToPly take its backward branch and replay from the start. With a start
    // Ply of 0 and a game shown at ply 12, the current ply reads as 9999999, and 12 is below it.
    // Otherwise the plies would be equal and GoToPly would return without loading the rules
    // object. The real ply must be computed before this line.
    g.CurrentPosition.Ply = 9999999;
    GoToPly(ply);
    RefreshPosition();
}

void CurrentGame::CloseCollection() {
    Games.Close();
    // Close has freed the lists this pointer led into.
    nodeList_ = nullptr;
    candidates_ = {};
    lastMove_.clear();
    state_ = rules::GameGoesOn;
}

// ---- The displayed line ----

MoveNode* CurrentGame::CurrentNode() {
    // The result points into the Entries vector, so it must not be kept across adding or erasing
    // entries of that list. nodeIndex_ has a meaning only while nodeList_ is set.
    return nodeList_ != nullptr ? &nodeList_->Entries[static_cast<size_t>(nodeIndex_)] : nullptr;
}

MoveList* CurrentGame::CurrentList() {
    MoveNode* node = CurrentNode();
    // The alternatives hang on the move that leads to them; those of the start position have no
    // such move and belong to the record itself.
    return node != nullptr ? node->Next.get() : Game().FirstMoves.get();
}

// The start position may carry a Ply of its own: a start at 10 and a current position at 13 give
// 3.
int CurrentGame::CurrentPly() const {
    return Game().CurrentPosition.Ply - Game().StartPosition.Ply;
}

void CurrentGame::LoadCurrentPosition() {
    rules_.CopyPosition(Game().CurrentPosition, rules_.Current);
}

// Expects CurrentPosition to hold the board after the move but still the old Ply, and CurrentNode
// to be the move before it. A cancelled call returns before the tree, the node or the ply is
// touched.
bool CurrentGame::AddMoveToTree(uint16_t move, bool ask) {
    TGame& g = Game();
    MoveList* list = CurrentList();
    if (list == nullptr) {
        // 1. The end of a line: a new list of one entry.
        MoveNode* node = CurrentNode();
        // A reference to the owning pointer, so that the new list is attached to the tree by the
        // assignment below.
        std::unique_ptr<MoveList>& owner = node != nullptr ? node->Next : g.FirstMoves;
        owner = std::make_unique<MoveList>();
        nodeList_ = owner.get();
        nodeIndex_ = 0;
    } else {
        // 2. A move the record has: follow it without asking.
        const auto found = std::find_if(list->Entries.begin(), list->Entries.end(),
                                        [move](const MoveNode& e) { return e.Move == move; });
        if (found != list->Entries.end()) {
            // Only Current changes: the displayed line now runs through this entry, while Main
            // stays where it was.
            list->Current = static_cast<int32_t>(found - list->Entries.begin());
        } else {
            // 3. A new move here.
            const NewMoveAnswer answer = ask ? host_.AskNewMove() : NewMoveAnswer::NewVariation;
            switch (answer) {
                case NewMoveAnswer::Cancel:
                    return false;
                case NewMoveAnswer::Overwrite: {
                    MoveNode* node = CurrentNode();
                    std::unique_ptr<MoveList>& owner = node != nullptr ? node->Next : g.FirstMoves;
                    owner = std::make_unique<MoveList>();  // frees every alternative
                    // The old list was destroyed by the assignment above, so the local pointer has
                    // to be taken again before it is used below.
                    list = owner.get();
                    break;
                }
                case NewMoveAnswer::NewVariation:
                case NewMoveAnswer::NewMainLine:
                    list->Entries.emplace_back();
                    // The new entry is the last one: a list that had three entries gets Current 3.
                    list->Current = list->Count() - 1;
                    if (answer == NewMoveAnswer::NewMainLine) list->Main = list->Current;
                    break;
            }
        }
        nodeList_ = list;
        nodeIndex_ = list->Current;
    }
    // 5.
    ++g.CurrentPosition.Ply;
    // All paths meet here. For an alternative that was followed, this writes the number it already
    // had.
    CurrentNode()->Move = move;
    return true;
}

// Relies on candidates_ describing the current position, so RefreshPosition must have run since
// the last change. The order inside matters: board, tree, repetitions, then opening and
// candidates.
bool CurrentGame::PlayMove(uint16_t candidate, bool byEngine, int32_t timeMs,
                           const EngineMoveInfo* engine) {
    TGame& g = Game();
    uint16_t stored = NullMove;
    if (candidate != NullMove) {
        if (candidate >= candidates_.Count()) return false;
        stored = candidates_.ToGenerator[candidate];
    }
    // Points into candidates_.Records, which RefreshPosition rebuilds; the bytes are copied to
    // lastMove_ before that happens.
    const uint8_t* record = stored == NullMove ? nullptr : candidates_.Record(stored);
    // Kept whole so that a cancelled move can be taken back without replaying the line.
    const rules::Position before = g.CurrentPosition;
    LoadCurrentPosition();
    rules_.MakeMove(record);
    rules_.SwitchSide();
    // The board's squares and the position's fields; the cells around the board stay as the
    // record's start gave them.
    rules_.CopyPosition(rules_.Current, g.CurrentPosition);
    g.CurrentPosition.Ply = before.Ply;  // AddMoveToTree counts the ply
    if (!AddMoveToTree(stored, true)) {
        // The candidates were not rebuilt yet and still belong to the restored position, so
        // restoring the record and the rules object is enough.
        g.CurrentPosition = before;
        LoadCurrentPosition();
        host_.RefreshViews();
        return false;
    }
    rules_.Current.Ply = g.CurrentPosition.Ply;
    // Counted only once the move is accepted, so a cancelled move leaves nothing in the repetition
    // table.
    rules_.RecordRepetition(g.CurrentPosition);
    if (record != nullptr) {
        lastMove_.assign(record, record + candidates_.MoveSize);
    } else {
        lastMove_.clear();
    }
    MoveNode& node = *CurrentNode();
    // A time of 0 means none was given; a move followed in the record then keeps the time stored
    // earlier.
    if (timeMs != 0) node.Time = timeMs;
    if (byEngine && engine != nullptr && engine->Searched) {
        // With a line, its result and statistics are stored. Without one, a node that has Details
        // gets them reset, so an older analysis does not pass for this search, and a node without
        // Details is left alone.
        if (engine->Line || node.Details) {
            MoveDetails& d = node.Edit();
            d.Result = engine->Line ? *engine->Line : engine::LineRecord{};
            d.EvalForm = EvalPoints;
            d.Stats = engine->Line ? engine->Stats : SearchStats{};
            node.Tidy();
        }
    }
    host_.DocumentModified();
    // The opening search is handed the same rules object, so it runs first; RefreshPosition then
    // loads the current position into that object again.
    RecomputeOpening();
    RefreshPosition();
    // Both values were set by the RefreshPosition call just above and describe the position after
    // the move.
    if (state_ != rules::GameGoesOn) EndGame(verdict_, state_);
    host_.RefreshViews();
    return true;
}

// Steps forward from the current node, or replays from the start when going back, since moves are
// not undone. From ply 5 to 8 the loop runs for i = 5, 6 and 7; from 5 to 3 it runs for 0 and 1
// and 2. The candidates are not refreshed here.
bool CurrentGame::GoToPly(int ply) {
    ply = std::max(ply, 0);
    TGame& g = Game();
    const int current = CurrentPly();
    if (ply == current) return false;
    MoveList* list;
    int base;
    if (ply < current) {
        // The repetition table is rebuilt together with the board, otherwise the positions after
        // the target ply would still be counted.
        rules_.CopyPosition(g.StartPosition, rules_.Current);
        rules::Position start = g.StartPosition;
        rules_.ResetRepetitions(start);
        list = g.FirstMoves.get();
        nodeList_ = nullptr;
        base = 0;
    } else {
        list = CurrentList();
        if (list == nullptr) return false;
        LoadCurrentPosition();
        base = current;
    }
    lastMove_.clear();
    // The line may end before the wanted ply: asking for 50 in a line of 30 moves stops after 30.
    // The walk follows Current, not Main, so it stays on the displayed variation.
    for (int i = base; i < ply && list != nullptr; ++i) {
        MoveNode& node = list->CurrentEntry();
        nodeList_ = list;
        nodeIndex_ = list->Current;
        if (ReplayMove(rules_, node.Move)) {
            const uint8_t* record = rules_.MoveAt(node.Move);
            lastMove_.assign(record, record + rules_.Geo.MoveSize);
        } else {
            // Without a move made on the board there is no last move to report, as after a pass.
            lastMove_.clear();
        }
        rules_.RecordRepetition(rules_.Current);
        list = node.Next.get();
    }
    g.CurrentPosition = rules_.Current;
    return true;
}

// Makes the current ply 9999999, so that a smaller target counts as a step back and the whole line
// is replayed with its repetitions. As with GoToPly, the caller refreshes.
void CurrentGame::ReplayToPly(int ply) {
    Game().CurrentPosition.Ply = Game().StartPosition.Ply + 9999999;
    GoToPly(ply);
}

// GoToPly(0) would return at once when the ply is already 0, without loading a start position that
// was set anew, so the state is put back by hand. The candidates still need a RefreshPosition
// afterwards.
void CurrentGame::ResetToStart() {
    TGame& g = Game();
    g.CurrentPosition = g.StartPosition;
    nodeList_ = nullptr;
    lastMove_.clear();
    LoadCurrentPosition();
    rules::Position start = g.StartPosition;
    rules_.ResetRepetitions(start);
}

void CurrentGame::RecordMove(uint16_t move, bool listReady) {
    // Unless the rules' list holds the legal moves of the current position already.
    if (!listReady) {
        LoadCurrentPosition();
        rules_.ListLegalMoves();
    }
    // A number outside the list becomes a null record, which is made as a pass but stored in the
    // tree under the number given.
    RecordMove(move, move < rules_.MoveCount() ? rules_.MoveAt(move) : nullptr);
}

// Skips what PlayMove does around the tree: repetitions, last move, opening and candidates stay as
// they were. A caller that wants them right replays and refreshes at the end, as AddLine does.
void CurrentGame::RecordMove(uint16_t move, const uint8_t* record) {
    TGame& g = Game();
    const int32_t ply = g.CurrentPosition.Ply;
    rules_.MakeMove(record);
    rules_.SwitchSide();
    // The board's squares and the position's fields; the cells around the board stay as the
    // record's start gave them.
    rules_.CopyPosition(rules_.Current, g.CurrentPosition);
    g.CurrentPosition.Ply = ply;  // AddMoveToTree counts the ply
    // Without asking, a new move becomes a variation and cannot be cancelled, so the result needs
    // no check.
    AddMoveToTree(move, false);
    rules_.Current.Ply = g.CurrentPosition.Ply;
}

void CurrentGame::ShowPly(int ply) {
    if (!GoToPly(ply)) return;
    RefreshPosition();
    host_.RefreshViews();
}

const MoveNode* CurrentGame::StoredAnalysis() {
    const MoveList* list = CurrentList();
    if (list == nullptr || list->CurrentEntry().Result().Reason == engine::LeafNone) return nullptr;
    return &list->CurrentEntry();
}

// Must follow each change of the current position or of the alternatives at it. An ended game gets
// an empty candidate list, so board clicks find nothing to play.
void CurrentGame::RefreshPosition() {
    TGame& g = Game();
    candidates_ = {};
    verdict_ = {};
    if (g.Kind == rules::GameKind::None) {
        ResetSelection();
        state_ = rules::GameGoesOn;
        return;
    }
    // 1, 2. The game state, then the legal moves of a game that goes on.
    const rules::GameEndReport report =
        rules_.GameEnd(g.CurrentPosition, g.StartPosition, 0,
                       [this](const rules::GameVerdict& verdict) { verdict_ = verdict; });
    state_ = report.State;
    // Move generation works on the rules object's current position, so the record's position is
    // loaded after the end test and before generating.
    LoadCurrentPosition();
    int count = 0;
    if (state_ == rules::GameGoesOn) {
        rules_.GenerateMoves();
        rules_.LegalMoves(false);
        count = rules_.MoveCount();
    }
    // The display order is the generator's: it keeps the moves of one piece together, which
    // the board's click selection narrows down as a range (see SelectBySquare).
    CandidateList& c = candidates_;
    c.MoveSize = rules_.Geo.MoveSize;
    // The records are copied because later calls, such as reading a move text, fill the rules
    // object's list again.
    c.Records.assign(rules_.MoveAt(0), rules_.MoveAt(0) + static_cast<size_t>(count) * c.MoveSize);
    c.ToGenerator.resize(static_cast<size_t>(count));
    // Display index d is generator index d, so both tables are the identity. Other code still
    // converts through them, and would keep working if the display order changed.
    std::iota(c.ToGenerator.begin(), c.ToGenerator.end(), uint16_t{0});
    c.ToDisplay.resize(static_cast<size_t>(count));
    for (int d = 0; d < count; ++d)
        c.ToDisplay[c.ToGenerator[static_cast<size_t>(d)]] = static_cast<uint16_t>(d);
    // 3. The tree flags.
    c.TreeFlags.assign(static_cast<size_t>(count), 0);
    if (const MoveList* list = CurrentList()) {
        for (int k = 0; k < list->Count(); ++k) {
            const uint16_t move = list->Entries[static_cast<size_t>(k)].Move;
            // A stored number beyond the legal moves has no row to flag; in an ended game the
            // count is 0 and every entry is skipped.
            if (move >= count) continue;
            // The flags add up: the followed main line gets 3 + 4 = 7, the main line when another
            // move is followed 1 + 4 = 5, and another side variation 1.
            uint8_t flag = k == list->Current ? CandidateList::Followed : CandidateList::InTree;
            if (k == list->Main) flag += CandidateList::MainLine;
            c.TreeFlags[c.ToDisplay[move]] = flag;
        }
    }
    // Comes last because the selection range is taken from the new candidate count.
    ResetSelection();
}

void CurrentGame::EndGame(const rules::GameVerdict& verdict, uint8_t endState) {
    TGame& g = Game();
    if (g.Outcome != 0) return;  // a result once set stays
    const int result =
        rules::ResultAfterEnd(rules::ResultNone, verdict, g.CurrentPosition.SideToMove);
    g.Outcome = static_cast<uint8_t>(result);
    g.Tags.Set(TagResult, std::string(ResultText(result)));
    g.Tags.Set(TagTermination, std::string(TerminationOf(endState)));
    host_.GameEnded(endState);
}

// ---- Board input ----

void CurrentGame::ResetSelection() {
    step_ = 0;
    first_ = 0;
    // With no candidates this is -1, which makes the range empty.
    last_ = candidates_.Count() - 1;
}

// Each click narrows the range first_ to last_ and advances step_; the move is complete when one
// candidate is left and enough squares were clicked.
bool CurrentGame::SelectBySquare(int square, bool play) {
    const int count = candidates_.Count();
    // 1.
    if (count == 0 || (play && host_.EngineBusy())) return false;
    const rules::GameKind kind = rules_.Kind();
    const bool draughts = kind == rules::GameKind::Draughts;
    const bool stones = IsStoneKind(kind);
    // When playing, k is a display index; otherwise it is a generator index and needs no mapping.
    auto record = [this, play](int k) {
        return candidates_.Record(play ? candidates_.ToGenerator[static_cast<size_t>(k)] : k);
    };
    // 2. A stone game, or a click on a move's origin, starts the selection again.
    bool origin = false;
    // Looks through all candidates, not just the selected range, so clicking another piece starts
    // over with it. The test for square >= 0 keeps a piece code of -1 from matching the -1 that
    // stands for no origin.
    for (int k = 0; k < count && !origin; ++k)
        origin = square >= 0 && OriginOf(kind, record(k)) == square;
    if (stones || origin || last_ < first_ || last_ >= count) {
        step_ = 0;
        first_ = 0;
        last_ = count - 1;
    }
    // 3. The candidates of the range that fit the square.
    int newFirst = -1, newLast = -1;
    // The new range spans from the first match to the last, which is why the moves of one piece
    // have to stand together.
    for (int k = first_; k <= last_; ++k) {
        const uint8_t* m = record(k);
        bool match;
        if (draughts) {
            const rules::DraughtsMove d = DraughtsMoveOf(m);
            // step_ grows by 2, so the clicks test Path[0], Path[2] and so on, capped at the end
            // of the path. With PathLength 1 the second click tests Path[1]; with PathLength 4 the
            // third tests Path[4].
            match = d.Path[static_cast<size_t>(std::min<int>(step_, d.PathLength))] == square;
        } else if (stones) {
            rules::StoneMove s;
            std::memcpy(&s, m, sizeof s);
            match = s.Square() == square;
        } else {
            const rules::PieceMove p = PieceMoveOf(m);
            const bool drop = p.Special == rules::SpecialDrop;
            // A negative square is a piece from the hand: -3 matches drops of piece code 3, of
            // either sign. It counts only as the first step; the destination is then the second
            // click, as for other moves.
            if (square < 0) {
                match = drop && step_ == 0 && rules_.Opt().ReuseCaptured &&
                        std::abs(p.Piece) == -square;
            } else {
                match = (step_ == 0 && !drop && p.From == square) || (step_ == 1 && p.To == square);
            }
        }
        if (!match) continue;
        if (newFirst < 0) newFirst = k;
        newLast = k;
        if (stones) break;  // the square alone names the move
    }
    // A click that fits nothing leaves the range and the step as they were, so the selection can
    // go on with another square.
    if (newFirst < 0) {
        if (play) host_.BoardMarksChanged();
        return false;
    }
    first_ = newFirst;
    last_ = newLast;
    // 4.
    const int stepBefore = step_;
    step_ += draughts ? 2 : 1;
    // Several moves with the same origin and destination are left. With the range 10 to 13 and
    // PromoteTo 1, candidate 11 is taken. When only identifying a move, the range stays open and
    // the caller can read it from SelectionRange.
    if (play && !draughts && !stones && stepBefore == 1 && last_ > first_) {
        // Promotions of one move stand together: queen, rook, bishop, knight.
        first_ = std::min(first_ + std::clamp(PromoteTo, 0, 3), last_);
        last_ = first_;
    }
    // 5.
    bool complete = false;
    if (first_ == last_) {
        if (OneClickMove || !play || stones) {
            complete = true;
        } else if (draughts) {
            // Waits until the last square was clicked: with PathLength 1, step_ is 2 after the
            // first click (not above 2) and 4 after the second. With PathLength 4 it takes three
            // clicks, as 6 is above 5.
            complete = step_ > DraughtsMoveOf(record(first_)).PathLength + 1;
        } else {
            complete = step_ > 1;
        }
    }
    if (complete) {
        if (play) {
            // Kept aside because playing the move rebuilds the candidates and resets the
            // selection.
            const int chosen = first_;
            ResetSelection();
            if (PlaySelected) {
                PlaySelected(static_cast<uint16_t>(chosen));
            } else {
                PlayMove(static_cast<uint16_t>(chosen), false);
            }
            first_ = chosen;  // what SelectedMove reports
        }
        return true;
    }
    // 6.
    if (play) host_.BoardMarksChanged();
    return false;
}

// Marks are written in layers and a later one replaces an earlier one on the same square:
// destinations, then origins, then the selected moves with their next squares.
void CurrentGame::SelectionMarks(std::vector<uint8_t>& squares,
                                 std::array<uint8_t, rules::MaxPieceCode + 1>& hand) const {
    squares.assign(rules::BoardCells, MarkNone);
    hand.fill(MarkNone);
    const rules::GameKind kind = rules_.Kind();
    const bool draughts = kind == rules::GameKind::Draughts;
    const bool stones = IsStoneKind(kind);
    const int count = candidates_.Count();
    auto record = [this](int k) {
        return candidates_.Record(candidates_.ToGenerator[static_cast<size_t>(k)]);
    };
    // Squares off the board are dropped silently, so callers need not check them.
    auto set = [&squares](int square, uint8_t mark) {
        if (square >= 0 && square < rules::BoardCells) squares[static_cast<size_t>(square)] = mark;
    };
    auto handOf = [&hand](int piece) -> uint8_t& {
        return hand[static_cast<size_t>(std::clamp(std::abs(piece), 0, rules::MaxPieceCode))];
    };
    // Destinations first: an origin of another move stays clickable.
    for (int k = 0; k < count; ++k) {
        const uint8_t* m = record(k);
        if (stones) {
            rules::StoneMove s;
            std::memcpy(&s, m, sizeof s);
            set(s.Square(), MarkOrigin);
        } else if (draughts) {
            const rules::DraughtsMove d = DraughtsMoveOf(m);
            set(d.Path[static_cast<size_t>(d.PathLength)], MarkTarget);
        } else {
            set(PieceMoveOf(m).To, MarkTarget);
        }
    }
    if (stones) return;
    for (int k = 0; k < count; ++k) {
        const uint8_t* m = record(k);
        if (draughts) {
            set(DraughtsMoveOf(m).Path[0], MarkOrigin);
        } else {
            const rules::PieceMove p = PieceMoveOf(m);
            if (p.Special == rules::SpecialDrop) {
                handOf(p.Piece) = MarkOrigin;
            } else {
                set(p.From, MarkOrigin);
            }
        }
    }
    // Step 0 means nothing is selected, and a range that does not fit the candidates is ignored.
    if (step_ == 0 || first_ < 0 || last_ >= count || first_ > last_) return;
    for (int k = first_; k <= last_; ++k) {
        const uint8_t* m = record(k);
        if (draughts) {
            const rules::DraughtsMove d = DraughtsMoveOf(m);
            // Marks the squares clicked so far. With PathLength 4 and step_ 4, Path[0] and Path[2]
            // are selected and Path[4] is marked as next.
            for (int i = 0; i < step_ && i <= d.PathLength; i += 2)
                set(d.Path[static_cast<size_t>(i)], MarkSelected);
            if (step_ <= d.PathLength + 1)
                set(d.Path[static_cast<size_t>(std::min<int>(step_, d.PathLength))], MarkNext);
        } else {
            const rules::PieceMove p = PieceMoveOf(m);
            if (p.Special == rules::SpecialDrop) {
                handOf(p.Piece) = MarkSelected;
            } else {
                set(p.From, MarkSelected);
            }
            if (step_ == 1) set(p.To, MarkNext);
        }
    }
}

// ---- Marks and edits ----

bool CurrentGame::SetMark(MoveNode& node, int mark) {
    const std::optional<int> slot = MarkSlot(mark);
    if (!slot) return false;
    // Each slot holds one mark, so a new mark replaces the one that shared its slot. A value
    // without a slot is refused and the node stays unchanged.
    node.Marks[static_cast<size_t>(*slot)] = static_cast<uint8_t>(mark);
    return true;
}

bool CurrentGame::SetMarkOnCurrentMove(int mark) {
    MoveNode* node = CurrentNode();
    if (node == nullptr || !SetMark(*node, mark)) return false;
    host_.DocumentModified();
    host_.RefreshViews();
    return true;
}

// Runs to the end of the displayed line, past the position shown. The next list is read through
// Current after the visit, so a visitor that changes Current redirects the walk, and one must not
// free or erase the entry being walked.
template <typename Visit>
void CurrentGame::ForEachDisplayedList(Visit visit) {
    int ply = 0;
    for (MoveList* list = Game().FirstMoves.get(); list != nullptr;
         list = list->CurrentEntry().Next.get()) {
        visit(*list, ply++);
    }
}

void CurrentGame::AfterEdit() {
    RecomputeOpening();
    RefreshPosition();
    host_.DocumentModified();
    host_.RefreshViews();
}

void CurrentGame::SetVariationAsMain() {
    // Applies to the whole displayed line, including the moves after the current position; no move
    // is reordered or removed.
    ForEachDisplayedList([](MoveList& list, int) { list.Main = list.Current; });
    AfterEdit();
}

void CurrentGame::DeleteRemainingMoves() {
    MoveNode* node = CurrentNode();
    // Only what follows the current move goes, so the current node and the position stay valid.
    FreeMoveList(node != nullptr ? node->Next : Game().FirstMoves);
    AfterEdit();
}

void CurrentGame::DeletePreviousMoves() {
    MoveNode* node = CurrentNode();
    if (node == nullptr) return;
    TGame& g = Game();
    // Taken out first: assigning FirstMoves below destroys the tree that contains this node, and
    // the remaining moves would go with it.
    std::unique_ptr<MoveList> rest = std::move(node->Next);
    // Start and current position become equal, so the current ply is 0, which agrees with the null
    // nodeList_ set below.
    g.StartPosition = g.CurrentPosition;
    g.FirstMoves = std::move(rest);  // frees the moves played so far and their alternatives
    nodeList_ = nullptr;
    rules::Position start = g.StartPosition;
    rules_.ResetRepetitions(start);
    lastMove_.clear();
    AfterEdit();
}

void CurrentGame::DeleteVariation() {
    if (CurrentNode() == nullptr) return;
    // The deepest branching list on the displayed line.
    MoveList* target = nullptr;
    int depth = 0;
    ForEachDisplayedList([&](MoveList& list, int ply) {
        if (list.Count() >= 2) {
            target = &list;
            depth = ply;
        }
    });
    // Goes to the position before the branch while the entry still exists, so the current node
    // lies above the part to be erased. A list visited with ply 3 holds the alternatives after
    // three moves. When nothing branches, depth stays 0 and the start position is shown.
    GoToPly(depth);
    if (target != nullptr) {
        const int removed = target->Current;
        target->Entries.erase(target->Entries.begin() + removed);
        // When the main alternative is removed, the first remaining entry takes its place; at
        // least one is left, since the list had two or more.
        if (removed == target->Main) {
            target->Main = 0;
            target->Current = 0;
        } else {
            // Erasing shifts the later entries down by one: with entry 1 removed, a Main of 3
            // becomes 2. The displayed line then continues on the main alternative.
            if (target->Main > removed) --target->Main;
            target->Current = target->Main;
        }
    }
    AfterEdit();
}

void CurrentGame::DeleteAllComments() {
    // Covers the displayed line only; comments in other variations stay.
    ForEachDisplayedList([](MoveList& list, int) {
        MoveNode& node = list.CurrentEntry();
        if (!node.Details) return;
        node.Details->CommentBefore.clear();
        node.Details->Comment.clear();
        node.Tidy();
    });
    AfterEdit();
}

void CurrentGame::DeleteAllMarks() {
    ForEachDisplayedList([](MoveList& list, int) { list.CurrentEntry().Marks = {}; });
    AfterEdit();
}

void CurrentGame::DeleteAllMoveTime() {
    ForEachDisplayedList([](MoveList& list, int) { list.CurrentEntry().Time = 0; });
    AfterEdit();
}

void CurrentGame::DeleteAllAnalysis() {
    // Puts back the values of a move without analysis but keeps the rest of Details, such as the
    // comments.
    ForEachDisplayedList([](MoveList& list, int) {
        MoveNode& node = list.CurrentEntry();
        if (!node.Details) return;
        node.Details->Result = engine::LineRecord{};
        node.Details->EvalForm = EvalPoints;
        node.Details->Stats = SearchStats{};
        node.Tidy();
    });
    AfterEdit();
}

int CurrentGame::AddLine(const engine::LineRecord& line) {
    const int ply = CurrentPly();
    LoadCurrentPosition();
    const int size = rules_.Geo.MoveSize;
    // Holds the move's bytes while the rules object's list is filled a second time below, which
    // would overwrite them.
    std::vector<uint8_t> record(static_cast<size_t>(size));
    int added = 0;
    for (int i = 0; i < line.Length; ++i) {
        // The line's first move counts in the legal moves of the position, the later ones in
        // the generator's list (as the search stores them).
        rules_.GenerateMoves();
        if (i == 0) rules_.LegalMoves(false);
        const int number = line.Moves[static_cast<size_t>(i)];
        if (number >= rules_.MoveCount()) break;
        std::copy_n(rules_.MoveAt(number), size, record.begin());
        // The record keeps a move's number in the legal moves of its position.
        rules_.ListLegalMoves();
        // The same move can have different numbers in the two lists, so it is found again by
        // comparing records.
        int legal = -1;
        for (int k = 0; k < rules_.MoveCount() && legal < 0; ++k) {
            if (rules::SameMove(rules_.Kind(), record.data(), rules_.MoveAt(k))) legal = k;
        }
        if (legal < 0) break;
        // Advances the record and the rules object, so the next round generates from the position
        // after this move.
        RecordMove(static_cast<uint16_t>(legal), rules_.MoveAt(legal));
        ++added;
    }
    if (added > 0) {
        // RecordMove moved the game forward by the added moves. Going back replays from the start,
        // which also restores the current node, the last move and the repetitions.
        GoToPly(ply);
        RefreshPosition();
        host_.DocumentModified();
    }
    host_.RefreshViews();
    return added;
}

void CurrentGame::InsertNullMove() {
    PlayMove(NullMove, false);
}

bool CurrentGame::FindMove(std::string_view text) {
    TGame& g = Game();
    // The search plays through the line on the rules object, which otherwise holds the position
    // shown, so that position is put back afterwards whether or not a move is found.
    const rules::Position saved = rules_.Current;
    rules_.CopyPosition(g.StartPosition, rules_.Current);
    int ply = 0, found = -1;
    for (const MoveList* list = g.FirstMoves.get(); list != nullptr && found < 0;) {
        const MoveNode& node = list->CurrentEntry();
        // The stored number has a meaning only in this list, which both the text and the
        // PlayListedMove call below use.
        rules_.ListLegalMoves();
        const uint8_t* move = node.Move < rules_.MoveCount() ? rules_.MoveAt(node.Move) : nullptr;
        const std::string written =
            rules::MoveToText(rules_, move, false, rules::NotationSettings{});
        ++ply;
        if (written.find(text) != std::string::npos) found = ply;
        PlayListedMove(rules_, node.Move);
        list = node.Next.get();
    }
    rules_.CopyPosition(saved, rules_.Current);
    if (found < 0) {
        host_.ShowMessage("Move not found");
        return false;
    }
    ShowPly(found);
    return true;
}

void CurrentGame::EnterMoves(std::string_view text) {
    constexpr size_t MessageLimit = 1024;
    std::string messages;
    size_t pos = 0;
    auto blank = [&text](size_t i) {
        return std::isspace(static_cast<unsigned char>(text[i])) != 0;
    };
    while (true) {
        while (pos < text.size() && blank(pos))
            ++pos;
        if (pos >= text.size()) break;
        // Move numbers ("12." or "12...") stand between the moves.
        size_t end = pos;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end > pos && end < text.size() && text[end] == '.') {
            while (end < text.size() && text[end] == '.')
                ++end;
            // A number is skipped only when a blank or the end follows its dots. For "12. e4"
            // reading goes on after the dot; "12.e4" is handed to the move reader from its first
            // digit.
            if (end == text.size() || blank(end)) {
                pos = end;
                continue;
            }
        }
        if (candidates_.Count() == 0) break;  // the game is over
        LoadCurrentPosition();
        // The reader's index counts in this list, which is made the same way as the candidates, so
        // ToDisplay can translate it.
        rules_.GenerateMoves();
        rules_.LegalMoves(false);
        std::string found;
        // The reader advances pos; if it did not move, the loop would read the same text forever,
        // so that ends the input too.
        const size_t before = pos;
        const int index = rules::TranslateMove(rules_, text, pos, found);
        if (messages.size() < MessageLimit) messages += found;
        // A drop in a game without drops switches them on for the game.
        if (rules_.Opt() != Game().Rules) {
            // The new rules are stored in the game and the candidates rebuilt before the index is
            // used, so that ToDisplay covers the drops as well.
            Game().Rules = rules_.Opt();
            RefreshPosition();
        }
        // A move that cannot be read ends the input: the moves after it belong to a position
        // that was never reached.
        if (index < 0 || pos == before) break;
        if (!PlayMove(candidates_.ToDisplay[static_cast<size_t>(index)], false)) break;
    }
    if (!messages.empty()) host_.ShowMessage(messages);
}

void CurrentGame::RecomputeOpening() {
    TGame& g = Game();
    g.OpeningIndex = FindOpening(g, rules_, Book);
}

}  // namespace tvx::game
