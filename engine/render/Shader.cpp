/*
 * Parses shader text into named Shader objects and builds the GLSL that a graphics backend
 * compiles. One library object, created on first use, loads the embedded files, and the static
 * Shader methods forward to it. Text goes through Parse, which separates directives from the two
 * stage bodies, and then Store, which files the result under a name. Stored bodies keep their
 * include lines; ComposeSource has Expand resolve them, so an include's text is looked up at
 * compose time. Property names get their ids from one table shared by all shaders.
 */
#include "engine/render/Shader.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/EmbeddedShaders.h"

namespace engine {

// Owns every shader and every shader source file (includes too).
class ShaderLibrary {
public:
    static ShaderLibrary& Get() {
        static ShaderLibrary lib;
        return lib;
    }

    Shader* Find(const std::string& name) {
        auto it = shaders.find(name);
        return it == shaders.end() ? nullptr : it->second.get();
    }

    // The text is kept under fileName in either case, so Expand can find it, and adding the same
    // file name again replaces it.
    Shader* Add(const std::string& fileName, const std::string& text) {
        files[fileName] = text;
        if (text.find("#shader") == std::string::npos) return nullptr; // an include file
        return Parse(fileName, text);
    }

    // Copies the body line by line and puts the expanded text of the named file in place of each
    // include line. ComposeSource starts at depth 0 and a call at depth 9 returns its text as it
    // is, which is what stops a file that includes itself.
    std::string Expand(const std::string& body, int depth) const {
        if (depth > 8) {
            Log::Error("Shader includes nest too deeply");
            return body;
        }
        std::istringstream in(body);
        std::string line, out;
        while (std::getline(in, line)) {
            // Only blanks may come before the directive; a commented-out include passes through
            // unchanged.
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, 8, "#include") == 0) {
                // Takes what lies between the first and last quote, so #include "a.glsl" gives
                // a.glsl. Without two quotes inc is empty.
                size_t q1 = line.find('"', first), q2 = line.rfind('"');
                std::string inc = q1 != std::string::npos && q2 > q1 ? line.substr(q1 + 1, q2 - q1 - 1) : "";
                auto it = files.find(inc);
                if (it == files.end()) {
                    Log::Error("Shader include not found: " + inc);
                    // The line is dropped rather than copied, because plain GLSL has no #include
                    // for the compiler to accept.
                    continue;
                }
                out += Expand(it->second, depth + 1);
                out += '\n';
                continue;
            }
            // getline strips the newline. Putting it back also ends a last line that had none, so
            // text appended later starts on its own line.
            out += line;
            out += '\n';
        }
        return out;
    }

    // The names come out sorted because shaders is a std::map. Aliases and variants are listed
    // too, since each has its own entry.
    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (auto& [k, v] : shaders)
            n.push_back(k);
        return n;
    }

    // An id is the name's index in propertyNames, so both containers must grow together: the first
    // new name gets 0, the next 1. Entries are not removed, which keeps an id valid for the whole
    // process.
    int PropertyId(const std::string& name) {
        auto it = propertyIds.find(name);
        if (it != propertyIds.end()) return it->second;
        int id = static_cast<int>(propertyNames.size());
        propertyNames.push_back(name);
        propertyIds.emplace(name, id);
        return id;
    }
    // An id out of range, such as the -1 of a ShaderProperty that was never given one, yields an
    // empty string. It is static so that the returned reference outlives the call.
    const std::string& PropertyName(int id) const {
        static const std::string kNone;
        return id >= 0 && id < static_cast<int>(propertyNames.size()) ? propertyNames[static_cast<size_t>(id)]
                                                                      : kNone;
    }

