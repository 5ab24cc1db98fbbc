/*
 * Gives Ogre passes their GLSL programs, lit or plain decal, and binds the constants they read. A
 * lit pass picks a variant by texture, highlight and rim: a block of defines goes before one
 * common source, and the result is compiled once and found by name afterwards. Matrices, lights
 * and material colours are filled in by OGRE as it draws, while gamma, fog and edge flash sit in
 * one shared set that setSceneLook rewrites for the lit passes together. Whichever of
 * useLitPrograms and setSceneLook runs first creates that set, so their order is free.
 */
#include "app/lit_programs.h"

#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreHighLevelGpuProgramManager.h>
#include <OgrePass.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tolvane::app {

namespace {

using Params = Ogre::GpuProgramParameters;

// The shared set is found by this name both when it is created and when a pass attaches it.
constexpr const char* kLookParams = "tolvane/look";

// Light per vertex. Attenuation and spot cones follow OGRE's own light
// parameters, so SceneMirror's lights mean here what they meant before.
// The light is eased through 1 - exp(-x): pools near a lamp stay warm and
// unclipped while the corners keep enough to see by.
constexpr const char* kVertexSource = R"(
in vec4 vertex;
in vec3 normal;
in vec2 uv0;
uniform mat4 worldViewProj;
uniform mat4 world;
uniform mat4 worldIT;
uniform vec4 eyePos;
uniform vec4 lightPos[LIGHTS];
uniform vec4 lightColour[LIGHTS];
uniform vec4 lightSpecular[LIGHTS];
uniform vec4 lightAtten[LIGHTS];
uniform vec4 lightDir[LIGHTS];
uniform vec4 spotParams[LIGHTS];
uniform float lightCount;
uniform vec4 ambient;
uniform vec4 diffuse;
uniform vec4 emissive;
uniform vec4 specular;
uniform float shininess;
uniform vec4 look;  // exponent 1/gamma, fog start, 1/(fog end - start), fog on
uniform vec4 fogColour;
#ifdef RIM
uniform vec4 rimColour;
#endif
uniform vec4 edgeFlash;  // colour, and its share at the border
out vec2 uv;
out vec4 colour;
out vec3 added;  // the highlight and the fog, both added after the texture
void main() {
    vec4 wp = world * vertex;
    gl_Position = worldViewProj * vertex;
    vec3 n = normalize(mat3(worldIT) * normal);
    vec3 toEye = eyePos.xyz - wp.xyz;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    vec3 lit = vec3(0.0);
    vec3 highlight = vec3(0.0);
    int count = int(lightCount);
    for (int i = 0; i < LIGHTS; ++i) {
        if (i >= count) break;
        vec3 l = lightPos[i].xyz - wp.xyz * lightPos[i].w;
        float d = length(l);
        l /= max(d, 1e-4);
        float att = 1.0;
        if (lightPos[i].w > 0.0) {
            // Eased to nothing at the range, so the cut-off leaves no ring.
            float edge = clamp(1.0 - d * d / (lightAtten[i].x * lightAtten[i].x), 0.0, 1.0);
            att = edge * edge / (lightAtten[i].y + d * (lightAtten[i].z + d * lightAtten[i].w));
        }
        if (spotParams[i].z > 0.0)
            att *= clamp((dot(-lightDir[i].xyz, l) - spotParams[i].y) / max(spotParams[i].x - spotParams[i].y, 1e-4),
                         0.0, 1.0);
        float ndl = max(dot(n, l), 0.0);
        lit += lightColour[i].rgb * (ndl * att);
#ifdef SPECULAR
        if (ndl > 0.0) highlight += lightSpecular[i].rgb * (pow(max(dot(n, normalize(l + v)), 0.0), shininess) * att);
#endif
    }
    vec3 c = vec3(1.0) - exp(-(ambient.rgb + lit * diffuse.rgb) * EXPOSURE) + emissive.rgb;
    // Darkened edges of the screen, so that the lamplit middle of the room
    // draws the eye: 45 % at the border, nothing a sixth of the width (a fifth
    // of the height) in.
    vec2 edge = min(vec2(1.0) - abs(gl_Position.xy / max(gl_Position.w, 1e-4)), vec2(1.0));
    vec2 dark = 0.45 * clamp(vec2(1.0) - edge / vec2(0.32, 0.4), 0.0, 1.0);
    float keep = (1.0 - dark.x) * (1.0 - dark.y);
    // The fog and the edges are folded in here, so that a pixel only
    // multiplies by the texture and adds.
    float clear = look.w > 0.0 ? clamp(1.0 - (dist - look.y) * look.z, 0.0, 1.0) : 1.0;
    colour = vec4(pow(max(c, vec3(0.0)), vec3(look.x)) * (clear * keep), diffuse.a);
    added = fogColour.rgb * ((1.0 - clear) * keep);
#ifdef SPECULAR
    added += pow(highlight * specular.rgb, vec3(look.x)) * (clear * keep);
#endif
#ifdef RIM
    // Strongest where the surface turns away from the eye, a glow over the
    // rest: per vertex, so it costs a pixel nothing and reads on any shape.
    float side = 1.0 - abs(dot(n, v));
    added += rimColour.rgb * ((0.12 + 0.88 * side * side * side) * clear);
#endif
    // A flash over the same band as the darkening, strongest at the border.
    float flash = edgeFlash.a * clamp((dark.x + dark.y) / 0.45, 0.0, 1.0);
    colour.rgb *= 1.0 - flash;
    added = mix(added, edgeFlash.rgb, flash);
    uv = uv0;
}
)";

