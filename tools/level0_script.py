#!/usr/bin/env python3
"""Plays level 0 of a fresh install through `knitshop sim` as a player would and writes the
commands it sent as a sim script: the first customer walks in, every item is knitted with the
right yarn ball (the second item first with the wrong one, so that it fails and is restarted),
the end-of-item panels are passed, the rewarded 600 coins are claimed after `ad watch`, and the
script ends when the next customer has told the request.

The player reads the state through `dump` between its moves (the runner answers through pipes);
the script it writes holds only player input and waits, so it replays without them.

    tools/level0_script.py --exe build/release/knitshop --out tests/data/sim/level0.sim

Run it again whenever the game's timing changes (customers, board, stitch engine): the recorded
clicks are only right for the game that recorded them.
"""
import argparse
import json
import subprocess
import sys
import tempfile


class Runner:
    def __init__(self, exe, seed):
        self.data = tempfile.mkdtemp(prefix="knit_level0_")
        self.proc = subprocess.Popen([exe, "sim", "--seed", str(seed), "--data-dir", self.data],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.script = []
        self.ads = []

    def send(self, command):
        self.script.append(command)
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()

    def dump(self):
        self.proc.stdin.write("dump\n")
        self.proc.stdin.flush()
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("the runner ended early")
            entry = json.loads(line)
            if "ad" in entry and entry.get("action") == "show":
                self.ads.append(entry)
            if "dump" in entry:
                return entry["dump"]

    def close(self):
        self.send("dump")
        self.send("quit")
        self.proc.stdin.close()
        self.proc.wait()


def next_stitch(target, placed):
    """The first free stitch cell of the serpentine walk."""
    for x, row in enumerate(target):
        columns = range(len(row)) if x % 2 == 0 else range(len(row) - 1, -1, -1)
        for y in columns:
            if row[y] != 0 and placed[x][y] == 0:
                return x, y
    return None


def play(runner, failed_item, max_moves):
    failed = False
    for _ in range(max_moves):
        state = runner.dump()
        ui, game, board = state["ui"], state["game"], state["board"]

        def shown(name):
            return ui.get(name, {}).get("active", False)

        if runner.ads:
            ad = runner.ads.pop(0)
            runner.send("ad watch" if ad["ad"] == "rewarded" else "ad close")
        elif game["currentLevel"] == 1 and shown("startButton"):
            return True
        elif shown("startButton"):
            runner.send("click startButton")
        elif shown("claimRewardedButton"):
            runner.send("click claimRewardedButton")
        elif shown("boxPanel") and shown("loseItButton"):
            runner.send("click loseItButton")
        elif shown("restartForceButton"):
            failed = True
            runner.send("click restartForceButton")
        elif shown("continueButton"):
            runner.send("click continueButton")
            runner.send("wait 0.25")
        elif (game["isPlaying"] and not game["isAutoLevel"] and not shown("resultHolder")
              and board.get("currentNode", 0) < board.get("totalNodes", 0)):
            cell = next_stitch(board["target"], board["placed"])
            if cell is None:
                runner.send("frames 1")
                continue
            colour = board["target"][cell[0]][cell[1]]
            ball = colour - 1
            if game["currentClientItem"] == failed_item and not failed:
                ball = 1 if colour == 1 else 0
            runner.send("click Ball%d" % ball)
            runner.send("frames 1")
        else:
            runner.send("wait 0.25")
    return False


def compact(commands):
    """Runs of `wait 0.25` become one wait (0.25 s is a whole number of frames, so nothing moves)."""
    out = []
    for command in commands:
        if command == "wait 0.25" and out and out[-1].startswith("wait "):
            out[-1] = "wait %g" % (float(out[-1].split()[1]) + 0.25)
        else:
            out.append(command)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default="build/release/knitshop")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="tests/data/sim/level0.sim")
    parser.add_argument("--failed-item", type=int, default=1)
    args = parser.parse_args()

    runner = Runner(args.exe, args.seed)
    done = play(runner, args.failed_item, 20000)
    runner.close()
    if not done:
        sys.exit("level 0 was not finished; nothing written")
    header = [
        "# Level 0 of a fresh install (seed %d), from the first customer to the second, as a player" % args.seed,
        "# plays it: every item knitted with the right ball (item %d first with a wrong one, so that it" % args.failed_item,
        "# fails and is restarted), the panels passed, the rewarded 600 coins claimed after the video.",
        "# Written by tools/level0_script.py; run it again when the game's timing changes.",
    ]
    with open(args.out, "w") as f:
        f.write("\n".join(header + compact(runner.script)) + "\n")
    print("wrote %s: %d commands" % (args.out, len(runner.script)))


if __name__ == "__main__":
    main()
