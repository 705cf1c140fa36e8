#include "engine/FileSaveStorage.h"

#include <pthread.h>

#include <set>

#include "engine/ServiceFiles.h"

namespace {

// Every storage alive, so that a fork can leave each one consistent in the child.
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::set<FileSaveStorage*>& Registry() {
    static std::set<FileSaveStorage*> all;
    return all;
}

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreadsAvailable = false;
#else
constexpr bool kThreadsAvailable = true;
#endif

}  // namespace

FileSaveStorage::FileSaveStorage(bool threadedWrites)
    : threaded(threadedWrites && kThreadsAvailable),
      wake(std::make_unique<std::condition_variable>()),
      done(std::make_unique<std::condition_variable>()) {
    if (!threaded) return;
    static std::once_flag atFork;
    std::call_once(atFork, [] {
        ::pthread_atfork(&FileSaveStorage::BeforeFork, &FileSaveStorage::AfterForkInParent,
                         &FileSaveStorage::AfterForkInChild);
    });
    std::lock_guard<std::mutex> registry(RegistryMutex());
    Registry().insert(this);
}

FileSaveStorage::~FileSaveStorage() {
    if (!threaded) return;
    {
        std::lock_guard<std::mutex> registry(RegistryMutex());
        Registry().erase(this);
    }
    Flush();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake->notify_all();
    if (worker) worker->join();
}

// A fork copies the storage but not its writer: hold every lock across it so that the child's copy
// is consistent, then let the child write for itself (the parent's thread writes what was pending).
void FileSaveStorage::BeforeFork() {
    RegistryMutex().lock();
    for (FileSaveStorage* s : Registry()) s->mutex.lock();
}

void FileSaveStorage::AfterForkInParent() {
    for (FileSaveStorage* s : Registry()) s->mutex.unlock();
    RegistryMutex().unlock();
}

void FileSaveStorage::AfterForkInChild() {
    for (FileSaveStorage* s : Registry()) {
        s->threaded = false;
        for (auto& [path, job] : s->pending) job.queued = false;
        s->writing = 0;
        (void)s->worker.release();  // no such thread in this process: never join it
        (void)s->wake.release();
        (void)s->done.release();
        s->mutex.unlock();
    }
    Registry().clear();
    RegistryMutex().unlock();
}

void FileSaveStorage::StartWorker() {
    if (!worker) worker = std::make_unique<std::thread>(&FileSaveStorage::Run, this);
}

void FileSaveStorage::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        auto next = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->second.queued && (next == pending.end() || it->second.due < next->second.due)) next = it;
        if (next == pending.end()) {
            if (stopping) return;
            wake->wait(lock);
            continue;
        }
        if (next->second.due > Clock::now() && !stopping) {
            wake->wait_until(lock, next->second.due);
            continue;
        }
        const std::string& path = next->first;  // map nodes stay put: no copy needed
        Job& job = next->second;
        job.queued = false;
        writerText.swap(job.text);
        // The buffer left in the job goes back to the store with its next soon write: grown here,
        // with room to spare, the store's thread never has to grow it during a coin shower.
        job.text.reserve(writerText.size() + 1024);
        const uint64_t sequence = job.sequence;
        ++writing;
        lock.unlock();
        WriteOutcome outcome = Replace(path, writerText);
        lock.lock();
        --writing;
        Done& record = finished[path];
        record.sequence = sequence;
        record.outcome = std::move(outcome);
        done->notify_all();
    }
}

WriteOutcome FileSaveStorage::Replace(const std::string& path, const std::string& text) {
    WriteOutcome outcome;
    outcome.failure = ReplaceFile(path, text, &outcome.error);
    std::lock_guard<std::mutex> lock(mutex);  // the writer thread counts too
    ++tally.fileWrites;
    if (outcome.landed()) {
        ++tally.renames;
        tally.fsyncs += 2;  // the temporary file, then the directory
    }
    return outcome;
}

int FileSaveStorage::Read(const std::string& path, std::string* text) {
    return ReadServiceFile(path, text, kLargestSaveFile);
}

bool FileSaveStorage::Idle() const {
    if (writing > 0) return false;
    for (const auto& [path, job] : pending)
        if (job.queued) return false;
    return true;
}

WriteOutcome FileSaveStorage::Write(const std::string& path, std::string text) {
    if (!threaded) {
        ++tally.writeCalls;
        return Replace(path, text);
    }
    std::unique_lock<std::mutex> lock(mutex);
    ++tally.writeCalls;
    const uint64_t sequence = ++nextSequence;
    // Newer than anything queued for the path, so it takes that one's place, and goes at once.
    Job& job = pending[path];
    job.text = std::move(text);
    job.due = Clock::now();
    job.sequence = sequence;
    job.queued = true;
    StartWorker();
    wake->notify_all();
    done->wait(lock, [&] {
        auto it = finished.find(path);
        return it != finished.end() && it->second.sequence >= sequence;
    });
    return finished[path].outcome;
}

void FileSaveStorage::WriteSoon(const std::string& path, std::string& text) {
    if (!threaded) {
        ++tally.soonCalls;
        Replace(path, text);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++tally.soonCalls;
    auto it = pending.find(path);
    if (it == pending.end()) it = pending.emplace(path, Job{}).first;
    Job& job = it->second;
    job.text.swap(text);
    job.sequence = ++nextSequence;
    if (job.queued) return;  // the burst's first call set when it is written; later ones bring newer text
    job.queued = true;
    job.due = Clock::now() +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kCoalesceSeconds));
    StartWorker();
    wake->notify_all();
}

void FileSaveStorage::Flush() {
    if (!threaded) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (Idle()) return;
    for (auto& [path, job] : pending) job.due = Clock::now();
    wake->notify_all();
    done->wait(lock, [&] { return Idle(); });
}

bool FileSaveStorage::Append(const std::string& path, const std::string& line, size_t rotateBytes,
                             std::string* error) {
    return AppendToFile(path, line, rotateBytes, error);
}

std::string FileSaveStorage::MoveAside(const std::string& path, std::string* error, std::string* tried) {
    Flush();  // nothing of ours may land on the name after it has been moved
    return MoveFileAside(path, error, tried);
}

std::string FileSaveStorage::KeepCopy(const std::string& path, const std::string& text) {
    return KeepCopyOfFile(path, text);
}

FileSaveStorage::Counts FileSaveStorage::counts() const {
    std::lock_guard<std::mutex> lock(mutex);
    return tally;
}
