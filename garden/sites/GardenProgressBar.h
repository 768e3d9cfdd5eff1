#pragma once
// The world-space work progress bar over a site: a caption and a fill.
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class GardenPOI;

class GardenProgressBar : public engine::Behaviour {
public:
    // The site whose running work the fill follows, frame by frame (the bar
    // lives only while there is work; the sites themselves keep no frame hook).
    engine::Ref<GardenPOI> site;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> fillImage;
    // Height above the point the bar is placed at.
    float yOffset = 50.0f;
    engine::Ref<engine::Camera> cam;
    engine::Ref<engine::RectTransform> rt;
    engine::Ref<engine::Canvas> canvas;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Setup(const std::string& title);
    void SetWorldPosition(engine::Vector3 wp);
    void SetProgress(float progress);
    void LateUpdate() override;
};
