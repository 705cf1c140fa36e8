// The page's storage mirror: what the game writes into its data directory reaches the key-value
// store by the end of the frame (replaced files, appended logs, removed files), a reload gets it
// back, a corrupt stored file is moved aside as on the desktop, the analytics log is capped, and a
// full store is reported once and retried.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/web/BrowserStorage.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/ServiceFiles.h"
#include "support/TextFile.h"

namespace {

// An in-memory store: tests fill and read `values` directly and set `full` to make every write
// fail.
class MapStore : public KeyValueStore {
  public:
    // The list is a copy, so a caller may remove keys while walking it.
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        for (const auto& [key, value] : values) keys.push_back(key);
        return keys;
    }
    // On a missing key *value is left untouched, so callers must look at the result first.
    bool Get(const std::string& key, std::string* value) const override {
        auto it = values.find(key);
        if (it == values.end()) return false;
        *value = it->second;
        return true;
    }
    // The check comes before the write, so a refused Set keeps the old value, and even replacing
    // an existing key fails while the store is full.
    bool Set(const std::string& key, const std::string& value) override {
        if (full) return false;
        values[key] = value;
        return true;
    }
    // Erasing an absent key does nothing, and removal works on a full store too.
    void Remove(const std::string& key) override { values.erase(key); }

    std::map<std::string, std::string> values;
    bool full = false;
};

class BrowserStorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "knit_web_storage_XXXXXX";
        // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds
        // the real path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The directory is not created here; the tests call Restore before they write into it. It
        // lies one level below root so that a key with "../" would land in root, where a test can
        // look for it and TearDown deletes it.
        dir = root + "/data";
    }
    void TearDown() override {
        // The preference store outlives the test, so it is pointed elsewhere before its file is
        // deleted.
        Prefs().Open("");
        // With an error code, remove_all reports a failed cleanup there instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    void Write(const std::string& name, const std::string& text) {
        std::string error;
        ASSERT_TRUE(WriteFileAtomically(Path(name), text, &error)) << error;
    }
    // The marker tells a missing key from a stored empty file, which gives "".
    std::string Stored(const std::string& name) const {
        auto it = store.values.find(BrowserStorage::kKeyPrefix + name);
        return it == store.values.end() ? "<absent>" : it->second;
    }
    bool HasKey(const std::string& name) const {
        return store.values.count(BrowserStorage::kKeyPrefix + name) != 0;
    }

    std::string root, dir;
    MapStore store;
};

TEST_F(BrowserStorageTest, EveryKindOfWriteReachesTheStoreAtTheNextFlush) {
    BrowserStorage files(store, dir);
    files.Restore();
    Write("prefs.json", "{\"Coins\": 5}");
    JsonLinesFile log(Path("analytics.jsonl"));
    ASSERT_TRUE(log.Append({{"analytics", "init"}}));
    EXPECT_TRUE(files.Flush());
    EXPECT_EQ(Stored("prefs.json"), "{\"Coins\": 5}");
    EXPECT_EQ(Stored("analytics.jsonl"), "{\"analytics\":\"init\"}\n");

    // A replace of the same size and an append each show up; a removed file loses its key.
    Write("prefs.json", "{\"Coins\": 7}");
    ASSERT_TRUE(log.Append({{"analytics", "design"}}));
    ASSERT_TRUE(files.Flush());
    // Both texts are 12 characters long, so comparing sizes alone would miss this change.
    EXPECT_EQ(Stored("prefs.json"), "{\"Coins\": 7}");
    // The value is the whole log, not only the line appended since the last flush.
    EXPECT_EQ(Stored("analytics.jsonl"), "{\"analytics\":\"init\"}\n{\"analytics\":\"design\"}\n");
    std::filesystem::remove(Path("analytics.jsonl"));
    ASSERT_TRUE(files.Flush());
    EXPECT_FALSE(HasKey("analytics.jsonl"));

    // A save's temporary file is never a stored file.
    {
        // An empty temporary file stays behind here, as after a save that was cut short.
        std::FILE* temp = std::fopen(Path(TempFilePrefix(Path("prefs.json")) + "1-2").c_str(), "w");
        ASSERT_NE(temp, nullptr);
        std::fclose(temp);
    }
    ASSERT_TRUE(files.Flush());
    for (const auto& [key, value] : store.values) EXPECT_EQ(key.find(".tmp-"), std::string::npos) << key;
}

