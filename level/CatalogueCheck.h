#pragma once
// Start-up checks of designer data: a template or name that leads nowhere is
// one error line naming the data file and the field; the lookup that reads it
// then falls back as usual.
#include <string>
#include <vector>

#include "engine/serial/TemplateRef.h"

class CatalogueCheck {
public:
    // True when the reference is unset or loads; otherwise logs and answers false.
    static bool Template(const std::string& file, const std::string& field,
                         const engine::TemplateRefBase& ref);
    static void Missing(const std::string& file, const std::string& field, const std::string& what);

    // The root object names of a list of templates ("" for one that does not load), in order.
    template <typename T>
    static std::vector<std::string> NamesOf(const std::vector<engine::TemplateRef<T>>& list) {
        std::vector<std::string> names;
        for (const auto& t : list)
            names.push_back(t.name());
        return names;
    }
};
