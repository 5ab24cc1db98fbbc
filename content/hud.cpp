#include "content/hud.h"

#include <array>
#include <functional>
#include <string>
#include <utility>

#include "content/casebook_screen.h"
#include "content/settings_panel.h"
#include "content/ui_parts.h"
#include "dialogue/DialogueUI.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/ui/controls.h"
#include "engine/ui/focus.h"
#include "game/Casebook.h"
#include "game/Game.h"
#include "game/Items.h"
#include "player/HitFeel.h"
#include "player/Inventory.h"
#include "player/PlayerController.h"
#include "ui/GameOverScript.h"
#include "ui/CityMapPage.h"
#include "ui/PausePanel.h"
#include "ui/SettingsPanel.h"
#include "ui/StorryUIScript.h"
#include "ui/UIControllStript.h"
#include "ui/UsePrompt.h"
#include "ui/fpsScript.h"

namespace tolvane {
namespace {

using eng::Anchor;
using eng::UiRect;

// The on-screen buttons that stand for keys hold the key while pressed, so
// they take the same way through the player's controls as the keyboard
// (the gates of a dialogue, the end screen, the open inventory).
void holdsKey(eng::World& w, eng::UiButton& button, const std::string& key) {
    button.onPress = [&w, key] {
        if (auto* input = w.system<eng::Input>()) input->keyDown(key);
    };
    button.onRelease = [&w, key] {
        if (auto* input = w.system<eng::Input>()) input->keyUp(key);
    };
}

eng::UiButton& button(eng::World& w, const char* name, eng::Object* parent, UiRect rect, const char* picture) {
    auto& b = w.createObject(name, parent).addComponent<eng::UiButton>();
    b.rect = rect;
    b.picture = picture;
    return b;
}

// Top left: one heart of three, by the player's health.
void buildHealth(eng::World& w, PlayerController& pc) {
    eng::Object& plate = image(w, "Health", nullptr, {Anchor::TopLeft, {24.f, 20.f}, {84.f, 84.f}}, "circle", false);
    const UiRect heart{Anchor::Center, {0.f, 2.f}, {60.f, 60.f}};
    pc.HPFull = &image(w, "HPFull", &plate, heart, "hp_full", false);
    pc.HPHalf = &image(w, "HPHalf", &plate, heart, "hp_half", false);
    pc.HPempty = &image(w, "HPempty", &plate, heart, "hp_empty", false);
}

// A hit's flash, shake and grunt, and the half heart it knocks off the
// health plate, drawn over the icons.
void buildHitFeel(eng::World& w, PlayerController& pc) {
    eng::Object& feel = w.createObject("HitFeel");
    auto& hf = feel.addComponent<HitFeel>();
    hf.m_audio = &feel.addComponent<eng::AudioSource>();
    if (auto* audio = w.system<eng::AudioSystem>()) hf.ClipGrunt = audio->clip("grunt");
    if (pc.HPFull && pc.HPFull->parent()) {
        const UiRect heart = pc.HPFull->getComponent<eng::UiImage>()->rect;
        eng::Object& piece = image(w, "HeartPiece", pc.HPFull->parent(), heart, "heart_piece_right", false);
        piece.setActive(false);
        hf.heartPiece = piece.getComponent<eng::UiImage>();
    }
}

// Bottom right: the gun (shown while there are bullets, a click fires) and
// the action button beside it.
void buildActionButtons(eng::World& w, PlayerController& pc) {
    auto& gun = button(w, "GunButtom", nullptr, {Anchor::BottomRight, {-30.f, -30.f}, {112.f, 112.f}}, "gun");
    PlayerController* target = &pc;
    gun.onClick = [target] { target->Fire(); };
    // The count comes first among the children: it is the label the player sets.
    label(w, "Count", gun.object(), {Anchor::BottomRight, {-10.f, -6.f}, {40.f, 30.f}}, "0", 26.f,
          Anchor::BottomRight)
        .style = eng::FontStyle::Bold;
    image(w, "Bullet", &gun.object(), {Anchor::BottomLeft, {12.f, -8.f}, {24.f, 30.f}}, "bullet", false);
    gun.object().setActive(false);
    pc.GunButtom = &gun.object();

    holdsKey(w, button(w, "ActionButton", nullptr, {Anchor::BottomRight, {-160.f, -36.f}, {96.f, 96.f}}, "hand"), "F");
}

// Beside what the action key would act on: the key and the act, on a small
// dark plate that lets presses through. Placed each frame by UsePrompt.
void buildUsePrompt(eng::World& w, PlayerController& pc) {
    eng::Object& root = w.createObject("UsePrompt");
    auto& prompt = root.addComponent<UsePrompt>();
    prompt.player = &pc;
    eng::Object& plate = image(w, "UsePromptPanel", &root, {Anchor::TopLeft, {0.f, 0.f}, {120.f, 40.f}}, "panel", false);
    auto& text = label(w, "UsePromptText", plate, {Anchor::Stretch, {4.f, 2.f}, {1.f, 1.f}}, "", 22.f);
    text.style = eng::FontStyle::Bold;
    text.color = kBrassText;
    plate.setActive(false);
    prompt.panel = &plate;
    prompt.text = &text;
}

// The pictures of the item icons, by Items value.
constexpr std::array<const char*, 6> kItemPictures = {"healthpack", "box", "notepad", "money", "vinyl", "evidence"};

// Top right: the satchel that opens and closes the panel, and the panel of
// slots left of it, one for every entry the item list can hold. A slot is a button for its number key; the icons
// lie over the slots and let presses through to them.
void buildInventory(eng::World& w, PlayerController& pc) {
    eng::Object& root = w.createObject("Inventory");
    auto& inv = root.addComponent<Inventory>();
    inv.Player = &pc.object();
    pc.Inventory = &inv;

    const UiRect satchel{Anchor::TopRight, {-24.f, 20.f}, {84.f, 84.f}};
    auto& closed = button(w, "DeactiveInv", &root, satchel, "satchel");
    closed.labelColor = {1.f, 1.f, 1.f, 1.f};  // the satchel in its own leather, not in brass
    holdsKey(w, closed, "I");
    inv.DeactiveInv = &closed.object();
    auto& open = button(w, "ActiveInv", &root, satchel, "satchel_open");
    open.labelColor = closed.labelColor;
    holdsKey(w, open, "I");
    open.object().setActive(false);
    inv.ActiveInv = &open.object();

    // The slots' key numbers stand in a strip of their own above the slots,
    // where no icon reaches.
    constexpr float kSlot = 80.f, kGap = 10.f, kPad = 18.f, kNumbers = 20.f;
    const float width = 2.f * kPad + Inventory::kSlots * kSlot + (Inventory::kSlots - 1) * kGap;
    eng::Object* panel = &image(w, "InvPanel", &root, {Anchor::TopRight, {-120.f, 14.f}, {width, kSlot + 2.f * kPad + kNumbers}},
                                "panel");
    panel->setActive(false);
    inv.InvPanel = panel;

    auto slotRect = [&](int i) {
        return UiRect{Anchor::Left, {kPad + static_cast<float>(i) * (kSlot + kGap), kNumbers * 0.5f}, {kSlot, kSlot}};
    };
    for (int i = 0; i < Inventory::kSlots; ++i) {
        const std::string key = std::to_string(i + 1);
        auto& slot = button(w, ("Slot" + key).c_str(), panel, slotRect(i), "");
        slot.color = {0.16f, 0.12f, 0.09f, 0.55f};
        holdsKey(w, slot, key);
        slot.object().setActive(false);
        inv.slots.push_back(&slot.object());
    }
    for (size_t kind = 0; kind < kItemPictures.size(); ++kind) {
        eng::Object* icon = &image(w, kItemPictures[kind], panel, slotRect(0), kItemPictures[kind], false);
        const auto item = static_cast<Items>(kind);
        if (item == Items::Notepad || item == Items::Money)
            label(w, "Count", *icon, {Anchor::BottomRight, {-8.f, -4.f}, {36.f, 28.f}}, "", 24.f, Anchor::BottomRight)
                .style = eng::FontStyle::Bold;
        icon->setActive(false);
        inv.Items.push_back(icon);
    }
    // The slots' key numbers come last, so that they draw over everything in the panel.
    for (int i = 0; i < Inventory::kSlots; ++i) {
        const UiRect rect = slotRect(i);
        auto& number = label(w, "Key", *panel, {Anchor::TopLeft, {rect.offset.x, kPad - 4.f}, {kSlot, kNumbers + 2.f}},
                             std::to_string(i + 1), 17.f);
        number.style = eng::FontStyle::Bold;
        number.color = kBrassText;
    }
}

// The notice of an item that cannot be used now, on the left between the
// home buttons and the walking buttons: the fixed camera never shows the
// room's floor there, so the notice never hides the detective, and it stays
// clear of the open satchel along the top.
void buildNotice(eng::World& w, DialogueUI& ui) {
    eng::Object* notice = &image(w, "NotUsableDisplay", nullptr, {Anchor::Left, {20.f, -40.f}, {250.f, 150.f}}, "panel");
    auto& text = label(w, "NotUsableText", *notice, {Anchor::Top, {0.f, 22.f}, {226.f, 44.f}}, "NOT POSSIBLE", 26.f);
    text.style = eng::FontStyle::Bold;
    DialogueUI* target = &ui;
    auto& ok = w.createObject("NotUsableOk", notice).addComponent<eng::UiButton>();
    ok.rect = {Anchor::Bottom, {0.f, -20.f}, {96.f, 52.f}};
    ok.label = "OK";
    ok.onClick = [target] { target->NotPossibleHide(); };
    notice->setActive(false);
    ui.NotUsableDisplay = notice;
    ui.NotUsableText = &text.object();
}

// Along the bottom, over the walking and firing controls, which rest during a
// talk: the detective on the left, the character on the right, the bubble
// with the typed line between them, and in its place while choosing the
// four answers, numbered for the keys that pick them.
void buildDialoguePanel(eng::World& w, PlayerController& pc) {
    auto& ui = w.createObject("DialogueUI").addComponent<DialogueUI>();
    pc.dialogueUI = &ui;
    DialogueUI* target = &ui;
    eng::Object* background =
        &image(w, "BGPanel", &ui.object(), {Anchor::Bottom, {0.f, -12.f}, {1240.f, 272.f}}, "panel");
    ui.BGPanel = background;
    // Solid under the house panel: the resting controls must not show through.
    background->getComponent<eng::UiImage>()->color = {0.07f, 0.055f, 0.045f, 1.f};
    image(w, "Frame", background, {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}}, "panel", false);