TEST_F(BrowserStorageTest, ARestoredStoreIsWhatTheGameReadsBackAndNothingClimbsOutOfTheDirectory) {
    // The second value needs its explicit length of 13, because a plain literal would end at the
    // zero byte. Only the first two keys may become files.
    store.values = {{"knitshop/prefs.json", "{\"Coins\": 120}"},
                    {"knitshop/notifications.json", std::string("bytes \xff\x00 kept", 13)},
                    {"knitshop/../escape.json", "{}"},
                    {"knitshop/sub/deeper.json", "{}"},
                    {"someone-else/prefs.json", "{}"}};
    BrowserStorage files(store, dir);
    files.Restore();
    Prefs().Open(Path("prefs.json"));
    EXPECT_EQ(Prefs().GetInt("Coins"), 120);
    EXPECT_EQ(knit_test::ReadText(Path("notifications.json")), std::string("bytes \xff\x00 kept", 13));
    EXPECT_FALSE(std::filesystem::exists(root + "/escape.json"));
    EXPECT_FALSE(std::filesystem::exists(Path("sub")));
    // Restoring wrote nothing new into the store.
    EXPECT_EQ(store.values.size(), 5u);
}

TEST_F(BrowserStorageTest, ACorruptStoredFileIsMovedAsideUnderItsOwnKey) {
    // The closing brace is missing, so this does not parse as JSON.
    store.values = {{"knitshop/prefs.json", "{\"Coins\": 1"}};
    BrowserStorage files(store, dir);
    files.Restore();
    LogCapture log;
    Prefs().Open(Path("prefs.json"));
    EXPECT_TRUE(log.Contains("corrupt"));
    Prefs().SetInt("Coins", 3);
    ASSERT_TRUE(Prefs().Save());
    ASSERT_TRUE(files.Flush());
    std::string asideKey;
    // The end of the new name is not fixed, so the key is found by its beginning; rfind with
    // position 0 matches only there.
    for (const auto& [key, value] : store.values)
        if (key.rfind("knitshop/prefs.json.corrupt-", 0) == 0) asideKey = key;
    // Needed before the lookup below, since operator[] would insert an empty value for an unknown
    // key.
    ASSERT_FALSE(asideKey.empty());
    EXPECT_EQ(store.values[asideKey], "{\"Coins\": 1");
    EXPECT_NE(Stored("prefs.json").find("\"Coins\": 3"), std::string::npos);
}

TEST_F(BrowserStorageTest, TheAnalyticsLogIsRotatedBeforeItOutgrowsTheStore) {
    BrowserStorage files(store, dir);
    files.Restore();
    JsonLinesFile log(Path("analytics.jsonl"));
    const std::string filler(200, 'x');
    size_t written = 0;
    // Writing three times the limit makes sure that the log has to rotate on the way.
    for (int level = 0; written <= 3 * BrowserStorage::kLogLimit; ++level) {
        ASSERT_TRUE(log.Append({{"analytics", "progression"}, {"name", filler}}));
        // The 40 stands for the JSON around the filler: a line is really 200 + 38 = 238 bytes with
        // its newline, so `written` runs slightly ahead.
        written += filler.size() + 40;
        ASSERT_TRUE(files.Flush());
        size_t total = 0;
        for (const auto& [key, value] : store.values) total += value.size();
        // Two files of up to one limit each, plus some slack, checked after every flush so that a
        // passing peak is caught too.
        ASSERT_LE(total, 2 * BrowserStorage::kLogLimit + 1024) << "after line " << level;
    }
    // The older lines are in the rotated file, which the report reads too; both hold whole lines.
    ASSERT_TRUE(HasKey("analytics.jsonl.1"));
    EXPECT_EQ(Stored("analytics.jsonl.1").back(), '\n');
    // For a missing key Stored returns "<absent>", which ends in '>' and would fail here as well.
    EXPECT_EQ(Stored("analytics.jsonl").back(), '\n');
}

TEST_F(BrowserStorageTest, AFullStoreIsReportedOnceAndTheFileIsStoredWhenThereIsRoomAgain) {
    BrowserStorage files(store, dir);
    files.Restore();
    store.full = true;
    LogCapture log;
    Write("prefs.json", "{\"Coins\": 9}");
    EXPECT_FALSE(files.Flush());
    // The second flush fails as well, so the file is still waiting, yet the log below holds a
    // single line.
    EXPECT_FALSE(files.Flush());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_FALSE(HasKey("prefs.json"));

    store.full = false;
    // Nothing was written since the failure, so this flush must have remembered the file on its
    // own.
    EXPECT_TRUE(files.Flush());
    EXPECT_EQ(Stored("prefs.json"), "{\"Coins\": 9}");
    EXPECT_TRUE(log.Contains("again"));
}

}  // namespace
