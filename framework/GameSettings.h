#pragma once
// Designer-set tuning groups, kept in the data asset "GameSettings".
#include <string>

#include "engine/serial/Field.h"
#include "framework/Singletons.h"

template <typename T> class GameSettingsBase : public SingletonAsset<T> {
public:
    // Where the designer tools export the settings; nothing reads it while the game runs.
    std::string filePath = "Assets/_Game/Resources/GameSettings.txt";

    void Init() override {}

    void VisitFields(engine::FieldVisitor& v) { v("filePath", filePath); }
};

class GameSettings : public GameSettingsBase<GameSettings> {
public:
    struct InGameSettings {
        // Seconds between a lost level's end and the game-over popup.
        float delayBeforeUI = 0;
        // Seconds before the game-over popup after a win.
        float delayBeforeWinUI = 0;
        void VisitFields(engine::FieldVisitor& v) {
            v("delayBeforeUI", delayBeforeUI);
            v("delayBeforeWinUI", delayBeforeWinUI);
        }
    };
    struct PlayerSettings {
        void VisitFields(engine::FieldVisitor&) {}
    };
    // Orthographic size range and damping of the 2D follow camera.
    struct CameraFocusSettings {
        float cameraMinOrtho = 15;
        float cameraMaxOrtho = 15;
        float cameraDampX = 0.5f;
        float cameraDampY = 0.5f;
        float cameraDampOrtho = 0.5f;
        void VisitFields(engine::FieldVisitor& v) {
            v("cameraMinOrtho", cameraMinOrtho);
            v("cameraMaxOrtho", cameraMaxOrtho);
            v("cameraDampX", cameraDampX);
            v("cameraDampY", cameraDampY);
            v("cameraDampOrtho", cameraDampOrtho);
        }
    };
    struct SoundSettings {
        void VisitFields(engine::FieldVisitor&) {}
    };

    // The four groups together, the form the designer tools export.
    struct SavedSettings {
        InGameSettings ingame;
        PlayerSettings player;
        CameraFocusSettings cameraFocus;
        SoundSettings sound;
        void VisitFields(engine::FieldVisitor& v) {
            v("ingame", ingame);
            v("player", player);
            v("cameraFocus", cameraFocus);
            v("sound", sound);
        }
    };

    InGameSettings ingame;
    PlayerSettings player;
    CameraFocusSettings cameraFocus;
    SoundSettings sound;
    // The publisher's terms-of-use and privacy-policy pages; empty until the
    // publisher gives them, and an empty address is never opened.
    std::string termsOfUseUrl;
    std::string privacyPolicyUrl;

    void VisitFields(engine::FieldVisitor& v) {
        GameSettingsBase<GameSettings>::VisitFields(v);
        v("ingame", ingame);
        v("player", player);
        v("cameraFocus", cameraFocus);
        v("sound", sound);
        v("termsOfUseUrl", termsOfUseUrl);
        v("privacyPolicyUrl", privacyPolicyUrl);
    }

    // The groups of the loaded asset. Without the asset (logged by the
    // singleton) they answer the records' defaults, so callers always get values.
    static const InGameSettings& InGame();
    static const PlayerSettings& Player();
    static const CameraFocusSettings& CameraFocus();
    static const SoundSettings& Sound();
    static std::string TermsOfUseUrl();
    static std::string PrivacyPolicyUrl();
};
