/*
 * Runs the command named by the first argument and returns its exit code. RunCli hands the
 * remaining arguments to an OptionReader, compares the name with the known ones and calls the
 * matching function, which writes its results to out. Usage errors, whether raised here or inside
 * a command, are thrown as UsageError and end in one handler that writes to err. Exceptions of
 * other types pass through to the caller. The help text and the comparisons are separate lists, so
 * a new command has to be added to both.
 */
#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/options.h"

namespace tvx::cli {

namespace {

// The adjacent pieces join into one string at compile time, so each line needs its own line break.
// Defaults are written out by hand and nothing ties them to the code: the depth 6 given for
// analyse repeats the fallback in AnalyseCommand, and its table size repeats
// engine::CommandLineHashMb. Changing a default there means changing it here too.
constexpr const char* Usage =
    "usage: tavlix-cli COMMAND [options]\n"
    "\n"
    "commands:\n"
    "  setup   the derived set-up of a game and its start position\n"
    "          --kind NAME      Draughts, Chess, Shogi, Gomoku, Jungle or Explosion\n"
    "          --preset N       preset slot of the kind (0..3, default 0)\n"
    "          --width N, --height N, --shuffle N, --line-size N\n"
    "          --suicide, --reuse-captured, --must-capture, --illegal, --promote,\n"
    "          --longest-jump, --backward-jump, --fast-king, --fall\n"
    "                           switch on; --no-NAME switches off\n"
    "  perft   counts the legal-move tree of a position\n"
    "          --fen TEXT or the game options of setup; --depth N (default 1);\n"
    "          --divide: the count below each root move first\n"
    "          prints nodes, time (seconds) and nps (nodes per second)\n"
    "  moves   the legal moves of a position with their text, MovePriority and check mark,\n"
    "          the static score and the game-end state\n"
    "          --fen TEXT or the game options of setup\n"
    "  analyse searches a position and prints each line found (depth/selective depth,\n"
    "          score, time, nodes, moves, reason), then the best move, nodes, time, nps\n"
    "          --fen TEXT or the game options of setup; limits: --level TEXT (a level's\n"
    "          short form, e.g. \"depth 6\", \"*60\", \"40/7200:3600\"), --depth N,\n"
    "          --movetime MS, --nodes N (default: depth 6); --multipv N; --hash MB (16)\n"
    "  pgn     reads a PGN or PDN game file (PDN by the extension .pdn), prints the\n"
    "          reader's messages and writes the games back\n"
    "          FILE; --out FILE (default: standard output); --stats: games, moves and\n"
    "          games per second for reading and writing (instead of the games)\n"
    "  convert IN OUT: opens a game file (.pgn, .pdn, .fen, .epd, legacy draughts .dat/.dgm)\n"
    "          and saves its games in the format of OUT's extension (.pgn, .pdn, .fen,\n"
    "          .epd), printing the messages; an existing OUT is replaced\n"
    "  uci     a chess engine speaking the engine protocol on standard input and output\n"
    "          (uci, isready, ucinewgame, setoption, position, go, stop, quit);\n"
    "          UCI_Variant chooses the rules (chess)\n"
    "  usi     a Shogi engine speaking the Shogi engine protocol on standard input and\n"
    "          output (usi, isready, usinewgame, setoption, position startpos|sfen ... moves,\n"
    "          go btime/wtime/binc/winc/byoyomi/movetime/depth/nodes/infinite, stop,\n"
    "          gameover, quit)\n"
    "  fen     reads a position text and writes it back\n"
    "          --fen TEXT       the position text\n"
    "          --kind NAME      the game kind the text is read as (default Chess); the\n"
    "                           other game options of setup are accepted too\n"
    "          prints a \"message: \" line per problem found, then \"fen: \" and the text\n"
    "  diagram [game options] [--fen TEXT] --out FILE [--size N] [--rotate R] [--coordinates]\n"
    "          draws the position as the board window does into FILE (.png, .jpg, .bmp, .gif);\n"
    "          --size sets the longer side in pixels (default 800 wide or 600 high),\n"
    "          --rotate turns the board by R quarter turns clockwise\n"
    "  match   two engines play a series of games against each other\n"
    "          [game options] --games N (default 2); --level TEXT (both engines, default\n"
    "          \"depth 4\") or --level1 TEXT --level2 TEXT; --option1 NAME=VALUE and\n"
    "          --option2 NAME=VALUE (engine options as uci lists them, repeatable; each\n"
    "          engine has a 16 MB table unless Hash says otherwise); --openings FILE (.fen/.epd:\n"
    "          positions of the chosen game, one per line; .pgn/.pdn: each game's start and\n"
    "          main line under its own rules), each used for two games with the colours\n"
    "          swapped; --out FILE (.pgn/.pdn: every game with evaluations and move times);\n"
    "          --seed S; --max-plies N (default 1000: a longer game is recorded as \"*\");\n"
    "          --concurrency N: N games at once, each with its own engines (default 1;\n"
    "          the lines and games are still given in game order)\n"
    "          --engine1 \"COMMAND\", --engine2 \"COMMAND\": an engine of another program\n"
    "          in place of the built-in one (its command line split as a shell splits\n"
    "          words, run without a shell): standard chess, Crazyhouse and Give Away when\n"
    "          it offers them, Shogi by USI or xboard; --proto1/--proto2 uci|usi|xboard\n"
    "          (default: the first whose handshake it answers); --engine-option1/\n"
    "          --engine-option2 NAME=VALUE (its own options); --log FILE: every line\n"
    "          exchanged with such engines and their error output.\n"
    "          --resign-score CP --resign-moves N: a side both engines see CP behind for N\n"
    "          moves each loses; --draw-score CP --draw-moves N: a game both keep within CP\n"
    "          of even for N moves each is drawn (\"Termination\" \"adjudication\")\n"
    "          Such an engine that crashes, hangs, floods its output, runs out of time\n"
    "          or plays a move that is not legal loses that game, which says why\n"
    "          prints a line per game, then wins/draws/losses, the score and the Elo\n"
    "          difference with its 95% margin; exit code 1 when the built-in engine plays\n"
    "          a move that is not legal or an engine cannot be started\n"
    "  help    this text\n";

}  // namespace

// args starts with the command, without the program's name. The streams are parameters, so a
// caller can collect the output instead of printing it. diagram is the drawing function of a
// program that can draw, or null in one that cannot.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           CommandFunction diagram) {
    // This test has to come before args[0], which an empty list does not have. The text goes to
    // err with a usage exit code because no command was given; asking for help below counts as
    // success.
    if (args.empty()) {
        err << Usage;
        return ExitUsage;
    }
    const std::string& command = args[0];
    // Only what follows the command is passed on: "perft --depth 5" leaves "--depth" and "5", and
    // a command alone leaves an empty list.
    OptionReader options({args.begin() + 1, args.end()});
    // The commands run inside this block, so an error such as AnalyseCommand's complaint about a
    // bad level is caught below without handling of its own.
    try {
        // Names must match exactly, including case: "Perft" is an unknown command. Each branch
        // returns, so at most one command runs.
        if (command == "setup") return SetupCommand(options, out);
        if (command == "fen") return FenCommand(options, out);
        if (command == "perft") return PerftCommand(options, out);
        if (command == "moves") return MovesCommand(options, out);
        if (command == "analyse") return AnalyseCommand(options, out);
        if (command == "uci") return UciCommand(options, out);
        if (command == "usi") return UsiCommand(options, out);
        if (command == "pgn") return PgnCommand(options, out);
        if (command == "convert") return ConvertCommand(options, out);
        if (command == "diagram") {
            // The name is known even where drawing is not possible, so the user is told which
            // program draws instead of reading that the command is unknown.
            if (diagram == nullptr) {
                // The std::string at the front makes + join text; two plain character pointers
                // cannot be added.
                throw UsageError(std::string("diagram is drawn by ") + DiagramProgram +
                                 ", which is not part of this program");
            }
            return diagram(options, out);
        }
        if (command == "match") return MatchCommand(options, out);
        // Help that was asked for is a normal result: it goes to out, where it can be piped, and
        // the exit code is ExitOk.
        if (command == "help" || command == "--help" || command == "-h") {
            out << Usage;
            return ExitOk;
        }
        // Reached only when no name matched, since the branches above return or throw. An empty
        // first argument ends here too.
        throw UsageError("unknown command \"" + command + "\"");
    } catch (const UsageError& e) {
        // For the command "foo" the first line reads: tavlix-cli: unknown command "foo". The
        // second points to the help instead of printing the whole text, which would push the
        // message out of sight.
        err << "tavlix-cli: " << e.what() << "\n"
            << "(tavlix-cli help lists the commands)\n";
        // The same code as for a missing command, so a script can tell wrong usage from the result
        // of a command that ran.
        return ExitUsage;
    }
}

}  // namespace tvx::cli
