// The hand-authored JSON forms of clips and controllers (engine/anim/ANIMATOR.md).
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Not derived from std::exception, which is why both FromJson functions catch it separately from
// the errors the JSON library throws.
struct ParseError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& message) {
    throw ParseError{message};
}

// A key that is present must hold a number: an explicit null fails here, while StringOr takes null
// as absent.
float NumberOr(const Json& j, const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number()) Fail(std::string("\"") + key + "\" must be a number");
    return it->get<float>();
}

bool BoolOr(const Json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) Fail(std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

std::string StringOr(const Json& j, const char* key, const std::string& fallback = {}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    if (!it->is_string()) Fail(std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// Builds a curve in three passes: read the keys, sort them by time, then work out tangents for the
// keys that came without. With forceStep the file's own interpolation setting is not read at all,
// so even an unknown name there passes.
AnimationCurve ParseCurve(const Json& c, bool forceStep) {
    // A missing "keys" makes at() throw the library's own exception, which FromJson turns into its
    // error text like the rest.
    const Json& keys = c.at("keys");
    if (!keys.is_array() || keys.empty()) Fail("a curve needs a non-empty \"keys\" array");
    std::string interpolation = forceStep ? "constant" : StringOr(c, "interpolation", "linear");
    if (interpolation != "linear" && interpolation != "smooth" && interpolation != "constant")
        Fail("unknown interpolation \"" + interpolation + "\"");

    // The flag is needed because 0 is a legitimate authored tangent, so the values alone cannot
    // tell a given tangent from a missing one.
    struct RawKey {
        Keyframe k;
        bool hasTangents = false;
    };
    std::vector<RawKey> raw;
    for (const Json& k : keys) {
        RawKey r;
        if (k.is_array()) {
            if (k.size() != 2 && k.size() != 4) Fail("a key is [time, value] or [time, value, in, out]");
            r.k.time = k[0].get<float>();
            r.k.value = k[1].get<float>();
            if (k.size() == 4) {
                r.k.inTangent = k[2].get<float>();
                r.k.outTangent = k[3].get<float>();
                r.hasTangents = true;
            }
        } else if (k.is_object()) {
            r.k.time = k.at("time").get<float>();
            r.k.value = k.at("value").get<float>();
            // Giving one side is enough to count as authored. The other side becomes 0 and is not
            // derived from the neighbours.
            if (k.contains("in") || k.contains("out")) {
                r.k.inTangent = NumberOr(k, "in", 0);
                r.k.outTangent = NumberOr(k, "out", 0);
                r.hasTangents = true;
            }
        } else {
            Fail("a key is an array or an object");
        }
        raw.push_back(r);
    }
    // Must come before the tangents, since slope() takes adjacent entries as neighbours in time.
    // Files may therefore list keys in any order, but the sort is not stable, so two keys at the
    // same time can end up either way round.
    std::sort(raw.begin(), raw.end(), [](const RawKey& a, const RawKey& b) { return a.k.time < b.k.time; });
    const float inf = std::numeric_limits<float>::infinity();
    auto slope = [&](size_t a, size_t b) {
        float dt = raw[b].k.time - raw[a].k.time;
        // Keys sharing a time would divide by zero, so their slope is taken as 0.
        return dt > 0 ? (raw[b].k.value - raw[a].k.value) / dt : 0.0f;
    };
    // Example with keys (0, 0), (1, 2), (3, 2). Linear gives the middle key an in tangent of 2 and
    // an out tangent of 0, the slopes of the segments on either side. Smooth gives it (2 - 0) / (3
    // - 0), about 0.67, on both sides, and 0 at the first and last keys.
    for (size_t i = 0; i < raw.size(); ++i) {
        // Authored tangents are kept whatever the interpolation is.
        if (raw[i].hasTangents) continue;
        Keyframe& k = raw[i].k;
        if (interpolation == "constant") {
            k.inTangent = k.outTangent = inf;
        } else if (interpolation == "linear") {
            // An end key has one neighbour, so the slope of its single segment is used for both
            // sides. A lone key gets 0.
            k.inTangent = i > 0 ? slope(i - 1, i) : (i + 1 < raw.size() ? slope(i, i + 1) : 0.0f);
            k.outTangent = i + 1 < raw.size() ? slope(i, i + 1) : k.inTangent;
        } else { // smooth: the slope through both neighbours, flat at the ends
            float t = (i > 0 && i + 1 < raw.size()) ? slope(i - 1, i + 1) : 0.0f;
            k.inTangent = k.outTangent = t;
        }
    }
    std::vector<Keyframe> out;
    for (auto& r : raw)
        out.push_back(r.k);
    return AnimationCurve(out);
}

// Reads one clip, whether it comes from a clip file, a controller's "clips" or inline in a state.
// Length defaults to one second and looping to off. The name goes into the error messages, so a
// bad entry can be found in a file with many clips.
std::shared_ptr<AnimationClip> ParseClip(const std::string& name, const Json& j) {
    if (!j.is_object()) Fail("clip \"" + name + "\" must be an object");
    auto clip = std::make_shared<AnimationClip>(name, NumberOr(j, "length", 1.0f), BoolOr(j, "loop", false));
    if (auto it = j.find("curves"); it != j.end()) {
        for (const Json& c : *it) {
            std::string prop = c.at("property").get<std::string>();
            AnimatedProperty p;
            std::string materialName;
            if (!ParseAnimatedProperty(prop, p, materialName))
                Fail("clip \"" + name + "\": unknown property \"" + prop + "\"");
            // Active is an on/off property, so its curve is read with forceStep instead of
            // blending between keys.
            clip->SetCurve(StringOr(c, "path"), p, ParseCurve(c, p == AnimatedProperty::Active),
                           materialName);
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        for (const Json& e : *it) {
            AnimationEvent ev;
            ev.time = e.at("time").get<float>();
            ev.functionName = e.at("function").get<std::string>();
            if (ev.functionName.empty()) Fail("clip \"" + name + "\": an event without a function name");
            // An event carries one parameter at most. If several are given, float wins over int
            // and int over string; with none, the event keeps its default parameter kind. The
            // contains() tests are also needed because indexing a const JSON object with a missing
            // key is undefined.
            if (e.contains("float")) {
                ev.parameter = AnimationEvent::Parameter::Float;
                ev.floatParameter = e["float"].get<float>();
            } else if (e.contains("int")) {
                ev.parameter = AnimationEvent::Parameter::Int;
                ev.intParameter = e["int"].get<int>();
            } else if (e.contains("string")) {
                ev.parameter = AnimationEvent::Parameter::String;
                ev.stringParameter = e["string"].get<std::string>();
            }
            clip->AddEvent(ev);
        }
    }
    return clip;
}

// "trigger" and "if" give the same mode, so what sets a trigger apart is the declared type of the
// parameter, not the condition.
AnimatorConditionMode ParseMode(const std::string& m) {
    static const std::map<std::string, AnimatorConditionMode> modes = {
        {"if", AnimatorConditionMode::If},
        {"trigger", AnimatorConditionMode::If},
        {"ifNot", AnimatorConditionMode::IfNot},
        {"greater", AnimatorConditionMode::Greater},
        {"less", AnimatorConditionMode::Less},
        {"equals", AnimatorConditionMode::Equals},
        {"notEqual", AnimatorConditionMode::NotEqual},
    };
    auto it = modes.find(m);
    if (it == modes.end()) Fail("unknown condition mode \"" + m + "\"");
    return it->second;
}

AnimatorTransition ParseTransition(const Json& t) {
    AnimatorTransition tr;
    tr.destination = t.at("to").get<std::string>();
    // Left at 1 when absent, so "hasExitTime": true on its own waits for the end of the state's
    // first pass.
    tr.exitTime = NumberOr(t, "exitTime", 1.0f);
    // Naming an exit time without saying otherwise means the transition waits for it.
    tr.hasExitTime = BoolOr(t, "hasExitTime", t.contains("exitTime"));
    tr.offset = NumberOr(t, "offset", 0.0f);
    tr.canTransitionToSelf = BoolOr(t, "canTransitionToSelf", false);
    if (auto it = t.find("conditions"); it != t.end()) {
        for (const Json& c : *it) {
            AnimatorCondition cond;
            // Short forms: {"if": "Open"}, {"ifNot": "Open"}, {"trigger": "Open"}.
            bool shortForm = false;
            // The keys are tried in this fixed order, not the file's, and a later match overwrites
            // an earlier one: {"trigger": "A", "if": "B"} ends up testing A. Threshold stays 0 in
            // the short forms.
            for (const char* k : {"if", "ifNot", "trigger"})
                if (c.contains(k)) {
                    cond.mode = ParseMode(k);
                    cond.parameter = c[k].get<std::string>();
                    shortForm = true;
                }
            if (!shortForm) {
                // In the long form "mode" and "parameter" are required, and at() throws without
                // them.
                cond.mode = ParseMode(c.at("mode").get<std::string>());
                cond.parameter = c.at("parameter").get<std::string>();
                cond.threshold = NumberOr(c, "threshold", 0.0f);
            }
            tr.conditions.push_back(cond);
        }
    }
    return tr;
}

AnimatorParameterType ParseParameterType(const std::string& t) {
    if (t == "float") return AnimatorParameterType::Float;
    if (t == "int") return AnimatorParameterType::Int;
    if (t == "bool") return AnimatorParameterType::Bool;
    if (t == "trigger") return AnimatorParameterType::Trigger;
    // Fail does not return, so no value is needed after it.
    Fail("unknown parameter type \"" + t + "\"");
}

// j is either an entry of "layers" or the whole controller object when the file uses the
// single-layer form. In that form the layer takes its name, weight and default state from the top
// level. References to states and parameters are not checked here, because a transition may lead
// to a state further down the list.
AnimatorLayer ParseLayer(const Json& j,
                         const std::map<std::string, std::shared_ptr<AnimationClip>>& ownClips) {
    AnimatorLayer layer;
    layer.name = StringOr(j, "name", "Base Layer");
    layer.weight = NumberOr(j, "weight", 1.0f);
    layer.defaultState = StringOr(j, "defaultState");
    for (const Json& s : j.at("states")) {
        AnimatorState st;
        st.name = s.at("name").get<std::string>();
        // A null clip counts as no clip, which is a legal state.
        if (auto it = s.find("clip"); it != s.end() && !it->is_null()) {
            if (it->is_object()) {
                // An inline clip is named after its state and is not added to ownClips, so other
                // states cannot refer to it by name.
                st.clip = ParseClip(st.name, *it);
            } else {
                std::string clipName = it->get<std::string>();
                // The file's own clips come first, so one of them hides a registered clip of the
                // same name.
                if (auto own = ownClips.find(clipName); own != ownClips.end())
                    st.clip = own->second;
                else
                    st.clip = AnimationClip::Find(clipName);
                if (!st.clip) Fail("state \"" + st.name + "\" names a missing clip \"" + clipName + "\"");
            }
        }
        st.speed = NumberOr(s, "speed", 1.0f);
        st.speedParameter = StringOr(s, "speedParameter");
        st.timeParameter = StringOr(s, "timeParameter");
        if (auto it = s.find("transitions"); it != s.end())
            for (const Json& t : *it)
                st.transitions.push_back(ParseTransition(t));
        layer.states.push_back(std::move(st));
    }
    if (auto it = j.find("anyState"); it != j.end())
        for (const Json& t : *it)
            layer.anyStateTransitions.push_back(ParseTransition(t));
    return layer;
}

} // namespace

// Returns null with error filled in on failure; on success error is left untouched, so test the
// pointer and not the string.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const std::string& name, const std::string& jsonText,
                                                       std::string& error) {
    try {
        return ParseClip(name, Json::parse(jsonText));
    } catch (const ParseError& e) {
        error = e.message;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

// Works in an order that later steps depend on: parameters, clips, layers, Finish, then the
// cross-checks. Anything thrown on the way drops the half-built controller and returns null. The
// result is not registered here; Load does that for the ones it reads.
std::shared_ptr<AnimatorController>
AnimatorController::FromJson(const std::string& name, const std::string& jsonText, std::string& error) {
    try {
        Json j = Json::parse(jsonText);
        if (!j.is_object()) Fail("a controller is a JSON object");
        auto ctrl = std::make_shared<AnimatorController>(name);
        if (auto it = j.find("parameters"); it != j.end()) {
            for (const Json& p : *it) {
                AnimatorParameter param;
                param.name = p.at("name").get<std::string>();
                param.type = ParseParameterType(p.at("type").get<std::string>());
                if (auto d = p.find("default"); d != p.end()) {
                    if (d->is_boolean()) {
                        param.defaultBool = d->get<bool>();
                    } else {
                        // A number fills both the float and the int default whatever the declared
                        // type: 2.6 gives 2.6 and 3, with halves rounded away from zero. A default
                        // that is neither boolean nor number throws and rejects the file.
                        param.defaultFloat = d->get<float>();
                        param.defaultInt = static_cast<int>(std::lround(param.defaultFloat));
                    }
                }
                // FindParameter returns the first match, so a second declaration could not be
                // reached by name.
                if (ctrl->FindParameter(param.name))
                    Fail("parameter \"" + param.name + "\" is declared twice");
                ctrl->parameters.push_back(param);
            }
        }
        // Parsed before the layers, because ParseLayer resolves clip names against this map while
        // it reads the states.
        std::map<std::string, std::shared_ptr<AnimationClip>> ownClips;
        if (auto it = j.find("clips"); it != j.end())
            for (auto& [clipName, c] : it->items())
                ownClips[clipName] = ParseClip(clipName, c);
        // When "layers" is present, a top-level "states" is ignored.
        if (auto it = j.find("layers"); it != j.end()) {
            for (const Json& l : *it)
                ctrl->layers.push_back(ParseLayer(l, ownClips));
        } else if (j.contains("states")) {
            ctrl->layers.push_back(ParseLayer(j, ownClips));
        }
        // Also catches a "layers" array that is present but empty.
        if (ctrl->layers.empty()) Fail("a controller needs \"states\" or \"layers\"");
        // Has to precede the checks below: it names the first state as default where the file gave
        // none, and that name is then looked up.
        ctrl->Finish();
        // Catch typos in hand-written files here rather than as silent no-ops in play.
        for (auto& layer : ctrl->layers) {
            if (layer.states.empty()) Fail("layer \"" + layer.name + "\" has no states");
            if (layer.FindState(layer.defaultState) < 0)
                Fail("layer \"" + layer.name + "\": default state \"" + layer.defaultState +
                     "\" does not exist");
            // Destinations are looked up in the layer being checked, so a transition cannot lead
            // into another layer. Parameters are checked for existence, not for a type that suits
            // the condition.
            auto check = [&](const AnimatorTransition& t) {
                if (layer.FindState(t.destination) < 0)
                    Fail("a transition leads to a missing state \"" + t.destination + "\"");
                for (auto& c : t.conditions)
                    if (!ctrl->FindParameter(c.parameter))
                        Fail("a condition names a missing parameter \"" + c.parameter + "\"");
            };
            for (auto& s : layer.states) {
                for (auto& t : s.transitions)
                    check(t);
                // An empty name means the state does not use that parameter.
                for (const std::string* p : {&s.timeParameter, &s.speedParameter})
                    if (!p->empty() && !ctrl->FindParameter(*p))
                        Fail("state \"" + s.name + "\" names a missing parameter \"" + *p + "\"");
            }
            for (auto& t : layer.anyStateTransitions)
                check(t);
        }
        return ctrl;
    } catch (const ParseError& e) {
        error = e.message;
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

} // namespace engine
