#pragma once

#include <ostream>

#include "cli/options.h"

namespace tvx::cli {

// tavlix-cli setup: the derived set-up of a game and its start position.
int SetupCommand(OptionReader& options, std::ostream& out);
// tavlix-cli fen: reads a position text, prints the reader's messages and the text written back.
int FenCommand(OptionReader& options, std::ostream& out);
// tavlix-cli perft: counts the legal-move tree of a position to a depth, with timing.
int PerftCommand(OptionReader& options, std::ostream& out);
// tavlix-cli moves: the legal moves of a position, its static score and its game-end state.
int MovesCommand(OptionReader& options, std::ostream& out);
// tavlix-cli analyse: searches a position and prints every line the search reports.
int AnalyseCommand(OptionReader& options, std::ostream& out);
// tavlix-cli pgn: reads a PGN or PDN file, prints the reader's messages, writes the games back.
int PgnCommand(OptionReader& options, std::ostream& out);
// tavlix-cli convert: opens any supported game file and saves it by the output's extension.
int ConvertCommand(OptionReader& options, std::ostream& out);
// tavlix-cli diagram: a picture of a position, drawn as the board window draws it.
int DiagramCommand(OptionReader& options, std::ostream& out);
// tavlix-cli match: two engines play a series of games; totals and the Elo difference.
int MatchCommand(OptionReader& options, std::ostream& out);
// tavlix-cli uci: the chess engine protocol on standard input and output.
int UciCommand(OptionReader& options, std::ostream& out);
// tavlix-cli usi: the Shogi engine protocol on standard input and output.
int UsiCommand(OptionReader& options, std::ostream& out);

}  // namespace tvx::cli