private:
    // This runs while Get() is still initialising its static, so Parse and its helpers must use
    // the members directly. Calling Get() from here would re-enter that initialisation, which is
    // undefined behaviour.
    ShaderLibrary() {
        for (int i = 0; i < kEmbeddedShaderFileCount; ++i)
            files[kEmbeddedShaderFiles[i].name] = kEmbeddedShaderFiles[i].text;
        for (int i = 0; i < kEmbeddedShaderFileCount; ++i) {
            std::string text = kEmbeddedShaderFiles[i].text;
            if (text.find("#shader") != std::string::npos) Parse(kEmbeddedShaderFiles[i].name, text);
        }
    }

    // Splits on whitespace, which also drops the '\r' of CRLF text, so directive words match with
    // either line ending. A blank line gives an empty list.
    static std::vector<std::string> Words(const std::string& line) {
        std::istringstream in(line);
        std::vector<std::string> w;
        std::string s;
        while (in >> s)
            w.push_back(s);
        return w;
    }

    // True when both strings match regardless of case. Comparing lengths first keeps the loop
    // inside b, and the unsigned char casts are needed because tolower is undefined for negative
    // char values.
    static bool Lower(const std::string& a, const char* b) {
        if (a.size() != std::char_traits<char>::length(b)) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }

    // Directive lines set a field and are consumed with continue; other lines go to the body that
    // target points at, and are discarded while it is still null. A '#' line that is not a known
    // directive, such as #define, is not consumed and reaches the body like ordinary GLSL. No
    // shader is stored until the name and both bodies are present, so a rejected text leaves an
    // existing shader of that name as it was.
    Shader* Parse(const std::string& fileName, const std::string& text) {
        std::string name;
        std::vector<std::string> aliases;
        struct Variant {
            std::string name;
            BlendMode blend;
            // Defined (as 1) ahead of both stages' code.
            std::vector<std::string> defines;
        };
        std::vector<Variant> variants;
        int queue = 2000;
        RenderState state;
        std::vector<ShaderProperty> props;
        std::string vertex, fragment, *target = nullptr;
        std::istringstream in(text);
        std::string line;
        int lineNo = 0;
        // Only logs, with the number of the line being read. Parsing goes on, and the faulty
        // directive leaves the earlier setting in place.
        auto bad = [&](const std::string& why) {
            Log::Error(fileName + ":" + std::to_string(lineNo) + ": " + why);
        };
        while (std::getline(in, line)) {
            ++lineNo;
            auto w = Words(line);
            if (!w.empty() && w[0][0] == '#') {
                const std::string& d = w[0];
                if (d == "#shader") {
                    // The name is the rest of the line rather than one word, so it can contain
                    // spaces.
                    size_t at = line.find("#shader") + 7;
                    size_t b = line.find_first_not_of(" \t", at), e = line.find_last_not_of(" \t\r");
                    name = b == std::string::npos ? "" : line.substr(b, e - b + 1);
                    continue;
                }
                if (d == "#alias" && w.size() > 1) {
                    aliases.push_back(w[1]);
                    continue;
                }
                if (d == "#queue" && w.size() > 1) {
                    static const std::map<std::string, int> named = {{"Background", 1000},
                                                                     {"Geometry", 2000},
                                                                     {"AlphaTest", 2450},
                                                                     {"Transparent", 3000},
                                                                     {"Overlay", 4000}};
                    std::string q = w[1];
                    int offset = 0;
                    // Splits a base from its offset: Transparent+10 gives 3000 and 10, so 3010.
                    // The search starts at index 1 so that a leading minus stays part of a plain
                    // number.
                    size_t sign = q.find_first_of("+-", 1);
                    if (sign != std::string::npos) {
                        offset = std::atoi(q.c_str() + sign);
                        q = q.substr(0, sign);
                    }
                    auto it = named.find(q);
                    // Queue names need exact case, unlike the blend and depth test words.
                    queue = (it != named.end() ? it->second : std::atoi(q.c_str())) + offset;
                    continue;
                }
                if (d == "#blend" && w.size() > 1) {
                    if (!ParseBlend(w[1], state.blend)) bad("unknown blend mode " + w[1]);
                    continue;
                }
                if (d == "#variant") {
                    // Set only when ParseBlend succeeds, and read only in that branch. Words after
                    // the mode become defines: "#variant Cut Alpha CUT" stores a shader named Cut
                    // with alpha blending and CUT defined. The size check also keeps w.begin() + 3
                    // within the list.
                    BlendMode blend;
                    if (w.size() < 3 || !ParseBlend(w[2], blend))
                        bad("#variant needs a name and a blend mode");
                    else
                        variants.push_back({w[1], blend, std::vector<std::string>(w.begin() + 3, w.end())});
                    continue;
                }
                if (d == "#zwrite" && w.size() > 1) {
                    // Any word other than "on" turns depth writes off.
                    state.zWrite = Lower(w[1], "on");
                    continue;
                }
                if (d == "#ztest" && w.size() > 1) {
                    const std::pair<const char*, CompareFunction> fns[] = {
                        {"Never", CompareFunction::Never},         {"Less", CompareFunction::Less},
                        {"Equal", CompareFunction::Equal},         {"LEqual", CompareFunction::LessEqual},
                        {"Greater", CompareFunction::Greater},     {"NotEqual", CompareFunction::NotEqual},
                        {"GEqual", CompareFunction::GreaterEqual}, {"Always", CompareFunction::Always}};
                    bool found = false;
                    for (auto& [k, v] : fns)
                        if (Lower(w[1], k)) {
                            state.zTest = v;
                            found = true;
                        }
                    if (!found) bad("unknown depth test " + w[1]);
                    continue;
                }
                if (d == "#cull" && w.size() > 1) {
                    // Any word other than "off" or "front" selects Back.
                    state.cull = Lower(w[1], "off")     ? CullMode::Off
                                 : Lower(w[1], "front") ? CullMode::Front
                                                        : CullMode::Back;
                    continue;
                }
                if (d == "#property") {
                    if (w.size() < 3) {
                        bad("#property needs a name and a type");
                        continue;
                    }
                    ShaderProperty p;
                    p.name = w[1];
                    p.id = PropertyId(p.name);
                    std::vector<float> nums;
                    for (size_t i = 3; i < w.size(); ++i)
                        nums.push_back(std::strtof(w[i].c_str(), nullptr));
                    // Fills in values left out of the line. As a color, "1 0.5" becomes (1, 0.5,
                    // 1, 1); as a vector it becomes (1, 0.5, 0, 0).
                    auto num = [&](size_t i, float def) { return i < nums.size() ? nums[i] : def; };
                    if (Lower(w[2], "float") || Lower(w[2], "range")) {
                        p.type = ShaderPropertyType::Float;
                        p.defaultValue = Vector4(num(0, 0), 0, 0, 0);
                    } else if (Lower(w[2], "int")) {
                        p.type = ShaderPropertyType::Int;
                        p.defaultValue = Vector4(num(0, 0), 0, 0, 0);
                    } else if (Lower(w[2], "color")) {
                        p.type = ShaderPropertyType::Color;
                        p.defaultValue = Vector4(num(0, 1), num(1, 1), num(2, 1), num(3, 1));
                    } else if (Lower(w[2], "vector")) {
                        p.type = ShaderPropertyType::Vector;
                        p.defaultValue = Vector4(num(0, 0), num(1, 0), num(2, 0), num(3, 0));
                    } else if (Lower(w[2], "texture")) {
                        p.type = ShaderPropertyType::Texture;
                        // Kept as a name only. Texture2D::DefaultNamed maps such names to textures
                        // and answers an unknown one with white.
                        p.defaultTexture = w.size() > 3 ? w[3] : "white";
                    } else {
                        bad("unknown property type " + w[2]);
                        continue;
                    }
                    props.push_back(p);
                    continue;
                }
                if (d == "#vertex") {
                    // Lines go to this body until the other marker appears. A repeated marker
                    // appends to what is already there.
                    target = &vertex;
                    continue;
                }
                if (d == "#fragment") {
                    target = &fragment;
                    continue;
                }
            }
            // Directives are taken out here and ComposeSource puts text in front, so line numbers
            // in a compiler message need not match the file.
            if (target) {
                *target += line;
                *target += '\n';
            }
        }
        // Reached when "#shader" occurs only in the middle of a line, for example in a comment, or
        // has no name after it.
        if (name.empty()) {
            bad("no #shader line");
            return nullptr;
        }
        if (vertex.empty() || fragment.empty()) {
            Log::Error(fileName + ": shader \"" + name + "\" needs both #vertex and #fragment");
            return nullptr;
        }
        // Each Store call fills a separate Shader with its own serial and GPU slot; an alias
        // shares only the source text and settings.
        Shader* main = Store(name, queue, state, props, vertex, fragment);
        // Another name for the same program (the collection's masked variants).
        for (const std::string& alias : aliases)
            Store(alias, queue, state, props, vertex, fragment);
        // The same program blended another way (the additive particles), or
        // compiled with switches of its own (the lit surface cut by a plane).
        for (const Variant& variant : variants) {
            // Depth and cull settings carry over from the main shader, even from directives placed
            // after the #variant line, because this runs once the whole text is read.
            RenderState blended = state;
            blended.blend = variant.blend;
            std::string defines;
            // CUT becomes "#define CUT 1" at the top of both bodies. ComposeSource puts
            // BrewCommon.glsl ahead of the body, so conditionals in that file are evaluated before
            // these defines exist.
            for (const std::string& d : variant.defines)
                defines += "#define " + d + " 1\n";
            Store(variant.name, queue, blended, props, defines + vertex, defines + fragment);
        }
        return main;
    }

    // Writes out only on a match, so a caller's previous mode survives an unknown word.
    static bool ParseBlend(const std::string& word, BlendMode& out) {
        const std::pair<const char*, BlendMode> modes[] = {
            {"Off", BlendMode::Opaque},        {"Opaque", BlendMode::Opaque},
            {"Alpha", BlendMode::Alpha},       {"Premultiplied", BlendMode::Premultiplied},
            {"Additive", BlendMode::Additive}, {"AdditiveAlpha", BlendMode::AdditiveAlpha},
            {"Multiply", BlendMode::Multiply}};
        for (auto& [k, v] : modes)
            if (Lower(word, k)) {
                out = v;
                return true;
            }
        return false;
    }

    // An existing Shader is refilled in place, so pointers handed out earlier see the new source,
    // and it keeps its serial so that sortKey() stays stable.
    Shader* Store(const std::string& name, int queue, const RenderState& state,
                  const std::vector<ShaderProperty>& props, const std::string& vertex,
                  const std::string& fragment) {
        auto& slot = shaders[name];
        if (!slot) {
            slot.reset(new Shader());
            slot->serial = nextSerial++;
        }
        Shader& s = *slot;
        s.SetName(name);
        s.queue = queue;
        s.renderState = state;
        s.props = props;
        s.vertexBody = vertex;
        s.fragmentBody = fragment;
        // Without this, a shader whose previous source failed would still report itself
        // unsupported with the new one.
        s.failedToCompile = false;
        s.program.Reset(); // recompiled on next use
        return &s;
    }

    std::unordered_map<std::string, std::string> files;
    // The unique_ptr keeps each Shader at a fixed address, as Find and Add hand out raw pointers
    // that the library still owns.
    std::map<std::string, std::unique_ptr<Shader>> shaders;
    std::unordered_map<std::string, int> propertyIds;
    std::vector<std::string> propertyNames;
    // Starts at 1, so a stored shader differs from the 0 of a freshly constructed one.
    int nextSerial = 1;
};

