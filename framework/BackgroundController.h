#pragma once
// A persistent backdrop tied to the publisher's banner: it listens to the
// banner's status so the backdrop can make room for it.
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

class BackgroundController : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> backgroundImage;
    engine::Ref<engine::RectTransform> backgroundRect;

    inline static int backgroundLastHeight = 0;
    inline static engine::Ref<BackgroundController> Instance;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void OnDestroy() override;

    // A view that shows the 3D scene (the level's panel, the garden) says so
    // while it is on: the opaque backdrop steps aside while any such view is.
    static void SetSceneShown(int viewId, bool shown);

    // Only describes the banner's height; the backdrop itself stays as laid out.
    void ShowBannersBackground(int height);
    const std::string& lastDiagnostic() const { return diagnostic; }

private:
    void ApplyBackdrop();
    inline static std::set<int> sceneViews;
    int bannerHandler = -1;
    std::string diagnostic;
};
