#include "store/KRMMO.h"

#include "shell/KRMDelegado.h"

QString KRMMO::entidad() const {
    return QStringLiteral("Record");
}

QVariant KRMMO::value(const QString& key) const {
    if (key == QLatin1String("entidad")) return entidad();
    if (key == QLatin1String("imagenUID")) return imagenUID();
    if (key == QLatin1String("versionImagen")) return versionImagen();
    return Object::value(key);
}

QStringList KRMMO::transientKeys() const {
    return {QStringLiteral("versionImagen"), QStringLiteral("actualizador")};
}

void KRMMO::awakeFromInsert() {
    Object::awakeFromInsert();
    if (KRMDelegado* delegado = KRMDelegado::delegado())
        setValue("registroId", delegado->nuevoPunteroFotos());
}

qint64 KRMMO::versionImagen() const {
    return Object::value("versionImagen").toLongLong();
}

void KRMMO::setVersionImagen(qint64 version) {
    setValue("versionImagen", version);
}

QString KRMMO::imagenUID() const {
    return QString::number(Object::value("registroId").toLongLong());
}
