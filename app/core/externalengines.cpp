/*
 * Runs engines of other programs and translates between the game and their protocol. Ready is
 * polled by the caller: the first call starts an entry on another thread, later calls see whether
 * that start has ended, and one of them returns the engine. Log lines arrive through a callback
 * and are kept under a mutex, as starting threads write them too. LineForEngine turns the recorded
 * moves into protocol text, and ReportedLine turns an engine's answer back into move indices; both
 * borrow the caller's rules object and put its position back.
 */
#include "app/core/externalengines.h"

#include <algorithm>
#include <chrono>

#include "engine/search.h"
#include "engines/process.h"
#include "game/replay.h"
#include "rules/positiontext.h"
#include "support/clock.h"

namespace tvx::app {

// The engines must end here, in the destructor's body: the log and its mutex are declared after
// running_ and so are destroyed before it, while an engine's callback may still write to them.
ExternalEngines::~ExternalEngines() {
    QuitAll();
}

engines::ExternalEngine* ExternalEngines::Ready(const game::InstalledEngine& installed,
                                                std::string& problem) {
    problem.clear();
    // The name is the key: two installed engines of one name would share one entry.
    auto found = std::find_if(running_.begin(), running_.end(),
                              [&](const auto& r) { return r->Installed.Name == installed.Name; });
    // An entry still starting is not replaced, since Quit would block until the handshake ended.
    if (found != running_.end() && (*found)->Installed != installed &&
        !(*found)->Starting.valid()) {
        // Its settings changed: the engine starts afresh with the new ones.
        Quit(installed.Name);
        found = running_.end();
    }
    if (found == running_.end()) {
        std::string split;
        const auto words = engines::SplitCommandLine(installed.Command, &split);
        if (!words) {
            problem = "the command line can not be read: " + split;
            return nullptr;
        }
        auto running = std::make_unique<Running>();
        running->Installed = installed;
        running->Engine = std::make_unique<engines::ExternalEngine>();
        const std::string name = installed.Name;
        // Set before the start, so that the handshake's lines are logged as well.
        running->Engine->Process().Log = [this, name](engines::EngineProcess::Direction direction,
                                                      std::string_view line) {
            AddLog(name, direction, line);
        };
        engines::EngineCommand command;
        command.Arguments = *words;
        command.Folder = installed.Folder;
        command.Protocol = installed.Protocol;
        command.Options = installed.Options;
        // The thread keeps this bare pointer. It stays good when running_ grows, because the
        // engine is held by a unique_ptr, and Quit waits for the start before erasing the entry.
        engines::ExternalEngine* engine = running->Engine.get();
        const int handshakeMs = HandshakeMs;
        running->Starting = std::async(std::launch::async, [engine, command, handshakeMs] {
            return engine->Start(command, handshakeMs);
        });
        running_.push_back(std::move(running));
        return nullptr;
    }
    Running& r = **found;
    if (r.Starting.valid()) {
        // A wait of zero only asks whether the start has ended. Null with an empty problem tells
        // the caller to poll again.
        if (r.Starting.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            return nullptr;
        // get() leaves the future invalid, so later calls skip this block and go straight to the
        // running check.
        problem = r.Starting.get();
        if (!problem.empty()) {
            Quit(installed.Name);
            return nullptr;
        }
    }
    if (!r.Engine->Running()) {
        problem = "the engine is no longer running";
        Quit(installed.Name);
        return nullptr;
    }
    return r.Engine.get();
}

void ExternalEngines::Quit(std::string_view name) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [&](const auto& r) { return r->Installed.Name == name; });
    if (found == running_.end()) return;
    // A start still under way ends within its handshake time.
    if ((*found)->Starting.valid()) (*found)->Starting.wait();
    (*found)->Engine->Quit(500);
    running_.erase(found);
}

void ExternalEngines::QuitAll() {
    while (!running_.empty())
        Quit(running_.front()->Installed.Name);
}

void ExternalEngines::AddLog(const std::string& engine, engines::EngineProcess::Direction direction,
                             std::string_view text) {
    const std::lock_guard lock(logMutex_);
    log_.push_back({support::SteadyMilliseconds(), engine, direction, std::string(text)});
    // One line is added at a time, so dropping one is enough: the 5001st line pushes out the
    // first.
    if (log_.size() > MaxLogLines) log_.pop_front();
    ++logRevision_;
}

std::vector<EngineLogLine> ExternalEngines::LogLines() const {
    const std::lock_guard lock(logMutex_);
    return {log_.begin(), log_.end()};
}

uint64_t ExternalEngines::LogRevision() const {
    const std::lock_guard lock(logMutex_);
    return logRevision_;
}

