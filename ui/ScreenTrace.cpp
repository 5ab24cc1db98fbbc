/*
 * Writes the trace line for an opened screen and gathers a panel's visible wording by walking its
 * object tree, parents before children; without a trace TraceScreen does nothing.
 */
#include "ui/ScreenTrace.h"

#include "engine/core/object.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"

void TraceScreen(eng::World& world, std::string_view name, std::string_view text) {
    if (auto* t = eng::traceOf(world)) t->emit("screen", {{"name", std::string(name)}, {"text", std::string(text)}});
}

namespace {

void collect(const eng::Object& o, std::string& out) {
    // An inactive object hides its whole subtree, while a disabled component is skipped alone.
    if (!o.activeInHierarchy()) return;
    auto add = [&](const std::string& line) {
        if (line.empty()) return;
        if (!out.empty()) out += '\n';
        out += line;
    };
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        // Rich text is tested before plain text, so a component that is both yields its
        // plainText().
        if (auto* rich = dynamic_cast<const eng::UiRichText*>(c.get()))
            add(rich->plainText());
        else if (auto* text = dynamic_cast<const eng::UiText*>(c.get()))
            add(text->text);
        else if (auto* button = dynamic_cast<const eng::UiButton*>(c.get()))
            add(button->label);
        else if (auto* toggle = dynamic_cast<const eng::UiToggle*>(c.get()))
            add(toggle->label);
    }
    for (const eng::Object* child : o.children()) collect(*child, out);
}

}  // namespace

std::string ShownText(const eng::Object& panel) {
    std::string out;
    collect(panel, out);
    return out;
}
