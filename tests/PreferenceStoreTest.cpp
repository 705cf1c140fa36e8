#include "engine/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/SaveStorage.h"
#include "engine/ServiceFiles.h"
#include "support/TempDir.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// GoogleTest builds a new fixture object for each test, so tests do not see each other's files.
// Nothing creates prefs.json in advance: a test starts with an absent file unless it writes one
// itself.
class PrefsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = temp.path();
        // A fatal failure in SetUp keeps the test body from running. With an empty dir the path
        // below would become "/prefs.json", at the root of the file system.
        ASSERT_FALSE(dir.empty());
        file = dir + "/prefs.json";
    }
    static std::string ReadText(const std::string& path) { return knit_test::ReadText(path); }
    // Binary mode writes the bytes unchanged, including NULs and broken UTF-8. The stream is a
    // temporary, so the file is flushed and closed when the statement ends, before a store opens
    // it.
    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Names in the directory beginning with prefix, sorted.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            // Compares just the first prefix.size() characters. A shorter name such as
            // "prefs.json" does not match "prefs.json.corrupt-", so the live file is not counted
            // among the copies.
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        // directory_iterator gives entries in no specified order; sorting makes the result
        // repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }
    knit_test::TempDir temp{"knit_prefs"};
    std::string dir;
    std::string file;
};

TEST_F(PrefsFile, RoundTripKeepsEveryValue) {
    const std::string big(10 * 1024 * 1024, 'k');
    // Holds UTF-8 sequences of two, three and four bytes; the string serves below both as a value
    // and as a key.
    const std::string unicode = "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\xA7\xB6 \xE6\xAF\x9B\xE7\xB3\xB8";
    // The NUL is appended as a single char, because building a std::string from a literal stops at
    // the first NUL and "end" would be lost.
    const std::string awkward = std::string("quote\" back\\ new\nline tab\t nul") + '\0' + "end";
    {
        // This store lives in its own block and is gone before the file is loaded again.
        PreferenceStore store;
        store.Open(file);
        store.SetInt("Coins", 120);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetInt("zero", 0);
        store.SetString("FirstTime", "No");
        store.SetString("empty", "");
        store.SetString("unicode", unicode);
        store.SetString(unicode, "key in unicode");
        store.SetString("awkward", awkward);
        store.SetString("big", big);
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.IsDirty());
    }
    PreferenceStore loaded;
    LogCapture log;
    loaded.Open(file);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(loaded.GetInt("Coins"), 120);
    EXPECT_EQ(loaded.GetInt("min"), INT_MIN);
    EXPECT_EQ(loaded.GetInt("max"), INT_MAX);
    // HasKey is asked here because GetInt returns 0 for an absent key too, which would hide a lost
    // entry. The same holds for "empty" and the default "".
    EXPECT_TRUE(loaded.HasKey("zero"));
    EXPECT_EQ(loaded.GetString("FirstTime"), "No");
    EXPECT_TRUE(loaded.HasKey("empty"));
    EXPECT_EQ(loaded.GetString("unicode"), unicode);
    EXPECT_EQ(loaded.GetString(unicode), "key in unicode");
    EXPECT_EQ(loaded.GetString("awkward"), awkward);
    EXPECT_EQ(loaded.GetString("big"), big);
    // Ten keys were set above, the unicode text counting once as a key and once as a value; a
    // different count would mean an entry was dropped, merged or invented.
    EXPECT_EQ(loaded.ToJson().size(), 10u);
    EXPECT_FALSE(loaded.IsDirty());
}

TEST_F(PrefsFile, FileIsPrettyPrintedWithSortedKeys) {
    PreferenceStore store;
    store.Open(file);
    // Keys are set in the order b, a, B but expected as B, a, b: the order is by byte value, where
    // 'B' (0x42) comes before 'a' (0x61).
    store.SetString("b", "x");
    store.SetInt("a", 1);
    store.SetInt("B", -2);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(file), "{\n  \"B\": -2,\n  \"a\": 1,\n  \"b\": \"x\"\n}\n");
    EXPECT_EQ(store.ToJson(), json::parse(R"({"B": -2, "a": 1, "b": "x"})"));
}