void ExternalEngines::ClearLog() {
    const std::lock_guard lock(logMutex_);
    log_.clear();
    // Counted up, not reset, so that a window comparing revisions notices the emptied log.
    ++logRevision_;
}

GameLine LineForEngine(rules::Rules& r, const game::TGame& g, int plies,
                       const engines::ProtocolNotation& notation) {
    const rules::Position saved = r.Current;
    GameLine line;
    r.CopyPosition(g.StartPosition, r.Current);
    // The standard start position needs no text.
    rules::Rules standard;
    standard.SetupGame(g.Kind, g.Rules);
    if (rules::PositionToText(r, g.StartPosition) !=
        rules::PositionToText(standard, standard.Current))
        line.StartText = notation.PositionText(r, g.StartPosition);
    bool told = true;
    int ply = 0;
    for (const game::MoveList* list = g.FirstMoves.get(); list != nullptr && ply < plies; ++ply) {
        const game::MoveNode& node = list->CurrentEntry();
        // A recorded move is an index into the legal moves of its own position, so the list is
        // made anew before each move is looked up and played.
        r.ListLegalMoves();
        if (node.Move >= r.MoveCount()) {
            told = false;  // a pass has no text in the protocols
            break;
        }
        line.Moves.push_back(notation.MoveText(r, r.MoveAt(node.Move)));
        game::PlayListedMove(r, node.Move);
        list = node.Next.get();
    }
    if (!told) {
        // The position reached is told as it stands, without the moves that led to it.
        line.Moves.clear();
        line.StartText = notation.PositionText(r, r.Current);
    }
    r.CopyPosition(saved, r.Current);
    return line;
}

std::optional<engine::LineRecord> ReportedLine(rules::Rules& r, const rules::Position& root,
                                               const engines::ProtocolNotation& notation,
                                               const engines::SearchInfo& info) {
    if (info.Pv.empty()) return std::nullopt;
    engine::LineRecord line;
    line.ElapsedMs = static_cast<uint32_t>(std::clamp<int64_t>(info.TimeMs, 0, UINT32_MAX));
    line.Nodes = static_cast<uint32_t>(std::max<int64_t>(info.Nodes, 0));
    // Scores from the side to move's view; mates as the program's mate scores, in plies.
    if (info.MateIn) {
        // Mate in 3 is the mover's 3 moves and 2 replies, so 5 plies: Infinite - 5. Being mated in
        // 2 is 4 plies: -(Infinite - 4). Zero gives -Infinite.
        const int moves = std::clamp(*info.MateIn, -200, 200);
        line.Score = static_cast<int16_t>(moves > 0 ? engine::Infinite - (2 * moves - 1)
                                                    : -(engine::Infinite - 2 * -moves));
    } else if (info.Centipawns) {
        line.Score = static_cast<int16_t>(
            std::clamp(*info.Centipawns, -engine::LargestStaticScore, engine::LargestStaticScore));
    }
    // A report flagged as both bounds counts as a lower bound.
    line.Bound = info.LowerBound   ? engine::BoundLower
                 : info.UpperBound ? engine::BoundUpper
                                   : engine::BoundExact;
    line.Depth = static_cast<uint8_t>(std::clamp(info.Depth, 0, 255));
    line.SelectiveDepth = static_cast<uint8_t>(std::clamp(info.SelectiveDepth, 0, 255));

    const rules::Position saved = r.Current;
    uint8_t* const list = r.List;
    // The moves are listed in a buffer of this function's own, so the caller's list is not
    // overwritten. The loop leaves by break, never by return, because r.List must point back to
    // the caller's list before the buffer goes.
    std::vector<uint8_t> buffer(rules::MaxMoves * rules::MaxMoveBytes);
    r.CopyPosition(root, r.Current);
    int length = 0;
    for (const std::string& text : info.Pv) {
        if (length >= engine::LineMoves) break;
        r.List = buffer.data();
        r.GenerateMoves();
        // Only the root's list is reduced to legal moves. Further on the index counts in the
        // generated list: a move found at 7 behind two illegal ones is stored as 7, not 5, and its
        // legality is tested separately below.
        if (length == 0) r.LegalMoves(false);
        std::vector<const uint8_t*> records;
        for (int i = 0; i < r.MoveCount(); ++i)
            records.push_back(r.MoveAt(i));
        const int found = notation.FindMove(r, records, text);
        if (found < 0 || (length > 0 && !r.IsLegalMove(r.MoveAt(found)))) break;
        line.Moves[static_cast<size_t>(length++)] = static_cast<uint16_t>(found);
        r.MakeMove(r.MoveAt(found));
        r.SwitchSide();
    }
    r.CopyPosition(saved, r.Current);
    r.List = list;
    if (length == 0) return std::nullopt;
    line.Length = static_cast<uint8_t>(length);
    return line;
}

}  // namespace tvx::app
