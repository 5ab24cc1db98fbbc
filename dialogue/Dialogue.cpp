/*
 * Judges a choice against its stage and cuts authored text into spoken lines.
 */
#include "dialogue/Dialogue.h"

bool Dialogue::selectedChoice(int _choice) {
    if (_choice == rightSentence) rightSentenceFound = true;
    return rightSentenceFound;
}

// "a*b*" gives "a", "b" and an empty line; empty text gives one empty line.
std::vector<std::string> SplitSentences(std::string_view authored) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t star = authored.find('*', from);
        lines.emplace_back(authored.substr(from, star == std::string_view::npos ? std::string_view::npos : star - from));
        if (star == std::string_view::npos) return lines;
        from = star + 1;
    }
}
