// Text between the catalogue and Qt: every stored text is Windows-1252, Qt's are Unicode.
#pragma once

#include "platform/charset.h"

#include <QString>
#include <string>
#include <string_view>

namespace floppex {

inline QString toQt(std::string_view cp1252) {
    return QString::fromStdString(cp1252ToUtf8(cp1252));
}
inline std::string fromQt(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

} // namespace floppex
