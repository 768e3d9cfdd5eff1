#pragma once
// Registers the framework's component classes with the type registry so
// templates can name them. The app and tests call it once at start-up.
void RegisterFrameworkTypes();
