#pragma once

namespace engine {

// Registers the canvas components by class name, so templates can name them
// and copies can be made of them. The app calls it once at start-up.
void RegisterUiTypes();

} // namespace engine