Shader* Shader::Find(const std::string& name) {
    return ShaderLibrary::Get().Find(name);
}

Shader* Shader::AddSource(const std::string& fileName, const std::string& text) {
    return ShaderLibrary::Get().Add(fileName, text);
}

std::vector<std::string> Shader::AllNames() {
    return ShaderLibrary::Get().Names();
}

int Shader::PropertyToID(const std::string& name) {
    return ShaderLibrary::Get().PropertyId(name);
}

const std::string& Shader::IDToProperty(int id) {
    return ShaderLibrary::Get().PropertyName(id);
}

// The pointer leads into props, so do not hold it across an AddSource that replaces this shader.
const ShaderProperty* Shader::FindProperty(int id) const {
    for (auto& p : props)
        if (p.id == id) return &p;
    return nullptr;
}

// The order matters: GLSL requires #version ahead of any other code, and the stage macro must be
// defined before the common include and the body that can test it.
std::string Shader::ComposeSource(ShaderStage stage, GlslDialect dialect) const {
    std::string out =
        dialect == GlslDialect::Es300 ? "#version 300 es\n#define BREW_GLES 1\n" : "#version 330 core\n";
    // GLSL ES 3.00 gives fragment shaders no default float precision, so one has to be declared.
    // GLSL 3.30 accepts these lines without effect.
    out += "precision highp float;\nprecision highp int;\n";
    out += stage == ShaderStage::Vertex ? "#define BREW_VERTEX 1\n" : "#define BREW_FRAGMENT 1\n";
    const ShaderLibrary& lib = ShaderLibrary::Get();
    out += lib.Expand("#include \"BrewCommon.glsl\"\n", 0);
    out += lib.Expand(stage == ShaderStage::Vertex ? vertexBody : fragmentBody, 0);
    return out;
}

} // namespace engine
