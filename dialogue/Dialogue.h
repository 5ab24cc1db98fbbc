#pragma once
// One dialogue stage: up to four choices, each with the exchange it plays.
// Stages are shared by identity: a character's last stage is the entry at
// the end of its list, compared by pointer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Dialogue {
    std::optional<std::string> name;  // stages built in code leave it null
    bool playerStarting = false;      // the player speaks first; speakers alternate
    int32_t rightSentence = 0;        // the right choice from 1; 0: none is right
    bool rightSentenceFound = false;
    std::vector<std::string> Choices;                 // [""]: a stage without choices
    std::vector<std::vector<std::string>> Sentences;  // one exchange per choice

    // Sets rightSentenceFound when _choice is the right one; returns it.
    bool selectedChoice(int _choice);
    bool HasChoices() const { return !Choices.empty() && !Choices.front().empty(); }
};

using DialoguePtr = std::shared_ptr<Dialogue>;

// An exchange as authored, split at every "*"; pieces are kept as they are,
// blanks and empty ones included.
std::vector<std::string> SplitSentences(std::string_view authored);