// The store writes its file itself (so that a coin's save allocates nothing): the text is exactly
// what the JSON library would write for the same values, escapes and all.
TEST_F(PrefsFile, TheFileIsExactlyWhatTheJsonLibraryWrites) {
    PreferenceStore store;
    store.Open(file);
    // Save writes even when nothing has changed, giving an empty object. SaveIfDirty on a fresh
    // store creates no file.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(file), "{}\n");
    store.SetInt("Coins", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetInt("zero", 0);
    store.SetString("quote\"back\\slash", "tab\t new\nline \r\b\f");
    // Explicit lengths carry the text past the embedded NUL: "nul", NUL and "key" make 7 bytes. In
    // the value, 0x1f is the last control character JSON requires to be escaped, while 0x7f may
    // stand as it is.
    store.SetString(std::string("nul\0key", 7), std::string("c\x01\x1f\x7f", 4));
    store.SetString("unicode h\xC3\xA9llo \xF0\x9F\xA7\xB6", "\xE6\xAF\x9B\xE7\xB3\xB8");
    store.SetString("empty", "");
    ASSERT_TRUE(store.Save());
    const std::string text = ReadText(file);
    // Parsing the text and dumping it again must reproduce it byte for byte. The arguments ask for
    // an indent of two spaces and for non-ASCII characters left unescaped; dump adds no final
    // newline, so one is appended.
    EXPECT_EQ(text, json::parse(text).dump(2, ' ', false) + "\n");
    PreferenceStore loaded;
    loaded.Open(file);
    // The comparison above proves the format but not the content, since both sides come from the
    // same text. This one ties the file back to the values that were set.
    EXPECT_EQ(loaded.ToJson(), store.ToJson());
}

TEST_F(PrefsFile, AbsentKeysAndKindMismatchReadTheDefault) {
    PreferenceStore store;
    store.Open(file);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 0);
    EXPECT_EQ(store.GetInt("CurrentLevel", 7), 7);
    EXPECT_EQ(store.GetString("ChallengeLevel"), "");
    EXPECT_EQ(store.GetString("ChallengeLevel", "d"), "d");
    EXPECT_FALSE(store.HasKey("CurrentLevel"));

    store.SetString("s", "five");
    store.SetInt("i", 5);
    // The default is -3 rather than 0, so a returned default can be told apart from a failed
    // conversion that yields 0.
    EXPECT_EQ(store.GetInt("s", -3), -3) << "a string that is no number is never read as an int";
    EXPECT_EQ(store.GetString("i", "d"), "d") << "an int is never read as a string";
    EXPECT_TRUE(store.HasKey("s"));
    EXPECT_TRUE(store.HasKey("i"));

    store.SetInt("s", 9);  // setting replaces the kind
    EXPECT_EQ(store.GetInt("s"), 9);
    EXPECT_EQ(store.GetString("s", "d"), "d");
}

