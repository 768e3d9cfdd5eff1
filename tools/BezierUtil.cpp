/*
 * Evaluates a cubic Bezier by repeated linear interpolation and walks it in equal steps of t,
 * which are not equal distances along the curve. GetBezier collects the samples, while DrawBezier
 * hands them on as line pieces and stores none.
 */
#include "tools/BezierUtil.h"

#include <string>

#include "engine/core/Log.h"

using engine::Vector3;

namespace {
Vector3 LerpClamped(const Vector3& a, const Vector3& b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * t;
}
} // namespace

// De Casteljau's scheme: four points become three, then two, then one. On one axis with p1 = h1 =
// 0, h2 = p2 = 1 and t = 0.5, a, b, c are 0, 0.5, 1, then d, e are 0.25, 0.75, and the result is
// 0.5.
Vector3 BezierUtil::EvaluateBezier(const Vector3& p1, const Vector3& p2, const Vector3& h1, const Vector3& h2,
                                   float t) {
    Vector3 a = LerpClamped(p1, h1, t);
    Vector3 b = LerpClamped(h1, h2, t);
    Vector3 c = LerpClamped(h2, p2, t);
    Vector3 d = LerpClamped(a, b, t);
    Vector3 e = LerpClamped(b, c, t);
    return LerpClamped(d, e, t);
}

int BezierUtil::AtLeastTwo(int count, const char* what) {
    if (count >= 2) return count;
    engine::Log::Warning(std::string(what) + " " + std::to_string(count) + " is below 2; 2 is used");
    return 2;
}

std::vector<Vector3> BezierUtil::GetBezier(const Vector3& p1, const Vector3& p2, const Vector3& h1,
                                           const Vector3& h2, int pointsOnBezier) {
    int n = AtLeastTwo(pointsOnBezier, "Bezier sample count");
    std::vector<Vector3> out;
    out.reserve(static_cast<size_t>(n));
    // n is at least 2 here, so the divisor is never zero; n = 5 gives a step of 0.25.
    float step = 1.0f / static_cast<float>(n - 1);
    for (int j = 0; j < n; ++j)
        out.push_back(EvaluateBezier(p1, p2, h1, h2, static_cast<float>(j) * step));
    return out;
}

void BezierUtil::DrawBezier(const Vector3& p1, const Vector3& p2, const Vector3& h1, const Vector3& h2,
                            int pointsOnBezier, const DrawLineAction& drawLineAction) {
    if (pointsOnBezier < 2) return;
    float step = 1.0f / static_cast<float>(pointsOnBezier - 1);
    // t = 0 would give p1 again, so the loop starts at 1 and 5 samples make 4 lines.
    Vector3 previous = p1;
    for (int j = 1; j < pointsOnBezier; ++j) {
        Vector3 sample = EvaluateBezier(p1, p2, h1, h2, static_cast<float>(j) * step);
        if (drawLineAction) drawLineAction(previous, sample);
        previous = sample;
    }
}
