/*
 * GetSprite hands back the image's own sprite, so the base's assignment in OnDataChanged changes
 * nothing and only the enabling of the image remains.
 */
#include "framework/ImageDataDisplayer.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(ImageDataDisplayer)

std::shared_ptr<engine::Sprite> ImageDataDisplayer::GetSprite() {
    auto img = image();
    return img ? img->sprite : nullptr;
}

void ImageDataDisplayer::SetupImageSettings() {
    if (data != Values::Star) return;
    if (auto img = image()) img->SetEnabled(true);
}
