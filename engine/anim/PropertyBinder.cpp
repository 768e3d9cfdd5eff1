/*
 * Keeps one process-wide list of shared binders and offers a value request to them in registration
 * order, stopping at the first that returns true. A false result means no binder accepted it,
 * which includes an empty list.
 */
#include "engine/anim/PropertyBinder.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {
// Built on first use, so a binder added from another file's static initialiser still finds a
// constructed list.
std::vector<std::shared_ptr<PropertyBinder>>& Binders() {
    static std::vector<std::shared_ptr<PropertyBinder>> list;
    return list;
}
} // namespace

void AnimationBindings::AddBinder(std::shared_ptr<PropertyBinder> binder) {
    auto& list = Binders();
    // Null is refused here, so the loops below can call through their entries unchecked. Refusing
    // duplicates keeps a binder from being asked twice.
    if (binder && std::find(list.begin(), list.end(), binder) == list.end())
        list.push_back(std::move(binder));
}

void AnimationBindings::RemoveBinder(const std::shared_ptr<PropertyBinder>& binder) {
    auto& list = Binders();
    list.erase(std::remove(list.begin(), list.end(), binder), list.end());
}

bool AnimationBindings::SetFloat(GameObject& target, const std::string& property, float value) {
    for (auto& b : Binders())
        if (b->SetFloat(target, property, value)) return true;
    return false;
}

bool AnimationBindings::GetColor(GameObject& target, const std::string& property, Color& value) {
    for (auto& b : Binders())
        if (b->GetColor(target, property, value)) return true;
    return false;
}

bool AnimationBindings::SetColor(GameObject& target, const std::string& property, const Color& value) {
    for (auto& b : Binders())
        if (b->SetColor(target, property, value)) return true;
    return false;
}

} // namespace engine
