/*
 * Plays a game scene frame by frame, from text commands or from the play bot, prints logs, events
 * and dumps as JSON lines and ends with an exit status. RunSim checks the options and creates one
 * SimSession, whose Start installs the clock and output sinks, takes the data directory and then
 * builds the scene. Script lines and bot commands both go through Execute, and game time moves
 * only when a command steps frames. A good run ends in Quit, which saves; a failed one does not,
 * and the destructor puts the process-wide hooks back. Sessions share those hooks, so they must
 * not overlap.
 */
#include "app/SimRunner.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "app/SimCommand.h"
#include "app/SimDump.h"
#include "app/SimInput.h"
#include "core/BusSystem.h"
#include "engine/Clock.h"
#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ports/AdNetworkPort.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/LocalAdNetwork.h"
#include "ports/OutputEvents.h"
#include "ports/Services.h"
#include "scene/GameScene.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Text that cannot be printed as UTF-8 is replaced rather than failing the line.
template <class J>
std::string Serialize(const J& value) {
    // The indent of -1 keeps the whole object on one line, as the line-based output needs.
    return value.dump(-1, ' ', false, J::error_handler_t::replace);
}

// The runner's calendar: a run starts at 10:00 local time on 22 December 2026 and the wall clock
// moves with game time, so that a replay prints the same reminder times whenever it runs.
WallTime SimStartTime() {
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December. Fields not set here stay
    // zero.
    std::tm start{};
    start.tm_year = 2026 - 1900;
    start.tm_mon = 11;
    start.tm_mday = 22;
    start.tm_hour = 10;
    // A negative value lets mktime work out whether daylight saving applies in the local time
    // zone.
    start.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&start));
}

WallTime SimWallClock() {
    // The start is worked out once per process and reused by later runs. Game time is added in
    // seconds, so at 90.0 the clock reads 10:01:30.
    static const WallTime start = SimStartTime();
    return start + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                       std::chrono::duration<double>(Time::timeAsDouble));
}

// No command comes anywhere near this; a longer line (the script is a disk image, /dev/zero, a file
// without line ends) is refused before it fills the memory.
constexpr size_t kLongestScriptLine = size_t{8} << 20;

// End means that no characters were left; a last line without a line end still counts as Read.
enum class ScriptLine { Read, End, TooLong };

// One line without its '\n'. The rest of a line longer than kLongestScriptLine is not read.
ScriptLine ReadScriptLine(std::istream& in, std::string& text) {
    text.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return ScriptLine::Read;
        // Tested before the character is added, so a line of exactly 8388608 characters passes if
        // its '\n' follows, and one more character is refused.
        if (text.size() == kLongestScriptLine) return ScriptLine::TooLong;
        text.push_back(c);
    }
    // A final "quit" without '\n' comes back as Read and the next call gives End. An empty line
    // inside the script has already returned Read from the loop, so it does not end the run.
    return text.empty() ? ScriptLine::End : ScriptLine::Read;
}

// Leaves the object open, as in {"frame":12 for frame 12; the caller appends its fields and the
// closing brace.
std::string FramePrefix() {
    return "{\"frame\":" + std::to_string(Time::frameCount);
}

// One run of the game. It keeps references to the options and both streams, so these must outlive
// it.
class SimSession : public SimDriver {
  public:
    SimSession(const SimOptions& options, std::ostream& out, std::ostream& err)
        : options(options), out(out), err(err) {}
    ~SimSession() override;

    int Run(std::istream& commands);
    /// The play bot instead of a script: it drives this session through SimDriver.
    int RunAutoplay();

    // SimDriver: the bot's commands are carried out as script lines are.
    bool Command(const SimCommand& command) override;
    DumpJson Dump(unsigned sections) override;
    DumpJson DumpUi(const std::vector<std::string>& names) override;
    void Grids(Grid& target, Grid& placed) override { SimDump::Grids(*scene, target, placed); }
    void Buttons(const std::vector<std::string>& names, std::vector<ButtonState>& states) override {
        SimDump::Buttons(*scene, names, states);
    }
    void Look(Glance& glance) override { SimDump::Glance(*scene, glance); }
    void Print(const std::string& line) override {
        // In an autoplay run WriteLine also hands the bot its own line through ObserveLine.
        WriteLine(line);
        out.flush();
    }
    int64_t FrameCount() const override { return Time::frameCount; }

