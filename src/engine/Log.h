#pragma once
// The game's error log. Game code reports through these three calls; where the lines go (standard
// error, the headless runner's JSON output, a test's capture) is decided by the one sink installed.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

using LogSink = std::function<void(LogLevel, std::string_view)>;
/// Replaces the sink and returns the previous one. The default sink writes to standard error.
LogSink SetLogSink(LogSink sink);

/// Collects log lines while alive (tests read them); restores the previous sink when destroyed.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return lines; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines.clear(); }

  private:
    std::vector<Line> lines;
    LogSink previous;
};
