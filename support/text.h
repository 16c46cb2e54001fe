#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tvx::support {

// Whether two texts are equal when the case of ASCII letters is not regarded (game-kind and tag
// names in game files, engine option names).
inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace tvx::support