  private:
    // Result of carrying out one command: go on, or stop with an exit status.
    struct Outcome {
        // The defaults mean "go on", so Execute returns {} for a command that succeeded; status
        // counts only when stop is true.
        bool stop = false;
        int status = kSimOk;
    };

    bool Start();
    // The exit status when Start fails.
    int startFailure = kSimBadInput;
    Outcome Execute(const SimCommand& command, int lineNumber);
    Outcome Quit();
    Outcome Fail(int status, int lineNumber, const std::string& message);
    void Step();
    void RunFrames(int64_t count);
    void WriteLine(const std::string& line) {
        out << line << '\n';
        // The log, output and trace hooks write through here as well, so the bot can be called
        // while a frame is still being stepped.
        if (autoPlayer) autoPlayer->ObserveLine(line);
    }

    // Static so that it can be installed as a plain function; it finds its session through
    // tracing.
    static void TraceEvent(const char* eventName, const Json* arg);

    const SimOptions& options;
    std::ostream& out;
    std::ostream& err;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SimInput> input;
    LogSink previousLog;
    WallClockSource previousClock;
    // The flags record what Start replaced, so that the destructor of a session that never got
    // that far leaves the process's hooks alone.
    bool clockInstalled = false;
    OutputSink previousOutput;
    bool sinksInstalled = false;
    // Set only when Quit succeeds; while it is false the destructor drops unsaved preferences.
    bool saved = false;
    AutoPlayer* autoPlayer = nullptr;

    static SimSession* tracing;
};

SimSession* SimSession::tracing = nullptr;

void SimSession::TraceEvent(const char* eventName, const Json* arg) {
    if (!tracing) return;
    std::string line = FramePrefix() + ",\"event\":" + Serialize(Json(eventName));
    if (arg) line += ",\"arg\":" + Serialize(*arg);
    line += "}";
    tracing->WriteLine(line);
}

bool SimSession::Start() {
    // Time and the random sequence are reset before the scene is built, so that an earlier run in
    // this process does not influence this one.
    Time::Reset();
    Random::InitState(options.seed);
    previousClock = SetWallClock(&SimWallClock);
    clockInstalled = true;

    // The sinks capture this, so the destructor has to remove them. They go in before the data
    // directory is taken, so that the warnings below are printed as lines too.
    previousLog = SetLogSink([this](LogLevel level, std::string_view text) {
        OrderedJson line;
        line["frame"] = Time::frameCount;
        // Only Info is printed under "log"; warnings share the "error" key with errors.
        line[level == LogLevel::Info ? "log" : "error"] = std::string(text);
        WriteLine(Serialize(line));
    });
    previousOutput = SetOutputSink([this](const OutputLine& event) {
        OrderedJson line;
        line["frame"] = Time::frameCount;
        // The event's own "frame" is skipped so that the number set above stands.
        for (auto it = event.begin(); it != event.end(); ++it)
            if (it.key() != "frame") line[it.key()] = it.value();
        WriteLine(Serialize(line));
    });
    sinksInstalled = true;
    if (options.trace) {
        // Set before the scene is built, so events raised during building are traced as well.
        tracing = this;
        BusSystem::traceHook = &SimSession::TraceEvent;
    }

    std::string problem;
    std::string dir = options.dataDir ? *options.dataDir : DefaultDataDir(&problem);
    // Only a directory given as an option is refused for being empty; an empty default leads to
    // the warning below and the run goes on.
    if (options.dataDir && dir.empty()) {
        err << "knitshop sim: --data-dir needs a directory\n";
        return false;
    }
    DataDirStatus status = TakeDataDir(dir, &problem);
    if (status == DataDirStatus::InUse) {
        // Playing on would lose one game's progress to the other's saves.
        err << "knitshop sim: " << problem << "\n";
        // Replaces the default kSimBadInput, since the command line itself was not at fault.
        startFailure = kSimInternal;
        return false;
    }
    // A directory the user named must be usable, or the run ends; without the option the game
    // plays on and only warns.
    if (status != DataDirStatus::Ready) {
        if (options.dataDir) {
            err << "knitshop sim: --data-dir " << dir << ": " << problem << "\n";
            return false;
        }
        LogWarning("no data directory (" + problem + "); nothing is kept after this run");
    } else if (dir.empty()) {
        LogWarning("no data directory (" + problem + "); nothing is kept after this run");
    }

    // Built last, when the clock, sinks and data directory are in place. SimInput keeps a
    // reference to the scene, so it is created after it and destroyed before it.
    scene = std::make_unique<Scene>();
    BuildGameScene(*scene);
    input = std::make_unique<SimInput>(*scene);
    return true;
}