TEST_F(PrefsFile, DirtyTracksRealChanges) {
    PreferenceStore store;
    store.Open(file);
    EXPECT_FALSE(store.IsDirty());
    // Having nothing to save counts as success, so a caller can treat false as a real failure.
    EXPECT_TRUE(store.SaveIfDirty());
    EXPECT_FALSE(fs::exists(file)) << "nothing to save writes nothing";

    store.SetInt("Coins", 5);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_TRUE(store.SaveIfDirty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_TRUE(fs::exists(file));

    store.SetInt("Coins", 5);
    store.DeleteKey("absent");
    EXPECT_FALSE(store.IsDirty()) << "same value and deleting nothing change nothing";
    // Removes the one key and saves, so the DeleteAll that follows finds an empty store and must
    // leave it clean. The second DeleteAll, with "a" and "b" present, must mark it dirty.
    store.DeleteKey("Coins");
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    store.DeleteAll();
    EXPECT_FALSE(store.IsDirty());

    store.SetString("a", "1");
    store.SetInt("b", 2);
    ASSERT_TRUE(store.Save());
    store.DeleteAll();
    EXPECT_TRUE(store.IsDirty());
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(json::parse(ReadText(file)), json::object());
}

TEST_F(PrefsFile, SaveCreatesMissingDirectories) {
    // Neither "deep" nor "deep/er" exists yet, so Save has to create two levels before it can
    // write.
    std::string nested = dir + "/deep/er/prefs.json";
    PreferenceStore store;
    store.Open(nested);
    store.SetInt("Coins", 3);
    ASSERT_TRUE(store.Save());
    PreferenceStore again;
    again.Open(nested);
    EXPECT_EQ(again.GetInt("Coins"), 3);
}

TEST_F(PrefsFile, FailedSaveKeepsValuesAndReportsIt) {
    // A regular file where a directory is needed makes the save fail whatever the user's rights
    // are; permission bits would not stop a test run as root.
    WriteText(dir + "/blocker", "not a directory");
    PreferenceStore store;
    LogCapture log;
    store.Open(dir + "/blocker/prefs.json");
    EXPECT_TRUE(log.Lines().empty()) << "a file below a non-directory is simply absent";
    store.SetInt("Coins", 42);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(log.Contains(dir + "/blocker"));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, LogLevel::Error);
    // A failed save must leave the store dirty; otherwise a later SaveIfDirty would skip the write
    // and the change would be lost.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("Coins"), 42);
    EXPECT_EQ(ReadText(dir + "/blocker"), "not a directory");
}

TEST_F(PrefsFile, SaveWithoutOpenFails) {
    PreferenceStore store;
    store.SetInt("Coins", 1);
    // The capture starts after SetInt, so a line found in it comes from Save.
    LogCapture log;
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_EQ(store.GetInt("Coins"), 1);
}

TEST_F(PrefsFile, CorruptFileIsKeptAsideAndStoreStartsEmpty) {
    // In the invalid UTF-8 case, 0xC3 opens a two-byte sequence but 0x28 is no continuation byte.
    // The case of zeros needs an explicit length, as a plain literal would become an empty string
    // and repeat the case of the empty file.
    const std::string cases[] = {
        "{\"Coins\": 12",            // torn
        "not json at all",           //
        "",                          // empty file
        "[1, 2, 3]",                 // wrong top-level type
        "\"just a string\"",         //
        "{\"bad\": \"\xC3\x28\"}",   // invalid UTF-8
        std::string("\0\0\0\0", 4),  // zeros after a crash of another writer
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE("content: " + content);
        // Copies pile up over the loop, so the names are noted before Open; the one name missing
        // from this list afterwards is the copy made for this case.
        const std::vector<std::string> before = Entries("prefs.json.corrupt-");
        WriteText(file, content);
        PreferenceStore store;
        LogCapture log;
        store.Open(file);
        EXPECT_TRUE(store.ToJson().empty());
        EXPECT_FALSE(store.HasKey("Coins"));
        EXPECT_FALSE(fs::exists(file));

        const std::vector<std::string> after = Entries("prefs.json.corrupt-");
        // Growth by exactly one also shows that copies made in quick succession get different
        // names and do not overwrite each other.
        ASSERT_EQ(after.size(), before.size() + 1) << "a new copy, earlier copies kept";
        std::string kept;
        for (const std::string& name : after)
            if (std::find(before.begin(), before.end(), name) == before.end()) kept = dir + "/" + name;
        EXPECT_EQ(ReadText(kept), content);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        // The trailing space matters: the path of the copy begins with the same text followed by
        // ".corrupt-", so without the space this would match even if the message named the copy
        // alone.
        EXPECT_TRUE(log.Contains(file + " ")) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains(kept)) << log.Lines()[0].text;

        // After setting the damaged file aside the store must remain usable and be able to write a
        // new file at the original path.
        store.SetInt("Coins", 1);
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(json::parse(ReadText(file)), json::parse(R"({"Coins": 1})"));
        fs::remove(file);
    }
    // Every kept copy is still there, each with its own content.
    EXPECT_EQ(Entries("prefs.json.corrupt-").size(), std::size(cases));
}

