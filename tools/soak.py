#!/usr/bin/env python3
"""Soak the game: seeded random sessions through `knitshop sim`, checked after every step.

Each seed plays a few sessions on one save. A session drives the runner through a pipe: it dumps,
picks an action from what the dump shows (a tap, press or release on a visible button or ball, taps
in the frames a panel appears, waits that end a frame either side of whole seconds, ads on and off,
ad watch/close, settings and shop taps), and checks the state after each step. A session ends with
`quit` or, now and then, in the middle of things, and the next one starts on the same save.

Checked: no sanitizer report, no crash or assert, exit status 0; the wallet never negative; level
indices in range; the board's cursor within its item; the save is valid JSON and reads back as the
same progress in the next session; the wallet equals the ledger's credits less its spends; no more
end-of-level claims for a level than times it was completed; the game paused exactly while the
settings or the shop are open; the power-up's and the gold rush's bars shown only while they run;
no more skins owned than the free ones and those bought or won by a paid video;
the save can still be played on (the play bot finishes a level from it).

A failing seed leaves its session scripts in --out (replay one with `knitshop sim --seed S
--data-dir D --script FILE` after the sessions before it).

  tools/soak.py --exe build/asan/knitshop --seeds 1-200 -j 4
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

BUTTONS = [
    "startButton", "challengeButton", "restartButton", "restartForceButton", "settingsButton",
    "shopButton", "undoButton", "claimButton", "claimRewardedButton", "continueButton",
    "requestBoxGiftButton", "loseItButton", "equipButton", "bonusContinueButton", "soundToggle",
    "musicToggle", "vibrationToggle", "colorAssistToggle", "settingsCloseButton", "shopCloseButton",
    "shopTab0", "shopTab1", "shopTab2", "shopUnlockButton", "shopRewardedButton",
    "challengeRewardedButton", "challengeCloseButton", "newPanelCloseButton",
] + ["shopCell%d" % i for i in range(9)] + ["LevelButton %d" % i for i in range(54)]
OBJECTS = ["Ball0", "Ball1", "Ball2", "moneyBag"]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "Assertion",
                   "terminate called", "SUMMARY: UndefinedBehaviorSanitizer")


class Fault(Exception):
    pass


class Session:
    def __init__(self, exe, seed, data_dir, script_path):
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=99",
                   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=98", ALSOFT_DRIVERS="null")
        self.err_path = script_path + ".stderr"
        self.err = open(self.err_path, "w")
        self.proc = subprocess.Popen([exe, "sim", "--seed", str(seed), "--data-dir", data_dir],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err,
                                     text=True, env=env)
        self.script = open(script_path, "w")
        self.ad_on_screen = False
        self.frame = 0

    def send(self, line):
        self.script.write(line + "\n")
        self.script.flush()
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise Fault("the runner died before: " + line)

    def dump(self):
        """Sends dump and reads every line up to its answer; returns the dump."""
        self.send("dump")
        while True:
            text = self.proc.stdout.readline()
            if not text:
                raise Fault("the runner ended while answering a dump (status %s)" % self.proc.wait())
            try:
                line = json.loads(text)
            except ValueError:
                raise Fault("not JSON on the output: " + text[:200])
            self.frame = line.get("frame", self.frame)
            if "error" in line:
                raise Fault("error line: " + json.dumps(line))
            if line.get("ad") is not None:
                if line.get("action") == "show":
                    self.ad_on_screen = True
                elif line.get("action") == "close":
                    self.ad_on_screen = False
            if "dump" in line:
                return line["dump"]

    def finish(self, quit_line=True):
        if quit_line:
            self.send("quit")
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        for text in self.proc.stdout:
            if '"error"' in text:
                raise Fault("error line at the end: " + text.strip())
        status = self.proc.wait()
        self.err.close()
        self.script.close()
        with open(self.err_path) as f:
            err = f.read()
        for mark in SANITIZER_MARKS:
            if mark in err:
                raise Fault("stderr holds %r:\n%s" % (mark, err[-4000:]))
        if status != 0:
            raise Fault("exit status %d:\n%s" % (status, err[-2000:]))


def visible(dump, name):
    """Shown and tappable; a locked challenge level's button is shown but does nothing, as designed."""
    e = dump["ui"].get(name)
    if name.startswith("LevelButton "):
        levels = dump["game"]["challengeLevels"]
        n = int(name[12:])
        if n >= len(levels) or levels[n] < 0:
            return False
    return bool(e) and e.get("active") and e.get("interactable", True) and e.get("enabled", True)


