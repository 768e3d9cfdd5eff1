#pragma once
#include <string>
#include <typeinfo>

namespace engine {

// The readable name of a type, namespaces cut away: "engine::Camera" -> "Camera".
std::string ClassNameOf(const std::type_info& type);
template <typename T> std::string ClassNameOf() { return ClassNameOf(typeid(T)); }
// The full readable name, namespaces kept.
std::string FullTypeNameOf(const std::type_info& type);

} // namespace engine
