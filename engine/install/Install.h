#pragma once
// The one place that puts the engine together: every engine system enters the
// frame here, in the order each frame phase runs them, and every module's
// classes are registered here. The app and the test world call it before
// anything else; a system's Get() hands out its object but never adds it to
// the frame.
namespace engine {

using TypeRegistration = void (*)();

// Installs the systems (once; later calls leave them as they are), registers
// every engine module's classes, then runs the game's registration function
// when one is given. Registering again is harmless.
void Install(TypeRegistration gameTypes = nullptr);

} // namespace engine
