#pragma once
// A persistent backdrop tied to the publisher's banner: it listens to the
// banner's status so the backdrop can make room for it.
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

    // Only describes the banner's height; the backdrop itself stays as laid out.
    void ShowBannersBackground(int height);
    const std::string& lastDiagnostic() const { return diagnostic; }

private:
    int bannerHandler = -1;
    std::string diagnostic;
};
