#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "rules/gamekind.h"

namespace tvx::cli {

// Lines of input that a running search can look for without waiting.
class LineInput {
  public:
    virtual ~LineInput() = default;
    // The next line, without its line end. With wait, blocks until a line or the end of the
    // input; without, returns false at once when no whole line is waiting. Returns false at the
    // end of the input (a last line without a line end is still returned first).
    virtual bool ReadLine(std::string& line, bool wait) = 0;
    // Whether the input has ended and every line of it was read.
    virtual bool Ended() const { return false; }
};

// A file descriptor (standard input) read through poll() and read().
class FdLineInput : public LineInput {
  public:
    explicit FdLineInput(int fd) : fd_(fd) {}
    bool ReadLine(std::string& line, bool wait) override;
    bool Ended() const override { return ended_ && buffer_.empty(); }

  private:
    bool TakeLine(std::string& line);
    int fd_;
    std::string buffer_;
    bool ended_ = false;
};

// A variant the UCI_Variant option names (as the protocol's engines name it) and the rules of
// ours that play it.
struct UciVariant {
    std::string_view Name;
    rules::GameKind Kind;
    int Preset;
};
// The variants "uci" offers, the first the default.
std::span<const UciVariant> UciVariants();

// Speaks the chess engine protocol on in/out until "quit" or the end of the input: the engine
// with its options, the opening book from programDir and the position and search commands.
// While a search runs, the input is read at every pass of the search through its event loop
// (every 40 ms), so "stop", "quit" and "isready" act at once; other commands wait for the search
// to end, and the end of the input ends the search as "quit" does; a "stop" read before it
// still gets its "bestmove". Input that cannot be
// used is answered by an "info string" line and changes nothing.
int RunUci(LineInput& in, std::ostream& out, const std::filesystem::path& programDir);

// Speaks the Shogi engine protocol (USI) on in/out as RunUci speaks the chess one, with the
// same engine, options and conversation: "usi"/"usiok", "usinewgame", positions as
// "startpos" or "sfen ..." with moves in the protocol's text ("7g7f", "8h2b+", "P*5e"), the
// clocks as "btime"/"wtime" (the side that moves first is "b"), "binc"/"winc" and "byoyomi",
// "gameover" accepted; "bestmove resign" when no move is left. "USI_Hash" sets the table size.
int RunUsi(LineInput& in, std::ostream& out, const std::filesystem::path& programDir);

}  // namespace tvx::cli
