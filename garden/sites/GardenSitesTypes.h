#pragma once
// Registers the garden site classes with the type registry.
void RegisterGardenSitesTypes();