    constexpr float kPortrait = 212.f;
    ui.PlayerIcon = &image(w, "PlayerIcon", background, {Anchor::Left, {26.f, 0.f}, {kPortrait, kPortrait}},
                           "portrait", false);
    ui.NPCIcon = &image(w, "NPCIcon", background, {Anchor::Right, {-26.f, 0.f}, {kPortrait, kPortrait}},
                        "portrait_npc", false);
    // A name plate over the foot of each portrait, shown with it: who speaks.
    auto namePlate = [&](eng::Object& portrait, const char* name) -> eng::UiText& {
        eng::Object& plate = image(w, "NamePlate", &portrait, {Anchor::Bottom, {0.f, 12.f}, {228.f, 40.f}},
                                  "panel", false);
        auto& text = label(w, "SpeakerName", plate, {Anchor::Stretch, {10.f, 2.f}, {1.f, 1.f}}, name, 17.f);
        text.style = eng::FontStyle::Bold;
        text.color = kBrassText;
        return text;
    };
    namePlate(*ui.PlayerIcon, Casebook::kDetective.data());  // a literal: ends in a zero
    ui.NPCName = &namePlate(*ui.NPCIcon, "");

    eng::Object* bubble =
        &image(w, "PlayerBubble", background, {Anchor::Center, {0.f, 0.f}, {748.f, 240.f}}, "bubble", false);
    ui.PlayerBubble = bubble;
    auto& text = w.createObject("DialogueText", bubble).addComponent<eng::UiRichText>();
    text.rect = {Anchor::Stretch, {58.f, 24.f}, {1.f, 1.f}};
    text.fontSize = 24.f;
    text.alignment = Anchor::TopLeft;
    text.wrap = true;
    ui.DialogueText = &text;
    auto& next = button(w, "DialogueContinue", bubble, {Anchor::BottomRight, {-44.f, 4.f}, {132.f, 38.f}}, "");
    next.label = "SPACE \u203A";
    next.fontSize = 18.f;
    next.onClick = [target] { target->DisplayNextSentence(); };

