/*
 * Passes output lines to a single process-wide sink and drops them while none is set.
 */
#include "ports/OutputEvents.h"

namespace {
OutputSink& Sink() {
    static OutputSink sink;
    return sink;
}
}  // namespace

void EmitOutput(const OutputLine& line) {
    if (Sink()) Sink()(line);
}

bool HasOutputSink() {
    return static_cast<bool>(Sink());
}

OutputSink SetOutputSink(OutputSink sink) {
    OutputSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

OutputCapture::OutputCapture() {
    // The sink holds this object's address, which is why copying is deleted. Nested captures must
    // end in reverse order, or a destroyed one may be reinstalled.
    previous = SetOutputSink([this](const OutputLine& line) { lines.push_back(line); });
}

OutputCapture::~OutputCapture() {
    SetOutputSink(std::move(previous));
}

std::vector<OutputLine> OutputCapture::With(const std::string& key) const {
    std::vector<OutputLine> out;
    for (const OutputLine& l : lines)
        if (l.contains(key)) out.push_back(l);
    return out;
}
