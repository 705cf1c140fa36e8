#include "app/SimDump.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/BallBehaviour.h"
#include "board/NodeMatrix.h"
#include "board/Pattern.h"
#include "engine/Animator.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "engine/ui/UIState.h"
#include "flow/Client.h"
#include "flow/CustomerController.h"
#include "flow/GameManager.h"
#include "meta/ChallengeButton.h"
#include "meta/ChallengeManager.h"
#include "meta/ShopItemPrefab.h"
#include "meta/ShopManager.h"
#include "ports/AudioSource.h"
#include "ports/LocalNotifications.h"
#include "ports/NotificationPort.h"
#include "ports/Services.h"
#include "ui/SettingsManager.h"
#include "ui/UIManager.h"

namespace {

// The play bot asks for the dump several times a second. The objects it reads are found once and
// looked for again only when the scene's tree has changed (an object created, destroyed, moved or
// given a component), so nothing that went away is ever read. When objects have only moved (a
// flying coin taken from its pool and given back, many times a second in a gold rush), the answer
// stands if it was the only one of its kind or there was none: it is still there and nothing else
// can come before it.
template <class T>
T* FindOnce(Scene& scene) {
    static uint64_t version = 0;
    static uint64_t contents = 0;
    static T* found = nullptr;
    static bool settled = false;  // at most one was found
    if (version != scene.treeVersion()) {
        if (!settled || contents != scene.contentVersion()) {
            std::vector<T*> all;
            scene.root()->GetComponentsInChildren<T>(all, true);
            found = all.empty() ? nullptr : all.front();
            settled = all.size() <= 1;
        }
        version = scene.treeVersion();
        contents = scene.contentVersion();
    }
    return found;
}

// The names a finger can touch, as the runner's commands know them.
const std::vector<std::string>& TouchableNames() {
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
            "soundToggle", "musicToggle", "vibrationToggle", "colorAssistToggle", "settingsCloseButton",
            // Shop
            "shopCloseButton", "shopTab0", "shopTab1", "shopTab2", "shopUnlockButton", "shopRewardedButton"};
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

// A manager's field as the name of the object it points at, or as the description of the
// interface element it holds; null when unset or gone. The fields are handles, so a gone target
// reads as null, also when something new now lives at its address.
DumpJson NameOf(const SceneObject* object) {
    return object ? DumpJson(object->name) : DumpJson(nullptr);
}
DumpJson NameOf(const Component* component) {
    return component ? NameOf(component->sceneObject()) : DumpJson(nullptr);
}
template <class T>
DumpJson Reference(const Ref<T>& field) {
    return NameOf(field.Get());
}

DumpJson Describe(const SceneObject* object) {
    return object ? SimDump::DescribeUiObject(*object) : DumpJson(nullptr);
}
DumpJson Describe(const Component* component) {
    return component ? Describe(component->sceneObject()) : DumpJson(nullptr);
}
template <class T>
DumpJson Element(const Ref<T>& field) {
    return Describe(field.Get());
}

template <class T>
DumpJson Elements(const std::vector<Ref<T>>& fields) {
    DumpJson list = DumpJson::array();
    for (const Ref<T>& field : fields) list.push_back(Element(field));
    return list;
}

void AddShopManagerElements(DumpJson& out, Scene& scene) {
    const ShopManager* shop = FindOnce<ShopManager>(scene);
    if (!shop) return;
    out["shopHolder"] = Element(shop->shopHolder);
    out["unlockButton"] = Element(shop->unlockButton);
    out["unlockButtonText"] = Element(shop->unlockButtonText);
    out["rewardedUnlockButton"] = Element(shop->rewardedUnlockButton);
    out["itemsGridLayout"] = Element(shop->itemsGridLayout);
    out["shopItemPrefab"] = Element(shop->shopItemPrefab);
    out["coinsText"] = Element(shop->coinsText);
    out["tabImages"] = Elements(shop->tabImages);
}

void AddUIManagerElements(DumpJson& out, Scene& scene) {
    const UIManager* ui = FindOnce<UIManager>(scene);
    if (!ui) return;
    auto component = [](const auto& field) { return Element(field); };
    // The level HUD.
    out["startButton"] = Element(ui->startButton);
    out["challengeButton"] = Element(ui->challengeButton);
    out["challengeNewImg"] = Element(ui->challengeNewImg);
    out["restartButton"] = Element(ui->restartButton);
    out["restartForceButton"] = Element(ui->restartForceButton);
    out["undoButton"] = Element(ui->undoButton);
    out["tutorialHand"] = Element(ui->tutorialHand);
    out["pBHolder"] = Element(ui->pBHolder);
    out["progressBar"] = component(ui->progressBar);
    out["finalPercentageText"] = component(ui->finalPercentageText);
    out["itemRequestContainer"] = Element(ui->itemRequestContainer);
    out["itemRequestToSpawn"] = Element(ui->itemRequestToSpawn);
    out["topBarCoinsHolder"] = component(ui->topBarCoinsHolder);
    out["topBarCoinsText"] = component(ui->topBarCoinsText);
    out["bonusStuff"] = Element(ui->bonusStuff);
    out["bonusUIStuff"] = Element(ui->bonusUIStuff);
    out["autoBonusObject"] = Element(ui->autoBonusObject);
    out["autoBonusProgressBar"] = component(ui->autoBonusProgressBar);
    out["coinBonusObject"] = Element(ui->coinBonusObject);
    // End screens and the gift box.
    out["endClientPanel"] = Element(ui->endClientPanel);
    out["endItemPanel"] = component(ui->endItemPanel);
    out["endItemText"] = Element(ui->endItemText);
    out["endItemBonusBG"] = Element(ui->endItemBonusBG);
    out["unlockItemAnimator"] = component(ui->unlockItemAnimator);
    out["completedText"] = component(ui->completedText);
    out["nextItemUnlockBg"] = component(ui->nextItemUnlockBg);
    out["nextItemUnlockIcon"] = component(ui->nextItemUnlockIcon);
    out["boxProgressText"] = component(ui->boxProgressText);
    out["boxProgressImage"] = component(ui->boxProgressImage);
    out["boxPanel"] = Element(ui->boxPanel);
    out["boxGiftIcon"] = component(ui->boxGiftIcon);
    out["boxGiftNameText"] = component(ui->boxGiftNameText);
    out["requestBoxGiftButton"] = Element(ui->requestBoxGiftButton);
    out["loseItButton"] = Element(ui->loseItButton);
    out["equipButton"] = Element(ui->equipButton);
    out["boxGiftAnimator"] = component(ui->boxGiftAnimator);
    out["skipUI"] = Element(ui->skipUI);
    out["finalTotalPercentage"] = component(ui->finalTotalPercentage);
    out["finalTotalWorldPercentage"] = component(ui->finalTotalWorldPercentage);
    out["coinHolder"] = Element(ui->coinHolder);
    out["coinText"] = component(ui->coinText);
    out["rewardedCoinText"] = component(ui->rewardedCoinText);
    out["bonusEndPanel"] = Element(ui->bonusEndPanel);
    out["bonusTextUI"] = component(ui->bonusTextUI);
    out["challengeManager"] = component(ui->challengeManager);
    // Flying coins.
    out["coinToSpawn"] = Element(ui->coinToSpawn);
    out["coinContainer"] = Element(ui->coinContainer);
    out["coinFly"] = Element(ui->coinFly);
}

void AddChallengeManagerElements(DumpJson& out, Scene& scene) {
    const ChallengeManager* challenges = FindOnce<ChallengeManager>(scene);
    if (!challenges) return;
    auto component = [](const auto& field) { return Element(field); };
    out["challengeHolder"] = Element(challenges->challengeHolder);
    // The button template's field shares its name with the HUD's challenge button, which keeps the
    // plain name; the template is listed under its owner's name.
    out["ChallengeManager.challengeButton"] = component(challenges->challengeButton);
    out["buttonHolder"] = component(challenges->buttonHolder);
    out["newChallengeHolder"] = Element(challenges->newChallengeHolder);
    out["newItem1Image"] = component(challenges->newItem1Image);
    out["newItem2Image"] = component(challenges->newItem2Image);
    out["newPanel"] = Element(challenges->newPanel);
    out["gridScroll"] = component(challenges->gridScroll);
    out["challengeRewardedButton"] = Element(challenges->challengeRewardedButton);
    // Each level button shows its best score in a text of its own: the button's entry carries it
    // while that text is switched on (unlocked and not completed).
    if (!challenges->buttonHolder) return;
    const SceneObject* holder = challenges->buttonHolder->sceneObject();
    for (int i = 0; i < holder->childCount(); ++i) {
        const SceneObject* child = holder->GetChild(i);
        const auto* button = child->GetComponent<ChallengeButton>();
        if (!button || !out.contains(child->name)) continue;
        const Text* score = button->progressText;
        if (score && score->enabled()) out[child->name]["text"] = score->text;
    }
}

// A toggle's icon also names the sprite it shows ("soundOn", "soundOff", "vibrateOn", "vibrateOff").
DumpJson Icon(const Ref<Image>& icon) {
    DumpJson out = Element(icon);
    if (out.is_object()) out["sprite"] = icon->sprite ? DumpJson(icon->sprite->name) : DumpJson(nullptr);
    return out;
}

void AddSettingsManagerElements(DumpJson& out, Scene& scene) {
    const SettingsManager* settings = FindOnce<SettingsManager>(scene);
    if (!settings) return;
    out["soundIcon"] = Icon(settings->soundIcon);
    out["musicIcon"] = Icon(settings->musicIcon);
    out["vibrateIcon"] = Icon(settings->vibrateIcon);
    out["colorAssistIcon"] = Icon(settings->colorAssistIcon);
    // The music loop is no interface element: whether it plays and at what volume.
    const AudioSource* loop = settings->loopSource;
    if (loop) {
        DumpJson music = DumpJson::object();
        music["active"] = loop->isActiveAndEnabled();
        music["playing"] = loop->isPlaying();
        music["volume"] = loop->volume();
        out["loopSource"] = std::move(music);
    } else {
        out["loopSource"] = nullptr;
    }
}

DumpJson Vector(Vector2 v) {
    return DumpJson::array({v.x, v.y});
}

}  // namespace

