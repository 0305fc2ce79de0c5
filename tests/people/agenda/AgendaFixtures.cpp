#include "AgendaFixtures.h"

#include "ImageFixtures.h"
#include "TempHome.h"
#include "VCardFixtures.h"

#include "kit/contacts/AddressBook.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace agenda_fixtures {

using kit::contacts::AddressBook;

void prepararAgenda() {
    const QString carpeta = testing_support::currentHome().path() + QStringLiteral("/agenda");
    QDir().mkpath(carpeta);
    AddressBook::setFolder(carpeta);
    QSettings().setValue(AddressBook::AccessKey, true);
}

QString escribirArchivo(const QString& nombre, const QByteArray& tarjetas) {
    const QString ruta = AddressBook::folder() + u'/' + nombre;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return {};
    QByteArray texto = tarjetas;
    texto.replace("\n", "\r\n");
    archivo.write(texto);
    return ruta;
}

const char* const kPersona = "BEGIN:VCARD\n"
                             "VERSION:3.0\n"
                             "UID:persona-1\n"
                             "N:Quiroga;Ana;;;\n"
                             "FN:Ana Quiroga\n"
                             "ORG:Taller Sur\n"
                             "ADR;TYPE=WORK:;;Calle Trabajo 1;Rosario;Santa Fe;2000;Argentina\n"
                             "ADR;TYPE=HOME:;;Calle Casa 2;Córdoba;Córdoba;5000;Argentina\n"
                             "EMAIL;TYPE=INTERNET,HOME:ana@casa.example\n"
                             "EMAIL;TYPE=INTERNET,WORK:ana@trabajo.example\n"
                             "TEL;TYPE=WORK,VOICE:+54 341 111\n"
                             "TEL;TYPE=HOME,VOICE:+54 351 222\n"
                             "TEL;TYPE=CELL:+54 9 333\n"
                             "TEL;TYPE=WORK,FAX:+54 341 444\n"
                             "URL:https://ana.example\n"
                             "END:VCARD\n";

const char* const kEmpresa = "BEGIN:VCARD\n"
                             "VERSION:3.0\n"
                             "UID:empresa-1\n"
                             "N:;;;;\n"
                             "FN:Galería Norte\n"
                             "ORG:Galería Norte;Ventas\n"
                             "X-ABShowAs:COMPANY\n"
                             "ADR;TYPE=HOME:;;Av. Casa 10;Salta;Salta;4400;Argentina\n"
                             "EMAIL;TYPE=WORK:ventas@norte.example\n"
                             "EMAIL;TYPE=HOME:info@norte.example\n"
                             "TEL;TYPE=HOME:+54 387 555\n"
                             "TEL;TYPE=HOME,FAX:+54 387 556\n"
                             "END:VCARD\n";

const char* const kPlegada = "BEGIN:VCARD\n"
                             "VERSION:3.0\n"
                             "UID:plegada-1\n"
                             "N:Larrea\\, hi\n"
                             " jo;Tomás;;;\n"
                             "ADR;TYPE=HOME:;;Pasaje Los Sauces 1234\\, depto 5\\, escalera\n"
                             "  B;Mendoza;;5500;Argentina\n"
                             "EMAIL:tomas@exa\n"
                             "\tmple.org\n"
                             "END:VCARD\n";

const char* const kVersion4 = "BEGIN:VCARD\n"
                              "VERSION:4.0\n"
                              "UID:urn:uuid:0b9c7a52-4a6e-4d1f-9a55-1f3d2c6b7e80\n"
                              "KIND:org\n"
                              "FN:Museo del Litoral\n"
                              "ORG:Museo del Litoral\n"
                              "ADR;TYPE=home:;;Otra 1;Rosario;;;Argentina\n"
                              "ADR;TYPE=work;PREF=1:;;Bv. Oroño 2300;Rosario;Santa Fe;2000;Argentina\n"
                              "TEL;VALUE=uri;TYPE=\"work,voice\":tel:+54-341-480-1000\n"
                              "TEL;VALUE=uri;TYPE=cell:tel:+54-9-341-600\n"
                              "EMAIL;TYPE=work:contacto@museo.example\n"
                              "URL:https://museo.example\n"
                              "END:VCARD\n";

QByteArray tarjetaConFoto(const QString& uid, const QString& nombre, const QString& apellido) {
    const QByteArray campos = "UID:" + uid.toUtf8() + "\r\nN:" + apellido.toUtf8() + ";" + nombre.toUtf8() +
                              ";;;\r\nEMAIL;TYPE=WORK:" + nombre.toLower().toUtf8() + "@estudio.example\r\n";
    const QByteArray foto = contacts_fixtures::imageBytes(kColorFoto, "PNG", QSize(kAnchoFoto, kAltoFoto));
    // escribirArchivo gives the lines their CRLF ends again.
    return contacts_fixtures::cardWithBase64Photo(foto, campos).replace("\r\n", "\n");
}

bool todoDelColor(const QImage& imagen, const QColor& color, int tolerancia) {
    if (imagen.isNull()) return false;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (!image_fixtures::near(imagen.pixel(x, y), color, tolerancia)) return false;
    return true;
}

} // namespace agenda_fixtures
