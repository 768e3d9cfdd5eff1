/*
 * Satisfies the default-binder hook with an empty body, so it registers nothing.
 */
#include "engine/anim/AnimDefaults.h"

namespace engine::anim_detail {
void InstallDefaultBinders() {}
} // namespace engine::anim_detail
