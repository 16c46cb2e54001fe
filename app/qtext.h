#pragma once

#include <QString>
#include <string_view>

namespace tvx::app {

// The program's texts (UTF-8) as Qt strings.
inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tvx::app
