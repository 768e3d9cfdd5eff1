#pragma once
// Registers the geometry tools' classes with the type registry.
void RegisterGeometryToolTypes();
