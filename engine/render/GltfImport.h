#pragma once
// Meshes from glTF 2.0 files (.glb or .gltf): every triangle primitive of the
// meshes the default scene places (with their nodes' transforms), else of the
// first mesh, one sub-mesh per primitive; positions, normals, the first UV set
// and the first vertex colours; each primitive's material.
//
// glTF is right-handed with +z towards the viewer; we are left-handed, so x is
// mirrored and triangles are turned round, and v runs up from the bottom.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Material;
class Mesh;

struct GltfResult {
    std::shared_ptr<Mesh> mesh; // always set: empty when the file could not be read
    // One per sub-mesh, on the lit shader: the primitive's base colour and PNG
    // picture (with its sampler's wrap and filter), its alpha mode and sidedness;
    // a primitive without a material gets glTF's default (white, opaque).
    std::vector<std::shared_ptr<Material>> materials;
    // What the file holds that is not read ("animations", "normalTexture", ...), once each.
    std::vector<std::string> unused;
    std::string error; // "" when it was read; else what is wrong and where ("meshes[0]...: ...")
};

// `binary` picks .glb over .gltf text. `folder` is where a .gltf's external
// buffers are looked up among the resources ("Meshes"); a buffer outside the
// resources folder is refused.
GltfResult ImportGltf(const std::uint8_t* data, std::size_t size, bool binary, const std::string& meshName,
                      const std::string& folder = "");

// The mesh resource of that name ("Meshes/Cauldron": Meshes/Cauldron.glb or
// .gltf), or a built-in primitive ("Primitives/Cube", "Primitives/Sphere",
// "Primitives/Capsule", "Primitives/Cylinder", "Primitives/Plane",
// "Primitives/Quad"). nullptr when there is no such file; a damaged file is
// one error line and an empty mesh; what the file holds that is not read is
// one information line naming the file.
std::shared_ptr<Mesh> LoadMeshResource(const std::string& name);

// The material a model file gives one of its sub-meshes, by the name
// "<mesh>#<sub-mesh>" ("Meshes/Cauldron#1"); nullptr when there is no such
// model or sub-mesh.
std::shared_ptr<Material> LoadImportedMaterial(const std::string& name);

} // namespace engine