def check_dump(dump, content, where):
    game = dump["game"]
    coins = dump.get("coins")
    if not isinstance(coins, int) or coins < 0:
        raise Fault("%s: wallet %r" % (where, coins))
    if not 0 <= game["currentLevel"] < content["levels"]:
        raise Fault("%s: currentLevel %r" % (where, game["currentLevel"]))
    if not 0 <= game["currentBonusLevel"] < content["bonus"]:
        raise Fault("%s: currentBonusLevel %r" % (where, game["currentBonusLevel"]))
    if not 0 <= game["challengeLevelSelected"] < content["challenge"]:
        raise Fault("%s: challengeLevelSelected %r" % (where, game["challengeLevelSelected"]))
    board = dump["board"]
    if board and game["isPlaying"] and not 0 <= board.get("currentNode", 0) <= board.get("totalNodes", 0):
        raise Fault("%s: currentNode %r of %r" % (where, board.get("currentNode"), board.get("totalNodes")))
    if board and board.get("target"):
        rows, cols = len(board["target"]), len(board["target"][0])
        x, y = board["cursor"]  # x counts rows
        if game["isPlaying"] and not (0 <= x < rows and 0 <= y < cols):
            raise Fault("%s: cursor %r outside an item of %d rows of %d" % (where, board["cursor"], rows, cols))
    ui = dump["ui"]
    def shown(name):
        return bool((ui.get(name) or {}).get("active"))
    # the game is paused exactly while the settings or the shop are open
    panels = [n for n in ("settingsCloseButton", "shopHolder") if shown(n)]
    if game["isPaused"] != bool(panels):
        raise Fault("%s: isPaused %r with %s open" % (where, game["isPaused"], panels or "no panel"))
    # the power-up's and the gold rush's bars show while they run, and only then
    if game["isAutoLevel"] != shown("autoBonusObject"):
        raise Fault("%s: isAutoLevel %r, its bar %s" % (where, game["isAutoLevel"], shown("autoBonusObject")))
    if shown("coinBonusObject") and not game["isGoldRush"]:
        raise Fault("%s: the gold rush's bar shows with no gold rush" % where)


def read_jsonl(path):
    out = []
    if os.path.exists(path):
        with open(path) as f:
            for n, text in enumerate(f, 1):
                try:
                    out.append(json.loads(text))
                except ValueError:
                    raise Fault("%s line %d is not JSON" % (path, n))
    return out


