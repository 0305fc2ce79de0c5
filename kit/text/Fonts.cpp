#include "kit/text/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>

#include <algorithm>

namespace kit::text {

// Asking fontconfig whether a family exists costs a substitution pass each time, and every
// report asks for the same few families, so the answers are kept until the fonts change.
bool hasFontFamily(const QString& family) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    static QPointer<QGuiApplication> watched;
    QMutexLocker lock(&mutex);
    if (watched != qGuiApp) {
        known.clear();
        watched = qGuiApp;
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
                QMutexLocker relock(&mutex);
                known.clear();
            });
    }
    const auto found = known.constFind(family);
    if (found != known.cend()) return *found;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

QFont fontNamed(const QStringList& families, double size, double fallbackSize, FontTraits traits) {
    const auto found = std::find_if(families.cbegin(), families.cend(), hasFontFamily);
    QFont font;
    if (found != families.cend()) {
        font = QFont(*found);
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