// The inputs must keep the names and types of the vertex program's outputs, since GLSL links the
// two by name. It has no #version line because header() supplies it.
constexpr const char* kFragmentSource = R"(
in vec2 uv;
in vec4 colour;
in vec3 added;
uniform sampler2D tex;
out vec4 fragColour;
void main() {
#ifdef TEXTURED
    vec4 t = texture(tex, uv);
    fragColour = vec4(t.rgb * colour.rgb + added, t.a * colour.a);
#else
    fragColour = vec4(colour.rgb + added, colour.a);
#endif
}
)";

// The decal sources carry their own #version, as they are compiled without header().
constexpr const char* kDecalVertexSource = R"(#version 150
in vec4 vertex;
in vec2 uv0;
uniform mat4 worldViewProj;
out vec2 uv;
void main() {
    gl_Position = worldViewProj * vertex;
    uv = uv0;
}
)";

constexpr const char* kDecalFragmentSource = R"(#version 150
in vec2 uv;
uniform sampler2D tex;
out vec4 fragColour;
void main() { fragColour = texture(tex, uv); }
)";

// Above 1, the ease brightens the dim end more than the bright one.
constexpr float kExposure = 2.f;

// GLSL wants #version before any other statement, so this text must lead the source. LIGHTS sizes
// the uniform arrays from the same constant that useLitPrograms binds them with; to_string writes
// the exposure with a decimal point and six digits (2.000000), which GLSL reads as a float.
std::string header(bool textured, bool specular, bool rim) {
    std::string h = "#version 150\n#define LIGHTS " + std::to_string(kLightsPerObject) + "\n#define EXPOSURE " +
                    std::to_string(kExposure) + "\n";
    if (textured) h += "#define TEXTURED\n";
    if (specular) h += "#define SPECULAR\n";
    if (rim) h += "#define RIM\n";
    return h;
}

Ogre::GpuSharedParametersPtr sharedLook() {
    auto& gpm = Ogre::GpuProgramManager::getSingleton();
    // OGRE throws both on fetching an unknown set and on creating one twice, hence the look-up
    // first.
    const auto& all = gpm.getAvailableSharedParameters();
    if (all.find(kLookParams) != all.end()) return gpm.getSharedParameters(kLookParams);
    Ogre::GpuSharedParametersPtr p = gpm.createSharedParameters(kLookParams);
    // OGRE matches shared constants to uniforms by name, so these must be spelled as in
    // kVertexSource.
    p->addConstantDefinition("look", Ogre::GCT_FLOAT4);
    p->addConstantDefinition("fogColour", Ogre::GCT_FLOAT4);
    p->addConstantDefinition("edgeFlash", Ogre::GCT_FLOAT4);
    // Neutral until setSceneLook is called: an exponent of 1 leaves colours alone and a last
    // component of 0 turns the fog off.
    p->setNamedConstant("look", Ogre::Vector4(1.f, 0.f, 0.f, 0.f));
    p->setNamedConstant("fogColour", Ogre::ColourValue::Black);
    p->setNamedConstant("edgeFlash", Ogre::ColourValue::ZERO);
    return p;
}

