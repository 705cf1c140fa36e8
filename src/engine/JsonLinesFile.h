#pragma once
// A JSON-lines log a local service keeps in the data directory (analytics.jsonl,
// attribution.jsonl): one object per line, appended whole through Storage() (SaveStorage.h), and
// rotated when it grows past a size. A failing file never stops the game: the first failure is
// logged, later ones are silent, and the service goes on reporting on the output channel.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

/// Size at which a JSON-lines log is rotated.
constexpr size_t kJsonLinesRotateBytes = 1024 * 1024;

class JsonLinesFile {
  public:
    JsonLinesFile() = default;
    /// Appends to path; "" keeps nothing. The file and its directory are created on first use.
    explicit JsonLinesFile(std::string path, size_t rotateBytes = kJsonLinesRotateBytes)
        : filePath(std::move(path)), rotateAt(rotateBytes) {}

    /// Appends the object as one line with a single write. A write that fails part-way is cut back,
    /// so the file only ever holds whole lines. When the line would take the file past its rotation
    /// size, the file first becomes <path>.1 (replacing the previous one) and a new file is begun.
    /// Returns false on failure (logged the first time).
    bool Append(const nlohmann::ordered_json& line);
    /// The same for a line already written out: one JSON object, without its newline.
    bool AppendText(std::string text);

    const std::string& path() const { return filePath; }
    /// A failure has been logged (later failures are not).
    bool failureReported() const { return reported; }

  private:
    std::string filePath;
    size_t rotateAt = kJsonLinesRotateBytes;
    bool reported = false;
};