TEST_F(PrefsFile, DirectoryInPlaceOfTheFileIsMovedAside) {
    fs::create_directory(file);
    WriteText(file + "/inside", "keep me");
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    EXPECT_TRUE(log.Contains("unreadable"));
    std::vector<std::string> kept = Entries("prefs.json.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    // The directory is moved as a whole, so what it contained is found under the new name.
    EXPECT_EQ(ReadText(dir + "/" + kept[0] + "/inside"), "keep me");
    store.SetInt("Coins", 2);
    EXPECT_TRUE(store.Save());
}

TEST_F(PrefsFile, OtherKindsAreSkippedButWrittenBack) {
    // "huge" is above INT_MAX (2147483647) and counts as unreadable although it is an integer;
    // "neg" is exactly INT_MIN and must still be read.
    WriteText(file, R"({"Coins": 7, "FirstTime": "No", "float": 1.5, "flag": true, "none": null,
                        "list": [1, 2], "obj": {"a": 1}, "huge": 99999999999, "neg": -2147483648})");
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    EXPECT_EQ(store.GetInt("Coins"), 7);
    EXPECT_EQ(store.GetString("FirstTime"), "No");
    EXPECT_EQ(store.GetInt("neg"), INT_MIN);
    for (const char* key : {"float", "flag", "none", "list", "obj", "huge"}) {
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetInt(key, -1), -1) << key;
        EXPECT_TRUE(log.Contains(std::string("\"") + key + "\"")) << key;
    }
    // One line for each of the six skipped keys, and none for the three that were read.
    EXPECT_EQ(log.Lines().size(), 6u);
    // ToJson shows just Coins, FirstTime and neg. The skipped entries are held apart from it, yet
    // still reach the file on Save.
    EXPECT_EQ(store.ToJson().size(), 3u);

    // Saving keeps what the game could not read, until the game sets or deletes that key.
    store.SetInt("Coins", 8);
    // Setting "flag" must replace the retained true, not stand beside it, and deleting "obj" must
    // drop an entry that HasKey reports as absent.
    store.SetInt("flag", 1);
    store.DeleteKey("obj");
    ASSERT_TRUE(store.Save());
    json saved = json::parse(ReadText(file));
    EXPECT_EQ(saved, json::parse(R"({"Coins": 8, "FirstTime": "No", "float": 1.5, "flag": 1, "none": null,
                                     "list": [1, 2], "huge": 99999999999, "neg": -2147483648})"));
}

// A value the game could not use (a wallet beyond int, a float, a list) is ignored, and written back
// as it was; once the game writes its own value there, the file as it was is kept first, as for a
// string where a number belongs, so the old value is never lost without a copy.
TEST_F(PrefsFile, AValueOfAnotherKindIsKeptInACopyBeforeTheGameReplacesIt) {
    for (const char* value : {"3000000000", "1.5", "true", "null", "[1, 2]", "{\"a\": 1}"}) {
        SCOPED_TRACE(value);
        for (const std::string& name : Entries("prefs.json.corrupt-")) fs::remove(dir + "/" + name);
        const std::string content = std::string(R"({"Coins": )") + value + R"(, "Other": 2.5})";
        WriteText(file, content);
        PreferenceStore store;
        LogCapture log;
        store.Open(file);
        store.SetInt("Coins", 10);
        store.SetInt("Coins", 11);
        store.SetInt("Other", 3);
        ASSERT_TRUE(store.Save());
        const std::vector<std::string> kept = Entries("prefs.json.corrupt-");
        ASSERT_EQ(kept.size(), 1u) << "one copy, however many values are replaced";
        EXPECT_EQ(ReadText(dir + "/" + kept[0]), content);
        EXPECT_TRUE(log.Contains("the file as it was is kept as")) << value;
        EXPECT_EQ(json::parse(ReadText(file)), json::parse(R"({"Coins": 11, "Other": 3})"));
    }
}