// The GLSL program `name`, compiled from `source` unless it exists.
const std::string& compiled(const std::string& name, Ogre::GpuProgramType type, const std::string& source) {
    // Returns the caller's own string, so the reference lasts only as long as that string does.
    auto& hgpm = Ogre::HighLevelGpuProgramManager::getSingleton();
    // Creating a second program under a taken name would throw.
    if (!hgpm.resourceExists(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME)) {
        Ogre::HighLevelGpuProgramPtr p =
            hgpm.createProgram(name, Ogre::ResourceGroupManager::INTERNAL_RESOURCE_GROUP_NAME, "glsl", type);
        p->setSource(source);
        p->load();
    }
    return name;
}

// The program of this kind, compiled on first use.
const std::string& program(Ogre::GpuProgramType type, bool textured, bool specular, bool rim) {
    const bool vertex = type == Ogre::GPT_VERTEX_PROGRAM;
    rim = rim && vertex;  // the rim is all in the vertex light
    // One slot for each combination, empty until its program is made. Being static, the strings
    // outlive the references handed out.
    static std::string names[2][2][2][2];
    // A vertex program has separate slots for textured and untextured, yet both get the same name,
    // so the second finds the program already there. With texture, highlight and rim all asked
    // for, the names are tolvane/vs/shiny/rim and tolvane/fs/tex/shiny.
    std::string& name = names[vertex][textured][specular][rim];
    if (!name.empty()) return name;
    // The vertex program does not read the texture, so one serves both.
    const std::string candidate = std::string("tolvane/") + (vertex ? "vs" : "fs") + (textured && !vertex ? "/tex" : "") +
                                  (specular ? "/shiny" : "") + (rim ? "/rim" : "");
    return name =
               compiled(candidate, type, header(textured, specular, rim) + (vertex ? kVertexSource : kFragmentSource));
}

const std::string& decalProgram(Ogre::GpuProgramType type) {
    static const std::string vs = "tolvane/decal/vs", fs = "tolvane/decal/fs";
    return type == Ogre::GPT_VERTEX_PROGRAM ? compiled(vs, type, kDecalVertexSource)
                                            : compiled(fs, type, kDecalFragmentSource);
}

}  // namespace

void useDecalPrograms(Ogre::Pass* pass) {
    // Programs go on before their parameters are fetched below, because the parameters belong to
    // the program set on the pass.
    pass->setVertexProgram(decalProgram(Ogre::GPT_VERTEX_PROGRAM));
    pass->setFragmentProgram(decalProgram(Ogre::GPT_FRAGMENT_PROGRAM));
    pass->getVertexProgramParameters()->setNamedAutoConstant("worldViewProj", Params::ACT_WORLDVIEWPROJ_MATRIX);
    pass->getFragmentProgramParameters()->setNamedConstant("tex", 0);
}

