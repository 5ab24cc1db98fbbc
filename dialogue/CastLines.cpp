/*
 * Holds the spoken text of the cast and the numbers that steer a talk through it. EnsureStages
 * calls BuildStages once per component, which puts its stages in the trigger's list in playing
 * order. DialogueUI plays the entry at ActiveDialogue: the player takes one of four choices, or a
 * stage whose only label is "" plays its single exchange at once. If the choice, counted from 1,
 * equals the stage's second argument, ActiveDialogue moves on unless it is at the last entry;
 * otherwise it stays and the panel closes after the exchange.
 */
#include "dialogue/Cast.h"

// The lines as authored: spellings, apostrophes and blanks (trailing ones
// included) are the script's own; "*" separates the lines of an exchange.

std::string_view npc1::Exchange() const { return "Nice to meet you.*Nice weather today."; }
std::string_view npc2::Exchange() const { return "Do you know the latest soccer results?*No, that’s not my sport."; }
std::string_view npc3::Exchange() const { return "What do you think about King Borvald?*He is a really great king."; }
std::string_view npc4::Exchange() const { return "Any news here?*No, sorry."; }
std::string_view npc5::Exchange() const { return "Can you help me?*No, can you help me?"; }
std::string_view npc6::Exchange() const { return "Do you know the password?*Ken sent me, but maybe I am wrong and heard it anywhere!"; }
std::string_view npc7::Exchange() const { return "No trees around here.*No. It’s a dark, bad place. Get out of here."; }
std::string_view npc8::Exchange() const { return "Bad place here.*Yes. Get out and safe your life!"; }
std::string_view npc9::Exchange() const { return "Many bad faces here.*Yes, beware. They want to make trouble."; }
std::string_view npc10::Exchange() const { return "Are you a good or a bad boy?*My mother told me I am a good one!"; }

// Exchange is virtual, so one builder serves all the bystanders. The first piece is the player's
// and the second the bystander's. With 0 as the right choice ActiveDialogue never moves, and the
// same exchange comes back at the next talk.
void Bystander::BuildStages() { dialogues.push_back(Stage(true, 0, {""}, {Exchange()})); }

void InfromantDialogue::BuildStages() {
    // Labels and exchanges are matched by position, and DialogueUI refuses a stage with fewer than
    // four of either. The label is only what the player picks from; the spoken question is the
    // first piece of the exchange, so a change of wording has to be made in both. Here the third
    // choice arrives as index 2, 2 + 1 equals 3, and the password stage follows in the same talk.
    dialogues.push_back(Stage(true, 3,
        {"Hi, how are you?",
         "I am searching for evidence, can you help me?",
         "I am looking for a special person. Can you help me?",
         "Lots of guys around here ..."},
        {"Hi, how are you?*Good, thanks!",
         "I am searching for evidence, can you help me?*No!",
         "I am looking for a special person. Can you help me?*Maybe. What’s the secret password?",
         "Lots of guys around here ...*Yes, too many!"}));
    // As the last entry this one has nowhere to move on to: the right answer ends the talk and
    // leaves ActiveDialogue here.
    dialogues.push_back(Stage(true, 1,
        {"The secret password is gramophone.",
         "The secret password is trash-bin.",
         "The secret password is ken sent me.",
         "The secret password is 0815."},
        {"The secret password is gramophone. *Yes, right. Do you have the money? Give it to me!",
         "The secret password is trash-bin.*No, wrong.",
         "The secret password is ken sent me.*Sorry, wrong game!",
         "The secret password is 0815.*Go to hell!"}));
}

// Only the first stage is ever played: it has no right answer to move on.
void InformantDialogueMoney::BuildStages() {
    // Two stars make three lines: player, informant, player. The blank after the second star stays
    // at the front of the last line.
    dialogues.push_back(Stage(true, 0, {""}, {"Here is the money. What can you tell me?*Search for the twins. There’s a good one and a bad one. Find out, which one is the good one.She can tell you details about the evidence. Beware of the bad one; she will try to get you killed. * Ok.Thank you."}));
    dialogues.push_back(Stage(true, 0, {""}, {"Can you tell me more about the twins? *Sorry, no. There’s a good and a bad. Find out, which one the good is. She can tell you details regarding the evidences. Beware oft he bad one, she will try to let kill you."}));
}

void NegZwilling::BuildStages() {
    // The third answer is right, but with no later entry it closes the panel just as a wrong one
    // does.
    dialogues.push_back(Stage(true, 3,
        {"Hi, how are you?",
         "Can you help me?",
         "Do you have a sister?",
         "I am looking for someone to trust."},
        {"Hi, how are you?*I am fine and you too, that's not good!",
         "Can you help me?*Of course! Go to a room with 3 guys inside and wait there for me.",
         "Do you have a sister?*Why do you want to know that? Indeed, I have a sister who is too good for this world! Beware of her!",
         "I am looking for someone to trust.*Maybe we should work together!"}));
}

