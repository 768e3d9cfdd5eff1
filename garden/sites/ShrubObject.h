#pragma once
// The pooled visual of a shrub kind. Its template's footprint is the size the
// garden gives a new shrub of that kind.
#include "engine/math/MathTypes.h"
#include "engine/serial/Field.h"
#include "framework/ObjectPool.h"
#include "garden/sites/GardenShrub.h"

class ShrubObject : public PooledObject {
public:
    // The pool it belongs to.
    GardenShrub::ShrubType shrubType = GardenShrub::ShrubType::TallGrass;
    engine::Vector2Int size{1, 1};

    void VisitFields(engine::FieldVisitor& v);
};
