#pragma once
// Start-up checks of designer data: a template or name that leads nowhere is
// one error line naming the data file and the field; the lookup that reads it
// then falls back as usual.
#include <string>

#include "engine/serial/TemplateRef.h"

class CatalogueCheck {
public:
    // True when the reference is unset or loads; otherwise logs and answers false.
    static bool Template(const std::string& file, const std::string& field,
                         const engine::TemplateRefBase& ref);
    static void Missing(const std::string& file, const std::string& field, const std::string& what);
};
