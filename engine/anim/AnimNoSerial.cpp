#include "engine/anim/AnimDefaults.h"
#include "engine/anim/Animator.h"

namespace engine {
namespace anim_detail {
std::optional<std::string> ReadControllerText(const std::string&) {
    return std::nullopt;
}
} // namespace anim_detail

void Animator::VisitFields(FieldVisitor&) {}
} // namespace engine
