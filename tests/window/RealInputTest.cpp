// The real window with real X input: knitshop is started as a player starts it, xdotool presses
// START and then holds the first yarn ball with the mouse, and screenshots of the screen show the
// item changing far more while the ball is held (stitches knitted) than while nothing is touched. Where the
// first ball and the button are on the screen is worked out from the same game scene built here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/SimInput.h"
#include "board/Pattern.h"
#include "core/BusSystem.h"
#include "engine/Camera.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "ports/AppData.h"
#include "ports/FrameLoop.h"
#include "ports/OutputEvents.h"
#include "scene/GameScene.h"
#include "scene/HudScene.h"

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "window/StbImageRead.h"

namespace {

// Window pixels of a reference-screen point in the 540 x 960 window.
glm::ivec2 WindowPoint(Vector2 screen) {
    return glm::ivec2(static_cast<int>(screen.x * 0.5f), 960 - static_cast<int>(screen.y * 0.5f));
}

struct Layout {
    glm::ivec2 start{0}, ball{0};
    Color startColor{0.0f};
    glm::ivec2 itemMin{100000}, itemMax{-100000};  // where the item's stitches are
    bool ok = false;
};

// The game scene as the window shows it: START's place on the menu, and after the start the first
// shown ball's place and colour.
Layout FindLayout(const std::string& dataDir = "") {
    Layout layout;
    OutputSink previous = SetOutputSink([](const OutputLine&) {});
    UseDataDir(dataDir, nullptr);
    Time::Reset();
    BusSystem::ClearAll();
    {
        Scene scene;
        BuildGameScene(scene);
        auto run = [&](float seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) Frame(scene, kFrameStep);
        };
        run(3.0f);
        SceneObject* start = scene.Find("startButton");
        if (start && start->activeInHierarchy() && start->GetComponent<UIRect>()) {
            layout.start = WindowPoint(start->GetComponent<UIRect>()->screenRect().center());
            if (const Image* face = start->GetComponent<Image>()) layout.startColor = face->drawColor();
            SimInput(scene).Click(*start);
            run(3.0f);
            const Camera* camera = scene.FindObjectOfType<Camera>();
            GameManager* game = GameManager::Instance();
            if (!camera || !game->currentPattern) return layout;
            std::vector<MeshRenderer*> stitches;
            game->currentPattern->sceneObject()->GetComponentsInChildren<MeshRenderer>(stitches);
            for (MeshRenderer* r : stitches) {
                const glm::ivec2 p = WindowPoint(Vector2(camera->WorldToScreenPoint(r->bounds().center)));
                layout.itemMin = glm::min(layout.itemMin, p - 8);
                layout.itemMax = glm::max(layout.itemMax, p + 8);
            }
            for (const char* name : {"Ball0", "Ball1", "Ball2"}) {
                SceneObject* ball = scene.Find(name);
                if (!ball || !ball->activeInHierarchy()) continue;
                const auto* renderer = ball->GetComponent<MeshRenderer>();
                if (!renderer) break;
                layout.ball = WindowPoint(Vector2(camera->WorldToScreenPoint(renderer->bounds().center)));
                layout.ok = true;
                break;
            }
        }
    }
    BusSystem::ClearAll();
    UseDataDir("", nullptr);
    SetOutputSink(std::move(previous));
    return layout;
}

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void Shell(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
}

// The colour of one pixel of a picture (black when it cannot be read).
Color PixelAt(const std::string& png, glm::ivec2 p) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &n, 3);
    Color c(0.0f, 0.0f, 0.0f, 1.0f);
    if (pixels && p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) {
        const unsigned char* q = pixels + (static_cast<size_t>(p.y) * w + p.x) * 3;
        c = Color(q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, 1.0f);
    }
    stbi_image_free(pixels);
    return c;
}

