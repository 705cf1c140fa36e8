// The page's save storage, one key per file: the preference store's saves, the logs' lines and a
// corrupt save moved aside all land in the store at once and read back as files would; the logs
// are capped; a full store fails the write as a full disk does and nothing half-written remains.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/web/LocalSaveStorage.h"
#include "engine/JsonLinesFile.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/SaveStorage.h"
#include "engine/ServiceFiles.h"

namespace {

class MapStore : public KeyValueStore {
  public:
    bool Get(const std::string& key, std::string* value) const override {
        auto it = values.find(key);
        if (it == values.end()) return false;
        *value = it->second;
        return true;
    }
    bool Set(const std::string& key, const std::string& value) override {
        if (full) return false;
        values[key] = value;
        return true;
    }
    void Remove(const std::string& key) override { values.erase(key); }

    std::map<std::string, std::string> values;
    bool full = false;
};

class LocalSaveStorageTest : public ::testing::Test {
  protected:
    void SetUp() override { SetSaveStorage(std::make_unique<LocalSaveStorage>(store)); }
    void TearDown() override {
        Prefs().Open("");
        SetSaveStorage(nullptr);
    }
    std::string Stored(const std::string& name) const {
        auto it = store.values.find(LocalSaveStorage::kKeyPrefix + name);
        return it == store.values.end() ? "<absent>" : it->second;
    }

    MapStore store;
};

TEST_F(LocalSaveStorageTest, ASaveIsInTheStoreWhenItReturnsAndReadsBackInTheNextRun) {
    Prefs().Open("/data/prefs.json");
    Prefs().SetInt("Coins", 120);
    ASSERT_TRUE(Prefs().Save());
    EXPECT_NE(Stored("prefs.json").find("\"Coins\": 120"), std::string::npos) << Stored("prefs.json");
    // Bytes of any kind come back unchanged, under the file's name whatever its directory.
    ASSERT_TRUE(Storage().Write("/elsewhere/notifications.json", std::string("a\xff\0b", 4)).landed());
    std::string text;
    EXPECT_EQ(Storage().Read("/data/notifications.json", &text), 0);
    EXPECT_EQ(text, std::string("a\xff\0b", 4));
    Prefs().Open("/data/prefs.json");
    EXPECT_EQ(Prefs().GetInt("Coins"), 120);
    EXPECT_EQ(Storage().Read("/data/absent.json", &text), ENOENT);
}

TEST_F(LocalSaveStorageTest, ACorruptStoredSaveIsMovedAsideUnderAKeyOfItsOwn) {
    store.values["knitshop/prefs.json"] = "{\"Coins\": 1";
    store.values["knitshop/prefs.json.corrupt-earlier"] = "kept";
    LogCapture log;
    Prefs().Open("/data/prefs.json");
    EXPECT_TRUE(log.Contains("corrupt"));
    EXPECT_EQ(Prefs().GetInt("Coins"), 0);
    std::string aside;
    for (const auto& [key, value] : store.values)
        if (key.rfind("knitshop/prefs.json.corrupt-2", 0) == 0) aside = key;
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(store.values[aside], "{\"Coins\": 1");
    EXPECT_EQ(store.values["knitshop/prefs.json.corrupt-earlier"], "kept");
    // A second one at the same moment does not overwrite the first.
    store.values["knitshop/prefs.json"] = "[";
    Prefs().Open("/data/prefs.json");
    int copies = 0;
    for (const auto& [key, value] : store.values)
        copies += key.rfind("knitshop/prefs.json.corrupt-2", 0) == 0;
    EXPECT_EQ(copies, 2);
}

TEST_F(LocalSaveStorageTest, TheLogsKeepWholeLinesAndRotateBeforeTheyOutgrowTheStore) {
    JsonLinesFile log("/data/analytics.jsonl");
    const std::string filler(300, 'x');
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(log.Append({{"analytics", "design"}, {"name", filler}, {"n", i}}));
        size_t total = 0;
        for (const auto& [key, value] : store.values) total += value.size();
        ASSERT_LE(total, 2 * LocalSaveStorage::kLogLimit) << "after line " << i;
    }
    const std::string current = Stored("analytics.jsonl"), previous = Stored("analytics.jsonl.1");
    ASSERT_NE(previous, "<absent>");
    EXPECT_EQ(current.back(), '\n');
    EXPECT_EQ(previous.back(), '\n');
    // The newest line is last in the current file, and the previous file ends where it begins.
    EXPECT_NE(current.find("\"n\":1999}\n"), std::string::npos);
    const size_t first = current.find("\"n\":") + 4;
    const int firstN = std::stoi(current.substr(first));
    EXPECT_NE(previous.find("\"n\":" + std::to_string(firstN - 1) + "}\n"), std::string::npos);
}

