/*
 * Adds nothing to the draw list, so the image stays invisible.
 */
#include "screens/NoImage.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(NoImage)

void NoImage::Populate(engine::UiDrawList&, const engine::UiDrawCommand&, const engine::Color&) const {}
