/*
 * Turns the program's arguments into one of four runs: the headless sim, the report, the content
 * export or the window. RunCommandLine binds each option to a local variable or options struct,
 * lets CLI11 fill them while parsing, and starts a run only after the parse and its extra checks
 * have passed. The value that run returns becomes the result. The window run without a screenshot
 * takes the data directory before it opens the window and saves the preferences after the window
 * closes.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <ctime>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "app/Backend.h"
#include "app/SimRunner.h"
#include "app/WindowOptions.h"
#include "app/report/ReportCommand.h"
#include "content/ContentExport.h"
#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "ports/AppData.h"

namespace {

// Kept apart from 1, which the runs in this file return when they fail, so a script can tell a
// mistyped command from a failed one.
constexpr int kBadCommandLine = 2;

// What the command line asks of the window.
struct WindowRequest {
    // Empty means that no screenshot was asked for; RunWindowBuild picks its branch on this alone.
    std::string screenshotPath;
    std::string scriptPath;
    // Empty stands for the user's default directory, so an explicit empty name is refused after
    // parsing.
    std::string dataDir;
    // Reaches only a screenshot run; ordinary play is seeded from the clock.
    uint64_t seed = 1;
};

int RunWindowBuild(const WindowRequest& request, std::ostream& err) {
    // The backend made here only answers whether one exists and is destroyed at once. Asking first
    // means a build without a window stops before any data directory is taken.
    if (!MakeBackend()) {
        err << "knitshop: this build has no window (it was built without GLFW, GLES 3 or OpenAL).\n"
               "Run the game headless with: knitshop sim --script tools/demo.sim\n";
        return 1;
    }
    if (!request.screenshotPath.empty()) {
        // A screenshot run plays a sim script: that run takes the data directory and the seed, and
        // saves on its quit.
        WindowOptions window;
        window.screenshotPath = request.screenshotPath;
        window.scriptPath = request.scriptPath;
        window.dataDir = request.dataDir;
        window.seed = request.seed;
        return RunWindow(window);
    }
    std::string problem;
    const bool chosen = !request.dataDir.empty();
    // DefaultDataDir is called only when no directory was named. An empty result is handled
    // further down as a session without a save, while a named directory that cannot be taken ends
    // the run, unless it is merely in use.
    std::string dir = chosen ? request.dataDir : DefaultDataDir(&problem);
    DataDirStatus taken = TakeDataDir(dir, &problem);
    if (chosen && taken != DataDirStatus::Ready && taken != DataDirStatus::InUse) {
        // The player asked for this save: playing without it would lose what they came to play.
        err << "knitshop: cannot play on the data directory " << dir
            << (problem.empty() ? std::string() : ": " + problem) << "\n";
        return 1;
    }
    WindowOptions options;
    if (taken == DataDirStatus::InUse) {
        // The player sees it on the window; the game runs, keeping nothing, and the other's save is safe.
        LogWarning(problem + "; this window keeps no progress");
        options.notice = "Save in use";
    } else if (taken != DataDirStatus::Ready || dir.empty()) {
        LogWarning("no data directory" + (problem.empty() ? std::string() : " (" + problem + ")") +
                   "; progress is not kept after this session");
        // Said on the window too: a player who started the game from a menu never sees the log.
        options.notice = "Not saved";
    }
    // The time counts whole seconds, and --seed cannot replace it here because that option needs
    // --screenshot.
    Random::InitState(static_cast<uint64_t>(std::time(nullptr)));
    // Read after TakeDataDir, so the window gets the directory the app holds rather than the one
    // asked for. The same call decides below whether there is anywhere to save.
    options.dataDir = AppDataDir();
    int status = RunWindow(options);
    // What the game saves when it is closed.
    if (!AppDataDir().empty() && !Prefs().SaveIfDirty() && status == 0) status = 1;
    // The save is tried even after a failed window run, since it comes before the status test in
    // the condition. A failed save turns 0 into 1 but leaves another status as it was.
    return status;
}

// When json is false, sheet must hold a path, because it is dereferenced without a test.
int RunContent(bool json, const std::optional<std::string>& sheet, bool symbols, std::ostream& out,
               std::ostream& err) {
    if (json) {
        // Prints compact JSON on one line. The replace handler puts a replacement character where
        // a string is not valid UTF-8; the default handler would throw.
        out << ContentToJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        // Flushing before the stream is tested lets a write error that was still buffered show up
        // in the status.
        out.flush();
        if (out) return 0;
        err << "knitshop content: writing the output failed\n";
        return 1;
    }
    std::string problem;
    if (!WriteContactSheet(*sheet, &problem, symbols)) {
        err << "knitshop content: cannot write the contact sheet " << *sheet << ": " << problem << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    CLI::App app{"Knit Shop: a casual 3D knitting game. Without a command it opens the game window.",
                 "knitshop"};
    app.set_version_flag("--version", std::string("knitshop ") + KNIT_VERSION);
    // No subcommand is allowed and means the window; two in one call are refused.
    app.require_subcommand(0, 1);
    WindowRequest window;
    // The option pointers are kept because testing one tells whether the option was given, which
    // its value cannot: an empty string may be a default or typed.
    CLI::Option* screenshotOption =
        app.add_option("--screenshot", window.screenshotPath,
                       "Open the window, play a sim script (default: one second of the game), save the "
                       "last frame there and close")
            ->type_name("FILE.png");
    CLI::Option* windowScriptOption =
        app.add_option("--script", window.scriptPath, "The sim script of a --screenshot run")
            ->type_name("FILE")
            ->needs(screenshotOption);
    CLI::Option* windowDataDirOption =
        app.add_option("--data-dir", window.dataDir,
                       "Play on the save in DIR instead of the user's data directory (also of a --screenshot "
                       "run, as for sim)")
            ->type_name("DIR");
    CLI::Option* windowSeedOption =
        app.add_option("--seed", window.seed, "The seed of a --screenshot run, as for sim")->type_name("N");
    windowSeedOption->needs(screenshotOption);

    SimOptions sim;
    std::string dataDir, scriptPath;
    int autoplayLevels = 0;
    CLI::App* simCommand = app.add_subcommand("sim", "Run the game headless, driven by script commands");
    // A seed is a plain decimal number: CLI11 would take "-1" as the largest unsigned value.
    const CLI::Validator decimalSeed(
        [](std::string& text) {
            // A returned text is the error and an empty one accepts. Nineteen digits is the
            // longest length that always fits 64 bits: 9999999999999999999 is below the maximum
            // 18446744073709551615, while some 20-digit numbers are above it. "-1" fails on its
            // minus sign.
            if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
                return std::string("the seed must be a whole number from 0 to 9999999999999999999");
            return std::string();
        },
        "");
    windowSeedOption->check(decimalSeed);
    simCommand->add_option("--seed", sim.seed, "Seed of every random draw (default 1)")
        ->type_name("N")
        ->check(decimalSeed);
    CLI::Option* dataDirOption =
        simCommand
            ->add_option("--data-dir", dataDir,
                         "Directory of the saved state (default: the user's data directory)")
            ->type_name("DIR");
    simCommand->add_flag("--trace", sim.trace, "Print every bus event as it is raised");
    CLI::Option* scriptOption =
        simCommand
            ->add_option("--script", scriptPath, "Read the commands from FILE instead of standard input")
            ->type_name("FILE");
    CLI::Option* autoplayOption = simCommand
                                      ->add_option("--autoplay", autoplayLevels,
                                                   "Let the play bot play LEVELS levels instead of a script")
                                      ->type_name("LEVELS")
                                      ->check(CLI::Range(1, 1000000));
    simCommand
        ->add_option("--mistakes", sim.mistakes, "The bot's chance of a wrong ball per stitch run (0 to 1)")
        ->type_name("P")
        ->check(CLI::Range(0.0, 1.0))
        ->needs(autoplayOption);
    // Script and bot would both supply the run's commands, so only one may be given.
    autoplayOption->excludes(scriptOption);

    bool contentJson = false;
    std::string sheetPath;
    CLI::App* contentCommand = app.add_subcommand("content", "Export the level content");
    CLI::Option* jsonOption =
        contentCommand->add_flag("--json", contentJson, "Print the content tables as JSON");
    CLI::Option* sheetOption =
        contentCommand->add_option("--sheet", sheetPath, "Write a contact sheet of the patterns to FILE.png")
            ->type_name("FILE.png");
    bool sheetSymbols = false;
    contentCommand
        ->add_flag("--symbols", sheetSymbols, "Draw each stitch's colour-assist symbol on the contact sheet")
        ->needs(sheetOption);
    jsonOption->excludes(sheetOption);
    contentCommand->require_option(1, 2);  // --json or --sheet, the sheet perhaps with --symbols

    ReportOptions report;
    CLI::App* reportCommand =
        app.add_subcommand("report", "Write a page of charts from the analytics log (funnel, fails, coins)");
    // Shares its vector with --from, hence the exclusion between them. Expecting exactly one value
    // keeps this option from collecting several directories, whereas "--from a b c" fills three
    // entries.
    CLI::Option* reportDirOption =
        reportCommand
            ->add_option("--data-dir", report.dataDirs,
                         "The save whose log is read (default: the user's data directory)")
            ->type_name("DIR")
            ->expected(1);
    reportCommand
        ->add_option("--from", report.dataDirs,
                     "Several saves, one log each (a balance run): a band per level")
        ->type_name("DIR")
        ->expected(1, -1)
        ->excludes(reportDirOption);
    reportCommand->add_option("--out", report.outPath, "The page to write (default knitshop-report.html)")
        ->type_name("FILE.html");

    try {
        // Checks that CLI11 is not told about follow the parse inside the same try, so their
        // errors get the same usage text and status.
        app.parse(argc, argv);
        // The parser accepts window options ahead of a subcommand, as in "knitshop --screenshot
        // a.png sim", so that mix is refused here.
        if (*screenshotOption && (*simCommand || *contentCommand || *reportCommand))
            throw CLI::ValidationError("--screenshot", "only the window build takes a screenshot");
        // RunWindowBuild would read an empty name as no choice and play on the default save.
        if (*windowDataDirOption && window.dataDir.empty())
            throw CLI::ValidationError("--data-dir", "needs a directory");
        // An empty name would otherwise mean no screenshot (the game played on the user's save) or
        // no script (one second of the game).
        if (*screenshotOption && window.screenshotPath.empty())
            throw CLI::ValidationError("--screenshot", "needs a file name");
        if (*windowScriptOption && window.scriptPath.empty())
            throw CLI::ValidationError("--script", "needs a file name");
    } catch (const CLI::ParseError& e) {
        // CLI11 also throws for --help and --version, with a success code; exit prints their text
        // and the run ends with 0.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e, out, err);
        // The usage of the command that was being read.
        const CLI::App* usage = *simCommand       ? simCommand
                                : *contentCommand ? contentCommand
                                : *reportCommand  ? reportCommand
                                                  : &app;
        // Passing "knitshop" as the prefix makes a subcommand's usage line read "knitshop sim"
        // instead of "sim".
        err << "knitshop: " << e.what() << "\n\n" << (usage == &app ? app.help() : usage->help("knitshop"));
        return kBadCommandLine;
    }

    if (*simCommand) {
        // Copied only when the option was given, so otherwise SimOptions keeps its own default.
        if (*dataDirOption) sim.dataDir = dataDir;
        if (*scriptOption) sim.scriptPath = scriptPath;
        if (*autoplayOption) sim.autoplayLevels = autoplayLevels;
        return RunSim(sim, in, out, err);
    }
    if (*reportCommand) return RunReport(report, out, err);
    if (*contentCommand)
        return RunContent(contentJson, *sheetOption ? std::optional<std::string>(sheetPath) : std::nullopt,
                          sheetSymbols, out, err);
    // Reached when no subcommand was named.
    return RunWindowBuild(window, err);
}
