/*
 * Turns drawing calls into items in one shared list, in call order, which others read through
 * Items. Gizmos shapes copy the current colour when drawn, so a later SetColor leaves them as they
 * were, while debug lines bring their own.
 */
#include "engine/core/Gizmos.h"

namespace engine {

namespace {
std::vector<OverlayItem>& Store() {
    static std::vector<OverlayItem> items;
    return items;
}
Color& CurrentColor() {
    static Color c = Color::white();
    return c;
}
void Line(OverlaySource source, const Vector3& from, const Vector3& to, const Color& color) {
    OverlayItem item;
    item.source = source;
    item.shape = OverlayShape::Line;
    item.from = from;
    item.to = to;
    item.color = color;
    OverlayRecorder::Record(item);
}
} // namespace

// The reference is to the live list: later shapes appear in it and Clear empties it.
const std::vector<OverlayItem>& OverlayRecorder::Items() {
    return Store();
}
void OverlayRecorder::Clear() {
    Store().clear();
}
void OverlayRecorder::Record(const OverlayItem& item) {
    // The cap is 65536 items; the next one is dropped silently.
    if (Store().size() < kMaxItems) Store().push_back(item);
}

Color Gizmos::color() {
    return CurrentColor();
}
void Gizmos::SetColor(const Color& c) {
    CurrentColor() = c;
}
void Gizmos::DrawLine(const Vector3& from, const Vector3& to) {
    Line(OverlaySource::Gizmo, from, to, CurrentColor());
}
void Gizmos::DrawRay(const Vector3& from, const Vector3& direction) {
    // The direction's length counts: from (1,0,0) along (0,2,0) ends at (1,2,0).
    Line(OverlaySource::Gizmo, from, from + direction, CurrentColor());
}
void Gizmos::DrawSphere(const Vector3& center, float radius) {
    // The source stays at its default, Gizmo.
    OverlayItem item;
    item.shape = OverlayShape::Sphere;
    item.from = center;
    item.to = center;
    item.radius = radius;
    item.color = CurrentColor();
    OverlayRecorder::Record(item);
}

void DebugLines::DrawLine(const Vector3& from, const Vector3& to, const Color& color) {
    Line(OverlaySource::Debug, from, to, color);
}
void DebugLines::DrawRay(const Vector3& from, const Vector3& direction, const Color& color) {
    Line(OverlaySource::Debug, from, from + direction, color);
}

} // namespace engine
