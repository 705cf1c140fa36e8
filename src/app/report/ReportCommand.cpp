/*
 * Turns the chosen data directories into one HTML page and a short text summary. Each directory is
 * checked before the first log is read, so one mistyped path ends the run early. The logs are then
 * read in the order given, and the page and the summary are both built from that one vector.
 * Warnings and errors go to err, which leaves out with just the summary and the page's path.
 */
#include "app/report/ReportCommand.h"

#include <sys/stat.h>

#include <ostream>

#include "app/report/AnalyticsLog.h"
#include "app/report/ReportPage.h"
#include "engine/DataDir.h"
#include "engine/ServiceFiles.h"

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<std::string> dirs = options.dataDirs;
    if (dirs.empty()) {
        std::string dir = DefaultDataDir();
        if (dir.empty()) {
            err << "knitshop report: there is no user data directory (HOME is not an absolute path); "
                   "name one with --data-dir DIR\n";
            return 1;
        }
        dirs.push_back(dir);
    }
    for (const std::string& dir : dirs) {
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            err << "knitshop report: " << dir << " is not a directory; no page was written\n";
            return 1;
        }
    }

    std::vector<AnalyticsLog> logs;
    for (const std::string& dir : dirs) {
        logs.push_back(AnalyticsLog::ReadDataDir(dir));
        for (const std::string& warning : logs.back().Warnings())
            err << "knitshop report: warning: " << warning << "\n";
        for (const std::string& problem : logs.back().problems())
            err << "knitshop report: warning: " << problem << "; it was left out\n";
        // This log stays in the vector all the same, so the page and the summary still receive an
        // entry for its directory.
        if (!logs.back().found()) err << "knitshop report: warning: no analytics log in " << dir << "\n";
    }

    // The page goes into a directory that exists: a mistyped path makes no directories.
    struct stat st;
    const std::string outDir = ParentDir(options.outPath);
    if (::stat(outDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err << "knitshop report: cannot write " << options.outPath << ": " << outDir
            << " is not a directory\n";
        return 1;
    }
    std::string problem;
    if (!WriteNamedFile(options.outPath, ReportPage(logs), &problem)) {
        err << "knitshop report: cannot write " << options.outPath << ": " << problem << "\n";
        return 1;
    }
    out << ReportSummary(logs) << "page: " << options.outPath << "\n";
    // Buffered text may fail only when it is pushed out, so the flush has to come before the
    // stream's state decides the exit code.
    out.flush();
    if (out) return 0;
    err << "knitshop report: writing the output failed (the page was written to " << options.outPath << ")\n";
    return 1;
}
