#pragma once
// Everything the game loads by name comes from one resources folder: data
// assets, templates, text resources, textures, sounds and the scenes. Names
// are relative paths inside it without extension ("Levels/Level_01",
// "TextData"); a name that is absolute or climbs out with ".." is refused with
// an error line. A name that is simply not there answers nothing, silently:
// callers report misses by their own rules.
//
// The folder is BREW_RESOURCES when that variable is set (tests set it), else
// "Resources" next to the executable's folder (<exe dir>/../Resources), else
// the source tree's Resources folder.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"
#include "engine/serial/TemplateRef.h"

namespace engine {

class Resources {
public:
    // Points the core's data-asset and template lookups at this folder.
    // Call once at start-up (tests call it too); calling again is harmless.
    static void Install();

    static std::string Root();
    // Overrides the folder; "" goes back to the default.
    static void SetRoot(std::string folder);

    // A text resource: name.json, else name.txt (a leading UTF-8 byte-order
    // mark is dropped).
    static std::optional<std::string> LoadText(std::string_view name);
    // Raw bytes of the first of name + extension that exists (extensions
    // written with their dot: {".png"}); with no extensions, the name as given.
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name,
                                                              const std::vector<std::string>& extensions = {});
    // An asset file of one kind: name.json when it is a JSON object whose
    // "asset" key names that kind ({"asset": "Material", ...}), else nothing,
    // silently (another kind's file, no file, or not JSON at all).
    static std::optional<Json> LoadAssetFile(std::string_view name, std::string_view kind);
    // Whether a text resource of that name exists.
    static bool Exists(std::string_view name);
    // The names of the .json resources under a folder and its subfolders,
    // sorted by name (plain byte order): "Levels/Level_01", "Levels/Level_02".
    static std::vector<std::string> List(std::string_view folder);

    // A fresh data asset from name.json: {"class": "LevelAssets", <fields>...}.
    // Without "class" the file's own name is taken as the class name. nullptr
    // when missing (silently) or malformed (one error line). A reference that
    // leads back to an asset still being loaded stays empty.
    static std::shared_ptr<ScriptableObject> LoadDataAsset(std::string_view name);
    template <typename T> static std::shared_ptr<T> LoadDataAsset(std::string_view name) {
        return std::dynamic_pointer_cast<T>(LoadDataAsset(name));
    }
    // Every data asset under a folder, sorted by name. Files there that are
    // not data assets (templates) are passed over.
    static std::vector<std::shared_ptr<ScriptableObject>> LoadAll(std::string_view folder);
    template <typename T> static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAll(folder))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    // The loaded template at that path (inactive, outside every scene; copy it
    // with Instantiate), or empty.
    static Ref<GameObject> LoadTemplate(std::string_view path);
    static bool TemplateExists(std::string_view path);
    // Every template under a folder whose root carries a T, sorted by name.
    template <typename T> static std::vector<TemplateRef<T>> LoadAllTemplates(std::string_view folder) {
        std::vector<TemplateRef<T>> out;
        for (const std::string& name : List(folder)) {
            if (IsDataAssetFile(name)) continue;
            TemplateRef<T> ref(name);
            if (ref.Get()) out.push_back(std::move(ref));
        }
        return out;
    }

    // Registers every "<folder>/Scene<N>.json" as the scene of build index N
    // ({"name": "Game", "objects": [...]}); the file is read each time the
    // scene loads.
    static void RegisterSceneTemplates(std::string_view folder = "Scenes");
    // Builds a scene file's objects into the active scene.
    static bool BuildScene(std::string_view name);

    // Forgets loaded templates and kept assets, so edited files are read again.
    static void ClearCache();

private:
    static bool IsDataAssetFile(const std::string& name);
};

} // namespace engine