// Pixels of the item's rectangle that differ clearly between two pictures.
int ChangedPixels(const std::string& pngA, const std::string& pngB, const Layout& layout) {
    int wa = 0, ha = 0, wb = 0, hb = 0, n = 0;
    unsigned char* a = stbi_load(pngA.c_str(), &wa, &ha, &n, 3);
    unsigned char* b = stbi_load(pngB.c_str(), &wb, &hb, &n, 3);
    int count = -1;
    if (a && b && wa == wb && ha == hb) {
        count = 0;
        for (int y = std::max(layout.itemMin.y, 0); y < std::min(layout.itemMax.y, ha); ++y)
            for (int x = std::max(layout.itemMin.x, 0); x < std::min(layout.itemMax.x, wa); ++x) {
                const size_t i = (static_cast<size_t>(y) * wa + x) * 3;
                const int d =
                    std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
                if (d > 60) ++count;
            }
    }
    stbi_image_free(a);
    stbi_image_free(b);
    return count;
}

// The xdotool command that moves the mouse onto a point of the game's window.
std::string MoveTo(glm::ivec2 p) {
    return "xdotool mousemove --window $(xdotool search --sync --name 'Knit Shop' | head -n 1) " +
           std::to_string(p.x) + " " + std::to_string(p.y);
}

// Waits for START in the window (the customer walks in and asks first; a loaded machine may take its
// time), clicks it and waits for it to go. Screenshots of the screen are taken in dir.
void PressStart(const Layout& layout, const std::string& dir) {
    const std::string poll = dir + "/poll.png";
    auto startShown = [&] {
        if (std::system(("import -window root " + poll).c_str()) != 0) return false;
        return glm::length(Vector3(PixelAt(poll, layout.start)) - Vector3(layout.startColor)) < 0.15f;
    };
    bool shown = false;
    for (int i = 0; i < 60 && !(shown = startShown()); ++i) Sleep(0.5);
    ASSERT_TRUE(shown) << "START never showed in the window";
    Shell(MoveTo(layout.start) + " click 1");
    for (int i = 0; i < 20 && startShown(); ++i) Sleep(0.5);
}

TEST(RealInputTest, HoldingABallWithTheMouseKnitsTheItem) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    const Layout layout = FindLayout();
    ASSERT_TRUE(layout.ok) << "the game shows START and a ball";

    const knit_test::TempDir temp{"knit-xinput", "/tmp"};
    const std::string dir = temp.path();
    const pid_t pid = knit_test::StartProgram(KNITSHOP_PATH, {}, "", {"XDG_DATA_HOME=" + dir});
    ASSERT_NE(pid, 0);

    ASSERT_NO_FATAL_FAILURE(PressStart(layout, dir));
    Sleep(4.0);  // the board zooms onto the first item (slow machines draw fewer frames)
    // What changes on its own (idle animations), then what a hold of the ball changes.
    Shell("import -window root " + dir + "/idle.png");
    Sleep(2.5);
    Shell("import -window root " + dir + "/before.png");
    Shell(MoveTo(layout.ball) + " mousedown 1");
    Sleep(2.5);  // a dozen stitches or more, well before the item is done
    Shell("import -window root " + dir + "/during.png");
    Shell("xdotool mouseup 1");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    const int idle = ChangedPixels(dir + "/idle.png", dir + "/before.png", layout);
    const int knitted = ChangedPixels(dir + "/before.png", dir + "/during.png", layout);
    ASSERT_GE(idle, 0);
    ASSERT_GE(knitted, 0);
    ::testing::Test::RecordProperty("changedWhileIdle", idle);
    ::testing::Test::RecordProperty("changedWhileHolding", knitted);
    EXPECT_GT(knitted, idle * 2 + 1500) << "pixels of the item that changed: " << idle << " while idle, "
                                        << knitted << " while holding the ball (pictures in " << dir << ")";
    if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