    // The answers' own labels come first on the panel: the four the panel fills.
    eng::Object& select = w.createObject("SelectPanel", background);
    ui.SelectPanel = &select;
    constexpr float kChoiceW = 566.f, kChoiceH = 104.f, kGapX = 28.f, kGapY = 16.f;
    constexpr float kLeft = (1240.f - 2.f * kChoiceW - kGapX) * 0.5f, kTop = (272.f - 2.f * kChoiceH - kGapY) * 0.5f;
    constexpr float kBadge = 52.f, kBadgeInset = 16.f;
    auto choiceOffset = [&](int i) {
        return eng::Vec2{kLeft + static_cast<float>(i % 2) * (kChoiceW + kGapX),
                         kTop + static_cast<float>(i / 2) * (kChoiceH + kGapY)};
    };
    for (int i = 0; i < 4; ++i) {
        auto& choice = button(w, ("Choice" + std::to_string(i + 1)).c_str(), &select,
                              {Anchor::TopLeft, choiceOffset(i), {kChoiceW, kChoiceH}}, "");
        choice.onClick = [target, i] { target->SelectedChoice(i); };
        image(w, "Badge", &choice.object(), {Anchor::Left, {kBadgeInset, 0.f}, {kBadge, kBadge}}, "circle", false);
        auto& answer = label(w, "Answer", choice.object(),
                             {Anchor::Stretch, {kBadgeInset + kBadge + 16.f, 10.f}, {1.f, 1.f}}, "", 21.f, Anchor::Left);
        answer.wrap = true;
        answer.color = {0.94f, 0.88f, 0.74f, 1.f};
    }
    // The arrows or W / S move the menus' brass outline over the answers and E
    // takes the outlined one; Return and Space stay out of a choice.
    select.addComponent<eng::UiFocusGroup>().pressKeys = {"E"};
    for (int i = 0; i < 4; ++i) {
        const eng::Vec2 at = choiceOffset(i) + eng::Vec2{kBadgeInset, (kChoiceH - kBadge) * 0.5f};
        auto& number = label(w, "Key", select, {Anchor::TopLeft, at + eng::Vec2{0.f, 3.f}, {kBadge, kBadge}},
                             std::to_string(i + 1), 30.f);
        number.style = eng::FontStyle::Bold;
        number.color = kBrassText;
    }

