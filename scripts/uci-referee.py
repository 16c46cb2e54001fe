#!/usr/bin/env python3
"""Plays chess games between two engines that speak the chess engine protocol, under a real
clock, and reports how they kept time.

    scripts/uci-referee.py --engine "build/bin/tavlix-cli uci" --engine "build/bin/tavlix-cli uci" \
        --games 20 --time 10 --inc 0.1

Each pair of games starts from one of a few short openings, each engine playing both colours.
The referee does not know the rules: a game ends when an engine has no move ("bestmove 0000"),
runs out of time, or reaches --max-plies.
For every move it measures the time from writing "go" to reading "bestmove" against the time
left on that engine's clock; for every "info" line the "time" field against the real time
since "go" when the line arrived; and it counts the engine's "info string Lag" reports.
"""

import argparse
import queue
import shlex
import subprocess
import sys
import threading
import time

OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6",
    "d2d4 d7d5 c2c4 e7e6",
    "e2e4 c7c5 g1f3 d7d6",
    "d2d4 g8f6 c2c4 g7g6",
    "c2c4 e7e5 b1c3 g8f6",
    "e2e4 e7e6 d2d4 d7d5",
    "e2e4 c7c6 d2d4 d7d5",
    "g1f3 d7d5 g2g3 g8f6",
    "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6",
    "e2e4 e7e5 f1c4 g8f6",
]


class Engine:
    """One engine process; its output lines are read by a thread and time-stamped."""

    def __init__(self, command):
        self.proc = subprocess.Popen(shlex.split(command), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put((time.monotonic(), line.strip()))
        self.lines.put((time.monotonic(), None))

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return time.monotonic()

    def wait_for(self, head, timeout, on_line=None):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None, None
            try:
                stamp, line = self.lines.get(timeout=left)
            except queue.Empty:
                return None, None
            if line is None:
                return None, None
            if on_line:
                on_line(stamp, line)
            if line.startswith(head):
                return stamp, line

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", action="append", required=True)
    parser.add_argument("--games", type=int, default=20)
    parser.add_argument("--time", type=float, default=10.0, help="seconds per game")
    parser.add_argument("--inc", type=float, default=0.1, help="seconds added per move")
    parser.add_argument("--max-plies", type=int, default=300)
    args = parser.parse_args()
    commands = args.engine * 2 if len(args.engine) == 1 else args.engine[:2]

    engines = [Engine(c) for c in commands]
    for e in engines:
        e.send("uci")
        e.wait_for("uciok", 30)
        e.send("isready")
        e.wait_for("readyok", 30)

    worst_left = [None, None]     # least time left on the clock when a move came (ms)
    worst_info_lag = [0, 0]       # largest real time since "go" less the "time" field (ms)
    worst_over = [None, None]     # largest move time less the time left (ms)
    moves = [0, 0]
    time_losses = [0, 0]
    lag_lines = [0, 0]            # "info string Lag ..." lines: gaps the engine did not charge
    for game in range(args.games):
        opening = OPENINGS[(game // 2) % len(OPENINGS)].split()
        white = game % 2  # engine index playing white
        for e in engines:
            e.send("ucinewgame")
            e.send("isready")
            e.wait_for("readyok", 30)
        clock = [args.time * 1000.0, args.time * 1000.0]  # by colour, ms
        played = list(opening)
        result = "*"
        while len(played) < args.max_plies:
            colour = len(played) % 2
            index = white if colour == 0 else 1 - white
            e = engines[index]
            e.send("position startpos moves " + " ".join(played))
            go = ("go wtime %d btime %d winc %d binc %d"
                  % (clock[0], clock[1], args.inc * 1000, args.inc * 1000))
            sent = e.send(go)

            def on_line(stamp, line, sent=sent, index=index):
                words = line.split()
                if words[:3] == ["info", "string", "Lag"]:
                    lag_lines[index] += 1
                if words[:1] != ["info"] or "time" not in words:
                    return
                reported = int(words[words.index("time") + 1])
                lag = (stamp - sent) * 1000.0 - reported
                worst_info_lag[index] = max(worst_info_lag[index], lag)

            stamp, line = e.wait_for("bestmove", clock[colour] / 1000.0 + 30, on_line)
            if line is None:
                result = "hang"
                print("game %d: engine %d gave no move" % (game + 1, index + 1))
                break
            used = (stamp - sent) * 1000.0
            left = clock[colour] - used
            moves[index] += 1
            worst_left[index] = left if worst_left[index] is None else min(worst_left[index], left)
            over = used - clock[colour]
            worst_over[index] = over if worst_over[index] is None else max(worst_over[index], over)
            if left < 0:
                time_losses[index] += 1
                result = "time"
                break
            clock[colour] = left + args.inc * 1000.0
            move = line.split()[1] if len(line.split()) > 1 else "0000"
            if move in ("0000", "(none)"):
                result = "no move"
                break
            played.append(move)
        print("game %d/%d: %d plies, %s; clocks %.1f s / %.1f s"
              % (game + 1, args.games, len(played), result, clock[0] / 1000, clock[1] / 1000))
        sys.stdout.flush()

    for i in range(2):
        print("engine %d: %d moves, %d lost on time, least time left %.1f ms, largest move time "
              "past the time left %.1f ms, info time at most %.1f ms behind the real time, "
              "%d lag reports"
              % (i + 1, moves[i], time_losses[i], worst_left[i] or 0, worst_over[i] or 0,
                 worst_info_lag[i], lag_lines[i]))
    for e in engines:
        e.close()


if __name__ == "__main__":
    main()
