/*
 * Turns slash-separated resource names into files below one root folder and reads them as text,
 * bytes, JSON, data assets or scenes. PathFor checks a name before joining it to the root, and
 * LoadText supplies the extension, so the JSON loaders build on it. Install hooks the loaders into
 * DataAssets and TemplateSource, which lets one data asset pull in another through LoadDataAsset.
 * State kept between calls is the root override and the list of data assets being loaded. Failures
 * come back as empty optionals, null pointers or false.
 */
#include "engine/serial/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateSource.h"
#include "engine/serial/Assets.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Json.h"
#include "engine/serial/Template.h"
#include "engine/serial/TypeRegistry.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// A function-local static exists from its first use, so SetRoot works even when called during
// static initialisation.
std::string& RootOverride() {
    static std::string root;
    return root;
}

// Next to the executable first (an installed build), then the source tree.
const std::string& BuiltInRoot() {
    // Worked out once and kept for the life of the process.
    static const std::string root = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            // Two parents up: /opt/game/bin/game gives /opt/game/Resources.
            fs::path beside = exe.parent_path().parent_path() / "Resources";
            if (fs::is_directory(beside, ec)) return beside.string();
        }
#ifdef BREW_SOURCE_RESOURCES
        return std::string(BREW_SOURCE_RESOURCES);
#else
        return std::string("Resources");
#endif
    }();
    return root;
}