TEST_F(PrefsFile, TooDeeplyNestedEntryKeepsACopyOfTheFile) {
    // 100000 arrays nested in each other. Unlike the small list in "flat", this entry is not
    // carried over to the next save, so the copy of the whole file is what preserves it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string content = "{\"Coins\": 5, \"deep\": " + deep + ", \"flat\": [1]}";
    WriteText(file, content);
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    EXPECT_EQ(store.GetInt("Coins"), 5) << "the readable entries stay";
    EXPECT_FALSE(store.HasKey("deep"));
    std::vector<std::string> kept = Entries("prefs.json.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(dir + "/" + kept[0]), content);
    EXPECT_TRUE(log.Contains("\"deep\"") && log.Contains(dir + "/" + kept[0]));

    store.SetInt("Coins", 6);
    ASSERT_TRUE(store.Save());
    // "flat" is written back while "deep" is gone, which is why the copy had to exist before this
    // save.
    EXPECT_EQ(json::parse(ReadText(file)), json::parse(R"({"Coins": 6, "flat": [1]})"));
}

TEST_F(PrefsFile, InvalidUtf8IsSavedWithReplacementCharacters) {
    PreferenceStore store;
    store.Open(file);
    LogCapture log;
    // The byte 0xFF never occurs in valid UTF-8. The warning is expected when the value is set,
    // before any save.
    store.SetString("name", "ab\xFF");
    EXPECT_TRUE(log.Contains("\"name\""));
    EXPECT_EQ(store.GetString("name"), "ab\xFF") << "memory keeps the bytes as given";
    ASSERT_TRUE(store.Save());
    PreferenceStore loaded;
    loaded.Open(file);
    // The bad byte comes back as EF BF BD, the UTF-8 form of U+FFFD, so after a reload the value
    // differs from the one held in memory before.
    EXPECT_EQ(loaded.GetString("name"), "ab\xEF\xBF\xBD");
}

TEST_F(PrefsFile, ReopenDropsUnsavedChangesWithAWarning) {
    PreferenceStore store;
    store.Open(file);
    store.SetInt("Coins", 9);
    LogCapture log;
    // Opening the same path again reloads from disk. The file was never written, so Coins is
    // absent afterwards.
    store.Open(file);
    EXPECT_TRUE(log.Contains("unsaved"));
    EXPECT_FALSE(store.HasKey("Coins"));
}

TEST(Prefs, IsOneProcessWideStore) {
    EXPECT_EQ(&Prefs(), &Prefs());
}

// A child saves in a tight loop, alternating two large contents; it is killed at random moments.
// After every kill the file must parse to one of the two complete versions.
TEST_F(PrefsFile, KilledSaveNeverLeavesATornFile) {
    // The two contents differ in letter and in length, and version and Coins change along with
    // them, so a mixture of both versions equals neither.
    const std::string small(300 * 1024, 'a');
    const std::string large(1500 * 1024, 'b');
    auto expectedFor = [&](int version) {
        json j = json::object();
        j["version"] = version;
        j["big"] = version == 1 ? small : large;
        j["Coins"] = 100 + version;
        return j;
    };
    {
        PreferenceStore seed;
        seed.Open(file);
        // The object needs a name: items() refers to it, and a temporary inside the loop header
        // would be destroyed before the loop body runs.
        const json first = expectedFor(1);
        for (auto& [key, value] : first.items()) {
            if (value.is_string())
                seed.SetString(key, value.get<std::string>());
            else
                seed.SetInt(key, value.get<int>());
        }
        ASSERT_TRUE(seed.Save());
    }

    // Kill moments spread over two of the child's saves, timed here.
    PreferenceStore probe;
    probe.Open(file);
    const auto t0 = std::chrono::steady_clock::now();
    // Writes version 2 and then version 1, so the timing covers one save of each size and the file
    // again holds version 1 when the kills begin.
    for (int version : {2, 1}) {
        probe.SetInt("version", version);
        probe.SetString("big", version == 1 ? small : large);
        probe.SetInt("Coins", 100 + version);
        ASSERT_TRUE(probe.Save());
    }
    const auto cycle =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    std::mt19937 rng(20261222);
    // Delays run up to one and a half times the measured pair of saves: a cycle of 20000 us gives
    // 0 to 30000 us. The minimum range of 1000 us keeps some spread on a very fast disk.
    std::uniform_int_distribution<long> delayMicros(0, std::max<long>(1000, cycle.count() * 3 / 2));
    // Indexed directly by version, so slot 0 stays unused.
    int seen[3] = {0, 0, 0};
    int kills = 0;
    int midSave = 0;  // kills that caught the child between creating its temporary file and the rename
    // About three seconds; on a slow machine up to six, until some kill has landed inside a save.
    const auto start = std::chrono::steady_clock::now();
    auto keepGoing = [&] {
        auto elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed > std::chrono::seconds(6)) return false;
        // Below three seconds the loop runs until 300 kills. At four seconds it goes on if midSave
        // is still 0 and stops if it is 1 or more; past six seconds it stops in either case.
        return kills < 300 && (elapsed < std::chrono::seconds(3) || midSave == 0);
    };
    while (keepGoing()) {
        // The child sends one byte once its store is open, so the random delay is measured from
        // the start of its saves and not from the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetLogSink(nullptr);
            PreferenceStore store;
            store.Open(file);
            // _exit ends the child without running exit handlers or flushing stdio buffers
            // inherited from the test process. The codes 3 and 4 tell a failed save from a failed
            // write to the pipe.
            if (::write(ready[1], "r", 1) != 1) ::_exit(4);
            for (int i = 1;; ++i) {  // the file holds version 1: start with 2
                // Odd i gives version 2 and even i gives version 1, so successive saves always
                // change the content.
                int version = 1 + (i % 2);
                store.SetInt("version", version);
                store.SetString("big", version == 1 ? small : large);
                store.SetInt("Coins", 100 + version);
                if (!store.Save()) ::_exit(3);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so if the child dies early the read returns 0
        // at end of file instead of waiting forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child died before its first save";
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delayMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is reaped ensures that it can no longer touch the directory
        // while the files are examined.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        ++kills;
        // The prefix holds the child's process id and a closing dash, so id 123 does not match
        // files of 1234. The listing must come before the cleanup below, which would remove the
        // evidence of an interrupted save.
        const std::vector<std::string> left = Entries("prefs.json.tmp-" + std::to_string(child) + "-");
        if (!left.empty()) ++midSave;
        {
            LogCapture quiet;
            RemoveStaleTemps(dir);  // as the next run, holding the directory, does
        }

        // With exceptions turned off, bad text yields a discarded value, so a torn file is
        // reported with the number of the kill instead of as an uncaught parse error.
        json onDisk = json::parse(ReadText(file), nullptr, false);
        ASSERT_FALSE(onDisk.is_discarded()) << "torn file after kill " << kills;
        // Must hold before value() is called, which throws on anything but an object. A missing
        // version then reads as 0 and is rejected.
        ASSERT_TRUE(onDisk.is_object());
        int version = onDisk.value("version", 0);
        ASSERT_TRUE(version == 1 || version == 2) << "after kill " << kills;
        ASSERT_EQ(onDisk, expectedFor(version)) << "after kill " << kills;
        ++seen[version];
    }
    EXPECT_GE(kills, 10);
    // The file held version 1 before the first fork, so version 2 can have come only from a
    // child's completed save.
    EXPECT_GT(seen[2], 0) << "the child never completed a save: nothing was tested";
    EXPECT_GT(midSave, 0) << "no kill landed inside a save: nothing was tested";

    LogCapture log;
    PreferenceStore reopened;
    reopened.Open(file);
    EXPECT_FALSE(log.Contains("corrupt"));
    EXPECT_TRUE(Entries("prefs.json.tmp-").empty());
    EXPECT_TRUE(Entries("prefs.json.corrupt-").empty());
    int version = reopened.GetInt("version");
    EXPECT_EQ(reopened.GetString("big").size(), version == 1 ? small.size() : large.size());
    std::printf(
        "kills %d, %d inside a save (two saves %ld us), file held version 1 %d times, version 2 %d "
        "times\n",
        kills, midSave, static_cast<long>(cycle.count()), seen[1], seen[2]);
}

}  // namespace

