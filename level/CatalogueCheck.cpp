/*
 * Reports designer references that do not load; an unset one passes, since only a path that was
 * given can lead nowhere.
 */
#include "level/CatalogueCheck.h"

#include "engine/core/Log.h"

bool CatalogueCheck::Template(const std::string& file, const std::string& field,
                              const engine::TemplateRefBase& ref) {
    if (!ref.isSet() || ref.root()) return true;
    Missing(file, field, "template \"" + ref.path() + "\"");
    return false;
}

void CatalogueCheck::Missing(const std::string& file, const std::string& field, const std::string& what) {
    engine::Log::Error(file + ": " + field + " names a missing " + what);
}
