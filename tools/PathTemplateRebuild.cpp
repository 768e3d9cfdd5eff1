/*
 * Builds a temporary object from a description, runs its line tools, mesh makers and shape setup,
 * and writes the outcome as a new description. The playing flag is off throughout and gets its
 * earlier value back at the end. A description that does not build logs an error and gives an
 * empty result.
 */
#include "engine/core/Application.h"
#include "tools/PathTemplateRebuild.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/serial/Template.h"
#include "engine/serial/TemplateWriter.h"
#include "tools/ColliderMeshMaker.h"
#include "tools/LineTool.h"
#include "tools/RoadMeshMaker.h"
#include "tools/Shape2DSetup.h"

std::optional<engine::Json> PathTemplateRebuild::Run(const engine::Json& description, std::string_view what) {
    const bool wasPlaying = engine::Application::isPlaying();
    engine::Application::SetPlaying(false);
    std::optional<engine::Json> out;
    engine::Ref<engine::GameObject> root = engine::Templates::Build(description, what);
    if (root) {
        // A path rebuild also rebuilds the paths below it, so only the topmost ones are started here.
        for (auto& tool : root->GetComponentsInChildren<LineTool>()) {
            engine::Transform* parent = tool->transform()->parentPtr();
            // The search begins at the parent so that a tool does not find itself.
            bool nested = parent && parent->owner()->GetComponentInParent<LineTool>();
            if (!nested && tool) tool->OnValueChanged();
        }
        for (auto& maker : root->GetComponentsInChildren<RoadMeshMaker>())
            maker->OnValidate();
        for (auto& maker : root->GetComponentsInChildren<ColliderMeshMaker>())
            maker->OnValidate();
        Shape2DSetup::Run(*root);
        // Written after all the steps above, and before the object is destroyed.
        out = engine::TemplateWriter::Write(*root);
        engine::DestroyImmediate(root);
    } else {
        engine::Log::Error("Path rebuild: \"" + std::string(what) + "\" does not build");
    }
    engine::Application::SetPlaying(wasPlaying);
    return out;
}
