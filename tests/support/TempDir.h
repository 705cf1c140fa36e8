#pragma once
// A fresh directory for one test, removed with all it holds when the test is done (also what the
// test made read-only). A member of the fixture, or a local of the test:
//
//     knit_test::TempDir temp{"knit_prefs"};
//     store.Open(temp / "prefs.json");
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace knit_test {

class TempDir {
  public:
    /// A new directory named prefix_XXXXXX under base (gtest's temporary folder when empty).
    explicit TempDir(std::string_view prefix = "knit", std::string base = {}) {
        if (base.empty()) base = ::testing::TempDir();
        if (!base.empty() && base.back() != '/') base += '/';
        std::string pattern = base + std::string(prefix) + "_XXXXXX";
        if (::mkdtemp(pattern.data()))
            dir = pattern;
        else
            ADD_FAILURE() << "no temporary directory under " << base;
    }
    ~TempDir() {
        if (dir.empty()) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // What the test made unreadable or read-only goes too.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it =
                 fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory ("" when it could not be made, which the test has already been told).
    const std::string& path() const { return dir; }
    /// A path inside it.
    std::string operator/(std::string_view name) const { return dir + "/" + std::string(name); }

  private:
    std::string dir;
};

}  // namespace knit_test
