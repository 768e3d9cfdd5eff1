#pragma once
// One cubic Bezier segment: evaluated, sampled and drawn from its two end points
// and the two control points between them.
#include <functional>
#include <vector>

#include "engine/math/MathTypes.h"

class BezierUtil {
public:
    using DrawLineAction = std::function<void(const engine::Vector3& from, const engine::Vector3& to)>;

    // h1 is the control point next to p1, h2 the one next to p2; t is clamped to [0, 1].
    static engine::Vector3 EvaluateBezier(const engine::Vector3& p1, const engine::Vector3& p2,
                                          const engine::Vector3& h1, const engine::Vector3& h2, float t);
    // pointsOnBezier samples from p1 to p2. Fewer than two leave the spacing
    // undefined, so they are taken as two (with a log line).
    static std::vector<engine::Vector3> GetBezier(const engine::Vector3& p1, const engine::Vector3& p2,
                                                  const engine::Vector3& h1, const engine::Vector3& h2,
                                                  int pointsOnBezier);
    // Calls drawLineAction for each pair of consecutive samples. Fewer than two
    // samples draw nothing.
    static void DrawBezier(const engine::Vector3& p1, const engine::Vector3& p2, const engine::Vector3& h1,
                           const engine::Vector3& h2, int pointsOnBezier,
                           const DrawLineAction& drawLineAction);

    // Sample counts below two give no spacing; callers share this one guard.
    static int AtLeastTwo(int count, const char* what);
};
