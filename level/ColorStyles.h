#pragma once
// The liquid look of every ingredient, by texture id, and a colour per colour type.
#include <string>
#include <vector>

#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

enum class ColorType {
    Safe = -2,
    Dangerous = -1,
    Red = 0,
    Blue = 1,
    Green = 2,
    Yellow = 3,
    Purple = 4,
    Orange = 5
};

// The member name of a colour type ("Red"); "" for a value that is none.
const char* ColorTypeName(ColorType type);

class ColorStyles : public SingletonAssetCustom<ColorStyles> {
public:
    struct ColorStyleData {
        ColorType colorType = ColorType::Red;
        engine::Color color{0, 0, 0, 0};

        void VisitFields(engine::FieldVisitor& v) {
            v("colorType", colorType);
            v("color", color);
        }
    };

    // One liquid look.
    struct IngredientTextures {
        std::string name;
        engine::Color diffuse{1, 1, 1, 1};
        float smoothness = 0.5f;
        float metallic = 0;
        bool glitter = false;
        engine::Color glitterColor{1, 1, 1, 1};
        // A designer's reference picture; the game does not draw it.
        std::string tex;

        void VisitFields(engine::FieldVisitor& v) {
            v("name", name);
            v("diffuse", diffuse);
            v("smoothness", smoothness);
            v("metallic", metallic);
            v("glitter", glitter);
            v("glitterColor", glitterColor);
            v("tex", tex);
        }
    };

    // Kept sorted by colour type, one entry per type (see OnValueChanged).
    std::vector<ColorStyleData> colorStyles;
    std::vector<IngredientTextures> ingredientTextures;

    void VisitFields(engine::FieldVisitor& v) {
        v("colorStyles", colorStyles);
        v("ingredientTextures", ingredientTextures);
    }

    void Init() override {}
    // The designer tools' step: one entry per colour type, sorted by type.
    void OnValueChanged() override;

    // The first look of that name; a miss answers a new look named "Error"
    // (not added to the list).
    static IngredientTextures GetIngredientTexture(const std::string& ingrName);
    // The first entry of that type; a miss logs and answers the first entry.
    static ColorStyleData GetColorStyle(ColorType ct);
    // The first entry; a Red of all zeros when there is none.
    static ColorStyleData GetDefaultColorStyle();
    static std::vector<std::string> ingredientTextureNames();
};
