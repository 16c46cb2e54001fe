#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <string_view>

namespace tvx::app {

// The program's texts (UTF-8) as Qt strings.
inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The locale's separators between hours, minutes and seconds and before decimals, as the times
// of clocks and moves are written (':' and '.' where the locale's are not plain characters).
inline char LocaleTimeSeparator() {
    const QString text = QLocale().toString(QTime(1, 2, 3), QLocale::LongFormat);
    for (int i = 1; i + 1 < text.size(); ++i) {
        if (!text[i].isDigit() && text[i - 1].isDigit() && text[i + 1].isDigit())
            return text[i].toLatin1() != 0 ? text[i].toLatin1() : ':';
    }
    return ':';
}
inline char LocaleDecimalSeparator() {
    const QString decimal = QLocale().decimalPoint();
    return !decimal.isEmpty() && decimal[0].toLatin1() != 0 ? decimal[0].toLatin1() : '.';
}

}  // namespace tvx::app