// Stopped by a signal (Ctrl-C in the terminal that started it, SIGTERM from the session or a
// shutdown) in the middle of a bonus item, the game closes as when its window is closed: the coins
// still flying land, the ledger keeps what the item has paid so far, and both are saved.
TEST(RealInputTest, ASignalClosesTheGameAsItsWindowDoesAndKeepsTheCoinsInTheAir) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    const knit_test::TempDir temp{"knit-xsignal", "/tmp"};
    const std::string dir = temp.path();
    const std::string bonusSave = R"({"FirstTime": "No", "CurrentLevel": 2, "isBonusLevel": 1})";
    for (const char* save : {"/layout", "/save"}) {
        ASSERT_EQ(std::system(("mkdir -p '" + dir + save + "'").c_str()), 0);
        std::ofstream(dir + save + "/prefs.json") << bonusSave;
    }
    const Layout layout = FindLayout(dir + "/layout");
    ASSERT_TRUE(layout.ok) << "the game shows START and a ball";

    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        std::ofstream(dir + "/save/prefs.json") << bonusSave;
        std::remove((dir + "/save/ledger.jsonl").c_str());
        const std::string save = dir + "/save";
        const pid_t pid = knit_test::StartProgram(KNITSHOP_PATH, {"--data-dir", save});
        ASSERT_NE(pid, 0);
        ASSERT_NO_FATAL_FAILURE(PressStart(layout, dir));
        Sleep(4.0);  // the board zooms onto the item
        Shell(MoveTo(layout.ball) + " mousedown 1");
        Sleep(2.0);  // stitches knitted, each paying a coin that flies for 0.6 s
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        Shell("xdotool mouseup 1");
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        std::ifstream ledger(save + "/ledger.jsonl");
        std::string line;
        long long credited = 0;
        while (std::getline(ledger, line)) {
            const nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("ledger", "") == "credit")
                credited += entry.value("coins", 0);
        }
        EXPECT_GT(credited, 0) << "the bonus item's stitches so far are in the ledger";
        std::ifstream prefsFile(save + "/prefs.json");
        const nlohmann::json prefs = nlohmann::json::parse(prefsFile, nullptr, false);
        ASSERT_TRUE(prefs.is_object());
        EXPECT_EQ(prefs.value("Coins", -1), credited) << "every coin paid is in the wallet";
    }
}