    auto& debug = label(w, "debugText", ui.object(), {Anchor::TopLeft, {24.f, 120.f}, {400.f, 30.f}}, "", 18.f,
                        Anchor::TopLeft);
    debug.object().setActive(false);  // a diagnostic, not for the player
    ui.debugText = &debug;

    for (eng::Object* part : {ui.PlayerIcon.get(), ui.NPCIcon.get(), bubble, &select, background}) part->setActive(false);
    buildNotice(w, ui);
}

// The HUD's controller, with the end screen's sound.
UIControllStript& buildController(eng::World& w) {
    eng::Object& hud = w.createObject("HUD");
    auto& controller = hud.addComponent<UIControllStript>();
    auto& sting = hud.addComponent<eng::AudioSource>();
    if (auto* audio = w.system<eng::AudioSystem>()) sting.setClip(audio->clip("sting_end"));
    controller.game = w.findObjectOfType<Game>();
    // The walking buttons are the scene's, built before the HUD.
    controller.PlayerMovementOnScreenBTN = w.find("MovementButtons");
    return controller;
}

// Top left beside the health: home (save and back to the menu) and the
// switch of the walking buttons. The keyboard layout's own row, never
// selected, names the key instead.
void buildHomeButtons(eng::World& w, UIControllStript& controller) {
    UIControllStript* target = &controller;
    eng::Object& touch = w.createObject("MobileUIButton");
    auto& home = button(w, "HomeButton", &touch, {Anchor::TopLeft, {124.f, 26.f}, {72.f, 72.f}}, "home");
    home.onClick = [target] { target->HomeScene(); };
    auto& toggle = button(w, "UIButtonMovement", &touch, {Anchor::TopLeft, {208.f, 26.f}, {72.f, 72.f}},
                          controller.KeyboardSp.c_str());
    toggle.onClick = [target] { target->toggleOnScreenButton(); };
    // The pause for touch play: the same way as the key.
    holdsKey(w, button(w, "PauseButton", &touch, {Anchor::TopLeft, {292.f, 26.f}, {72.f, 72.f}}, "pause"), "P");
    // The casebook for touch play, as J opens it.
    holdsKey(w, button(w, "CasebookButton", &touch, {Anchor::TopLeft, {376.f, 26.f}, {72.f, 72.f}}, "casebook"), "J");
    controller.mobileUIButton = &touch;
    controller.UIButtonMovement = &toggle.object();

    eng::Object& keys = w.createObject("PCUIButton");
    auto& esc = button(w, "HomeKey", &keys, {Anchor::TopLeft, {124.f, 38.f}, {150.f, 48.f}}, "");
    esc.label = "ESC  MENU";
    esc.fontSize = 20.f;
    esc.onClick = [target] { target->HomeScene(); };
    keys.setActive(false);
    controller.PCUIButton = &keys;
}

// A screen over the game that a click anywhere passes on: a dark fade, and
// the click taker above it on the same object.
eng::Object& clickScreen(eng::World& w, const char* name, std::function<void()> onClick) {
    eng::Object& screen = w.createObject(name);
    screen.addComponent<eng::UiCanvas>().sortOrder = 8;
    auto& fade = screen.addComponent<eng::UiImage>();
    fade.rect = {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}};
    fade.picture = "fade";
    fade.color = {1.f, 1.f, 1.f, 0.92f};
    auto& next = screen.addComponent<eng::UiButton>();
    next.rect = {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}};
    next.color = {0.f, 0.f, 0.f, 0.f};
    next.onClick = std::move(onClick);
    return screen;
}

