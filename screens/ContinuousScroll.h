#pragma once
// A recycling level list for a scroll view: only enough entry objects to fill
// the viewport plus two spare rows, re-bound to level indices as it scrolls.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "screens/UI_LevelElementBase.h"

class ContinuousScroll : public engine::Behaviour {
public:
    engine::Event<int> clickedLevel;
    // Asked on re-enabling for the level to scroll to; without one the list starts at level 0.
    std::function<int()> getStartElementIdx;
    engine::Ref<UI_LevelElementBase> levelElementTemplate;
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> content;
    engine::Vector2 spacing{20, 20};
    engine::Vector2 borderTopBot{20, 20};
    std::vector<engine::Ref<UI_LevelElementBase>> elements;
    int lastStartIdx = -1;
    int portraitColumnCount = 2;
    int landscapeColumnCount = 6;
    int columnCount = 8;
    int lastColumnCount = 0;
    bool init = false;
    bool isLandscape = false;
    bool forceUpdate = false;
    int elementsTotalCount = 0;

    bool isVertical() const { return !scrollRect || !scrollRect->horizontal; }

    void VisitFields(engine::FieldVisitor& v) override;
    void Initialize();
    void ClickedLevel(int levelIdx) { clickedLevel.Invoke(levelIdx); }
    void TryPlaceElements(bool force);
    void Init();
    void SetContentSize();
    void EnsureElementCount();

    void Update() override;
    void OnEnable() override;

private:
    engine::RectTransform* TemplateRect() const;
    engine::Rect ViewportRect() const;
    void CheckOrientation();
};
