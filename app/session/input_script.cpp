/*
 * Turns input scripts into events and events back into script lines, so that a record can be
 * replayed. Loading reads the whole file under a size limit, then parses it line by line, checking
 * each key against the known names and each time against the event before. The first bad line
 * discards all events gathered so far, and the loader puts the path before the parser's message.
 */
#include "app/session/input_script.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <sstream>

#include "app/session/key_names.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace tolvane {

namespace {

// A near miss of a key name, such as "d" for "D" or "ESCAPE" for "Escape".
std::string_view keyNamedAlike(std::string_view name) {
    // tolower is undefined for negative values other than EOF, so each char goes through unsigned
    // char first; a script may hold bytes past ASCII.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    for (std::string_view known : keyNames())
        if (std::ranges::equal(known, name, {}, lower, lower)) return known;
    return {};
}

}  // namespace

std::vector<InputEvent> parseInputScript(const std::string& text, std::string* error) {
    std::vector<InputEvent> events;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Gives an empty list, which a script of nothing but comments gives too, so a caller must look
    // at the error to tell them apart.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return std::vector<InputEvent>{};
    };
    while (std::getline(lines, line)) {
        ++number;
        // getline strips only the newline, so a file with CRLF line ends would otherwise leave a
        // carriage return on the key name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream in(line);
        InputEvent e;
        std::string kind;
        if (!(in >> e.time >> kind) || e.time < 0) return fail("expected a time and down, up or click");
        if (kind == "down" || kind == "up") {
            e.kind = kind == "down" ? InputEvent::Down : InputEvent::Up;
            // Takes the rest of the line, not one word, because SDL key names can hold spaces
            // ("Left Shift").
            std::getline(in >> std::ws, e.key);
            while (!e.key.empty() && (e.key.back() == ' ' || e.key.back() == '\t')) e.key.pop_back();
            if (e.key.empty()) return fail("a key name is missing");
            if (!isKeyName(e.key)) {
                const std::string_view alike = keyNamedAlike(e.key);
                return fail("unknown key " + eng::log::quoted(e.key) +
                            (alike.empty() ? std::string("; keys are named as SDL names them (A, 1, Left, Return, "
                                                         "Space, Escape, F1 ...)")
                                           : "; did you mean \"" + std::string(alike) + "\"?"));
            }
        } else if (kind == "click" || kind == "press" || kind == "release") {
            e.kind = kind == "click" ? InputEvent::Click : (kind == "press" ? InputEvent::Press : InputEvent::Release);
            if (!(in >> e.x >> e.y)) return fail(kind + " wants X and Y");
        } else {
            return fail("unknown event " + eng::log::quoted(kind));
        }
        // Events play in the order written; a time that goes back is a slip.
        if (!events.empty() && e.time < events.back().time) {
            // Only a strictly earlier time gets here: after 0.50 another 0.50 passes, 0.49 does
            // not.
            std::ostringstream why;
            why << "time " << e.time << " comes before " << events.back().time
                << " of an earlier line; events go in time order";
            return fail(why.str());
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::optional<std::vector<InputEvent>> loadInputScript(const std::string& path, std::string* error) {
    std::string cannot;
    auto text = eng::io::readWholeFile(path, kMostScriptBytes, &cannot);
    if (!text) {
        if (error) *error = "cannot read the input script " + path + " (" + cannot + ")";
        return std::nullopt;
    }
    std::string why;
    auto events = parseInputScript(*text, &why);
    // The message, not the list, decides: a script without events loads as an empty list.
    if (!why.empty()) {
        if (error) *error = "input script " + path + " " + why;
        return std::nullopt;
    }
    return events;
}

std::string formatInputEvent(const InputEvent& e) {
    std::ostringstream out;
    // Six decimals round by at most 0.0000005 s. A frame ending at 1/60 s is written as 0.016667,
    // slightly late, and the 0.00001 s of slack in GameRun::frame still feeds it in that frame.
    out << std::fixed << std::setprecision(6) << e.time << ' ';
    switch (e.kind) {
        case InputEvent::Down: out << "down " << e.key; break;
        case InputEvent::Up: out << "up " << e.key; break;
        // The precision of 0 applies to the coordinates alone, as the time is already written:
        // 640.4 becomes 640.
        case InputEvent::Click: out << std::setprecision(0) << "click " << e.x << ' ' << e.y; break;
        case InputEvent::Press: out << std::setprecision(0) << "press " << e.x << ' ' << e.y; break;
        case InputEvent::Release: out << std::setprecision(0) << "release " << e.x << ' ' << e.y; break;
    }
    return out.str();
}

}  // namespace tolvane
