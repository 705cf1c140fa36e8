// Start-up and memory of the game window beside its two peers, the least GLFW + GLES 3.0 program
// that shows a frame (bench_minimal_window: the peer only clears; with --quad, the quad peer, it
// also draws one textured quad through one shader program, so it pays for the software renderer's
// shader compiler as any program that draws does), started in turn, game then peers, in every
// iteration:
//   BM_StartToFirstFrame: from fork and exec to the first presented frame (each program writes a
//     byte to the pipe KNIT_FIRST_FRAME_FD names once it has swapped its first frame), and the
//     processor time of all its threads until then (the process is ended right after).
//   BM_IdleInMenu: the peak resident memory of each process after two seconds in the menu (the
//     peer: clearing the screen), as the kernel accounts it for the ended child.
// Each figure is printed beside the peers', with the ratios (medians of the iterations).
//   xvfb-run -a -s "-screen 0 540x960x24" build/release/bench/bench_startup
// The children run on a fresh data directory each (XDG_DATA_HOME) and, unless ALSOFT_DRIVERS says
// otherwise, with OpenAL's null device, so a machine without a sound card opens its audio as one
// with a card would.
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

// Starts exe (with one argument, or none), waits for its first frame (at most 20 s), keeps it
// running for `idle` seconds more, then ends it and reads its peak memory.
Run Start(const char* exe, double idle, const char* argument = nullptr) {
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
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        ::execl(exe, exe, argument, static_cast<char*>(nullptr));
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

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    // Not counted: the first start of each reads the programs and the libraries from the disk.
    Start(KNITSHOP_EXE, 0.0);
    Start(KNIT_PEER_EXE, 0.0);
    Start(KNIT_PEER_EXE, 0.0, "--quad");
    std::vector<double> game, peer, quad, gameCpu, peerCpu, quadCpu;
    for (auto _ : state) {
        const Run a = Start(KNITSHOP_EXE, 0.0);
        const Run b = Start(KNIT_PEER_EXE, 0.0);
        const Run c = Start(KNIT_PEER_EXE, 0.0, "--quad");
        if (!a.ok || !b.ok || !c.ok) {
            state.SkipWithError(a.ok ? "a peer shows no frame" : "the game shows no frame");
            return;
        }
        game.push_back(a.firstFrameMs);
        peer.push_back(b.firstFrameMs);
        quad.push_back(c.firstFrameMs);
        gameCpu.push_back(a.cpuMs);
        peerCpu.push_back(b.cpuMs);
        quadCpu.push_back(c.cpuMs);
        state.SetIterationTime(a.firstFrameMs / 1e3);
    }
    state.counters["game_ms"] = Median(game);
    state.counters["peer_ms"] = Median(peer);
    state.counters["ratio"] = Median(game) / std::max(Median(peer), 1e-9);
    // The processor time of all threads up to the first frame: steadier on a loaded machine.
    state.counters["game_cpu_ms"] = Median(gameCpu);
    state.counters["peer_cpu_ms"] = Median(peerCpu);
    state.counters["cpu_ratio"] = Median(gameCpu) / std::max(Median(peerCpu), 1e-9);
    state.counters["quad_peer_ms"] = Median(quad);
    state.counters["quad_ratio"] = Median(game) / std::max(Median(quad), 1e-9);
    state.counters["quad_cpu_ratio"] = Median(gameCpu) / std::max(Median(quadCpu), 1e-9);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

void BM_IdleInMenu(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    std::vector<double> game, peer, quad;
    for (auto _ : state) {
        const Run a = Start(KNITSHOP_EXE, 2.0);
        const Run b = Start(KNIT_PEER_EXE, 2.0);
        const Run c = Start(KNIT_PEER_EXE, 2.0, "--quad");
        if (!a.ok || !b.ok || !c.ok) {
            state.SkipWithError(a.ok ? "a peer shows no frame" : "the game shows no frame");
            return;
        }
        game.push_back(a.peakMiB);
        peer.push_back(b.peakMiB);
        quad.push_back(c.peakMiB);
    }
    state.counters["game_MiB"] = Median(game);
    state.counters["peer_MiB"] = Median(peer);
    state.counters["over_MiB"] = Median(game) - Median(peer);
    state.counters["quad_peer_MiB"] = Median(quad);
    state.counters["over_quad_MiB"] = Median(game) - Median(quad);
}
BENCHMARK(BM_IdleInMenu)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