constexpr eng::Color kInk{0.17f, 0.11f, 0.07f, 1.f};

// The story: a typed letter on old paper, stamped, over the darkened street.
void buildStoryScreen(eng::World& w, UIControllStript& controller) {
    UIControllStript* target = &controller;
    eng::Object& screen = clickScreen(w, "StoryScreen", [target] { target->StoryScip(); });
    auto& story = screen.addComponent<StorryUIScript>();

    eng::Object& paper = image(w, "Paper", &screen, {Anchor::Center, {0.f, -22.f}, {960.f, 520.f}}, "plain", false);
    paper.getComponent<eng::UiImage>()->color = {0.86f, 0.79f, 0.62f, 1.f};
    image(w, "Edge", &paper, {Anchor::Stretch, {10.f, 10.f}, {1.f, 1.f}}, "frame", false)
        .getComponent<eng::UiImage>()
        ->color = {0.42f, 0.3f, 0.18f, 0.7f};
    auto& stamp = label(w, "Stamp", paper, {Anchor::TopRight, {-54.f, 30.f}, {300.f, 40.f}}, "CONFIDENTIAL", 26.f,
                        Anchor::Right);
    stamp.style = eng::FontStyle::Bold;
    stamp.color = {0.62f, 0.14f, 0.1f, 0.85f};

    auto& text = w.createObject("StoryText", &paper).addComponent<eng::UiRichText>();
    text.rect = {Anchor::Stretch, {62.f, 84.f}, {1.f, 1.f}};
    text.fontSize = 25.f;
    text.alignment = Anchor::TopLeft;
    text.wrap = true;
    text.color = kInk;
    story.text = &text;

    screen.setActive(false);
    controller.storyScreen = &screen;
}

