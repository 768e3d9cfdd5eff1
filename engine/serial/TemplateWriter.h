#pragma once
// Writes an object hierarchy back into the template format of TEMPLATES.md, so
// that what a design-time tool computed can be saved and loaded again.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/serial/Json.h"

namespace engine {

class TemplateWriter {
public:
    // The template of `root` and everything below it. Objects flagged NotSaved
    // are left out with their children; references to objects inside the
    // hierarchy are written as paths from the root. A NotSaved root gives null.
    static Json Write(const GameObject& root);
    // Write, as indented text, into `path` (any file path). False, with an error
    // line, when the file cannot be written.
    static bool WriteFile(const GameObject& root, const std::string& path);
};

} // namespace engine
