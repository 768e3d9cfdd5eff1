/*
 * Sets up a template's 2D objects with the play flag switched off meanwhile, controllers first and
 * then shapes.
 */
#include "tools/Shape2DSetup.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tools/ObjectControllerBase.h"
#include "tools/ShapeTool.h"

void Shape2DSetup::Run(engine::GameObject& root) {
    const bool wasPlaying = engine::Application::isPlaying();
    engine::Application::SetPlaying(false);
    for (auto& controller : root.GetComponentsInChildren<ObjectControllerBase>(true))
        if (controller) controller->OnValueChanged();
    // A shape with a controller on the same object is left to that controller's step above.
    for (auto& shape : root.GetComponentsInChildren<ShapeTool>(true))
        if (shape && !shape->GetComponent<ObjectControllerBase>()) shape->OnValidateTest();
    engine::Application::SetPlaying(wasPlaying);
}