struct TutorialRow {
    const char* picture;  // the touch button
    const char* keys;
    const char* does;
};
constexpr TutorialRow kTutorialRows[] = {
    {"arrow_up", "W A S D / ARROWS", "WALK"},
    {"hand", "F / RETURN", "PICK UP, OPEN, TALK"},
    {"satchel", "I, 1 - 7", "THE SATCHEL AND ITS ITEMS"},
    {"gun", "SPACE", "FIRE; THE NEXT LINE OF A TALK"},
    {"home", "ESC", "SAVE AND BACK TO THE MENU"},
    {"keyboard", "", "SHOW OR HIDE THE WALKING BUTTONS"},
};

// The rows of the controls: with the touch buttons beside their keys, or the
// keys alone (the keyboard layout, never selected).
eng::Object& tutorialRows(eng::World& w, const char* name, eng::Object& panel, bool touch) {
    eng::Object& rows = w.createObject(name, &panel);
    constexpr float kTop = 104.f, kRow = 58.f;
    float y = kTop;
    for (const TutorialRow& row : kTutorialRows) {
        if (!touch && !*row.keys) continue;
        if (touch) image(w, "Icon", &rows, {Anchor::TopLeft, {92.f, y + 4.f}, {48.f, 48.f}}, row.picture, false);
        auto& keys = label(w, "Keys", rows, {Anchor::TopLeft, {170.f, y}, {300.f, 56.f}}, row.keys, 24.f, Anchor::Left);
        keys.style = eng::FontStyle::Bold;
        keys.color = kBrassText;
        label(w, "Does", rows, {Anchor::TopLeft, {480.f, y}, {520.f, 56.f}}, row.does, 22.f, Anchor::Left);
        y += kRow;
    }
    return rows;
}

// The tutorial: the controls, touch and keys side by side, and the note on
// the single save slot.
void buildTutorial(eng::World& w, UIControllStript& controller) {
    UIControllStript* target = &controller;
    eng::Object& screen = clickScreen(w, "TutScreen", [target] { target->HideTut(); });
    eng::Object& panel = image(w, "TutPanel", &screen, {Anchor::Center, {0.f, -18.f}, {1060.f, 610.f}}, "panel", false);
    auto& headline = label(w, "TutHeadline", panel, {Anchor::Top, {0.f, 30.f}, {900.f, 56.f}}, "HOW TO PLAY", 40.f);
    headline.style = eng::FontStyle::Bold;
    headline.color = kBrassText;

    controller.MobielTuTBackGround = &tutorialRows(w, "MobielTuTBackGround", panel, true);
    controller.PCtutBackGround = &tutorialRows(w, "PCtutBackGround", panel, false);
    controller.PCtutBackGround->setActive(false);

    auto& save = label(w, "SaveText", panel, {Anchor::Bottom, {0.f, -34.f}, {940.f, 96.f}}, "", 19.f);
    save.wrap = true;
    save.style = eng::FontStyle::Italic;
    controller.SaveText = &save;

    screen.setActive(false);
    controller.tutScreen = &screen;
}