void PosZwillingDialogue::BuildStages() {
    // The way through her three stages is choice 3, then 2, then 1. In a list that held nothing
    // before, ActiveDialogue goes 0, 1, 2 and then stays at 2. A wrong answer ends the talk
    // without losing progress: after a miss in the second stage the next talk opens there, not at
    // the greeting.
    dialogues.push_back(Stage(true, 3,
        {"Hi, how are you?",
         "Can you help me?",
         "Do you have a sister?",
         "I am looking for someone to trust."},
        {"Hi, how are you?*I am fine and you too, that's good!",
         "Can you help me?*Maybe!",
         "Do you have a sister?*Why do you want to know that? Indeed, I have a sister who is not a good one! Beware of her; she and her gang try to kill you!",
         "I am looking for someone to trust. *Maybe we should work together!"}));
    dialogues.push_back(Stage(true, 2,
        {"I am looking for clues.",
         "I am looking for more information.",
         "What can you do for me?",
         "Can I bribe you?"},
        {"I am looking for clues.*Good boy!",
         "I am looking for more information.*Ok. I know a place where they deposit some evidence. I think that is what you are looking for.",
         "What can you do for me?*Let's see!",
         "Can I bribe you? *No. I am already on the right side!"}));
    dialogues.push_back(Stage(true, 1,
        {"Great. Where can I find the evidences?",
         "Is there anything special, I must search for?",
         "How do I find secrets?",
         "Can you help me more?"},
        {"Great. Where can I find the evidences?*There's a room with a safe. You can find a whistleblower in one of the northern Rooms. If you give him some Money and tell him the right Password, he will give your some more hints. The Password is: Gramophone  .",
         "Is there anything special, I must search for?*Keep your eyes on everything.",
         "How do I find secrets?*Read between the lines.",
         "Can you help me more?*You are the detective!"}));
}

void PosZwillingPWDialogue::BuildStages() {
    dialogues.push_back(Stage(true, 2,
        {"Hi, how are you?",
         "Can you give me some Information?",
         "Have you seen anything suspicious around here?",
         "I am looking for someone to trust."},
        {"Hi, how are you?*I am fine and you too, that's good!",
         "Can you give me some Information?*Why should I help you?",
         "Have you seen anything suspicious around here?*There are many dodgy guys around here. Take care!",
         "I am looking for someone to trust. *Maybe we should work together!"}));
    // The fourth answer triggers the hand-over. DialogueUI does it when the exchange ends, and
    // only if this stage is the last in the list, so a stage added after it would put the
    // hand-over off to that one.
    dialogues.push_back(Stage(true, 4,
        {"I don't want to hurt you.",
         "Because I am your friend.",
         "Do you want money?",
         "I am solving a crime."},
        {"I don't want to hurt you.*I am not afraid of you!",
         "Because I am your friend.*I don’t know you well enough yet.",
         "Do you want money?*I am not corrupt!",
         "I am solving a crime. *Yesterday I found a notepad. Maybe you find something valuable inside."}));
}

void PosZwillingAfterPW::BuildStages() {
    // The player does not start here, so the single line is spoken by her.
    dialogues.push_back(Stage(false, 0, {""}, {"Yesterday I found a notepad. Maybe you find something valuable inside."}));
}

void Password1Found::BuildStages() {
    // A stage without choices is played as choice 1, so a 1 here counts as answered right without
    // the player picking anything.
    dialogues.push_back(Stage(true, 1, {""}, {"I found a notebook with a password written down. I wonder if I can use this later."}));
}

void Plattedialogue::BuildStages() {
    dialogues.push_back(Stage(true, 1, {""}, {"A vinyl. This might be an evidence. I have to inspect it later in my office."}));
}

// The room data gives the record one entry of its own; this stage takes its
// place. An empty list gets it appended instead.
void PlattenDialogue::BuildStages() {
    // Index 0 is where ActiveDialogue starts, so an appended stage would leave the room's entry to
    // be played first. Entries after the first are kept.
    DialoguePtr stage = Stage(true, 0, {""}, {"A vinyl. This might be an evidence. I have to inspect it later in my office."});
    if (dialogues.empty())
        dialogues.push_back(std::move(stage));
    else
        dialogues.front() = std::move(stage);
}

void SaveDialogue::BuildStages() {
    dialogues.push_back(Stage(true, 1, {""}, {"To open this safe I will need a password."}));
}

void SaveNotizbuch::BuildStages() {
    // The line break is part of the text; only a star starts a new line of the exchange.
    dialogues.push_back(Stage(true, 1, {""}, {"This was the right password. \nFinally I found the most important evidence."}));
}

void SaveOpend::BuildStages() {
    dialogues.push_back(Stage(true, 1, {""}, {"I opened this already."}));
}

void SkelettDialogue::BuildStages() {
    dialogues.push_back(Stage(false, 0, {""}, {"You Need A Password"}));
}

void SkelettNotizbuch::BuildStages() {
    // Speakers alternate from the bouncer: he asks, the detective gives the password, he says
    // "Correct".
    dialogues.push_back(Stage(false, 0, {""}, {"What’s the password? *The Password is TOLVANE*Correct"}));
}

// Three entries the riddle picks from; the first is never played (with both
// pieces of evidence found the gramophone ends the case instead).
void GramophonDialogue::BuildStages() {
    // The position of an entry is what selects it, so the order must not change. All three count
    // as right: playing entry 1 moves ActiveDialogue to 2, and it has to be set back for entry 1
    // to be heard again. DialogueUI tests for this class to close the panel there, where it would
    // otherwise run straight into the next entry.
    dialogues.push_back(Stage(true, 1, {""}, {"Finally I have found all the important evidence. Case Closed!"}));
    dialogues.push_back(Stage(true, 1, {""}, {"I need one last important evidence to close the case."}));
    dialogues.push_back(Stage(true, 1, {""}, {"I am in the dark with this case. I need to find at least some evidence."}));
}

// The later start() calls EnsureStages again, which then does nothing, so the stages are not
// doubled.
void InformantDialogueMoney::awake() { EnsureStages(); }
