#pragma once
// The game's debug menu: saved levels and world, every ingredient, a test
// Brewling, the cheat mode, the graphics quality level, and hiding itself or
// the whole screen. Key H switches the publisher's banner on and off.
#include <string>

#include "engine/ui/CanvasGroup.h"
#include "screens/DebugMenuBase.h"

class DebugMenu : public DebugMenuBase {
public:
    // Entries kept to rewrite their titles.
    engine::Ref<DebugButton> toggleHideMenu;
    engine::Ref<DebugButton> toggleHideAllUI;
    engine::Ref<DebugButton> addBrewling;
    engine::Ref<DebugButton> qualityLevel;
    // The screen controller's whole canvas goes transparent while the menu is collapsed.
    bool allUIHidden = false;
    engine::Ref<engine::CanvasGroup> allUIGroup;

    // The object the publisher's banner presenter makes for the banner strip.
    static constexpr const char* bannerObjectName = "AdBanner";

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Awake() override;
    void CreateAllInputs() override;
    void ClickedToggleActive() override;
    void Update() override;

    static std::string QualityTitle();

private:
    std::string HideMenuTitle() const;
    std::string HideAllUITitle() const;
    void SuperCheat();
};
