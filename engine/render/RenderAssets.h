#pragma once
// Render assets by resource name: materials (JSON), textures (PNG, with
// optional import settings beside them) and render textures (JSON). Formats
// in engine/serial/TEMPLATES.md. A file that is there but damaged is one error
// line naming the file and the field, and a visible stand-in: the error shader,
// a white texture. A name with no file answers nullptr, silently.
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;
class RenderTexture;
class Texture2D;

// {"asset": "Material", "shader": .., "properties": {..}, "textures": {..}, "renderQueue": .., "blend": ..}
std::shared_ptr<Material> ReadMaterialJson(std::string_view text, const std::string& name);
std::shared_ptr<Material> LoadMaterialResource(const std::string& name);
// name.png, with name.json {"asset": "Texture", "filterMode", "wrapMode", "mipmaps"} when there is one.
std::shared_ptr<Texture2D> LoadTextureResource(const std::string& name);
// {"asset": "RenderTexture", "width", "height", "depth", "format", "filterMode", "wrapMode", "antiAliasing"}
std::shared_ptr<RenderTexture> LoadRenderTextureResource(const std::string& name);

// The kind an asset file declares in its "asset" key, or "" (also for files
// that are not JSON objects).
std::string AssetKindOf(const std::string& name);

} // namespace engine
