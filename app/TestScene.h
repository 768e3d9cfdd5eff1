#pragma once

// A lit stand-in scene (ground, a few primitives, a sun and a camera) the app
// shows while no game scene is registered.
void BuildTestScene();