// For log lines: a refused name may hold anything.
std::string Printable(std::string_view s) {
    // Control bytes become '?' so a name stays on one log line. Bytes from 0x80 up are kept, which
    // leaves UTF-8 text readable, though the cut at 200 bytes can split a character.
    std::string out;
    for (char c : s.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

// Accepts a relative name that cannot climb out of the folder it is joined to. A leading slash is
// refused because fs::path's / operator drops the left side when the right side is absolute.
bool SafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = name.find('/', start);
        std::string_view segment = name.substr(start, end == std::string_view::npos ? end : end - start);
        // Whole segments are compared: "a/../b" is refused, "a..b" passes.
        if (segment == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

std::optional<fs::path> PathFor(std::string_view name) {
    if (!SafeName(name)) {
        Log::Error("Resources: refused the name \"" + Printable(name) +
                   "\": names are relative paths inside the resources folder");
        return std::nullopt;
    }
    return fs::path(Resources::Root()) / fs::path(std::string(name));
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::error_code ec;
    // Opening a directory as a stream can succeed on Linux, so anything but a regular file is
    // turned away first.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string LastSegment(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The registered data-asset class a parsed file names, or nullptr.
const TypeEntry* DataAssetClass(const Json& json, std::string_view name, std::string& className) {
    // Without a "class" string the file's own name is the class: "Data/Sword" looks up Sword.
    // className is filled in even when the lookup fails, so the caller can report it.
    className = LastSegment(name);
    if (auto it = json.find("class"); it != json.end() && it->is_string()) className = it->get<std::string>();
    const TypeEntry* e = TypeRegistry::Find(className);
    return e && e->category == TypeCategory::DataAsset ? e : nullptr;
}

std::shared_ptr<ScriptableObject> ReadDataAsset(const Json& json, std::string_view name, const TypeEntry& e) {
    std::string what = "data asset \"" + std::string(name) + "\"";
    std::shared_ptr<ScriptableObject> asset = e.makeDataAsset();
    asset->SetName(LastSegment(name));
    JsonReader reader(what);
    // A failed read drops the half-filled object instead of returning it.
    if (!reader.ReadObjectFields(json, *asset)) {
        reader.LogFailure();
        return nullptr;
    }
    return asset;
}

std::optional<Json> ParseQuietly(const std::string& text) {
    // The last two arguments turn exceptions off and allow comments; a syntax error then shows up
    // as a discarded value.
    Json j = Json::parse(text, nullptr, false, true);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

} // namespace

void Resources::Install() {
    DataAssets::SetLoader([](const std::string& name) { return LoadDataAsset(name); });
    TemplateSource::SetInstantiator(
        [](const std::string& path) -> Ref<GameObject> {
            // The loaded template serves as the source for Instantiate and is not itself handed
            // out here.
            GameObject* loaded = Templates::Load(path);
            return loaded ? Instantiate(*loaded) : Ref<GameObject>();
        },
        [](const std::string& path) { return Templates::Exists(path); });
}

std::string Resources::Root() {
    // The override wins, then BREW_RESOURCES, then the built-in root. An empty string counts as
    // unset at both steps, so SetRoot("") removes the override.
    if (!RootOverride().empty()) return RootOverride();
    if (const char* env = std::getenv("BREW_RESOURCES"); env && *env) return env;
    return BuiltInRoot();
}

void Resources::SetRoot(std::string folder) { RootOverride() = std::move(folder); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    // The bare name is checked before the extension goes on, since ".." would become "...json" and
    // pass.
    if (!SafeName(name)) {
        PathFor(name); // logs the refusal
        return std::nullopt;
    }
    for (const char* ext : {".json", ".txt"}) {
        std::optional<fs::path> path = PathFor(std::string(name) + ext);
        if (!path) return std::nullopt;
        if (auto text = ReadFile(*path)) {
            // Drops a UTF-8 byte order mark. compare clamps its length, so a text shorter than
            // three bytes is fine.
            if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
            return text;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name,
                                                              const std::vector<std::string>& extensions) {
    // Judged before an extension is added: ".." + ".png" would pass as a name.
    if (!PathFor(name)) return std::nullopt;
    std::vector<std::string> candidates;
    if (extensions.empty()) candidates.emplace_back(name);
    for (const std::string& ext : extensions) candidates.push_back(std::string(name) + ext);
    for (const std::string& c : candidates) {
        // Checked again because the extension comes from the caller and could itself hold a slash
        // or "..".
        std::optional<fs::path> path = PathFor(c);
        if (!path) return std::nullopt;
        if (auto data = ReadFile(*path)) return std::vector<std::uint8_t>(data->begin(), data->end());
    }
    return std::nullopt;
}

std::optional<Json> Resources::LoadAssetFile(std::string_view name, std::string_view kind) {
    std::optional<std::string> text = LoadText(name);
    if (!text) return std::nullopt;
    Json j = Json::parse(text->begin(), text->end(), nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    auto it = j.find("asset");
    // A file of another kind is treated like a missing one, without a log line.
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>() != kind) return std::nullopt;
    return j;
}

// Tries the same extensions as LoadText but refuses a bad name silently.
bool Resources::Exists(std::string_view name) {
    if (!SafeName(name)) return false;
    std::error_code ec;
    for (const char* ext : {".json", ".txt"})
        if (fs::is_regular_file(fs::path(Root()) / (std::string(name) + ext), ec)) return true;
    return false;
}

std::vector<std::string> Resources::List(std::string_view folder) {
    std::vector<std::string> names;
    fs::path root(Root());
    fs::path dir = root;
    if (!folder.empty()) {
        std::optional<fs::path> p = PathFor(folder);
        if (!p) return names;
        dir = *p;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    // A walk error ends the loop, and the names found so far are still returned.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        // Names are relative to the root, not to the folder asked for, so they can go straight
        // back into LoadText: Data/Items/Sword.json becomes "Data/Items/Sword".
        fs::path rel = it->path().lexically_relative(root);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<ScriptableObject> Resources::LoadDataAsset(std::string_view name) {
    // A data asset that refers back to itself (directly or through others)
    // would load forever; the reference that closes the loop stays empty.
    static std::vector<std::string> loading;
    // If A refers to B and B back to A, the list holds A and B when A is asked for again, and B's
    // reference gets null.
    if (std::find(loading.begin(), loading.end(), name) != loading.end()) return nullptr;
    std::optional<std::string> text = LoadText(name);
    if (!text) return nullptr;
    loading.emplace_back(name);
    // Takes the name off on each return path below. Nested loads finish first, so the last entry
    // is this call's own.
    struct Done {
        ~Done() { loading.pop_back(); }
    } done;
    std::string what = "data asset \"" + std::string(name) + "\"";
    std::optional<Json> json = ParseJson(*text, what);
    if (!json) return nullptr;
    if (!json->is_object()) {
        Log::Error("JSON read failed for " + what + ": expected an object");
        return nullptr;
    }
    std::string className;
    const TypeEntry* e = DataAssetClass(*json, name, className);
    if (!e) {
        Log::Error(what + " names \"" + className + "\", which is not a registered data asset class");
        return nullptr;
    }
    return ReadDataAsset(*json, name, *e);
}

bool Resources::IsDataAssetFile(const std::string& name) {
    std::optional<std::string> text = LoadText(name);
    if (!text) return false;
    std::optional<Json> json = ParseQuietly(*text);
    std::string className;
    return json && json->is_object() && DataAssetClass(*json, name, className);
}

std::vector<std::shared_ptr<ScriptableObject>> Resources::LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<ScriptableObject>> out;
    for (const std::string& name : List(folder)) {
        // Screens quietly first, so templates and scenes in the same folder don't each log an
        // error from LoadDataAsset.
        if (!IsDataAssetFile(name)) continue;
        if (auto asset = LoadDataAsset(name)) out.push_back(std::move(asset));
    }
    return out;
}

Ref<GameObject> Resources::LoadTemplate(std::string_view path) {
    if (!SafeName(path)) {
        PathFor(path);
        return {};
    }
    // Refers to the loaded template itself, not to an instance of it.
    return Ref<GameObject>(Templates::Load(path));
}

bool Resources::TemplateExists(std::string_view path) { return Templates::Exists(path); }

void Resources::RegisterSceneTemplates(std::string_view folder) {
    for (const std::string& name : List(folder)) {
        std::string file = LastSegment(name);
        // Allows one to six digits after "Scene", which keeps std::stoi below within int range: at
        // most 999999.
        if (file.size() <= 5 || file.size() > 11 || file.compare(0, 5, "Scene") != 0) continue;
        if (!std::all_of(file.begin() + 5, file.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        int index = std::stoi(file.substr(5));
        // The file name stands in when the file can't be parsed or has no "name" string; the scene
        // is registered either way.
        std::string sceneName = file;
        if (auto text = LoadText(name))
            if (auto json = ParseQuietly(*text); json && json->is_object())
                if (auto n = json->find("name"); n != json->end() && n->is_string()) sceneName = n->get<std::string>();
        // name is captured by copy because the list it comes from is gone once this function
        // returns. The file is read again at each build, so edits to it are picked up.
        SceneManager::RegisterScene(index, sceneName, [name] { BuildScene(name); });
    }
}

bool Resources::BuildScene(std::string_view name) {
    std::optional<std::string> text = LoadText(name);
    if (!text) {
        Log::Error("Scene file \"" + Printable(name) + "\" is missing");
        return false;
    }
    std::string what = "scene \"" + std::string(name) + "\"";
    std::optional<Json> json = ParseJson(*text, what);
    return json && Templates::BuildScene(*json, what);
}

void Resources::ClearCache() {
    Templates::ClearCache();
    Assets::Clear();
}

} // namespace engine
