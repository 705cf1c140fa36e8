#pragma once
// The designer's report of one or more analytics logs: one self-contained HTML page (inline SVG
// charts, no script, no outside file) and a short text summary for terminals and scripts. With
// several logs (a balance run: the play bot over many seeds) the per-level charts show the spread
// between the logs as a band around the median.
#include <string>
#include <vector>

#include "app/report/AnalyticsLog.h"

/// The whole page. Everything taken from the logs (names, paths) is HTML-escaped.
std::string ReportPage(const std::vector<AnalyticsLog>& logs);

/// A few "key: value" lines: logs, sessions, funnel, items, coins.
std::string ReportSummary(const std::vector<AnalyticsLog>& logs);

/// Text made safe to place in HTML text and in quoted attribute values.
std::string EscapeHtml(const std::string& text);
