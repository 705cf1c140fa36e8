// Once its buffers have grown, a SaveSoon (every coin's landing) allocates nothing on the calling
// thread: the store writes its text into a buffer it keeps, and the writer swaps buffers with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/FileSaveStorage.h"
#include "engine/PreferenceStore.h"
#include "engine/SaveStorage.h"
#include "support/AllocationCounter.h"
#include "support/TempDir.h"

namespace {

TEST(SaveAlloc, ASoonSaveAllocatesNothingOnTheMainThread) {
    const knit_test::TempDir temp{"knit_save_alloc"};
    const std::string dir = temp.path();
    ASSERT_FALSE(dir.empty());
    SetSaveStorage(std::make_unique<FileSaveStorage>());
    PreferenceStore store;
    store.Open(dir + "/prefs.json");
    store.SetString("ChallengeLevel", "57,-1,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
    store.SetString("NeedlesInventory", "1,0,0,1,0,0,0,0,0,0,0,0");
    store.SetString("FirstTime", "No");
    store.SetInt("CurrentLevel", 17);
    ASSERT_TRUE(store.Save());
    const std::string coins = "Coins";
    // Warm up: every buffer that goes round has held a text of this length once.
    for (int i = 0; i < 20; ++i) {
        store.SetInt(coins, 100000 + i);
        store.SaveSoon();
        if (i % 5 == 4) Storage().Flush();
    }
    Storage().Flush();

    const std::size_t before = knit_test::HeapAllocations();
    for (int i = 0; i < 400; ++i) {
        store.SetInt(coins, 200000 + i);
        store.SaveSoon();
        // Now and then the writer takes the text, as it does between the coins of a real shower.
        if (i % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    const std::size_t allocated = knit_test::HeapAllocations() - before;
    EXPECT_EQ(allocated, 0u);

    ASSERT_TRUE(store.Save());
    PreferenceStore reread;
    reread.Open(dir + "/prefs.json");
    EXPECT_EQ(reread.GetInt("Coins"), 200399);
    SetSaveStorage(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