namespace SimDump {

SceneObject* FindNamed(Scene& scene, const std::string& name) {
    struct Found {
        SceneObject* object;
        bool settled;  // the only one of its name, or none
    };
    static uint64_t version = 0;
    static uint64_t contents = 0;
    static std::unordered_map<std::string, Found> found;
    if (version != scene.treeVersion()) {
        // As FindOnce: after moves alone, an answer that was the only one (or none) stands.
        if (contents != scene.contentVersion())
            found.clear();
        else
            for (auto it = found.begin(); it != found.end();)
                it = it->second.settled ? std::next(it) : found.erase(it);
        version = scene.treeVersion();
        contents = scene.contentVersion();
    }
    auto it = found.find(name);
    // A renamed object is looked for again.
    if (it != found.end() && (!it->second.object || it->second.object->name == name))
        return it->second.object;
    bool onlyOne = false;
    SceneObject* object = scene.Find(name, &onlyOne);
    found[name] = {object, !object || onlyOne};
    return object;
}

DumpJson Game(Scene& scene, bool few) {
    // The scene's own manager only: the dump must not create one as Instance() would.
    GameManager* game = FindOnce<GameManager>(scene);
    if (!game) return DumpJson::object();
    DumpJson out = DumpJson::object();
    if (few) {
        // What the play bot reads on every look, without building the rest.
        out["isPlaying"] = game->isPlaying;
        out["isPaused"] = game->isPaused;
        out["currentLevel"] = game->currentLevel;
        out["currentBonusLevel"] = game->currentBonusLevel;
        out["currentLevelResult"] = game->currentLevelResult;
        out["isBonusLevel"] = game->isBonusLevel;
        out["isAutoLevel"] = game->isAutoLevel;
        return out;
    }
    out["currentPattern"] = Reference(game->currentPattern);
    out["endGameLoseContainer"] = Reference(game->endGameLoseContainer);
    out["endGameWinContainer"] = Reference(game->endGameWinContainer);
    out["isPlaying"] = game->isPlaying;
    out["isPaused"] = game->isPaused;
    out["cameraAnimator"] = Reference(game->cameraAnimator);
    out["currentLevel"] = game->currentLevel;
    out["currentBonusLevel"] = game->currentBonusLevel;
    out["currentClientItem"] = game->currentClientItem;
    out["currentSelectedColor"] = game->currentSelectedColor;
    out["isFirstTime"] = game->isFirstTime;
    out["currentAnalyticsLevel"] = game->currentAnalyticsLevel;
    out["currentLevelResult"] = game->currentLevelResult;
    out["currentClientPercentage"] = game->currentClientPercentage;
    out["challengeLevels"] = game->challengeLevels;
    out["challengeLevelsToUnlock"] = game->challengeLevelsToUnlock;
    out["autoPowerupPosition"] = Vector(game->autoPowerupPosition);
    out["isChallengeLevel"] = game->isChallengeLevel;
    out["challengeLevelSelected"] = game->challengeLevelSelected;
    out["isBonusLevel"] = game->isBonusLevel;
    out["isAutoLevel"] = game->isAutoLevel;
    out["nodeGO"] = Reference(game->nodeGO);
    // The pool itself is not state a script reads: whether it was built.
    out["nodeGOPrefabObjectPool"] = game->nodeGOPrefabObjectPool != nullptr;
    out["canVibrate"] = game->canVibrate;
    out["colorAssist"] = game->colorAssist;
    out["isGoldRush"] = game->isGoldRush;
    out["giftBoxInterval"] = game->giftBoxInterval;
    out["goldRushStreakTrigger"] = game->goldRushStreakTrigger;
    out["goldRushDuration"] = game->goldRushDuration;
    out["correctNodesStreak"] = game->correctNodesStreak;
    return out;
}

DumpJson Coins(Scene& scene) {
    const ShopManager* shop = FindOnce<ShopManager>(scene);
    if (!shop) return nullptr;
    return shop->coins;
}

DumpJson Shop(Scene& scene) {
    const ShopManager* shop = FindOnce<ShopManager>(scene);
    if (!shop) return DumpJson::object();
    DumpJson out = DumpJson::object();
    out["selectedNeedle"] = shop->selectedNeedle;
    out["selectedPattern"] = shop->selectedPattern;
    out["selectedBackground"] = shop->selectedBackground;
    out["unlockedNeedles"] = shop->unlockedNeedles;
    out["unlockedPatterns"] = shop->unlockedPatterns;
    out["unlockedBackgrounds"] = shop->unlockedBackgrounds;
    out["currentGrid"] = shop->currentGrid;
    return out;
}

void Buttons(Scene& scene, const std::vector<std::string>& names,
             std::vector<SimDriver::ButtonState>& states) {
    states.assign(names.size(), SimDriver::ButtonState{});
    for (size_t i = 0; i < names.size(); ++i) {
        const SceneObject* object = FindNamed(scene, names[i]);
        if (!object) continue;
        const UITouchState touch = TouchStateOf(*object);
        states[i].shown = touch.active;
        states[i].tappable = touch.active && (!touch.hasButton || touch.interactable);
    }
}

void Glance(Scene& scene, SimDriver::Glance& glance) {
    // Every field afresh; the list of balls keeps its room.
    std::vector<SimDriver::Glance::Ball> balls = std::move(glance.balls);
    balls.clear();
    glance = SimDriver::Glance{};
    glance.balls = std::move(balls);
    if (const GameManager* game = FindOnce<GameManager>(scene)) {
        glance.game = true;
        glance.isPlaying = game->isPlaying;
        glance.isPaused = game->isPaused;
        glance.isBonusLevel = game->isBonusLevel;
        glance.isAutoLevel = game->isAutoLevel;
        glance.currentLevel = game->currentLevel;
        glance.currentBonusLevel = game->currentBonusLevel;
        glance.currentLevelResult = game->currentLevelResult;
    }
    const Pattern* board = FindOnce<Pattern>(scene);
    const NodeMatrix* engine = FindOnce<NodeMatrix>(scene);
    if (engine) {
        glance.currentNode = engine->currentNode;
        glance.cursorRow = engine->currentX;
    }
    if (board) {
        glance.totalNodes = board->GetTotalNodes();
        for (const BallBehaviour* ball : board->balls)
            if (ball) glance.balls.push_back({ball->sceneObject()->activeInHierarchy(), ball->myIndex});
    }
}

void Grids(Scene& scene, std::vector<std::vector<int>>& target, std::vector<std::vector<int>>& placed) {
    const Pattern* board = FindOnce<Pattern>(scene);
    const NodeMatrix* engine = FindOnce<NodeMatrix>(scene);
    if (board)
        target = board->GetMatrixPattern();
    else
        target.clear();
    if (engine)
        placed = engine->gridOfBallIndex;
    else
        placed.clear();
}

DumpJson Board(Scene& scene, bool withGrids) {
    const Pattern* board = FindOnce<Pattern>(scene);
    const NodeMatrix* engine = FindOnce<NodeMatrix>(scene);
    DumpJson out = DumpJson::object();
    if (board && withGrids) out["target"] = board->GetMatrixPattern();
    if (engine) {
        if (withGrids) out["placed"] = engine->gridOfBallIndex;
        out["currentNode"] = engine->currentNode;
    }
    if (board) out["totalNodes"] = board->GetTotalNodes();
    if (engine) out["cursor"] = DumpJson::array({engine->currentX, engine->currentY});
    if (board) {
        DumpJson balls = DumpJson::array();
        for (const BallBehaviour* ball : board->balls) {
            if (!ball) continue;
            DumpJson entry = DumpJson::object();
            entry["active"] = ball->sceneObject()->activeInHierarchy();
            // myIndex is the colour number the ball carries (ball k: k + 1).
            entry["colorNumber"] = ball->myIndex;
            balls.push_back(std::move(entry));
        }
        out["balls"] = std::move(balls);
    }
    return out;
}

DumpJson Preferences() {
    // ToJson holds exactly what a fresh load of the saved file would give for ints and strings.
    const nlohmann::json prefs = Prefs().ToJson();
    DumpJson out = DumpJson::object();
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        if (it.value().is_number_integer())
            out[it.key()] = it.value().get<int>();
        else if (it.value().is_string())
            out[it.key()] = it.value().get<std::string>();
    }
    return out;
}

