#pragma once
// IconManager's operations called on the object itself; the enum forms skip
// None before passing on.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "framework/IconManager.h"

class IconManagerExtension {
public:
    static void SetIcon(engine::GameObject* gObj, IconManager::LabelIcon icon);
    static void SetIcon(engine::GameObject* gObj, IconManager::Icon icon);
    static void SetIcon(engine::GameObject* gObj, const std::shared_ptr<engine::Texture>& texture);
    static void RemoveIcon(engine::GameObject* gObj);
};
