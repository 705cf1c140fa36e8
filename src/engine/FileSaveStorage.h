#pragma once
// The native SaveStorage: files on disk (ServiceFiles.h), whole-file writes made on a thread of its
// own so that the main thread never waits for the disk unless it asks to.
//
// Write hands the text to the writer thread and waits for it to land: writes of one path go
// through that one thread, so they land in the order they were made. WriteSoon hands it over and
// returns at once; the writer waits kCoalesceSeconds after the first of a burst, then writes the
// latest text it was given for that path, so a shower of coins costs a few writes, not one each,
// and a kill loses at most the last quarter second of them. A file is only ever replaced whole
// (temporary file, sync, rename, directory sync), so it is never torn. The thread starts with the
// first write and ends with the storage; a forked child gets a storage that writes synchronously.
// Built without threads (emscripten without pthreads) every write is made at once, in the caller.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/SaveStorage.h"

class FileSaveStorage : public SaveStorage {
  public:
    /// How long the writer lets a burst of WriteSoon gather before writing its latest text.
    static constexpr double kCoalesceSeconds = 0.1;

    /// Counts since the storage was made (for benchmarks and tests).
    struct Counts {
        int64_t writeCalls = 0;  ///< Write: the caller waited
        int64_t soonCalls = 0;   ///< WriteSoon: the caller did not wait
        int64_t fileWrites = 0;  ///< whole-file replacements made
        int64_t renames = 0;     ///< of which the rename was reached
        int64_t fsyncs = 0;      ///< file and directory syncs
    };

    /// threaded: whether writes go to the writer thread (always false where there are no threads).
    explicit FileSaveStorage(bool threaded = true);
    ~FileSaveStorage() override;
    FileSaveStorage(const FileSaveStorage&) = delete;
    FileSaveStorage& operator=(const FileSaveStorage&) = delete;

    int Read(const std::string& path, std::string* text) override;
    WriteOutcome Write(const std::string& path, std::string text) override;
    void WriteSoon(const std::string& path, std::string& text) override;
    void Flush() override;
    bool Append(const std::string& path, const std::string& line, size_t rotateBytes,
                std::string* error) override;
    std::string MoveAside(const std::string& path, std::string* error, std::string* tried) override;
    std::string KeepCopy(const std::string& path, const std::string& text) override;

    Counts counts() const;

  private:
    using Clock = std::chrono::steady_clock;
    // One per path, kept once made: its text buffer goes round between the callers and the writer.
    struct Job {
        std::string text;
        Clock::time_point due;
        uint64_t sequence = 0;
        bool queued = false;
    };
    struct Done {
        uint64_t sequence = 0;
        WriteOutcome outcome;
    };

    void StartWorker();
    bool Idle() const;  // nothing queued, nothing being written (the lock held)
    void Run();
    WriteOutcome Replace(const std::string& path, const std::string& text);
    static void BeforeFork();
    static void AfterForkInParent();
    static void AfterForkInChild();

    bool threaded;
    std::unique_ptr<std::thread> worker;
    mutable std::mutex mutex;
    // Held by pointer so that a forked child, whose copies may count a waiter that is not there,
    // never destroys them.
    std::unique_ptr<std::condition_variable> wake;  // the writer: a job came, or it is to stop
    std::unique_ptr<std::condition_variable> done;  // the callers: a job finished
    std::map<std::string, Job> pending;
    std::map<std::string, Done> finished;
    uint64_t nextSequence = 0;
    int writing = 0;
    std::string writerText;  // the writer's buffer: the text being written
    bool stopping = false;
    Counts tally;
};