TEST_F(LocalSaveStorageTest, AFullStoreFailsTheWriteAndLeavesTheOldContents) {
    Prefs().Open("/data/prefs.json");
    Prefs().SetInt("Coins", 5);
    ASSERT_TRUE(Prefs().Save());
    const std::string before = Stored("prefs.json");
    store.full = true;
    Prefs().SetInt("Coins", 6);
    {
        LogCapture log;
        EXPECT_FALSE(Prefs().Save());
        EXPECT_FALSE(log.Lines().empty());
    }
    EXPECT_TRUE(Prefs().SaveFailing());
    EXPECT_EQ(Stored("prefs.json"), before);
    JsonLinesFile analytics("/data/analytics.jsonl");
    EXPECT_FALSE(analytics.Append({{"analytics", "init"}}));
    EXPECT_EQ(Stored("analytics.jsonl"), "<absent>");
    // Room again: the game's next save lands.
    store.full = false;
    EXPECT_TRUE(Prefs().Save());
    EXPECT_NE(Stored("prefs.json").find("\"Coins\": 6"), std::string::npos);
    EXPECT_FALSE(Prefs().SaveFailing());
}

// A corrupt save with no room for its copy stays as it is, never overwritten, and the store says
// from the start that its values are not reaching storage (the page tells the player so), though
// other files still land.
TEST_F(LocalSaveStorageTest, ACorruptSaveWithoutRoomForItsCopyIsLeftAndSaidNotToBeKept) {
    store.values["knitshop/prefs.json"] = "{\"Coins\": 5";
    store.full = true;
    LogCapture log;
    Prefs().Open("/data/prefs.json");
    EXPECT_TRUE(Prefs().SaveFailing());
    store.full = false;
    ASSERT_TRUE(Storage().Write("/data/notifications.json", "[]").landed());
    Prefs().SetInt("Coins", 9);
    EXPECT_FALSE(Prefs().Save());
    EXPECT_TRUE(Prefs().SaveFailing());
    EXPECT_EQ(Stored("prefs.json"), "{\"Coins\": 5");
}

// Whether the store keeps the saves now, which the page tells the player: a probe at start (a
// store without room refuses it, and leaves nothing behind), then the last whole-file write. A log
// that cannot grow says nothing of the saves.
TEST_F(LocalSaveStorageTest, TheStoreIsRefusingFromAFailedProbeOrWriteUntilAFileLands) {
    auto& storage = static_cast<LocalSaveStorage&>(Storage());
    EXPECT_TRUE(storage.Probe());
    EXPECT_FALSE(storage.refusing());
    EXPECT_TRUE(store.values.empty()) << "the probe was left behind";
    store.full = true;
    EXPECT_FALSE(storage.Probe());
    EXPECT_TRUE(storage.refusing());
    store.full = false;
    std::string text = "{}\n";
    storage.WriteSoon("/data/prefs.json", text);
    EXPECT_FALSE(storage.refusing());

    store.full = true;
    LogCapture quiet;
    text = "{\"Coins\": 9}\n";
    storage.WriteSoon("/data/prefs.json", text);
    EXPECT_TRUE(storage.refusing());
    store.full = false;
    EXPECT_TRUE(storage.Append("/data/analytics.jsonl", "{}\n", 0, nullptr));
    EXPECT_TRUE(storage.refusing()) << "a log line is no save";
    EXPECT_TRUE(storage.Write("/data/notifications.json", "[]").landed());
    EXPECT_FALSE(storage.refusing());
    store.full = true;
    EXPECT_FALSE(storage.Write("/data/prefs.json", "{}").landed());
    EXPECT_TRUE(storage.refusing());
    EXPECT_EQ(Stored("prefs.json"), "{}\n");
}

}  // namespace
