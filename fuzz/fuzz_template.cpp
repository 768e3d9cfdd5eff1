// Any text read as a template, a scene and a data asset's fields: never a
// crash or a leak; whatever builds can be copied and torn down again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/World.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/Resources.h"
#include "engine/serial/Template.h"
#include "engine/serial/TypeRegistry.h"
#include "fuzz/FuzzRecords.h"

namespace {

// Gives Part's list elements that hold an object reference beside a plain value, so a list read
// from the input also reaches references nested one level down.
struct Link {
    engine::Ref<engine::Transform> anchor;
    engine::Vector3 offset{0.0f};
    void VisitFields(engine::FieldVisitor& v) {
        v("anchor", anchor);
        v("offset", offset);
    }
};

class Part : public engine::Behaviour {
public:
    int speed = 0;
    std::string label;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Part> partner;
    std::vector<Link> links;
    engine::TemplateRef<Part> spawn;
    fuzz::Site site;
    engine::Color tint;
    engine::AnimationCurve curve;
    // A field not named here is out of the visitor's reach, so input could never fill it.
    void VisitFields(engine::FieldVisitor& v) override {
        v("speed", speed);
        v("label", label);
        v("target", target);
        v("partner", partner);
        v("links", links);
        v("spawn", spawn);
        v("site", site);
        v("tint", tint);
        v("curve", curve);
    }
    // A partner's label adds at most four characters: "ab" with a partner labelled "abcdef"
    // becomes "ababcd". The partner may be the part itself, which works because substr makes a
    // copy before the append.
    void Awake() override {
        // Touch what the references lead to, as game code would.
        if (partner) label += partner->label.substr(0, 4);
        if (target) speed += target->transform()->childCount();
    }
};

class Settings : public engine::ScriptableObject {
public:
    fuzz::Garden world;
    engine::Ref<Settings> other;
    engine::TemplateRef<> prefab;
    void VisitFields(engine::FieldVisitor& v) {
        v("world", world);
        v("other", other);
        v("prefab", prefab);
    }
};

void SetUp() {
    // The static initializer runs once per process, so the types are registered before the first
    // input is built and not again for later ones.
    static bool done = [] {
        fuzz::SilenceLog();
        engine::TypeRegistry::RegisterComponent<Part>();
        engine::TypeRegistry::RegisterDataAsset<Settings>();
        engine::Resources::SetRoot(BREW_FUZZ_RESOURCES);
        engine::Resources::Install();
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetUp();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto json = engine::ParseJson(text, "fuzz");
    if (!json) return 0;

    // An empty result is a normal answer to input that is no template, but once something was
    // built a failed copy traps.
    if (engine::Ref<engine::GameObject> built = engine::Templates::Build(*json, "fuzz template")) {
        engine::Ref<engine::GameObject> copy = engine::Instantiate(*built);
        if (!copy) __builtin_trap();
        engine::World::Get().Step();
    }
    // The same document is read as a scene too, whether or not it built as a template.
    engine::Templates::BuildScene(*json, "fuzz scene");

    Settings settings;
    engine::JsonReader reader("fuzz asset");
    reader.ReadObjectFields(*json, settings);
    if (settings.prefab.isSet()) settings.prefab.Get();

    // One process serves many inputs, so the world is emptied here to keep one input's objects
    // from living on into the next.
    engine::World::Get().Reset();
    return 0;
}