// The blinking prompt, over the story and the tutorial alike.
void buildPrompt(eng::World& w, UIControllStript& controller) {
    eng::Object& layer = w.createObject("PressToPlay");
    layer.addComponent<eng::UiCanvas>().sortOrder = 12;
    auto& prompt = label(w, "PressToPlayText", layer, {Anchor::Bottom, {0.f, -22.f}, {900.f, 40.f}},
                         "TAP OR PRESS SPACE TO CONTINUE", 24.f);
    prompt.style = eng::FontStyle::Italic;
    prompt.color = kBrassText;
    prompt.object().setActive(false);
    controller.pressToPlayText = &prompt;
}

// The pause over everything: a dark fade that takes every press meant for the
// game, the panel of four buttons on it, and the menu's settings panel above
// both. The controller's own object stays shown, to hear P.
void buildPause(eng::World& w, UIControllStript& controller) {
    eng::Object& root = w.createObject("Pause");
    auto& pause = root.addComponent<PausePanel>();
    pause.hud = &controller;
    PausePanel* target = &pause;

    eng::Object& screen = w.createObject("PauseScreen", &root);
    screen.addComponent<eng::UiCanvas>().sortOrder = 14;
    // Holds the keys while a page over the panel is up, so that no panel of
    // the game behind takes them; Escape there goes back.
    screen.addComponent<eng::UiFocusGroup>().onCancel = [target] { target->Back(); };
    eng::Object& fade = image(w, "PauseFade", &screen, {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}}, "fade");
    fade.getComponent<eng::UiImage>()->color = {1.f, 1.f, 1.f, 0.8f};

    eng::Object& panel = image(w, "PausePanel", &screen, {Anchor::Center, {0.f, 0.f}, {460.f, 388.f}}, "panel");
    auto& title = label(w, "Title", panel, {Anchor::Top, {0.f, 28.f}, {400.f, 56.f}}, "PAUSED", 40.f);
    title.style = eng::FontStyle::Bold;
    title.color = kBrassText;
    struct Entry {
        const char* name;
        const char* text;
        void (PausePanel::*action)();
    };
    constexpr Entry kEntries[] = {{"Resume", "RESUME", &PausePanel::Resume},
                                  {"Settings", "SETTINGS", &PausePanel::ShowSettings},
                                  {"HowToPlay", "HOW TO PLAY", &PausePanel::ShowHowToPlay},
                                  {"LeaveToMenu", "LEAVE TO MENU", &PausePanel::LeaveToMenu}};
    eng::UiButton* first = nullptr;
    float y = 108.f;
    for (const Entry& e : kEntries) {
        auto& b = button(w, e.name, &panel, {Anchor::Top, {0.f, y}, {380.f, 52.f}}, "");
        b.label = e.text;
        b.fontSize = 26.f;
        const auto action = e.action;
        b.onClick = [target, action] { (target->*action)(); };
        if (!first) first = &b;
        y += 64.f;
    }
    auto& keys = panel.addComponent<eng::UiFocusGroup>();
    keys.first = first;
    keys.onCancel = [target] { target->Back(); };

    eng::Object& above = w.createObject("PauseSettings", &root);
    above.addComponent<eng::UiCanvas>().sortOrder = 15;
    auto* settings = buildSettingsPanel(w, &above).getComponent<SettingsPanel>();
    settings->onClose = [target] { target->SettingsClosed(); };

    pause.Screen = &screen;
    pause.Fade = &fade;
    pause.Panel = &panel;
    pause.Settings = settings;
    screen.setActive(false);
}