DumpJson Ui(Scene& scene) {
    DumpJson out = DumpJson::object();
    for (const std::string& name : TouchableNames())
        if (const SceneObject* object = SimDump::FindNamed(scene, name))
            out[name] = DescribeUiObject(*object);
    // The HUD's line about the run as a whole (BuildNotice), in a run that has one.
    if (const SceneObject* notice = SimDump::FindNamed(scene, "noticeText"))
        out["noticeText"] = DescribeUiObject(*notice);
    // The interface managers' scene references, by their field names (null when unset). UIManager,
    // ChallengeManager and SettingsManager add theirs here as they exist.
    AddShopManagerElements(out, scene);
    AddUIManagerElements(out, scene);
    AddChallengeManagerElements(out, scene);
    AddSettingsManagerElements(out, scene);
    return out;
}

DumpJson Customer(Scene& scene) {
    const CustomerController* customers = FindOnce<CustomerController>(scene);
    if (!customers) return DumpJson::object();
    DumpJson out = DumpJson::object();
    out["index"] = customers->currentCustomer;
    out["state"] = ClientStateName(customers->currentState);
    const int index = customers->currentCustomer;
    if (index >= 0 && index < static_cast<int>(customers->clientList.size())) {
        const Client* client = customers->clientList[static_cast<size_t>(index)];
        if (client) out["expression"] = ClientExpressionName(client->expression());
    }
    return out;
}

DumpJson Notifications(Scene& scene) {
    LocalNotifications* notifications = InstalledLocalServices().notifications;
    if (!notifications) return DumpJson::array();
    return notifications->PendingJson();
}

DumpJson DescribeUiObject(const SceneObject& object) {
    // The toolkit's description has its keys sorted; the dump keeps them in that order.
    return DescribeUI(object);
}

}  // namespace SimDump

DumpJson BuildDump(Scene& scene) {
    DumpJson dump = DumpJson::object();
    dump["game"] = SimDump::Game(scene);
    DumpJson coins = SimDump::Coins(scene);
    if (!coins.is_null()) dump["coins"] = std::move(coins);
    dump["shop"] = SimDump::Shop(scene);
    dump["board"] = SimDump::Board(scene);
    dump["prefs"] = SimDump::Preferences();
    dump["ui"] = SimDump::Ui(scene);
    dump["customer"] = SimDump::Customer(scene);
    dump["notifications"] = SimDump::Notifications(scene);
    return dump;
}
