/*
 * Stores the per-object cutting options. Slicer reads them from the object being cut: the solid,
 * winding, sharing and smoothing flags go to SlicesMetadata, which makes the half meshes, and the
 * gravity flag goes to the halves' rigid bodies.
 */
#pragma once
// Marks an object the plane slicer may cut, and chooses how its halves are built.
#include "engine/core/Component.h"
#include "engine/serial/Field.h"

class Sliceable : public engine::Component {
public:
    bool IsSolid() const { return _isSolid; }
    void SetIsSolid(bool value) { _isSolid = value; }
    // The accessors say Wire while the field and its saved name say Wind; they are the same flag.
    bool ReverseWireTriangles() const { return _reverseWindTriangles; }
    void SetReverseWireTriangles(bool value) { _reverseWindTriangles = value; }
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool value) { _useGravity = value; }
    bool ShareVertices() const { return _shareVertices; }
    void SetShareVertices(bool value) { _shareVertices = value; }
    bool SmoothVertices() const { return _smoothVertices; }
    void SetSmoothVertices(bool value) { _smoothVertices = value; }

    void VisitFields(engine::FieldVisitor& v) override {
        v("_isSolid", _isSolid);
        v("_reverseWindTriangles", _reverseWindTriangles);
        v("_useGravity", _useGravity);
        v("_shareVertices", _shareVertices);
        v("_smoothVertices", _smoothVertices);
    }

private:
    bool _isSolid = true;
    bool _reverseWindTriangles = false;
    // Used for bodies created by a cut; under SliceRequest an object that already has a body keeps
    // that body's own setting.
    bool _useGravity = false;
    bool _shareVertices = false;
    bool _smoothVertices = false;
};
