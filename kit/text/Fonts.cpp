#include "kit/text/Fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPointer>

namespace kit::text {

namespace {

// Asking fontconfig whether a family exists costs a substitution pass each time, and every
// report asks for the same few families, so the answers are kept until the fonts change.
bool hasFamily(const QString& family) {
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

} // namespace

QFont fontNamed(const QString& family, double size, double fallbackSize, FontTraits traits) {
    QFont font;
    if (hasFamily(family)) {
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
