/*
 * Forwards each call to the IconManager function of the same name. IconManager tests the enum
 * forms for None as well, so the checks here only save the call.
 */
#include "framework/IconManagerExtension.h"

void IconManagerExtension::SetIcon(engine::GameObject* gObj, IconManager::LabelIcon icon) {
    if (icon != IconManager::LabelIcon::None) IconManager::SetIcon(gObj, icon);
}

void IconManagerExtension::SetIcon(engine::GameObject* gObj, IconManager::Icon icon) {
    if (icon != IconManager::Icon::None) IconManager::SetIcon(gObj, icon);
}

void IconManagerExtension::SetIcon(engine::GameObject* gObj, const std::shared_ptr<engine::Texture>& texture) {
    IconManager::SetIcon(gObj, texture);
}

void IconManagerExtension::RemoveIcon(engine::GameObject* gObj) {
    IconManager::RemoveIcon(gObj);
}
