#include "content/sounds.h"

#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/audio/clip_file.h"
#include "engine/audio/synth.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"

using namespace eng::synth;
using eng::SeededRandom;

namespace {

// Struck sounds below are shaped by hand; the short tail fade keeps each
// one ending at zero however the layers add up.
Signal finish(Signal s, float peakLevel, float tailFade = 0.02f) {
    normalize(s, peakLevel);
    fadeOut(s, tailFade);
    return s;
}

Signal noiseBurst(float seconds, SeededRandom& rng, float amp, const Envelope& env) {
    Signal s(seconds);
    noise(s, 0.f, seconds, amp, rng, env);
    return s;
}

// A struck bar or bell: a few partials, the higher ones dying sooner.
void strike(Signal& s, float at, float duration, float freq, float amp, float decay,
            const std::vector<std::pair<float, float>>& partials) {
    for (auto [ratio, level] : partials)
        tone(s, at, duration, freq * ratio, amp * level, Envelope::hit(0.003f, decay / ratio));
}

Signal stepIndoor() {
    SeededRandom rng(0x5701);
    Signal s(0.35f);
    // Heel on the board: a dull body and the board's own few resonances.
    sweep(s, 0.f, 0.22f, 150.f, 75.f, 0.7f, Envelope::hit(0.003f, 0.035f));
    strike(s, 0.002f, 0.3f, 205.f, 0.2f, 0.07f, {{1.f, 1.f}, {1.66f, 0.5f}, {2.55f, 0.25f}});
    Signal scuff = noiseBurst(0.1f, rng, 0.5f, Envelope::hit(0.001f, 0.012f));
    bandPass(scuff, 1400.f, 0.9f);
    mix(s, scuff);
    // The sole rolls onto the toe a moment later, softer.
    Signal toe(0.2f);
    sweep(toe, 0.f, 0.16f, 180.f, 100.f, 0.3f, Envelope::hit(0.002f, 0.025f));
    Signal toeScuff = noiseBurst(0.06f, rng, 0.25f, Envelope::hit(0.001f, 0.008f));
    bandPass(toeScuff, 1800.f, 0.9f);
    mix(toe, toeScuff);
    mix(s, toe, 0.075f);
    lowPass(s, 3500.f);
    return finish(std::move(s), 0.7f);
}

Signal stepStreet() {
    SeededRandom rng(0x5702);
    Signal s(0.3f);
    // Hard heel on stone: a sharp click and a short knock.
    Signal click = noiseBurst(0.03f, rng, 0.8f, Envelope::hit(0.0005f, 0.004f));
    highPass(click, 2500.f);
    mix(s, click);
    sweep(s, 0.f, 0.12f, 220.f, 120.f, 0.4f, Envelope::hit(0.001f, 0.015f));
    // Water in the joints between the cobbles.
    Signal splash(0.26f);
    noise(splash, 0.01f, 0.24f, 0.5f, rng, Envelope{0.008f, 0.01f, 0.05f, 0.02f});
    for (int i = 0; i < 6; ++i) {
        const float at = rng.rangeInclusive(0.03f, 0.2f);
        noise(splash, at, 0.015f, rng.rangeInclusive(0.2f, 0.5f), rng, Envelope::hit(0.0003f, 0.003f));
    }
    bandPass(splash, 3200.f, 0.7f);
    mix(s, splash);
    Signal toe = noiseBurst(0.03f, rng, 0.4f, Envelope::hit(0.0005f, 0.004f));
    highPass(toe, 2500.f);
    mix(s, toe, 0.085f);
    return finish(std::move(s), 0.7f);
}

Signal streetAmbience() {
    constexpr float kLength = 8.f;
    SeededRandom rng(0x5703);
    // Distant traffic: a low rumble swelling and ebbing with whole cycles
    // over the loop, so the swell too runs on across the join.
    Signal s = noiseLoop(kLength, rng, 25.f, 160.f, 0.12f, Noise::Brown);
    tremolo(s, loopRate(0.25f, kLength), 0.5f);
    tremolo(s, loopRate(0.125f, kLength), 0.3f, 1.f);
    Signal engine(kLength);
    tone(engine, 0.f, kLength, loopRate(43.f, kLength), 0.03f, Envelope{0.f, 0.f, 0.f, 0.f}, Wave::Triangle);
    tremolo(engine, loopRate(0.375f, kLength), 0.8f);
    mix(s, engine);

    // Rain: a steady hiss and drops on the sill, none across the join.
    mix(s, noiseLoop(kLength, rng, 1800.f, 9000.f, 0.05f));
    Signal drops(kLength);
    for (int i = 0; i < 140; ++i) {
        const float at = rng.rangeInclusive(0.05f, kLength - 0.1f);
        noise(drops, at, 0.02f, rng.rangeInclusive(0.05f, 0.25f), rng, Envelope::hit(0.0003f, 0.003f));
    }
    bandPass(drops, 4000.f, 0.8f);
    mix(s, drops);

    // A far horn now and then, muffled by the streets between.
    auto horn = [](float seconds, float hold, std::vector<float> notes, float amp) {
        Signal h(seconds);
        for (float f : notes) tone(h, 0.f, hold, f, amp, Envelope{0.06f, hold - 0.2f, 0.f, 0.14f}, Wave::Saw);
        lowPass(h, 900.f);
        echo(h, 0.23f, 0.35f, 0.5f);
        fadeOut(h, 0.4f);
        return h;
    };
    mix(s, horn(2.4f, 0.7f, {349.2f, 440.f}, 0.05f), 3.2f);
    mix(s, horn(1.6f, 0.3f, {311.1f, 392.f}, 0.03f), 5.9f);
    normalize(s, 0.6f);
    return s;
}

Signal shot() {
    SeededRandom rng(0x5704);
    Signal s(0.9f);
    Signal crack = noiseBurst(0.05f, rng, 1.f, Envelope::hit(0.0003f, 0.008f));
    highPass(crack, 800.f);
    mix(s, crack);
    Signal blast = noiseBurst(0.35f, rng, 0.8f, Envelope::hit(0.001f, 0.05f));
    lowPassGlide(blast, 6000.f, 300.f);
    mix(s, blast);
    sweep(s, 0.f, 0.4f, 160.f, 45.f, 0.9f, Envelope::hit(0.001f, 0.08f));
    saturate(s, 3.f);
    // The room answers.
    echo(s, 0.09f, 0.35f, 0.35f);
    echo(s, 0.17f, 0.25f, 0.2f);
    return finish(std::move(s), 0.9f, 0.2f);
}

// A voiced sound through mouth resonances.
Signal voice(float seconds, float fromPitch, float toPitch, const Envelope& env, std::vector<float> vowel,
             SeededRandom& rng) {
    Signal v(seconds);
    sweep(v, 0.f, seconds, fromPitch, toPitch, 0.6f, env, Wave::Saw);
    noise(v, 0.f, seconds, 0.08f, rng, env);  // breath
    formants(v, vowel, {1.f, 0.6f, 0.25f}, 5.f);
    return v;
}

Signal hit() {
    SeededRandom rng(0x5705);
    Signal s(0.4f);
    sweep(s, 0.f, 0.25f, 120.f, 55.f, 0.9f, Envelope::hit(0.002f, 0.05f));
    Signal body = noiseBurst(0.1f, rng, 0.5f, Envelope::hit(0.001f, 0.03f));
    lowPass(body, 400.f);
    mix(s, body);
    Signal grunt = voice(0.3f, 170.f, 125.f, Envelope{0.025f, 0.06f, 0.07f, 0.03f}, {650.f, 1100.f, 2400.f}, rng);
    saturate(grunt, 1.5f);
    mix(s, grunt, 0.02f, 1.2f);
    return finish(std::move(s), 0.85f);
}

// The detective's own "uh" as a blow lands: a short forced breath through
// a half-open mouth, the pitch dropping as the air goes out of him.
Signal grunt() {
    SeededRandom rng(0x570d);
    Signal s(0.38f);
    Signal v = voice(0.3f, 205.f, 118.f, Envelope{0.012f, 0.05f, 0.08f, 0.04f}, {600.f, 1050.f, 2450.f}, rng);
    tremolo(v, 23.f, 0.3f);  // the rasp of a tight throat
    saturate(v, 2.f);
    mix(s, v, 0.01f);
    // The air pushed out before the voice starts.
    Signal breath = noiseBurst(0.08f, rng, 0.35f, Envelope::hit(0.002f, 0.02f));
    bandPass(breath, 1200.f, 0.8f);
    mix(s, breath);
    lowPass(s, 3800.f);
    return finish(std::move(s), 0.8f, 0.03f);
}

// Trouble in the room: low strings struck a tritone apart, a minor second
// shivering above them, and a muffled drum under it all.
Signal stingRoom() {
    SeededRandom rng(0x570e);
    Signal s(1.4f);
    const Envelope bowed{0.015f, 0.1f, 0.35f, 0.2f};
    Signal strings(1.3f);
    for (auto [f, level] : {std::pair{73.42f, 0.3f}, std::pair{103.83f, 0.25f}, std::pair{146.83f, 0.16f}})
        tone(strings, 0.f, 1.3f, f, level, bowed, Wave::Saw);
    lowPass(strings, 1100.f);
    mix(s, strings);
    Signal shiver(1.2f);
    for (float f : {622.25f, 659.26f}) tone(shiver, 0.f, 1.2f, f, 0.05f, Envelope{0.05f, 0.2f, 0.4f, 0.25f});
    tremolo(shiver, 9.f, 0.6f);
    mix(s, shiver, 0.06f);
    sweep(s, 0.f, 0.5f, 90.f, 48.f, 0.7f, Envelope::hit(0.002f, 0.1f));
    Signal skin = noiseBurst(0.15f, rng, 0.3f, Envelope::hit(0.001f, 0.03f));
    lowPass(skin, 600.f);
    mix(s, skin);
    echo(s, 0.19f, 0.3f, 0.25f);
    return finish(std::move(s), 0.8f, 0.15f);
}

Signal death() {
    SeededRandom rng(0x5706);
    Signal s(1.5f);
    // A long falling groan, then the body on the floor.
    Signal groan = voice(0.95f, 150.f, 80.f, Envelope{0.05f, 0.25f, 0.35f, 0.1f}, {500.f, 850.f, 2500.f}, rng);
    tremolo(groan, 7.f, 0.25f);
    mix(s, groan, 0.f, 1.3f);
    Signal fall(0.5f);
    sweep(fall, 0.f, 0.4f, 100.f, 45.f, 0.8f, Envelope::hit(0.002f, 0.08f));
    Signal thud = noiseBurst(0.2f, rng, 0.4f, Envelope::hit(0.001f, 0.03f));
    lowPass(thud, 500.f);
    mix(fall, thud);
    mix(s, fall, 0.95f);
    echo(s, 0.11f, 0.25f, 0.2f);
    return finish(std::move(s), 0.85f, 0.1f);
}

Signal deathLoop() {
    constexpr float kLength = 8.f;
    Signal s(kLength);
    // A held minor chord: tones with whole cycles in the loop and no
    // envelope join themselves at the seam.
    const Envelope held{0.f, 0.f, 0.f, 0.f};
    tone(s, 0.f, kLength, loopRate(55.f, kLength), 0.22f, held, Wave::Triangle);
    tone(s, 0.f, kLength, loopRate(110.f, kLength), 0.14f, held, Wave::Triangle);
    tone(s, 0.f, kLength, loopRate(130.81f, kLength), 0.09f, held);
    tone(s, 0.f, kLength, loopRate(164.81f, kLength), 0.08f, held);
    tremolo(s, loopRate(0.25f, kLength), 0.3f);
    // A slow bell twice a loop; each has died away before the next.
    const std::vector<std::pair<float, float>> bell{{1.f, 1.f}, {2.f, 0.5f}, {2.4f, 0.35f}, {3.f, 0.2f}, {4.2f, 0.1f}};
    strike(s, 0.f, 3.9f, 146.83f, 0.25f, 0.9f, bell);
    strike(s, 4.f, 3.9f, 146.83f, 0.2f, 0.9f, bell);
    // Two soft notes in between.
    tone(s, 2.f, 1.8f, 329.63f, 0.08f, Envelope{0.08f, 0.1f, 0.6f, 0.3f});
    tone(s, 6.f, 1.8f, 261.63f, 0.08f, Envelope{0.08f, 0.1f, 0.6f, 0.3f});
    normalize(s, 0.6f);
    return s;
}

Signal pickup() {
    Signal s(0.5f);
    strike(s, 0.f, 0.3f, 1318.5f, 0.5f, 0.08f, {{1.f, 1.f}, {2.f, 0.25f}});
    strike(s, 0.07f, 0.42f, 1975.5f, 0.5f, 0.14f, {{1.f, 1.f}, {2.f, 0.25f}});
    echo(s, 0.06f, 0.3f, 0.25f);
    return finish(std::move(s), 0.8f);
}

Signal stingEnd() {
    Signal s(3.f);
    // A brass stab on D minor, a creeping line down, and a last held chord.
    Signal stab(0.8f);
    for (float f : {146.83f, 174.61f, 220.f, 293.66f})
        tone(stab, 0.f, 0.7f, f, 0.18f, Envelope{0.01f, 0.12f, 0.25f, 0.05f}, Wave::Saw);
    lowPass(stab, 1600.f);
    mix(s, stab);
    sweep(s, 0.f, 1.f, 98.f, 82.f, 0.6f, Envelope::hit(0.002f, 0.3f));
    const float line[] = {220.f, 207.65f, 196.f};
    for (int i = 0; i < 3; ++i)
        tone(s, 0.75f + 0.3f * static_cast<float>(i), 0.32f, line[i], 0.3f, Envelope{0.02f, 0.12f, 0.15f, 0.03f},
             Wave::Triangle);
    Signal last(1.25f);
    tone(last, 0.f, 1.25f, 73.42f, 0.35f, Envelope{0.03f, 0.3f, 0.8f, 0.3f}, Wave::Triangle);
    for (float f : {146.83f, 174.61f, 220.f})
        tone(last, 0.f, 1.25f, f, 0.1f, Envelope{0.03f, 0.3f, 0.8f, 0.3f}, Wave::Saw);
    tremolo(last, 5.5f, 0.25f);
    lowPass(last, 1200.f);
    mix(s, last, 1.75f);
    sweep(s, 1.75f, 1.2f, 98.f, 80.f, 0.6f, Envelope::hit(0.002f, 0.35f));
    echo(s, 0.21f, 0.3f, 0.25f);
    return finish(std::move(s), 0.85f, 0.25f);
}

Signal typing() {
    SeededRandom rng(0x5709);
    Signal s(0.12f);
    Signal strikeNoise = noiseBurst(0.02f, rng, 0.9f, Envelope::hit(0.0003f, 0.003f));
    highPass(strikeNoise, 2000.f);
    mix(s, strikeNoise);
    tone(s, 0.f, 0.05f, 2650.f, 0.25f, Envelope::hit(0.0005f, 0.012f));
    tone(s, 0.f, 0.04f, 4100.f, 0.15f, Envelope::hit(0.0005f, 0.008f));
    sweep(s, 0.006f, 0.06f, 260.f, 150.f, 0.5f, Envelope::hit(0.001f, 0.012f));
    // The key coming back up.
    Signal back = noiseBurst(0.02f, rng, 0.4f, Envelope::hit(0.0005f, 0.004f));
    bandPass(back, 1800.f);
    mix(s, back, 0.035f);
    return finish(std::move(s), 0.75f, 0.01f);
}

Signal bite() {
    SeededRandom rng(0x570a);
    Signal s(0.7f);
    Signal snarl(0.6f);
    sweep(snarl, 0.f, 0.55f, 95.f, 120.f, 0.5f, Envelope{0.03f, 0.15f, 0.2f, 0.05f}, Wave::Saw);
    noise(snarl, 0.f, 0.55f, 0.15f, rng, Envelope{0.03f, 0.15f, 0.2f, 0.05f}, Noise::Pink);
    tremolo(snarl, 31.f, 0.7f);  // the rattle in the throat
    formants(snarl, {700.f, 1300.f, 2600.f}, {1.f, 0.7f, 0.3f}, 4.f);
    saturate(snarl, 2.f);
    mix(s, snarl);
    // Jaws snapping shut, twice.
    for (auto [at, level] : {std::pair{0.18f, 0.9f}, std::pair{0.3f, 0.5f}}) {
        Signal snap = noiseBurst(0.05f, rng, level, Envelope::hit(0.0005f, 0.015f));
        bandPass(snap, 2200.f);
        mix(s, snap, at);
        Signal teeth = noiseBurst(0.01f, rng, level * 0.8f, Envelope::hit(0.0003f, 0.003f));
        highPass(teeth, 3000.f);
        mix(s, teeth, at + 0.005f);
    }
    return finish(std::move(s), 0.85f);
}

Signal bark() {
    SeededRandom rng(0x570c);
    Signal s(0.55f);
    // Two short yaps, the second a little higher and shorter: a rough voiced
    // rise and fall through an open throat, with a breath of noise.
    for (auto [at, from, length, level] : {std::tuple{0.f, 330.f, 0.16f, 1.f}, std::tuple{0.24f, 370.f, 0.13f, 0.8f}}) {
        const Envelope env{0.006f, 0.03f, 0.05f, 0.02f};
        Signal yap(length);
        sweep(yap, 0.f, length * 0.4f, from, from * 1.35f, 0.6f, env, Wave::Saw);
        sweep(yap, length * 0.4f, length * 0.6f, from * 1.35f, from * 0.8f, 0.6f, env, Wave::Saw);
        noise(yap, 0.f, length, 0.2f, rng, env, Noise::Pink);
        formants(yap, {800.f, 1500.f, 2700.f}, {1.f, 0.6f, 0.3f}, 4.f);
        saturate(yap, 2.5f);  // the gruff edge
        mix(s, yap, at, level);
    }
    lowPass(s, 4000.f);
    echo(s, 0.07f, 0.2f, 0.15f);
    return finish(std::move(s), 0.85f);
}

Signal door() {
    SeededRandom rng(0x570b);
    Signal s(0.6f);
    // Handle, then the bolt dropping into the keeper and the door in its frame.
    Signal handle = noiseBurst(0.02f, rng, 0.6f, Envelope::hit(0.0003f, 0.004f));
    highPass(handle, 3000.f);
    mix(s, handle);
    strike(s, 0.f, 0.15f, 1850.f, 0.15f, 0.03f, {{1.f, 1.f}, {1.68f, 0.5f}});
    Signal bolt = noiseBurst(0.03f, rng, 0.9f, Envelope::hit(0.0003f, 0.006f));
    bandPass(bolt, 2500.f);
    mix(s, bolt, 0.11f);
    strike(s, 0.11f, 0.25f, 1400.f, 0.2f, 0.05f, {{1.f, 1.f}, {1.64f, 0.5f}});
    Signal frame(0.3f);
    sweep(frame, 0.f, 0.25f, 110.f, 60.f, 0.6f, Envelope::hit(0.002f, 0.06f));
    Signal knock = noiseBurst(0.1f, rng, 0.3f, Envelope::hit(0.001f, 0.03f));
    lowPass(knock, 500.f);
    mix(frame, knock);
    mix(s, frame, 0.115f);
    echo(s, 0.05f, 0.2f, 0.15f);
    return finish(std::move(s), 0.8f);
}

// Long enough that a footstep of silence does not restart every frame.
constexpr float kSilentStandIn = 0.3f;

using Recipe = Signal (*)();

const std::vector<std::pair<std::string, Recipe>>& recipes() {
    static const std::vector<std::pair<std::string, Recipe>> all{
        {"step_indoor", stepIndoor}, {"step_street", stepStreet}, {"street_ambience", streetAmbience},
        {"shot", shot},              {"hit", hit},                {"death", death},
        {"death_loop", deathLoop},   {"pickup", pickup},          {"sting_end", stingEnd},
        {"typing", typing},          {"bite", bite},              {"door", door},
        {"bark", bark},
        {"grunt", grunt},            {"sting_room", stingRoom},
    };
    return all;
}

}  // namespace