SimSession::~SimSession() {
    // The scene goes first, while its last words can still be printed.
    input.reset();
    scene.reset();
    // Only the session that installed the trace hook clears it.
    if (tracing == this) {
        BusSystem::traceHook = nullptr;
        tracing = nullptr;
    }
    if (clockInstalled) SetWallClock(std::move(previousClock));
    if (sinksInstalled) {
        SetOutputSink(std::move(previousOutput));
        SetLogSink(std::move(previousLog));
    }
    // A run that ended on an error keeps nothing the script did not save: unsaved values are
    // dropped by reading the file back, quietly, so that a later run in this process starts clean.
    if (!saved && Prefs().IsDirty() && !Prefs().FilePath().empty()) {
        // The previous log sink is back by now, so this silences the surrounding process's log,
        // not the session's, and then restores it.
        LogSink loud = SetLogSink([](LogLevel, std::string_view) {});
        Prefs().Open(Prefs().FilePath());
        SetLogSink(std::move(loud));
    }
    // Lines printed while the scene was being destroyed may still be in the buffer.
    out.flush();
}

void SimSession::Step() {
    // The step is fixed, so game time depends on the number of frames and not on how fast they are
    // computed.
    Frame(*scene, kFrameStep);
    if (options.afterFrame) options.afterFrame(*scene);
}

void SimSession::RunFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) Step();
}

SimSession::Outcome SimSession::Fail(int status, int lineNumber, const std::string& message) {
    // Flushed first so that the lines leading up to the failure appear before its message when
    // both streams go to the same place.
    out.flush();
    if (lineNumber > 0)
        err << "knitshop sim: line " << lineNumber << ": " << message << "\n";
    else
        err << "knitshop sim: autoplay: " << message << "\n";
    return {true, status};
}

SimSession::Outcome SimSession::Quit() {
    // Called before the game is told to quit, so the callback sees the scene as the last command
    // left it.
    if (options.atEnd) options.atEnd(*scene);
    // What the game saves when it is closed.
    scene->ApplicationQuit();
    // Without a data directory there is nowhere to save, and the run still succeeds, as Start
    // warned.
    if (!AppDataDir().empty() && !Prefs().SaveIfDirty()) {
        out.flush();
        err << "knitshop sim: the preferences could not be saved to " << Prefs().FilePath() << "\n";
        return {true, kSimInternal};
    }
    saved = true;
    return {true, kSimOk};
}

