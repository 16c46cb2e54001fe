#!/usr/bin/env python3
"""Checks the mates a chess engine announces against a referee engine.

    scripts/mate-audit.py --engine "build/bin/tavlix-cli uci" --referee stockfish \
        --positions suite.epd --depth 6

Both engines speak the chess engine protocol. For every position of the file (one position text
per line, as in EPD or FEN files: the first four fields are read, the rest is ignored) the
engine searches to --depth. Every line it reports with a mate score is a claim about the
line's first move, that the side to move mates (N > 0) or is mated (N < 0) after it, when the
score proves it: "score mate N" exact, a win as a "lowerbound", a loss as an "upperbound".
The referee then searches the position after that move for --referee-ms milliseconds and
confirms the claim when it reports a mate for the same side. A position counts as a false mate
when a claim is not confirmed. A mate score bounded the other way ("mate 3 upperbound": at most
a mate in three) claims nothing; such lines are counted, and a position where one comes before
any proven claim counts as a false mate too (the engine gave a mate score for a bound alone).

Prints one line per position with a mate score, then the totals: positions searched, positions
with a claim, claims, false-mate positions (all claims; claims about the move played).
Python 3 only, nothing else.
"""

import argparse
import shlex
import subprocess
import sys


class Engine:
    """One engine process, read line by line."""

    def __init__(self, command, options):
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        for name, value in options:
            self.send(f"setoption name {name} value {value}")
        self.send("isready")
        self.read_until("readyok")

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def read_until(self, head):
        lines = []
        for line in self.proc.stdout:
            line = line.strip()
            lines.append(line)
            if line.split(" ", 1)[0] == head:
                return lines
        raise RuntimeError(f"the engine ended before \"{head}\"")

    def search(self, fen, moves, go):
        self.send("ucinewgame")
        self.send(f"position fen {fen}" + (f" moves {' '.join(moves)}" if moves else ""))
        self.send(go)
        return self.read_until("bestmove")

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def field(words, name):
    """The word after name in an info line, or None."""
    return words[words.index(name) + 1] if name in words else None


def mate_lines(lines):
    """The (first move, mate N, proven) triples of the info lines with a mate score, in order."""
    found = []
    for line in lines:
        words = line.split()
        if not words or words[0] != "info" or field(words, "score") != "mate":
            continue
        mate = int(field(words, "mate"))
        bound = "lowerbound" if "lowerbound" in words else "upperbound" if "upperbound" in words \
            else ""
        proven = bound == "" or (bound == "lowerbound") == (mate > 0)
        pv = words.index("pv") + 1 if "pv" in words else len(words)
        if pv < len(words):
            found.append((words[pv], mate, proven))
    return found


def referee_mate(lines):
    """The referee's last mate score (from the side to move after the claim's move), or None."""
    mate = None
    for line in lines:
        words = line.split()
        if words and words[0] == "info" and field(words, "score") == "mate":
            mate = int(field(words, "mate"))
        elif words and words[0] == "info" and field(words, "score") == "cp":
            mate = None
    return mate


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", required=True)
    parser.add_argument("--referee", required=True)
    parser.add_argument("--positions", required=True)
    parser.add_argument("--depth", type=int, default=6)
    parser.add_argument("--referee-ms", type=int, default=2000)
    parser.add_argument("--option", action="append", default=[],
                        help="NAME=VALUE, an option of the engine")
    args = parser.parse_args()

    engine = Engine(args.engine, [o.split("=", 1) for o in args.option])
    referee = Engine(args.referee, [])
    searched = claimed = claims_total = false_any = false_played = 0
    with open(args.positions, encoding="utf-8") as f:
        for number, text in enumerate(f, 1):
            fields = text.split()
            if len(fields) < 4:
                continue
            fen = " ".join(fields[:4]) + " 0 1"
            lines = engine.search(fen, [], f"go depth {args.depth}")
            searched += 1
            played = lines[-1].split()[1]
            found = mate_lines(lines)
            if not found:
                continue
            claims = [(m, n) for m, n, proven in found if proven]
            # A bound the other way before any proven claim: a mate score without a mate.
            unfounded = not found[0][2]
            claimed += bool(claims)
            claims_total += len(claims)
            verdicts = {}
            for move, mate in claims:
                if (move, mate > 0) in verdicts:
                    continue
                answer = referee_mate(referee.search(fen, [move], f"go movetime {args.referee_ms}"))
                # The referee speaks for the other side: our mate is its "mate -N".
                verdicts[(move, mate > 0)] = answer is not None and (answer < 0) == (mate > 0)
            wrong = [f"{m} {'mates' if w else 'is mated'}"
                     for (m, w), ok in verdicts.items() if not ok]
            if unfounded:
                wrong.append(f"{found[0][0]} has a mate bound without a mate")
            false_any += bool(wrong)
            false_played += any(not ok for (m, _), ok in verdicts.items() if m == played)
            status = "false: " + ", ".join(wrong) if wrong else "confirmed"
            print(f"{number}: {fen}: {len(claims)} mate claims, {len(found) - len(claims)} "
                  f"other mate bounds, played {played}: {status}", flush=True)
    engine.close()
    referee.close()
    print(f"positions {searched}, with a mate claim {claimed}, claims {claims_total}, "
          f"false-mate positions {false_any} (about the move played: {false_played})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
