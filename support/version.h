/*
 * Names the program and its version; the build must define TVX_VERSION.
 */
#pragma once

#include <string_view>

namespace tvx::support {

inline constexpr std::string_view ProgramName = "Tavlix";
inline constexpr std::string_view ProgramVersion = TVX_VERSION;

}  // namespace tvx::support
