/*
 * Sums signed tetrahedra over the mesh triangles to get a volume, then scales it to world size and
 * multiplies by the density to set the body's mass.
 */
#include "tools/SliceMassFixer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/serial/TypeRegistry.h"

BREW_REGISTER_COMPONENT(SliceMassFixer)

float SliceMassFixer::Volume(const engine::Mesh& mesh) {
    const auto& v = mesh.vertices();
    double sum = 0.0;
    for (int submesh = 0; submesh < mesh.subMeshCount(); ++submesh) {
        const auto& t = mesh.GetTriangles(submesh);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto& a = v[static_cast<size_t>(t[i])];
            const auto& b = v[static_cast<size_t>(t[i + 1])];
            const auto& c = v[static_cast<size_t>(t[i + 2])];
            // Six times the signed volume of the tetrahedron between the origin and this triangle.
            // Parts outside the mesh cancel out, and fabs below makes the winding direction
            // irrelevant.
            sum += glm::dot(a, glm::cross(b, c));
        }
    }
    return static_cast<float>(std::fabs(sum) / 6.0);
}

void SliceMassFixer::FixMass() {
    auto body = GetComponent<engine::Rigidbody>();
    auto filter = GetComponent<engine::MeshFilter>();
    if (!body || !filter || !filter->sharedMesh()) return;
    const engine::Vector3 scale = transform()->lossyScale();
    // A volume of 1 at scale (2, 1, -3) counts as 6; the sign of a mirrored axis is dropped.
    const float volume = Volume(*filter->sharedMesh()) * std::fabs(scale.x * scale.y * scale.z);
    const float mass = density * volume;
    body->SetMass(std::isfinite(mass) && mass > minimumMass ? mass : minimumMass);
}
