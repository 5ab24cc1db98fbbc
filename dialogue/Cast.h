#pragma once
// The city's script: every character and talking object of the riddle. Each
// class builds its stages when it first runs (the lines are in
// CastLines.cpp); what being shot does to them is in StoryActors.cpp.
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "dialogue/DialogueTrigger.h"

namespace eng {
class Object;
}
class PlayerController;

// Bystanders: one line each, silenced for good by a bullet.
class Bystander : public DialogueTrigger {
public:
    bool dead = false;  // shot in this room instance
    void onEnable() override;
    void onCollisionEnter(eng::Object& other) override;
    void BuildStages() override;

protected:
    virtual std::string_view Exchange() const = 0;
    virtual bool RecordsShot() const { return true; }
};

#define TOLVANE_BYSTANDER(N)                                  \
    class N final : public TriggerOf<N, Bystander> {          \
    protected:                                                \
        std::string_view Exchange() const override;           \
    };
TOLVANE_BYSTANDER(npc1)
TOLVANE_BYSTANDER(npc2)
TOLVANE_BYSTANDER(npc4)
TOLVANE_BYSTANDER(npc5)
TOLVANE_BYSTANDER(npc6)
TOLVANE_BYSTANDER(npc7)
TOLVANE_BYSTANDER(npc8)
TOLVANE_BYSTANDER(npc9)
TOLVANE_BYSTANDER(npc10)
#undef TOLVANE_BYSTANDER

// The one bystander whose shot the room does not record.
class npc3 final : public TriggerOf<npc3, Bystander> {
protected:
    std::string_view Exchange() const override;
    bool RecordsShot() const override { return false; }
};

// The informant, before and after he is paid.
class InfromantDialogue final : public TriggerOf<InfromantDialogue> {
public:
    void BuildStages() override;
    std::string_view PortraitKind() const override { return "portrait_informant"; }
    std::string_view SpeakerName() const override { return "THE INFORMANT"; }
};
class InformantDialogueMoney final : public TriggerOf<InformantDialogueMoney> {
public:
    void awake() override;  // builds at once: it may be talked to before it first ran
    void BuildStages() override;
    std::string_view PortraitKind() const override { return "portrait_informant"; }
    std::string_view SpeakerName() const override { return "THE INFORMANT"; }
};

// The twins. The bad one; the good one in her three forms.
class NegZwilling final : public TriggerOf<NegZwilling> {
public:
    void BuildStages() override;
    void onCollisionEnter(eng::Object& other) override;
    std::string_view PortraitKind() const override { return "portrait_twin"; }
    std::string_view SpeakerName() const override { return "THE TWIN"; }
};
class PosZwillingDialogue final : public TriggerOf<PosZwillingDialogue> {
public:
    void BuildStages() override;
    void onCollisionEnter(eng::Object& other) override;
    std::string_view PortraitKind() const override { return "portrait_twin"; }
    std::string_view SpeakerName() const override { return "THE TWIN"; }
};
class PosZwillingPWDialogue final : public TriggerOf<PosZwillingPWDialogue> {
public:
    // She has handed over her notepad: this form falls silent, the after form speaks.
    void SwitchToAfterForm();
    void BuildStages() override;
    void onCollisionEnter(eng::Object& other) override;
    // Waits a frame, then runs the detective's end sequence (on the detective).
    static eng::Task GameOverLoop(eng::Ref<PlayerController> player);
    std::string_view PortraitKind() const override { return "portrait_twin"; }
    std::string_view SpeakerName() const override { return "THE TWIN"; }
};
class PosZwillingAfterPW final : public TriggerOf<PosZwillingAfterPW> {
public:
    void BuildStages() override;
    void onCollisionEnter(eng::Object& other) override;
    // Waits a frame, then runs the detective's end sequence (on the detective).
    static eng::Task GameOverLoop(eng::Ref<PlayerController> player);
    std::string_view PortraitKind() const override { return "portrait_twin"; }
    std::string_view SpeakerName() const override { return "THE TWIN"; }
};

// Talking objects: the notebook, the record, the safe, the gramophone.
#define TOLVANE_OBJECT_TRIGGER(N, SPEAKER)                                                 \
    class N final : public TriggerOf<N> {                                                  \
    public:                                                                                \
        void BuildStages() override;                                                       \
        std::string_view PortraitKind() const override { return "portrait_object"; }      \
        std::string_view SpeakerName() const override { return SPEAKER; }                  \
    };
TOLVANE_OBJECT_TRIGGER(Password1Found, "THE NOTEBOOK")
TOLVANE_OBJECT_TRIGGER(Plattedialogue, "THE RECORD")
TOLVANE_OBJECT_TRIGGER(SaveDialogue, "THE SAFE")
TOLVANE_OBJECT_TRIGGER(SaveNotizbuch, "THE SAFE")
TOLVANE_OBJECT_TRIGGER(SaveOpend, "THE SAFE")
TOLVANE_OBJECT_TRIGGER(GramophonDialogue, "THE GRAMOPHONE")
#undef TOLVANE_OBJECT_TRIGGER

// The safe stands open: its locked talk falls silent and the opened one
// speaks. The notepad opens it; a room shown again after that opens it anew.
void ShowSafeOpened(eng::Object& safe);

// The record's talk that also marks it found; its stage replaces the first
// entry the room data gave it.
class PlattenDialogue final : public TriggerOf<PlattenDialogue> {
public:
    void BuildStages() override;
    std::string_view PortraitKind() const override { return "portrait_object"; }
    std::string_view SpeakerName() const override { return "THE RECORD"; }
};

// The armoured bouncer: asking for the password, and hearing it.
class SkelettDialogue final : public TriggerOf<SkelettDialogue> {
public:
    void BuildStages() override;
    std::string_view PortraitKind() const override { return "portrait_bouncer"; }
    std::string_view SpeakerName() const override { return "THE BOUNCER"; }
};
class SkelettNotizbuch final : public TriggerOf<SkelettNotizbuch> {
public:
    void BuildStages() override;
    std::string_view PortraitKind() const override { return "portrait_bouncer"; }
    std::string_view SpeakerName() const override { return "THE BOUNCER"; }
};

// Every class of the script, in the script's order, by name.
struct CastClass {
    std::string_view name;
    std::unique_ptr<DialogueTrigger> (*make)();  // standing alone
    DialogueTrigger& (*addTo)(eng::Object&);      // on a scene object
};
std::span<const CastClass> CastClasses();
