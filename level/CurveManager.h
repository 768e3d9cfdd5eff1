#pragma once
// Named easing curves, so components ask for "EaseIn" instead of carrying their own.
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/serial/Field.h"
#include "framework/Singletons.h"

class CurveManager : public SingletonAsset<CurveManager> {
public:
    struct CurveData {
        std::string name;
        engine::AnimationCurve curve;

        void VisitFields(engine::FieldVisitor& v) {
            v("name", name);
            v("curve", curve);
        }
    };

    std::vector<CurveData> curves;

    void VisitFields(engine::FieldVisitor& v) { v("curves", curves); }
    void Init() override {}

    // The first curve whose name matches ignoring letter case; else the first
    // curve; with no curve at all a straight line from (0, 0) to (1, 1), logged.
    static engine::AnimationCurve GetCurve(const std::string& curveName);
    static std::vector<std::string> GetCurveNames();
};