const std::vector<std::string>& gameSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, recipe] : recipes()) out.push_back(name);
        return out;
    }();
    return names;
}

eng::AudioClip makeGameSound(std::string_view name) {
    for (const auto& [n, recipe] : recipes())
        if (n == name) return toClip(n, recipe());
    eng::log::error("No sound recipe \"" + std::string(name) + "\"");
    return eng::AudioClip(std::string(name), {});
}

std::string soundsFolder() { return eng::io::joinPath(eng::io::dataPath(), "sounds"); }

std::string gameSoundFile(const std::string& dir, std::string_view name) {
    return eng::io::joinPath(dir, std::string(name) + ".wav");
}

void loadGameSounds(eng::AudioSystem& audio, const std::string& dir) {
    for (const std::string& name : gameSoundNames()) {
        const std::string file = gameSoundFile(dir, name);
        std::string why;
        if (auto clip = eng::readClipFile(file, name, &why)) {
            audio.addClip(std::move(*clip));
            continue;
        }
        // The game plays on without it; a clip of silence keeps the sources
        // that wait for their sound to end from waiting on nothing.
        eng::log::problem(eng::log::Channel::Error,
                          "Sound \"" + name + "\" cannot be read from " + file + " (" + why + "); it stays silent");
        audio.addClip(eng::AudioClip::silence(name, kSilentStandIn));
    }
}

bool renderGameSounds(const std::string& dir, std::string* why) {
    std::error_code made;
    std::filesystem::create_directories(dir, made);
    for (const auto& [name, recipe] : recipes()) {
        const std::string file = gameSoundFile(dir, name);
        if (std::string reason; !eng::writeClipFile(file, toClip(name, recipe()), &reason)) {
            if (why) *why = "cannot write " + file + " (" + reason + ")";
            return false;
        }
    }
    return true;
}
