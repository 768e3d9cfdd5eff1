/*
 * Lets a pooled shrub's kind and footprint be stored as fields.
 */
#include "garden/sites/ShrubObject.h"

#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(ShrubObject)

void ShrubObject::VisitFields(engine::FieldVisitor& v) {
    v("shrubType", shrubType);
    v("size", size);
}