def check_save(data_dir, where):
    path = os.path.join(data_dir, "prefs.json")
    try:
        with open(path) as f:
            prefs = json.load(f)
    except (OSError, ValueError) as e:
        raise Fault("%s: prefs.json unreadable: %s" % (where, e))
    ledger = []
    for name in ("ledger.jsonl.1", "ledger.jsonl"):
        ledger += read_jsonl(os.path.join(data_dir, name))
    credits = sum(l["coins"] for l in ledger if l.get("ledger") == "credit")
    spends = sum(l["coins"] for l in ledger if l.get("ledger") == "spend")
    if prefs.get("Coins", 0) != credits - spends:
        raise Fault("%s: saved wallet %r, ledger credits %d less spends %d = %d" %
                    (where, prefs.get("Coins"), credits, spends, credits - spends))
    opened = {}
    for n, l in enumerate(read_jsonl(os.path.join(data_dir, "analytics.jsonl")), 1):
        if l.get("analytics") != "progression":
            continue
        if l["status"] == "Start":
            opened[l["name"]] = True
        elif not opened.get(l["name"]):
            raise Fault("%s: analytics line %d: %s %s without its Start" % (where, n, l["status"], l["name"]))
        elif l["status"] == "Complete" or l["name"].startswith("Item_"):
            # a restarted item starts again; a challenge or bonus level is retried under its Start
            opened[l["name"]] = False
    amounts = {"claim": 200, "rewardedClaim": 600, "moneyBag": 1000, "challenge": 200}
    for l in ledger:
        if l.get("ledger") == "credit" and l["source"] in amounts and l["coins"] != amounts[l["source"]]:
            raise Fault("%s: ledger credit %r" % (where, l))
    completes = {}
    for l in read_jsonl(os.path.join(data_dir, "analytics.jsonl")):
        if l.get("status") == "Complete" and l.get("name", "").startswith("Level_"):
            completes[int(l["name"][6:])] = completes.get(int(l["name"][6:]), 0) + 1
    claims = {}
    for l in ledger:
        if l.get("source") in ("claim", "rewardedClaim") and l.get("kind") == "level":
            claims[l["level"]] = claims.get(l["level"], 0) + 1
    for level, n in claims.items():
        if n > completes.get(level, 0):
            raise Fault("%s: %d end-of-level claims for level %d, completed %d times" %
                        (where, n, level, completes.get(level, 0)))
    def count(**match):
        return sum(1 for l in ledger if all(l.get(k) == v for k, v in match.items()))
    pairs = [  # each credit needs its own cause
        ("rewardedClaim", count(ledger="credit", source="rewardedClaim"),
         count(ledger="ad", placement="EndCoins", paid=True)),
        ("moneyBag", count(ledger="credit", source="moneyBag"),
         count(ledger="ad", placement="GameCoinFly", paid=True)),
        ("challenge", count(ledger="credit", source="challenge"),
         sum(1 for l in ledger if l.get("ledger") == "item" and l.get("passed") and l["analyticsLevel"] >= 10000)),
    ]
    for source, credits_, causes in pairs:
        if credits_ > causes:
            raise Fault("%s: %d %s credits for %d of their causes" % (where, credits_, source, causes))
    # every skin owned past the three free ones was bought, or won by a paid shop or gift-box video
    owned = sum(int(v) for key in ("NeedlesInventory", "PatternsInventory", "BackgroundInventory")
                for v in str(prefs.get(key, "1")).split(",") if v.strip() in ("0", "1"))
    won = count(ledger="spend") + count(ledger="ad", placement="Shop", paid=True) + \
        count(ledger="ad", placement="GiftBox", paid=True)
    if owned > 3 + won:
        raise Fault("%s: %d skins owned, 3 free and %d bought or won" % (where, owned, won))
    return prefs


PROGRESS_KEYS = ("Coins", "CurrentLevel", "CurrentBonusLevel", "ChallengeLevel", "NeedlesInventory",
                 "PatternsInventory", "BackgroundInventory", "SelectedNeedle", "SelectedPattern",
                 "SelectedBackground")


def right_ball(dump):
    """The ball of the colour of the next stitch, if it is shown."""
    board = dump["board"]
    if not dump["game"]["isPlaying"] or not board.get("target"):
        return None
    x, y = board["cursor"]
    try:
        want = board["target"][x][y]
    except IndexError:
        return None
    for k, ball in enumerate(board.get("balls", [])):
        if ball.get("colorNumber") == want and visible(dump, "Ball%d" % k):
            return "Ball%d" % k
    return None


MENUS = {"settingsButton", "shopButton", "restartButton", "restartForceButton", "challengeButton"}