// An empty path means "no file": the store keeps values in memory, touches nothing in the working
// directory (where a stray ".tmp-" file of someone else's must survive) and refuses to save.
TEST_F(PrefsFile, EmptyPathKeepsValuesInMemoryAndTouchesNoFiles) {
    // The working directory belongs to the whole process, so it is put back before the checks at
    // the end.
    const fs::path before = fs::current_path();
    // A name built from an empty path is relative and would land here: the prefix of the temporary
    // files, ".tmp-" after the path, would then match ".tmp-keep".
    fs::current_path(dir);
    WriteText(dir + "/.tmp-keep", "not ours");
    PreferenceStore store;
    store.Open(file);
    store.SetInt("Coins", 5);
    ASSERT_TRUE(store.Save());
    {
        LogCapture log;
        // The same store had a real path before. Opening with an empty one must forget it, or the
        // Save below would overwrite the earlier 5 with 7.
        store.Open("");
        store.SetInt("Coins", 7);
        EXPECT_EQ(store.GetInt("Coins"), 7);
        EXPECT_FALSE(store.Save());
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::exists(dir + "/.tmp-keep"));
    EXPECT_EQ(json::parse(ReadText(file))["Coins"], 5) << "the earlier file is left as it was saved";
}

// A FIFO (or a socket) where the file belongs would block a plain open until someone writes to it.
// It is refused at once, as a corrupt file: moved aside, with a message that says what it is.
TEST_F(PrefsFile, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    ::alarm(20);  // a hang is a failure, not a stuck test run
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    ::alarm(0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("not a regular file (it is a FIFO)")) << log.Lines()[0].text;
    const std::vector<std::string> kept = Entries("prefs.json.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    // The FIFO itself is renamed. Copying its content would mean opening it, which is the wait
    // this test rules out.
    EXPECT_TRUE(fs::is_fifo(dir + "/" + kept[0]));
    store.SetInt("Coins", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(json::parse(ReadText(file))["Coins"], 3);
}

// A file far larger than any save (here a link to one just past the limit; a disk image, say) is
// not read into memory only to be refused: it is kept aside unread, its target untouched.
TEST_F(PrefsFile, AFileFarLargerThanAnySaveIsKeptAsideUnread) {
    const std::string huge = dir + "/huge.img";
    { std::ofstream(huge, std::ios::binary) << "{"; }
    fs::resize_file(huge, kLargestSaveFile + 1);  // sparse: no disk used
    fs::create_symlink(huge, file);
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("far larger than any file the game writes")) << log.Lines()[0].text;
    const std::vector<std::string> kept = Entries("prefs.json.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::read_symlink(dir + "/" + kept[0]), huge);
    EXPECT_EQ(fs::file_size(huge), kLargestSaveFile + 1);
    EXPECT_FALSE(store.HasKey("Coins"));
    store.SetInt("Coins", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(json::parse(ReadText(file))["Coins"], 4);
}

// The temporary file of a save is created under a fresh name and never through what is already
// there: a link planted at the name a save used to take is left alone, and so is its target.
TEST_F(PrefsFile, ASaveNeverWritesThroughAPlantedLink) {
    const std::string victim = dir + "/victim";
    WriteText(victim, "precious");
    // The planted name ends at the process id, and a write that followed the link would overwrite
    // the victim.
    fs::create_symlink(victim, file + ".tmp-" + std::to_string(::getpid()));
    PreferenceStore store;
    store.Open(file);
    store.SetInt("Coins", 9);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(victim), "precious");
    EXPECT_EQ(json::parse(ReadText(file))["Coins"], 9);
    // is_symlink looks at the link and not at its target, so this shows that the link was neither
    // removed nor replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(file + ".tmp-" + std::to_string(::getpid())));
}

// A value of the wrong kind is never lost without a word: a string of digits is read as its number;
// anything else reads as the default with a warning, and the file is kept as it was, because the
// game's next write of that key replaces the value.
TEST_F(PrefsFile, AnIntStoredAsAStringIsReadAsItsNumberAndNothingIsLostSilently) {
    struct Case {
        const char* content;
        const char* key;
        int expected;
        bool copyKept;
    };
    // The whole string must be a number that fits an int. "5 000" is not read as 5, and the empty
    // string is not read as 0 but gives the default, which here is also 0; copyKept tells the two
    // outcomes apart.
    const Case cases[] = {
        {R"({"Coins": "5000"})", "Coins", 5000, false},
        {R"({"CurrentLevel": "7"})", "CurrentLevel", 7, false},
        {R"({"Coins": "-12"})", "Coins", -12, false},
        {R"({"Coins": "lots"})", "Coins", 0, true},
        {R"({"Coins": "99999999999"})", "Coins", 0, true},  // beyond int: not its number
        {R"({"Coins": "5 000"})", "Coins", 0, true},
        {R"({"Coins": ""})", "Coins", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Clears the copies of the previous case, so the count below is exactly 0 or 1.
        for (const std::string& name : Entries("prefs.json.corrupt-")) fs::remove(dir + "/" + name);
        WriteText(file, c.content);
        PreferenceStore store;
        LogCapture log;
        store.Open(file);
        // Strings are valid entries, so Open has nothing to report. The mismatch appears only when
        // a getter asks for the other kind.
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(store.GetInt(c.key), c.expected);
        // The second read must return the same value without adding a warning or another copy. A
        // converted number such as "5000" also warns once, but needs no copy.
        EXPECT_EQ(store.GetInt(c.key), c.expected);
        ASSERT_EQ(log.Lines().size(), 1u) << "one warning per key, however often it is read";
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(log.Contains(std::string("\"") + c.key + "\"")) << log.Lines()[0].text;
        const std::vector<std::string> kept = Entries("prefs.json.corrupt-");
        ASSERT_EQ(kept.size(), c.copyKept ? 1u : 0u);
        if (c.copyKept) {
            EXPECT_EQ(ReadText(dir + "/" + kept[0]), c.content);
            EXPECT_TRUE(log.Contains(kept[0])) << log.Lines()[0].text;
        }
    }

    // A number where a text belongs is kept in a copy as well.
    for (const std::string& name : Entries("prefs.json.corrupt-")) fs::remove(dir + "/" + name);
    WriteText(file, R"({"ChallengeLevel": 57})");
    PreferenceStore store;
    LogCapture log;
    store.Open(file);
    EXPECT_EQ(store.GetString("ChallengeLevel"), "");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(Entries("prefs.json.corrupt-").size(), 1u);

    // A value the game set itself is its own: a warning, but no copy of the file.
    store.SetString("FirstTime", "No");
    // "FirstTime" is a different key, so it gets a warning of its own and the total becomes 2,
    // while the number of copies stays at 1.
    EXPECT_EQ(store.GetInt("FirstTime", 4), 4);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(Entries("prefs.json.corrupt-").size(), 1u);
}

// Without a file the store says once that it keeps values in memory; saving is not an error each time.
TEST_F(PrefsFile, AMemoryOnlyStoreSaysSoOnce) {
    PreferenceStore store;
    store.Open("");
    // The capture begins after Open, so the single line counted below comes from the loop,
    // although each of its 50 saves returns false.
    LogCapture log;
    for (int coins = 1; coins <= 50; ++coins) {
        store.SetInt("Coins", coins);
        EXPECT_FALSE(store.Save());
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(store.GetInt("Coins"), 50);
}
