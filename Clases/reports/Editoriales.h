#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

class KRMObraMO;
namespace kit {
class Formatter;
}

// What the reports share in reading records.
namespace editoriales {

// A value that is set.
inline bool presente(const QVariant& valor) {
    return valor.isValid() && !valor.isNull();
}

// A copy of the theme's no-photo placeholder (a fresh theme's without the delegate).
QImage noFoto();

// The artwork's width, height, depth and weight that have both a number and a unit, each as the
// number in `formato`, a blank and the unit.
QStringList medidas(const KRMObraMO* obra, const kit::Formatter& formato);

} // namespace editoriales