// Tab's city map: the plan on old paper over the darkened street. The page
// is filled anew each time it opens. Escape closes it like Tab.
// A diagnostic, not for the player: shown by hand when measuring.
void buildFrameRate(eng::World& w) {
    eng::Object& fps = w.createObject("FPS");
    auto& text = fps.addComponent<eng::UiText>();
    text.rect = {Anchor::Top, {0.f, 8.f}, {120.f, 28.f}};
    text.fontSize = 18.f;
    text.alignment = Anchor::Center;
    fps.addComponent<fpsScript>();
    fps.setActive(false);
}

// The end screen over everything: the ending's text at once, the headline,
// the prompt and a click anywhere (or Return) after 3 s; after a death the
// player's own way back shows a second later.
void buildEndScreen(eng::World& w, PlayerController& pc, UIControllStript& controller) {
    eng::Object& screen = w.createObject("EndScreen", &controller.object());
    screen.addComponent<eng::UiCanvas>().sortOrder = 10;
    auto& fade = screen.addComponent<eng::UiImage>();
    fade.rect = {Anchor::Stretch, {0.f, 0.f}, {1.f, 1.f}};
    fade.picture = "fade";
    fade.color = {1.f, 1.f, 1.f, 0.9f};
    auto& end = screen.addComponent<GameOverScript>();
    auto& leave = screen.addComponent<eng::UiButton>();
    leave.rect = {Anchor::Stretch, {10.f, 10.f}, {1.f, 1.f}};
    leave.color = {0.f, 0.f, 0.f, 0.f};
    GameOverScript* target = &end;
    leave.onClick = [target] { target->backtoMain(); };
    leave.setEnabled(false);

    // The player's own way back (after a death) sits in the panel's foot,
    // under the prompt, so that the panel holds all of the screen.
    eng::Object* panel = &image(w, "EndPanel", &screen, {Anchor::Center, {0.f, 0.f}, {880.f, 520.f}}, "panel");
    auto& headline =
        label(w, "EndHeadline", *panel, {Anchor::Top, {0.f, 44.f}, {800.f, 70.f}}, "GAME OVER", 56.f);
    headline.style = eng::FontStyle::Bold;
    headline.color = kBrassText;
    headline.object().setActive(false);
    auto& text = label(w, "EndText", *panel, {Anchor::Top, {0.f, 136.f}, {760.f, 200.f}}, "", 28.f);
    text.wrap = true;
    auto& prompt = label(w, "EndPrompt", *panel, {Anchor::Top, {0.f, 350.f}, {800.f, 36.f}},
                         "CLICK OR PRESS RETURN TO CONTINUE", 22.f);
    prompt.style = eng::FontStyle::Italic;
    prompt.object().setActive(false);
    end.text = &text;
    end.countinueText = &headline;
    end.PresstoCountinueText = &prompt;

    auto& menu = w.createObject("DeathCountinueTxt", panel).addComponent<eng::UiButton>();
    menu.rect = {Anchor::Bottom, {0.f, -36.f}, {300.f, 60.f}};
    menu.label = "CONTINUE";
    UIControllStript* home = &controller;
    menu.onClick = [home] { home->DeathHomeScene(); };
    menu.object().setActive(false);
    pc.DeathCountinueTxt = &menu.object();

    screen.setActive(false);
    controller.EndScreen = &screen;
}

}  // namespace

void buildHud(eng::World& w, PlayerController& pc) {
    buildHealth(w, pc);
    buildActionButtons(w, pc);
    buildUsePrompt(w, pc);
    buildInventory(w, pc);
    buildDialoguePanel(w, pc);
    UIControllStript& controller = buildController(w);
    buildHomeButtons(w, controller);
    buildStoryScreen(w, controller);
    buildTutorial(w, controller);
    buildPrompt(w, controller);
    buildEndScreen(w, pc, controller);
    buildCasebook(w);
    buildPause(w, controller);
    buildFrameRate(w);
    buildHitFeel(w, pc);
    pc.UpdateUI();
}

}  // namespace tolvane
