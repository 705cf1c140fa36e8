/*
 * Sends each log call to a single replaceable sink shared by the whole program. LogCapture swaps
 * in a sink that stores lines and puts the earlier one back at its end, so nested captures must
 * end in reverse order.
 */
#include "engine/Log.h"

#include <cstdio>

namespace {

void WriteToStderr(LogLevel level, std::string_view message) {
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(message.size()), message.data());
}

// Built on first use, so logging works even during another file's static initialisation.
LogSink& Sink() {
    static LogSink sink = WriteToStderr;
    return sink;
}

void Emit(LogLevel level, std::string_view message) {
    if (Sink()) Sink()(level, message);
}

}  // namespace

void LogInfo(std::string_view message) {
    Emit(LogLevel::Info, message);
}
void LogWarning(std::string_view message) {
    Emit(LogLevel::Warning, message);
}
void LogError(std::string_view message) {
    Emit(LogLevel::Error, message);
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

LogCapture::LogCapture() {
    previous = SetLogSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    SetLogSink(std::move(previous));
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const Line& line : lines)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}
