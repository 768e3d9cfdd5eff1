#pragma once
// The child objects the road and collider makers keep, one per run of a path:
// the same matching for both, whatever component each child carries.
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/MathTypes.h"
#include "framework/DesignerTools.h"
#include "framework/EditorActions.h"
#include "level/MeshAssetsUtility.h"

class RunChildren {
public:
    // Drops destroyed entries, takes in direct children carrying a T, removes the
    // surplus from the front (beforeRemove runs on each first) and makes the
    // missing ones: an object called `name` under `self` at its origin, given its
    // parts by make, which answers its T.
    template <typename T, typename Make, typename BeforeRemove>
    static void Match(std::vector<engine::Ref<T>>& list, engine::Transform& self, size_t count,
                      const char* name, Make make, BeforeRemove beforeRemove) {
        std::erase_if(list, [](const auto& r) { return !r; });
        for (int i = 0; i < self.childCount(); ++i) {
            engine::GameObject* child = self.GetChildPtr(i)->owner();
            // A child removed earlier this frame is still attached until the frame ends.
            if (child->destroyRequested()) continue;
            auto candidate = child->GetComponent<T>();
            if (candidate && std::find(list.begin(), list.end(), candidate) == list.end())
                list.push_back(candidate);
        }
        while (list.size() > count) {
            beforeRemove(*list.front());
            EditorActions::DestroyImmidiate(list.front()->gameObject());
            list.erase(list.begin());
        }
        while (list.size() < count) {
            auto go = engine::GameObject::Create(name);
            engine::Ref<T> part = make(*go);
            go->transform()->SetParent(&self, true);
            go->transform()->SetLocalPosition(engine::Vector3(0.0f));
            list.push_back(part);
        }
    }

    // Marks a child as generated: the path's tag, the marker that keeps designer
    // tools off it, and its hide flags.
    static void Mark(engine::GameObject& go, int hideFlags) {
        go.SetTag("LineTool");
        engine::Ref<Unselect> marker;
        MeshAssets::Utility::EnsureComponent(true, go, marker);
        go.SetHideFlags(hideFlags);
    }
};
