#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/levels.h"
#include "engines/external.h"
#include "rules/gamekind.h"

namespace tvx::cli {

// The Elo difference a match result stands for, from the first engine's side, and the
// half-width of its 95% confidence interval. Finite is false when one side scored everything
// (the difference is then unbounded) or no game counted.
struct EloEstimate {
    double Difference = 0;
    double Margin = 0;
    bool Finite = false;
};
EloEstimate EstimateElo(int wins, int draws, int losses);

// What a match plays: the game, the number of games, each engine's level and options, where
// the games start, where they are written and the seed of the engines' random choices.
struct MatchSettings {
    rules::GameKind Kind = rules::GameKind::Chess;
    rules::TGameOpt Opt;
    int Games = 2;
    std::array<engine::Level, 2> Levels{};
    // Engine options by name, as the engine protocol names them ("Hash", "NullMove Pruning").
    std::array<std::vector<std::pair<std::string, std::string>>, 2> Options;
    // A file of start positions (.fen, .epd: one position of the chosen game per line) or of
    // games (.pgn, .pdn: each game's start position and main line, under its own rules); empty:
    // the start position of the chosen game.
    std::filesystem::path Openings;
    std::filesystem::path Out;  // a .pgn or .pdn file, replaced; empty: the games are not written
    uint32_t Seed = 1;
    int MaxPlies = 1000;  // a game still running after this many plies is recorded as "*"
    // How many games are played at once, each in a thread of its own with its own engines
    // (sessions or processes) and referee. The lines, the games file and the totals are the
    // same as with one game at a time.
    int Concurrency = 1;
    // Adjudication (0 moves: off). A game is lost for a side when, for ResignMoves moves of each
    // player in a row, both engines' scores say that side is at least ResignScore centipawns
    // behind; it is drawn when for DrawMoves moves of each player both scores stay within
    // DrawScore of even. Moves without a score interrupt the count.
    int ResignScore = 0, ResignMoves = 0;
    int DrawScore = 0, DrawMoves = 0;
    std::filesystem::path ProgramDir;  // where the engines find their opening book
    // Per side, an engine of another program; an empty command: the built-in engine.
    // The engines of other programs (engines::EngineCommand: the command line's words, run
    // without a shell; the protocol, empty: found by the handshakes; options set by name); no
    // words: the built-in engine.
    std::array<engines::EngineCommand, 2> External;
    // Every line exchanged with the engines of other programs, and their error output; empty:
    // not written.
    std::filesystem::path Log;
};

// Called with every move an engine chose (engine 0 or 1, and the move record) before the
// referee checks it: tests use it to hand the referee a move that is not legal. With games
// played at once it is called from their threads.
using MoveHook = std::function<void(int engine, std::vector<uint8_t>& record)>;

// Plays the match: two engines, each with its own rules object, table and options, play the
// games with alternating colours, each start position twice. Prints a line per game and the
// totals. Returns ExitOk, or ExitFailure when an engine played a move that is not legal (the
// match stops there), an openings file gives no position or the games cannot be written. The
// games are written to the file one by one as they end.
// Options that the engine does not know are reported as usage errors before any game.
int RunMatch(const MatchSettings& settings, std::ostream& out, const MoveHook& hook = {});

}  // namespace tvx::cli
