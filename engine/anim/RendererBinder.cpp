// Clips key renderer material values through each renderer's own material copy,
// so animating one object never recolours others sharing the material.
#include "engine/anim/internal/AnimDefaults.h"
#include "engine/anim/PropertyBinder.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"

namespace engine::anim_detail {
namespace {
class RendererBinder : public PropertyBinder {
public:
    bool SetFloat(GameObject& target, const std::string& property, float value) override {
        auto r = target.GetComponent<Renderer>();
        // Tests sharedMaterial() first, so an object without a renderer or material is declined
        // and the next binder gets its turn.
        if (!r || !r->sharedMaterial()) return false;
        // The material's own outcome is not reported: true means a material was there to receive
        // the value.
        r->material()->SetFloat(property, value);
        return true;
    }
    bool GetColor(GameObject& target, const std::string& property, Color& value) override {
        auto r = target.GetComponent<Renderer>();
        if (!r || !r->sharedMaterial()) return false;
        // Reads the same per-renderer copy that the setters write, so the result includes values
        // animated earlier.
        value = r->material()->GetColor(property);
        return true;
    }
    bool SetColor(GameObject& target, const std::string& property, const Color& value) override {
        auto r = target.GetComponent<Renderer>();
        if (!r || !r->sharedMaterial()) return false;
        r->material()->SetColor(property, value);
        return true;
    }
};
} // namespace

void InstallDefaultBinders() {
    static bool installed = false;
    // AddBinder's duplicate check compares pointers and would not catch a second make_shared
    // instance, so this flag has to.
    if (installed) return;
    installed = true;
    AnimationBindings::AddBinder(std::make_shared<RendererBinder>());
}
} // namespace engine::anim_detail