SimSession::Outcome SimSession::Execute(const SimCommand& command, int lineNumber) {
    using Kind = SimCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
        case Kind::Frames:
            // Both commands carry their length in frames, so no seconds are converted here.
            RunFrames(command.frames);
            return {};
        case Kind::Press:
        case Kind::Release:
        case Kind::Click:
        case Kind::Ads:
        case Kind::Ad:
            // None of these steps a frame: a press and a release on consecutive lines happen in
            // the same frame unless a wait stands between them.
            switch (input->Perform(command)) {
                case SimInput::Outcome::Done:
                    return {};
                case SimInput::Outcome::NoObject:
                    return Fail(kSimBadInput, lineNumber,
                                std::string(SimInput::Verb(command.kind)) + ": no object named " +
                                    EchoQuoted(command.name));
                case SimInput::Outcome::NotOfflineNetwork:
                    return Fail(kSimInternal, lineNumber,
                                "the installed ad network is not the offline one; it takes no ad commands");
                case SimInput::Outcome::NoAdShown:
                    return Fail(kSimBadInput, lineNumber, "no ad is on screen");
            }
            return {};
        case Kind::Dump: {
            OrderedJson line;
            line["frame"] = Time::frameCount;
            line["dump"] = BuildDump(*scene);
            WriteLine(Serialize(line));
            return {};
        }
        case Kind::Until: {
            const SceneObject* object = SimDump::FindNamed(*scene, command.name);
            // The object must exist when the wait begins, so a misspelt name fails at once instead
            // of passing as inactive.
            if (!object)
                return Fail(kSimBadInput, lineNumber, "until: no object named " + EchoQuoted(command.name));
            // An object destroyed while waiting is no longer active in the scene.
            auto reached = [&] {
                // Looked up again at each check, because a pointer kept across Step could refer to
                // a destroyed object.
                const SceneObject* now = SimDump::FindNamed(*scene, command.name);
                bool active = now && now->activeInHierarchy();
                return active == command.on;
            };
            // Checks before stepping, so a condition that already holds costs no frame. With
            // frames = 3 it checks four times and steps three times before giving up.
            for (int64_t i = 0; !reached(); ++i) {
                if (i == command.frames) {
                    char seconds[32];
                    // %g drops trailing zeros: 2.0 is printed as 2 and 0.5 as 0.5.
                    std::snprintf(seconds, sizeof seconds, "%g", command.seconds);
                    return Fail(kSimUntilTimeout, lineNumber,
                                std::string("until: ") + EchoQuoted(command.name) + " did not become " +
                                    (command.on ? "active" : "inactive") + " within " + seconds + " s");
                }
                Step();
            }
            return {};
        }
        case Kind::Quit:
            return Quit();
    }
    return {};
}

