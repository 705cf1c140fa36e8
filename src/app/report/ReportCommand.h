#pragma once
// `knitshop report`: reads the analytics logs of one or more data directories and writes the
// designer's page (ReportPage.h), printing a short summary on standard output.
#include <iosfwd>
#include <string>
#include <vector>

struct ReportOptions {
    /// The data directories whose logs are read; empty: the user's data directory.
    std::vector<std::string> dataDirs;
    std::string outPath = "knitshop-report.html";
};

/// 0 when the page was written; 1 when a directory is missing or the page cannot be written (the
/// reason on err, no page is left half-written). Skipped log lines are warnings, not failures.
int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err);