void useLitPrograms(Ogre::Pass* pass, bool textured, bool specular, float rim) {
    // Called for its effect alone: the set must exist before addSharedParameters looks it up by
    // name.
    sharedLook();
    // Any strength above 0 takes the same rim variant; how strong it is goes in as a constant, so
    // passes of different strength share a program.
    const bool rimmed = rim > 0.f;
    pass->setMaxSimultaneousLights(kLightsPerObject);
    pass->setVertexProgram(program(Ogre::GPT_VERTEX_PROGRAM, textured, specular, rimmed));
    pass->setFragmentProgram(program(Ogre::GPT_FRAGMENT_PROGRAM, textured, specular, rimmed));

    const Ogre::GpuProgramParametersSharedPtr vp = pass->getVertexProgramParameters();
    vp->setIgnoreMissingParams(true);  // a variant may leave some out
    vp->setNamedAutoConstant("worldViewProj", Params::ACT_WORLDVIEWPROJ_MATRIX);
    vp->setNamedAutoConstant("world", Params::ACT_WORLD_MATRIX);
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling.
    vp->setNamedAutoConstant("worldIT", Params::ACT_INVERSE_TRANSPOSE_WORLD_MATRIX);
    vp->setNamedAutoConstant("eyePos", Params::ACT_CAMERA_POSITION);
    // A directional light arrives with w at 0, which makes the shader use xyz as a direction and
    // skip attenuation.
    vp->setNamedAutoConstant("lightPos", Params::ACT_LIGHT_POSITION_ARRAY, kLightsPerObject);
    vp->setNamedAutoConstant("lightColour", Params::ACT_LIGHT_DIFFUSE_COLOUR_POWER_SCALED_ARRAY, kLightsPerObject);
    vp->setNamedAutoConstant("lightSpecular", Params::ACT_LIGHT_SPECULAR_COLOUR_POWER_SCALED_ARRAY,
                             kLightsPerObject);
    // Holds range, constant, linear and quadratic terms. With SceneMirror's 1, 1/r and 8/r², a
    // point at half the range gets 0.75² / (1 + 0.5 + 2), about 0.16 of the light.
    vp->setNamedAutoConstant("lightAtten", Params::ACT_LIGHT_ATTENUATION_ARRAY, kLightsPerObject);
    vp->setNamedAutoConstant("lightDir", Params::ACT_LIGHT_DIRECTION_ARRAY, kLightsPerObject);
    // The first two are the cosines of half the inner and outer cone angles; the third, the
    // falloff, is 0 for lights that are not spots, and the shader then skips the cone.
    vp->setNamedAutoConstant("spotParams", Params::ACT_SPOTLIGHT_PARAMS_ARRAY, kLightsPerObject);
    vp->setNamedAutoConstant("lightCount", Params::ACT_LIGHT_COUNT);
    // Already the scene's ambient times the material's, so the shader does not multiply it by the
    // diffuse colour.
    vp->setNamedAutoConstant("ambient", Params::ACT_DERIVED_AMBIENT_LIGHT_COLOUR);
    vp->setNamedAutoConstant("diffuse", Params::ACT_SURFACE_DIFFUSE_COLOUR);
    vp->setNamedAutoConstant("emissive", Params::ACT_SURFACE_EMISSIVE_COLOUR);
    vp->setNamedAutoConstant("specular", Params::ACT_SURFACE_SPECULAR_COLOUR);
    vp->setNamedAutoConstant("shininess", Params::ACT_SURFACE_SHININESS);
    vp->addSharedParameters(kLookParams);
    // Only the rim variant declares this uniform. A strength of 0.5 gives (0.5, 0.43, 0.275).
    if (rimmed) vp->setNamedConstant("rimColour", Ogre::Vector4(1.f, 0.86f, 0.55f, 1.f) * std::clamp(rim, 0.f, 1.f));

    const Ogre::GpuProgramParametersSharedPtr fp = pass->getFragmentProgramParameters();
    fp->setIgnoreMissingParams(true);
    if (textured) fp->setNamedConstant("tex", 0);
}

void setSceneLook(const SceneLook& look) {
    Ogre::GpuSharedParametersPtr p = sharedLook();
    // Zero, negative, infinite or NaN gamma falls back to 1, so the division below is sound.
    const float gamma = std::isfinite(look.gamma) && look.gamma > 0.f ? look.gamma : 1.f;
    // False as well when the two are equal, which keeps the reciprocal from dividing by zero.
    const bool fog = look.fogEnd > look.fogStart;
    // For fog from 10 to 30 the third value is 0.05, so at distance 20 the shader keeps 1 - 10 *
    // 0.05, half of the surface's colour.
    p->setNamedConstant("look", Ogre::Vector4(1.f / gamma, look.fogStart,
                                              fog ? 1.f / (look.fogEnd - look.fogStart) : 0.f, fog ? 1.f : 0.f));
    // Corrected here because the shader adds the fog after raising the lit colour to 1/gamma.
    p->setNamedConstant("fogColour", gammaCorrected(look.fogColour, gamma));
    Ogre::ColourValue flash = look.edgeFlash;
    // The alpha is a mixing share, so it must stay within 0 to 1. Finiteness is tested first
    // because clamp would let NaN through.
    flash.a = std::isfinite(flash.a) ? std::clamp(flash.a, 0.f, 1.f) : 0.f;
    p->setNamedConstant("edgeFlash", flash);
}

Ogre::ColourValue gammaCorrected(Ogre::ColourValue c, float gamma) {
    // Written as a negation so that NaN also returns the colour unchanged.
    if (!(gamma > 0.f) || gamma == 1.f) return c;
    const float e = 1.f / gamma;
    // Negative channels are cut to 0, as pow of a negative base with a fractional exponent is NaN.
    // At gamma 2, 0.25 becomes 0.5; alpha is left as it is.
    auto f = [e](float v) { return std::pow(std::max(v, 0.f), e); };
    return Ogre::ColourValue(f(c.r), f(c.g), f(c.b), c.a);
}

}  // namespace tolvane::app
