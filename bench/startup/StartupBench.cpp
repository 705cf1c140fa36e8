// Start-up and memory of the game window beside its peers, the least GLFW + GLES 3.0 program that
// shows a frame (bench_minimal_window: the peer only clears; with --quad, the quad peer, it also
// draws one textured quad through one shader program, so it pays for the software renderer's
// shader compiler as any program that draws does; with --quad --audio, the sound peer, it also
// opens OpenAL after its first frame, as the game does), started in turn, game then peers, in
// every iteration of BM_StartAndIdleInMenu, one row holding both figures:
//   time: from fork and exec to the first presented frame (each program writes a byte to the pipe
//     KNIT_FIRST_FRAME_FD names once it has swapped its first frame), and the processor time of all
//     its threads until then; ratio and cpu_ratio against the minimal program, quad_ratio against
//     the quad peer;
//   memory: the peak resident memory of each process after two seconds more in the menu (the peers:
//     clearing or drawing their quad), as the kernel accounts it for the ended child; over_MiB above
//     the minimal program, over_quad_MiB above the quad peer, over_sound_MiB above the sound peer
//     (what the software renderer and the audio library cost any program is in the peers' figures).
// Medians of the iterations.
//   xvfb-run -a -s "-screen 0 540x960x24" build/release/bench/bench_startup
// The children run on a fresh data directory each (XDG_DATA_HOME) and, unless ALSOFT_DRIVERS says
// otherwise, with OpenAL's null device, so a machine without a sound card opens its audio as one
// with a card would. They share a cache directory of this run (XDG_CACHE_HOME: the software
// renderer's compiled shaders, the game's baked font), filled by an uncounted first start of each
// that idles a second: the figures are those of a start after the first, not of whatever the
// user's cache holds. Instructions to the first frame, cold and warm: tools/startup-instructions.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    bool ok = false;
    double firstFrameMs = 0.0;
    double cpuMs = 0.0;  // user + system time of all its threads until it was ended
    double peakMiB = 0.0;
};

std::string MakeTempDir() {
    char dir[] = "/tmp/knit-startup-XXXXXX";
    return ::mkdtemp(dir) ? std::string(dir) : std::string();
}

void RemoveTree(const std::string& dir) {
    if (dir.empty()) return;
    const std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", dir.c_str());
}

// The cache directory every child of this run shares, removed when the run ends.
const std::string& CacheHome() {
    static const struct Made {
        std::string dir = MakeTempDir();
        ~Made() { RemoveTree(dir); }
    } made;
    return made.dir;
}

// Starts exe (with up to two arguments), waits for its first frame (at most 20 s), keeps it
// running for `idle` seconds more, then ends it and reads its processor time and peak memory.
Run Start(const char* exe, double idle, const char* argument = nullptr, const char* second = nullptr) {
    Run run;
    const std::string dataHome = MakeTempDir();
    int pipeFds[2];
    if (dataHome.empty() || ::pipe(pipeFds) != 0) return run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        const int errors = ::open((dataHome + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(devNull, 0);
        ::dup2(devNull, 1);
        ::dup2(errors >= 0 ? errors : devNull, 2);
        ::setenv("KNIT_FIRST_FRAME_FD", std::to_string(pipeFds[1]).c_str(), 1);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        if (!CacheHome().empty()) ::setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        ::execl(exe, exe, argument, argument ? second : nullptr, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    if (pid > 0 && ::poll(&ready, 1, 20000) == 1 && ::read(pipeFds[0], &byte, 1) == 1) {
        run.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        run.ok = true;
    }
    ::close(pipeFds[0]);
    if (pid > 0) {
        if (run.ok && idle > 0.0) ::usleep(static_cast<useconds_t>(idle * 1e6));
        ::kill(pid, SIGKILL);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
        auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
        if (!run.ok) {
            // What it said before it ended, for the report.
            const std::string command = "tail -n 5 '" + dataHome + "/stderr' >&2";
            std::fprintf(stderr, "%s showed no frame (%s %d); its last words:\n", exe,
                         WIFEXITED(status) ? "exit" : "signal",
                         WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "(none)\n");
        }
    }
    RemoveTree(dataHome);
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

bool HaveDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

struct Program {
    const char* exe;
    const char* argument;
    const char* second;
    std::vector<double> ms, cpuMs, peakMiB;
};

void BM_StartAndIdleInMenu(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    Program game{KNITSHOP_EXE, nullptr, nullptr, {}, {}, {}};
    Program peer{KNIT_PEER_EXE, nullptr, nullptr, {}, {}, {}};
    Program quad{KNIT_PEER_EXE, "--quad", nullptr, {}, {}, {}};
    Program sound{KNIT_PEER_EXE, "--quad", "--audio", {}, {}, {}};
    Program* programs[] = {&game, &peer, &quad, &sound};
    // Not counted: the first start of each reads the programs and the libraries from the disk and
    // fills the cache; it idles so that the cache's writes are done.
    CacheHome();
    for (const Program* p : programs) Start(p->exe, 1.0, p->argument, p->second);
    for (auto _ : state) {
        for (Program* p : programs) {
            // The processor time until the first frame comes from a start that is ended there; the
            // peak memory from one that idles.
            const Run first = Start(p->exe, 0.0, p->argument, p->second);
            const Run idle = Start(p->exe, 2.0, p->argument, p->second);
            if (!first.ok || !idle.ok) {
                state.SkipWithError(p == &game ? "the game shows no frame" : "a peer shows no frame");
                return;
            }
            p->ms.push_back(first.firstFrameMs);
            p->cpuMs.push_back(first.cpuMs);
            p->peakMiB.push_back(idle.peakMiB);
        }
        state.SetIterationTime(game.ms.back() / 1e3);
    }
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return Median(a) / std::max(Median(b), 1e-9);
    };
    state.counters["game_ms"] = Median(game.ms);
    state.counters["peer_ms"] = Median(peer.ms);
    state.counters["ratio"] = ratio(game.ms, peer.ms);
    // The processor time of all threads up to the first frame: steadier on a loaded machine.
    state.counters["game_cpu_ms"] = Median(game.cpuMs);
    state.counters["peer_cpu_ms"] = Median(peer.cpuMs);
    state.counters["cpu_ratio"] = ratio(game.cpuMs, peer.cpuMs);
    state.counters["quad_peer_ms"] = Median(quad.ms);
    state.counters["quad_ratio"] = ratio(game.ms, quad.ms);
    state.counters["quad_cpu_ratio"] = ratio(game.cpuMs, quad.cpuMs);
    state.counters["game_MiB"] = Median(game.peakMiB);
    state.counters["peer_MiB"] = Median(peer.peakMiB);
    state.counters["over_MiB"] = Median(game.peakMiB) - Median(peer.peakMiB);
    state.counters["quad_peer_MiB"] = Median(quad.peakMiB);
    state.counters["over_quad_MiB"] = Median(game.peakMiB) - Median(quad.peakMiB);
    state.counters["sound_peer_MiB"] = Median(sound.peakMiB);
    state.counters["over_sound_MiB"] = Median(game.peakMiB) - Median(sound.peakMiB);
}
BENCHMARK(BM_StartAndIdleInMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