def play_session(rng, session, content, steps, where):
    focus = rng.choice([0.0, 0.5, 0.8, 0.9])
    held = None
    last = None
    same, since = None, 0
    prev = None
    for step in range(steps):
        dump = session.dump()
        check_dump(dump, content, "%s step %d" % (where, step))
        # once the wallet has held still for two seconds the counters show it
        if prev and prev[0] == dump["coins"] and session.frame - prev[1] >= 120:
            for name in ("topBarCoinsText", "coinsText"):
                e = dump["ui"].get(name) or {}
                if e.get("active") and e.get("text") != str(dump["coins"]):
                    raise Fault("%s step %d: %s shows %r, the wallet holds %d" %
                                (where, step, name, e.get("text"), dump["coins"]))
        if not prev or prev[0] != dump["coins"]:
            prev = (dump["coins"], session.frame)
        # a screen that nothing changes, however it is tapped, is a dead end
        look = json.dumps([dump["game"], dump["coins"], dump["prefs"], dump["board"].get("currentNode"),
                           sorted(n for n, e in dump["ui"].items() if isinstance(e, dict) and e.get("active"))], sort_keys=True)
        since = since + 1 if look == same else 0
        same = look
        if since >= 400:
            raise Fault("%s step %d: nothing changed in 400 steps; shown: %s" %
                        (where, step, [n for n in BUTTONS + OBJECTS if visible(dump, n)]))
        if rng.random() < 0.003 or (session.ad_on_screen and rng.random() < 0.05):
            break  # quit now, whatever is on screen or in flight
        if session.ad_on_screen:
            session.send(rng.choice(["ad watch", "ad watch", "ad close"]))
            if rng.random() < 0.5:
                session.send("frames %d" % rng.choice([0, 1, 2, 59, 60, 61]))
            continue
        shown = [n for n in BUTTONS + OBJECTS if visible(dump, n)]
        new = [n for n in shown if last is not None and n not in last]
        last = shown
        r = rng.random()
        right = right_ball(dump)
        if rng.random() < focus and (right or not dump["game"]["isPlaying"]):
            # play on: knit with the right ball, or take what the end screens offer
            if right:
                if held != right:
                    if held:
                        session.send("release " + held)
                    session.send("press " + right)
                    held = right
                session.send("frames %d" % rng.choice([1, 10, 30, 59, 60, 61]))
                continue
            offered = [n for n in shown if n not in MENUS and not n.startswith("Ball") and n != "undoButton"]
            if offered:
                session.send("click " + rng.choice(offered))
                session.send("frames %d" % rng.choice([0, 1, 30, 59, 60, 61]))
                continue
        if new and rng.random() < 0.7:
            # a tap in the frame a button appears (or the one after)
            session.send("click " + rng.choice(new))
        elif held and r < 0.3:
            session.send("release " + held)
            held = None
        elif r < 0.3 and shown:
            session.send("click " + rng.choice(shown))
        elif r < 0.35 and shown:
            # two taps in one frame: the same button twice, or two buttons of one panel
            first = rng.choice(shown)
            second = first if rng.random() < 0.5 else rng.choice(shown)
            session.send("click " + first)
            if rng.random() < 0.3:
                session.send("frames 1")
            session.send("click " + second)
        elif held and held == right_ball(dump) and r < 0.6:
            session.send("frames %d" % rng.choice([1, 10, 30, 59, 60, 61]))
        elif r < 0.5 and shown:
            balls = [n for n in shown if n.startswith("Ball")]
            target = rng.choice(balls) if balls and rng.random() < 0.8 else rng.choice(shown)
            right = right_ball(dump)
            if right and rng.random() < 0.7:
                target = right
            if held:
                session.send("release " + held)
            session.send("press " + target)
            held = target
            session.send("frames %d" % rng.choice([1, 2, 5, 20, 59, 60, 61, 120, 300]))
        elif r < 0.58:
            # step a frame at a time, tapping as soon as something appears
            for _ in range(rng.choice([5, 30, 90])):
                session.send("frames 1")
                d = session.dump()
                if session.ad_on_screen:
                    break
                now = [n for n in BUTTONS + OBJECTS if visible(d, n)]
                fresh = [n for n in now if n not in shown]
                if fresh:
                    session.send("frames %d" % rng.choice([0, 0, 1]))
                    session.send("click " + rng.choice(fresh))
                    break
                shown = now
            last = None
        elif r < 0.85:
            seconds = rng.choice([1, 1, 2, 3, 5, 8])
            session.send("frames %d" % (60 * seconds + rng.choice([-1, 0, 1])))
        elif r < 0.9:
            session.send("ads %s %s" % (rng.choice(["rewarded", "interstitial"]),
                                        rng.choice(["on", "on", "off"])))
        elif r < 0.95:
            session.send("click " + rng.choice([n for n in BUTTONS + OBJECTS if n in dump["ui"]]))
        else:
            session.send("wait %.3f" % rng.uniform(0, 3))
    return session.dump()


