#pragma once
// The shader sources of Resources/Shaders, compiled into the binary by the build
// (see EmbedShaders.cmake) so no file access is needed to find a shader.
namespace engine {

struct EmbeddedShaderFile {
    const char* name;
    const char* text;
};
extern const EmbeddedShaderFile kEmbeddedShaderFiles[];
extern const int kEmbeddedShaderFileCount;

} // namespace engine
