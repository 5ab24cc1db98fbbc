#pragma once
// What the action key (F / Return) would do: one answer for the key itself
// and for the prompt that names it, so that the two cannot tell apart.
#include <string_view>

namespace eng {
class Object;
}
class DialogueTrigger;

struct ActionTarget {
    enum class Act { None, Take, Talk, CloseCase };
    Act act = Act::None;
    eng::Object* object = nullptr;       // what is taken or talked to
    DialogueTrigger* trigger = nullptr;  // the talk's character (Talk, CloseCase)

    bool operator==(const ActionTarget&) const = default;
};

// The act as the trace names it: "take", "talk", "close case"; "" for none.
constexpr std::string_view ActTraceName(ActionTarget::Act act) {
    switch (act) {
        case ActionTarget::Act::Take: return "take";
        case ActionTarget::Act::Talk: return "talk";
        case ActionTarget::Act::CloseCase: return "close case";
        case ActionTarget::Act::None: break;
    }
    return "";
}

// The act as the prompt shows it, after the key: "TAKE", "TALK", "CLOSE THE CASE".
constexpr std::string_view ActLabel(ActionTarget::Act act) {
    switch (act) {
        case ActionTarget::Act::Take: return "TAKE";
        case ActionTarget::Act::Talk: return "TALK";
        case ActionTarget::Act::CloseCase: return "CLOSE THE CASE";
        case ActionTarget::Act::None: break;
    }
    return "";
}
