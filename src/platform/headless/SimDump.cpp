/*
 * Collects the state of a running game into one JSON document. BuildDump calls one SimDump
 * function for each section and stores the result under a fixed key. The preferences come from the
 * global store, while the interface section looks up a fixed list of object names in the scene, so
 * an object missing from that list does not show up in the dump.
 */
#include "platform/headless/SimDump.h"

#include <string>
#include <vector>

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

namespace {

// The names a finger can touch, as the runner's commands know them.
const std::vector<std::string>& TouchableNames() {
    // Built on the first call and shared afterwards, so the numbered names are put together only
    // once. The strings have to match the scene's object names exactly, including the space in
    // "LevelButton 0".
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {
            "Ball0", "Ball1", "Ball2", "undoButton", "moneyBag",
            // HUD
            "startButton", "challengeButton", "restartButton", "restartForceButton", "settingsButton",
            "shopButton",
            // End screens
            "claimButton", "coinText", "claimRewardedButton", "rewardedCoinText", "continueButton",
            "requestBoxGiftButton", "loseItButton", "equipButton", "bonusContinueButton",
            // Settings panel
            "soundToggle", "musicToggle", "vibrationToggle", "settingsCloseButton",
            // Shop
            "shopCloseButton", "shopTab0", "shopTab1", "shopTab2", "shopUnlockButton", "shopRewardedButton"};
        // Numbering starts at 0: shopCell0 to shopCell8 here, LevelButton 0 to LevelButton 53
        // below.
        for (int i = 0; i < 9; ++i) list.push_back("shopCell" + std::to_string(i));
        // Challenge panel
        for (int i = 0; i < 54; ++i) list.push_back("LevelButton " + std::to_string(i));
        list.push_back("challengeRewardedButton");
        list.push_back("challengeCloseButton");
        list.push_back("newPanelCloseButton");
        return list;
    }();
    return names;
}

}  // namespace

namespace SimDump {

DumpJson Game(Scene& scene) {
    return DumpJson::object();
}

DumpJson Coins(Scene& scene) {
    return nullptr;
}

DumpJson Shop(Scene& scene) {
    return DumpJson::object();
}

DumpJson Board(Scene& scene) {
    return DumpJson::object();
}

DumpJson Preferences() {
    // ToJson holds exactly what a fresh load of the saved file would give for ints and strings.
    const nlohmann::json prefs = Prefs().ToJson();
    DumpJson out = DumpJson::object();
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        // Values of other kinds, such as floats and booleans, match neither branch and are left
        // out of the dump. Integers are read back as int, so a stored value has to fit in one.
        if (it.value().is_number_integer())
            out[it.key()] = it.value().get<int>();
        else if (it.value().is_string())
            out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

DumpJson Ui(Scene& scene) {
    DumpJson out = DumpJson::object();
    // A name the scene does not find gets no key at all, which differs from an object that is
    // found but inactive: that one is listed with "active" false.
    for (const std::string& name : TouchableNames())
        if (const SceneObject* object = scene.Find(name)) out[name] = DescribeUiObject(*object);
    return out;
}

DumpJson Customer(Scene& scene) {
    return DumpJson::object();
}

DumpJson Notifications(Scene& scene) {
    return DumpJson::array();
}

DumpJson DescribeUiObject(const SceneObject& object) {
    DumpJson out = DumpJson::object();
    // Takes the parents into account: an object that is itself switched on reports false under an
    // inactive parent.
    out["active"] = object.activeInHierarchy();
    return out;
}

}  // namespace SimDump

DumpJson BuildDump(Scene& scene) {
    DumpJson dump = DumpJson::object();
    dump["game"] = SimDump::Game(scene);
    DumpJson coins = SimDump::Coins(scene);
    // A null result leaves the "coins" key out instead of writing a null, so a reader has to check
    // that the key exists.
    if (!coins.is_null()) dump["coins"] = std::move(coins);
    dump["shop"] = SimDump::Shop(scene);
    dump["board"] = SimDump::Board(scene);
    dump["prefs"] = SimDump::Preferences();
    dump["ui"] = SimDump::Ui(scene);
    dump["customer"] = SimDump::Customer(scene);
    dump["notifications"] = SimDump::Notifications(scene);
    return dump;
}
