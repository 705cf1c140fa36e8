#pragma once
// What the game's services report to the outside world, one JSON object per event: analytics and
// attribution events, ads shown, haptic pulses, sounds, notifications scheduled. The headless
// runner prints them as lines (adding the frame); the window build ignores or logs them.
//
//   EmitOutput({{"analytics", "design"}, {"name", "KnitToolUsed"}});
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using OutputLine = nlohmann::ordered_json;
using OutputSink = std::function<void(const OutputLine&)>;

void EmitOutput(const OutputLine& line);
/// Someone listens: a port may skip building a line nobody reads (it allocates).
bool HasOutputSink();
/// Replaces the sink and returns the previous one; the default sink drops every line.
OutputSink SetOutputSink(OutputSink sink);

/// Collects output lines while alive (tests read them); restores the previous sink when destroyed.
class OutputCapture {
  public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    const std::vector<OutputLine>& Lines() const { return lines; }
    /// Lines that have this key (e.g. "analytics"), in order.
    std::vector<OutputLine> With(const std::string& key) const;
    void Clear() { lines.clear(); }

  private:
    std::vector<OutputLine> lines;
    OutputSink previous;
};
