#include "engine/install/Install.h"

#include <SDL.h>

#include "engine/anim/AnimTypesRegistry.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/fx/FxTypesRegistry.h"
#include "engine/fx/internal/ParticleSimulation.h"
#include "engine/input/Input.h"
#include "engine/input/internal/InputFrame.h"
#include "engine/physics/internal/Physics2DWorld.h"
#include "engine/physics/PhysicsTypesRegistry.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/platform/internal/PublisherClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypesRegistry.h"
#include "engine/render/Window.h"
#include "engine/serial/Resources.h"
#include "engine/ui/UiTypesRegistry.h"
#include "engine/ui/internal/CanvasSystem.h"

namespace engine {
namespace {

void InstallSystems() {
    World& world = World::Get();
    // Every phase walks this one list from the top. What each system does in
    // the phases it takes part in, and why it sits where it does:
    //
    // start of frame
    world.AddSystem(&PublisherFrameClock());       // advert timers, on real time
    world.AddSystem(&RenderSystem::Get());         // pumps the window's events into input's queue
    world.AddSystem(&InputFrameSystem());          // snapshots the queue: this frame's pointer and keys
    world.AddSystem(&canvas_system::FrameSystem()); // layout, then pointer events from that snapshot
    world.AddSystem(&AudioSystem::Get());           // the mixer follows real time without a device
    // each physics step: the step itself, then its contact messages
    world.AddSystem(&detail::PhysicsWorld::Get());
    world.AddSystem(&detail::Physics2DWorld::Get());
    // animation: bodies' interpolated poses (physics, above), then animators,
    // then particles, which may follow what the animators moved
    world.AddSystem(&AnimationSystem::Get());
    world.AddSystem(&ParticleSimulation::Get());
    // draw: the render system (above) draws the scene and the canvas overlay;
    // the canvas builds its list itself only when no renderer does.

    Window::AddEventHook([](const SDL_Event& e) { Input::FeedSdlEvent(e); });
    InstallCanvasRenderer();
}

} // namespace

void Install(TypeRegistration gameTypes) {
    static const bool systemsInstalled = (InstallSystems(), true);
    (void)systemsInstalled;

    Resources::Install(); // data assets and templates by name
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterUiTypes();
    RegisterAnimTypes();
    RegisterFxTypes();
    RegisterAudioTypes();
    if (gameTypes) gameTypes();
}

} // namespace engine
