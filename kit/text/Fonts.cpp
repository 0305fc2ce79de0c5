#include "kit/text/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace kit::text {

QFont fontNamed(const QString& family, double size, double fallbackSize, FontTraits traits) {
    QFont font;
    if (QFontDatabase::hasFamily(family)) {
        font = QFont(family);
        font.setPointSizeF(size);
    } else {
        font = QGuiApplication::font();
        font.setPointSizeF(fallbackSize);
    }
    if (traits & FontTrait::Bold) font.setBold(true);
    if (traits & FontTrait::Italic) font.setItalic(true);
    if (traits & FontTrait::Condensed) font.setStretch(QFont::Condensed);
    font.setKerning(true);
    return font;
}

} // namespace kit::text
