/*
 * Fills the world with a fixed scene made in code: a camera, a sun, a coloured lamp, a ground
 * plane and four solid shapes. The shapes and the ground go through one helper that places and
 * colours them, and the caller then sets their scale. The cube and the capsule also carry a
 * behaviour that turns them by the frame's time, so the scene moves without anything else driving
 * it.
 */
#include "app/TestScene.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Primitive.h"
#include "engine/render/Renderer.h"

namespace {

// Turns its object so the frames differ and the lighting shows.
class Spinner : public engine::Behaviour {
public:
    // At the fixed 1/60 second step of a headless run, 45 comes to 0.75 degrees a frame.
    float degreesPerSecond = 45.0f;
    void Update() override {
        transform()->Rotate(engine::Vector3(0, degreesPerSecond * engine::Time::deltaTime(), 0));
    }
};

engine::Ref<engine::GameObject> Shape(engine::PrimitiveType type, const engine::Vector3& position,
                                      const engine::Color& color, float glossiness) {
    auto go = engine::CreatePrimitive(type);
    go->transform()->SetPosition(position);
    // A material for each shape, since it is set as a shared one: reusing one would give all its
    // shapes the last colour set.
    auto mat = std::make_shared<engine::Material>("Standard");
    mat->SetColor(color);
    mat->SetFloat("_Glossiness", glossiness);
    go->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(mat);
    return go;
}

} // namespace

void BuildTestScene() {
    using namespace engine;
    auto cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition(Vector3(0, 5.0f, -9.5f));
    // Aimed after it is placed, as the direction depends on where it stands: 4.3 down over 10.3
    // forward, about 23 degrees below level.
    cam->transform()->LookAt(Vector3(0, 0.7f, 0.8f));
    auto c = cam->AddComponent<Camera>();
    c->SetFieldOfView(50);
    c->SetClearFlags(CameraClearFlags::Skybox);

    auto sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Euler(50, -30, 0));
    auto light = sun->AddComponent<Light>();
    light->SetType(LightType::Directional);
    light->SetColor(Color(1.0f, 0.96f, 0.88f));
    light->SetShadows(LightShadows::Soft);

    auto lamp = GameObject::Create("Lamp");
    lamp->transform()->SetPosition(Vector3(-2.0f, 1.5f, -1.8f));
    auto point = lamp->AddComponent<Light>();
    point->SetType(LightType::Point);
    point->SetColor(Color(1.0f, 0.55f, 0.9f));
    // The lamp is about 2.1 from the cube's centre and 5.8 from the capsule's, so a range of 5
    // tints the near shapes and stops short of the capsule's middle.
    point->SetRange(5);
    point->SetIntensity(1.5f);

    auto ground = Shape(PrimitiveType::Plane, Vector3(0, 0, 0), Color(0.45f, 0.62f, 0.38f), 0.1f);
    ground->transform()->SetLocalScale(Vector3(1.2f, 1, 1.2f));

    auto cube = Shape(PrimitiveType::Cube, Vector3(-1.3f, 0.75f, 0.0f), Color(0.85f, 0.3f, 0.25f), 0.4f);
    // Half of 1.5 is the 0.75 the cube is placed at, which rests a unit cube on the ground at
    // height 0. Change the scale and the height together; the sphere pairs 1.6 with 0.8 in the
    // same way.
    cube->transform()->SetLocalScale(Vector3(1.5f));
    cube->AddComponent<Spinner>();
    Shape(PrimitiveType::Sphere, Vector3(1.2f, 0.8f, -0.3f), Color(0.3f, 0.45f, 0.95f), 0.85f)
        ->transform()
        ->SetLocalScale(Vector3(1.6f));
    Shape(PrimitiveType::Cylinder, Vector3(-0.4f, 0.75f, 2.4f), Color(0.95f, 0.8f, 0.3f), 0.3f)
        ->transform()
        ->SetLocalScale(Vector3(1, 0.75f, 1));
    auto capsule = Shape(PrimitiveType::Capsule, Vector3(1.5f, 1.0f, 2.8f), Color(0.7f, 0.4f, 0.9f), 0.6f);
    // Negative turns it against the cube, at twice the speed.
    capsule->AddComponent<Spinner>()->degreesPerSecond = -90.0f;
}