def run_seed(exe, seed, sessions, steps, out_dir, content, keep):
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="soak%d_" % seed)
    data_dir = os.path.join(work, "data")
    scripts = os.path.join(work, "scripts")
    os.makedirs(scripts)
    frames = 0
    try:
        expected = None
        # start some seeds further on, where the gift box, the money bag and the challenges are
        ahead = rng.choice([0, 0, 1, 2, 3, 4, 6, 9])
        if ahead:
            bot = subprocess.run([exe, "sim", "--seed", str(seed), "--data-dir", data_dir, "--autoplay",
                                  str(ahead), "--mistakes", "0.2"], capture_output=True, text=True,
                                 env=dict(os.environ, ALSOFT_DRIVERS="null"), timeout=600)
            if bot.returncode != 0 or any(m in bot.stderr for m in SANITIZER_MARKS):
                raise Fault("seed %d: the play bot failed playing %d levels ahead (status %d): %s" %
                            (seed, ahead, bot.returncode, bot.stdout[-1500:] + bot.stderr[-3000:]))
            prefs = check_save(data_dir, "seed %d after the play bot's %d levels" % (seed, ahead))
            expected = {k: prefs.get(k) for k in PROGRESS_KEYS}
            expected["Coins"] = prefs.get("Coins", 0)
        for s in range(sessions):
            where = "seed %d session %d" % (seed, s)
            session = Session(exe, seed * 100 + s, data_dir, os.path.join(scripts, "session%d.sim" % s))
            try:
                first = session.dump()
                if expected is not None:
                    got = {k: first["prefs"].get(k) for k in PROGRESS_KEYS}
                    got["Coins"] = first["prefs"].get("Coins", 0)
                    if got != expected:
                        raise Fault("%s: the save read back as %r, saved %r" % (where, got, expected))
                    if first["coins"] != expected["Coins"]:
                        raise Fault("%s: wallet %r at start, saved %r" % (where, first["coins"], expected["Coins"]))
                play_session(rng, session, content, rng.randint(steps // 2, steps), where)
                frames += session.frame
            finally:
                session.finish()
            prefs = check_save(data_dir, where)
            expected = {k: prefs.get(k) for k in PROGRESS_KEYS}
            expected["Coins"] = prefs.get("Coins", 0)
        # the save can still be played on
        bot = subprocess.run([exe, "sim", "--seed", str(seed), "--data-dir", data_dir, "--autoplay", "1"],
                             capture_output=True, text=True, env=dict(os.environ, ALSOFT_DRIVERS="null"),
                             timeout=600)
        for mark in SANITIZER_MARKS:
            if mark in bot.stderr:
                raise Fault("seed %d play bot: stderr holds %r:\n%s" % (seed, mark, bot.stderr[-4000:]))
        if bot.returncode != 0:
            raise Fault("seed %d: the play bot could not finish a level on the save (status %d): %s" %
                        (seed, bot.returncode, bot.stdout[-1500:] + bot.stderr[-1500:]))
        check_save(data_dir, "seed %d after the play bot" % seed)
        if keep:
            shutil.rmtree(os.path.join(out_dir, "seed%d" % seed), ignore_errors=True)
            shutil.copytree(work, os.path.join(out_dir, "seed%d" % seed))
        shutil.rmtree(work)
        return seed, None, frames, (prefs.get("CurrentLevel", 0), prefs.get("Coins", 0))
    except Fault as fault:
        kept = os.path.join(out_dir, "seed%d" % seed)
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(work, kept)
        shutil.rmtree(work)
        return seed, str(fault), frames, None
    except subprocess.TimeoutExpired:
        return seed, "timed out", frames, None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--exe", default="build/asan/knitshop")
    ap.add_argument("--seeds", default="1-20", help="A-B")
    ap.add_argument("--sessions", type=int, default=3)
    ap.add_argument("--steps", type=int, default=300, help="most actions a session")
    ap.add_argument("--out", default="soak-out")
    ap.add_argument("-j", type=int, default=2)
    ap.add_argument("--keep", action="store_true", help="keep every seed's scripts in --out")
    args = ap.parse_args()
    a, _, b = args.seeds.partition("-")
    seeds = range(int(a), int(b or a) + 1)
    tables = json.loads(subprocess.run([args.exe, "content", "--json"], capture_output=True, text=True,
                                       check=True).stdout)
    content = {"levels": len(tables["clientWishList"]), "bonus": len(tables["bonusLevelsPatternList"]),
               "challenge": len(tables["challengeLevelsPatternList"])}
    os.makedirs(args.out, exist_ok=True)
    failed, frames, levels = 0, 0, []
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        jobs = [pool.submit(run_seed, args.exe, s, args.sessions, args.steps, args.out, content, args.keep) for s in seeds]
        for job in concurrent.futures.as_completed(jobs):
            seed, fault, n, reached = job.result()
            frames += n
            if reached:
                levels.append(reached[0])
            if fault:
                failed += 1
                print("seed %d: FAULT %s" % (seed, fault), flush=True)
    print("%d seeds, %d failed, %d frames of random play; seeds ending at each level: %s" %
          (len(seeds), failed, frames, {n: levels.count(n) for n in sorted(set(levels))}))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
