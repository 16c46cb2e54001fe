#pragma once

#include <algorithm>
#include <cctype>
#include <string>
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

// Text made safe to stand in an HTML page, in element content and in quoted attribute values
// alike: "&", "<", ">", '"' and "'" become character references, so no text taken from a game
// file can open a tag, end an attribute or start an entity of its own.
inline std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace tvx::support
