#pragma once
// The story screen: types the introduction letter by letter; a skip puts the
// whole of it there at once.
#include "engine/core/component.h"
#include "engine/core/ref.h"

#include <string>
#include <string_view>

namespace eng {
class UiRichText;
}

// The introduction as written; the screen shows it in upper case.
extern const std::string_view kStoryText;

class StorryUIScript : public eng::ComponentOf<StorryUIScript> {
public:
    std::string story;
    eng::Ref<eng::UiRichText> text;
    float textspeed = 0.05f;  // seconds per letter
    bool textFinish = false;
    bool a = false;  // skip requested

    void startStory();
    // The skip: the whole story now, the prompt shown, the sequence ended.
    void Skip();

private:
    eng::Task TypeStory();
    void Complete();
    eng::CoroutineHandle typing_;
};