// A signal the game was started with ignored (nohup ignores SIGHUP) stays ignored: closing the
// terminal does not end a game started that way.
TEST(RealInputTest, ASignalIgnoredAtTheStartStaysIgnored) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Have("xdotool")) GTEST_SKIP() << "needs xdotool";
    const knit_test::TempDir temp{"knit-xnohup", "/tmp"};
    const std::string save = temp.path();
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);  // inherited through the exec
    const pid_t pid = knit_test::StartProgram(KNITSHOP_PATH, {"--data-dir", save});
    ::sigaction(SIGHUP, &previous, nullptr);
    ASSERT_NE(pid, 0);
    Shell("timeout 60 xdotool search --sync --name 'Knit Shop' >/dev/null");
    Sleep(1.0);  // past the start, into the frame loop
    kill(pid, SIGHUP);
    Sleep(1.0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended on an ignored SIGHUP";
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The disk under the window's save stops taking saves mid-game (here the save's file cannot be
// replaced: a folder stands in its place): the next save fails, and the window says so on the HUD
// and in its title while the game plays on; once the way is clear the next save lands, the notice
// goes and the title is the plain one again. The settings' sound toggle makes the saves.
TEST(RealInputTest, AWindowWhoseSavesStartFailingSaysSoUntilOneLands) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    if (!Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xdotool and ImageMagick's import";
    const knit_test::TempDir temp{"knit-xfull", "/tmp"};
    const std::string dir = temp.path();
    const std::string save = dir + "/save";
    ASSERT_EQ(std::system(("mkdir -p '" + save + "'").c_str()), 0);
    std::ofstream(save + "/prefs.json") << R"({"FirstTime": "No", "Coins": 40})";

    // Where the settings button and, in the settings, the sound toggle are.
    glm::ivec2 settings{0}, sound{0}, noticePoint{0};
    {
        OutputSink previous = SetOutputSink([](const OutputLine&) {});
        UseDataDir("", nullptr);
        Time::Reset();
        BusSystem::ClearAll();
        {
            Scene scene;
            BuildGameScene(scene);
            Frame(scene, kFrameStep);
            auto centre = [&](const char* name) {
                SceneObject* object = scene.Find(name);
                const UIRect* rect = object ? object->GetComponent<UIRect>() : nullptr;
                return rect ? WindowPoint(rect->screenRect().center()) : glm::ivec2(0);
            };
            settings = centre("settingsButton");
            SimInput(scene).Click(*scene.Find("settingsButton"));
            for (int i = 0; i < 30; ++i) Frame(scene, kFrameStep);
            sound = centre("soundToggle");
            BuildNotice(scene, "Not saved");
            noticePoint = centre("noticeStrip");
        }
        BusSystem::ClearAll();
        SetOutputSink(std::move(previous));
    }
    ASSERT_NE(settings, glm::ivec2(0));
    ASSERT_NE(sound, glm::ivec2(0));

    const pid_t pid = knit_test::StartProgram(KNITSHOP_PATH, {"--data-dir", save}, dir + "/window.txt");
    ASSERT_NE(pid, 0);
    auto titled = [](const char* pattern) {
        return std::system(
                   ("timeout 30 xdotool search --sync --name '" + std::string(pattern) + "' >/dev/null 2>&1")
                       .c_str()) == 0;
    };
    auto click = [](glm::ivec2 p) { Shell(MoveTo(p) + " click 1"); };
    const bool opened = titled("^Knit Shop$");
    Sleep(2.0);  // the first frames
    click(settings);
    Sleep(1.0);  // the panel opens

    // The way to the save's file is blocked; a toggle now is a save that fails.
    ASSERT_EQ(std::system(
                  ("rm '" + save + "/prefs.json' && mkdir -p '" + save + "/prefs.json/in the way'").c_str()),
              0);
    click(sound);
    const bool marked = titled("^Knit Shop \\(progress not kept\\)$");
    const std::string during = dir + "/during.png";
    Shell("import -window root '" + during + "'");

    // Clear again: the next toggle's save lands.
    ASSERT_EQ(std::system(("rm -r '" + save + "/prefs.json'").c_str()), 0);
    click(sound);
    const bool plain = titled("^Knit Shop$");
    const std::string after = dir + "/after.png";
    Shell("import -window root '" + after + "'");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);

    EXPECT_TRUE(opened) << "no window titled Knit Shop";
    EXPECT_TRUE(marked) << "the title never said that progress is not kept";
    EXPECT_TRUE(plain) << "the title stayed marked after a save landed";
    // The notice's plate is drawn while the saves fail and gone after (under the settings' dimmed
    // backdrop both times, so compared with each other).
    const Color shown = PixelAt(during, noticePoint), gone = PixelAt(after, noticePoint);
    EXPECT_GT(glm::length(Vector3(shown) - Vector3(gone)), 0.1f) << "pictures in " << dir;
    std::ifstream kept(save + "/prefs.json");
    const nlohmann::json prefs = nlohmann::json::parse(kept, nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << "the save landed";
    EXPECT_EQ(prefs.value("Coins", -1), 40);
    EXPECT_EQ(prefs.value("soundOptions", -1), 0) << "switched off and on again";
    if (const char* shots = std::getenv("KNIT_TEST_SHOTS"))
        std::system(("cp '" + during + "' '" + shots + "/saves-failing.png' && cp '" + after + "' '" + shots +
                     "/saves-landing-again.png'")
                        .c_str());
    if (!::testing::Test::HasFailure()) std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