int SimSession::Run(std::istream& commands) {
    if (!Start()) return startFailure;
    out.flush();
    std::string text;
    int lineNumber = 0;
    for (ScriptLine read; (read = ReadScriptLine(commands, text)) != ScriptLine::End;) {
        ++lineNumber;
        if (read == ScriptLine::TooLong)
            return Fail(kSimBadInput, lineNumber,
                        "longer than " + std::to_string(kLongestScriptLine >> 20) +
                            " MiB, which no command is; the script is not read further")
                .status;
        // A script saved by an editor that marks UTF-8 files.
        if (lineNumber == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        SimLine line = ParseSimLine(text);
        // Skipped lines have already been counted, so the numbers in messages match the script.
        if (line.status == SimLine::Status::Skip) continue;
        if (line.status == SimLine::Status::Error) return Fail(kSimBadInput, lineNumber, line.error).status;
        Outcome outcome = Execute(line.command, lineNumber);
        // Flushed after each command, so that a program feeding commands through a pipe can read
        // the answer before it sends the next.
        out.flush();
        if (outcome.stop) return outcome.status;
    }
    // A read error ends the loop just as the end of the script does. Without this test a script
    // cut short would quit and save as if complete.
    if (commands.bad()) {
        out.flush();
        err << "knitshop sim: reading the commands failed after line " << lineNumber << "\n";
        return kSimInternal;
    }
    // The end of the script quits as `quit` does.
    Outcome outcome = Quit();
    out.flush();
    return outcome.status;
}

bool SimSession::Command(const SimCommand& command) {
    // Line 0: a command of the bot, not of a script.
    Outcome outcome = Execute(command, 0);
    // The status is dropped, since Fail has already printed its message. A quit command gives
    // false too, because it stops the session without failing.
    return !outcome.stop;
}

DumpJson SimSession::Dump(unsigned sections) {
    // The dump's own sections, in its order, for the ones asked for.
    DumpJson dump = DumpJson::object();
    if (sections & kGame) dump["game"] = SimDump::Game(*scene, sections & kFewGameFields);
    if (sections & kCoins) {
        DumpJson coins = SimDump::Coins(*scene);
        // Coins gives null when there is no shop manager; the key is then left out instead of
        // being printed as null.
        if (!coins.is_null()) dump["coins"] = std::move(coins);
    }
    if (sections & kBoard) dump["board"] = SimDump::Board(*scene, !(sections & kNoGrids));
    if (sections & kPrefs) dump["prefs"] = SimDump::Preferences();
    if (sections & kUi) dump["ui"] = SimDump::Ui(*scene);
    return dump;
}

DumpJson SimSession::DumpUi(const std::vector<std::string>& names) {
    // As the ui section describes the touchable names.
    DumpJson ui = DumpJson::object();
    // A name with no object gets no key, so the caller has to check for it.
    for (const std::string& name : names)
        if (const SceneObject* object = SimDump::FindNamed(*scene, name))
            ui[name] = SimDump::DescribeUiObject(*object);
    return ui;
}

int SimSession::RunAutoplay() {
    if (!Start()) return startFailure;
    out.flush();
    AutoPlayOptions playOptions;
    // RunSim comes here only when autoplayLevels is set, so it can be dereferenced.
    playOptions.levels = *options.autoplayLevels;
    playOptions.mistakes = options.mistakes;
    playOptions.seed = options.seed;
    AutoPlayer player(*this, playOptions);
    // From here on printed lines reach the player; those printed by Start do not.
    autoPlayer = &player;
    const int played = player.Play();
    // Cleared before Quit, because the session goes on printing after the player, a local here, is
    // gone.
    autoPlayer = nullptr;
    if (played != 0) {
        out.flush();
        err << "knitshop sim: autoplay stopped before its last level (see the error line)\n";
        return kSimInternal;
    }
    Outcome outcome = Quit();
    out.flush();
    return outcome.status;
}

}  // namespace

int RunSim(const SimOptions& options, std::istream& commands, std::ostream& out, std::ostream& err) {
    if (options.autoplayLevels) {
        // Written as !(x >= 0.0) so that NaN is refused too; x < 0.0 would let it through.
        if (*options.autoplayLevels < 1 || options.scriptPath || !(options.mistakes >= 0.0) ||
            options.mistakes > 1.0) {
            err << "knitshop sim: --autoplay needs a number of levels of at least 1, --mistakes a chance "
                   "from 0 to 1, and no --script\n";
            return kSimBadInput;
        }
        try {
            SimSession session(options, out, err);
            return session.RunAutoplay();
        } catch (const std::exception& e) {
            err << "knitshop sim: internal error: " << e.what() << "\n";
            return kSimInternal;
        }
    }
    std::ifstream script;
    std::istream* input = &commands;
    if (options.scriptPath) {
        struct stat st;
        // On some systems a directory opens as a stream and fails only when read, so it is caught
        // here. If stat itself fails, the open below reports the problem.
        if (::stat(options.scriptPath->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            err << "knitshop sim: the script " << *options.scriptPath << " is a directory\n";
            return kSimBadInput;
        }
        script.open(*options.scriptPath);
        if (!script) {
            err << "knitshop sim: cannot open the script " << *options.scriptPath << ": "
                << std::strerror(errno) << "\n";
            return kSimBadInput;
        }
        input = &script;
    }
    try {
        // The inner block destroys the session first, since its destructor still prints and
        // flushes; only then does the state of out cover the whole run.
        int status;
        {
            SimSession session(options, out, err);
            status = session.Run(*input);
        }
        // Output that could not be written is a failed run, whatever the script did.
        if (!out && status == kSimOk) {
            err << "knitshop sim: writing the output failed\n";
            return kSimInternal;
        }
        return status;
    } catch (const std::exception& e) {
        err << "knitshop sim: internal error: " << e.what() << "\n";
        return kSimInternal;
    }
}
