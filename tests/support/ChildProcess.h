#pragma once
// Running a built program (the knitshop executable) as a child process from a test: its standard
// input from a file, its output and errors into files that are read back once it has finished.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "TextFile.h"

extern char** environ;

namespace knit_test {

struct Exit {
    int status = -1;      ///< the exit status, or 128 + the signal that ended the child
    bool exited = false;  ///< it exited (rather than being ended by a signal)
    std::string out;
    std::string err;
};

/// In a child process: replaces it with exe run with args (argv[0] is exe); exits 127 when it cannot.
[[noreturn]] inline void ExecProgram(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::string path = exe;
    std::vector<char*> argv{path.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
}

/// Runs exe with args in a child process, standard input from inPath, output and errors written to
/// outPath and errPath (replaced), after setupChild() has run in the child; waits for it and reads
/// both files back.
template <class SetupChild>
Exit RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& inPath,
                const std::string& outPath, const std::string& errPath, SetupChild setupChild) {
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(inPath.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        setupChild();
        ExecProgram(exe, args);
    }
    Exit result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

/// Starts exe with args in the background and returns its pid (0 when it cannot start). Its output
/// is dropped and its errors written to errPath (replaced), or both go where this process's go when
/// errPath is empty. env entries ("NAME=value") take the place of this process's own of that name.
inline pid_t StartProgram(const std::string& exe, const std::vector<std::string>& args,
                          const std::string& errPath = "", const std::vector<std::string>& env = {}) {
    std::vector<std::string> words{exe};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = env;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry{*e};
        bool replaced = false;
        for (const std::string& own : entries)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == own.substr(0, own.find('=') + 1);
        if (!replaced) envp.push_back(*e);
    }
    for (std::string& own : entries) envp.push_back(own.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    if (!errPath.empty()) {
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

}  // namespace knit_test
