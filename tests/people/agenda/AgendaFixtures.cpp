/*
 * Prepares an address-book folder inside the temporary home and supplies the vCard texts and
 * images put into it. Card texts are held with bare "\n" ends and get CRLF when escribirArchivo
 * writes them, so a card built with CRLF is brought back to "\n" first. One helper embeds a small
 * solid-colour photo in a card; another writes a huge PNG bit by bit, straight in its compressed
 * form, so the full pixel buffer never exists in memory.
 */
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
    // The folder comes from the setting, so prepararAgenda must have run. A file of that name is
    // overwritten, and a null path is returned when it cannot be opened. Input that already held
    // "\r\n" would end up with "\r\r\n".
    const QString ruta = AddressBook::folder() + u'/' + nombre;
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return {};
    QByteArray texto = tarjetas;
    texto.replace("\n", "\r\n");
    archivo.write(texto);
    return ruta;
}

// The entry the import should pick is the second of its kind: home address, work e-mail, home
// phone. Simply taking the first would fail the test.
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

// Unfolding removes the line break and one space or tab after it. "hi" and "jo" join into "hijo",
// while the two spaces before B leave one. The doubled backslashes put "\," in the card, a comma
// that belongs to the value and does not separate parts.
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

namespace {

// Deflate writes its bits least significant first, and its Huffman codes most significant first.
class Bits {
public:
    // Fewer than 8 bits stay pending between calls, so up to 25 new ones fit into the 32-bit
    // accumulator. `valor` must have no bits set above `cuantos`, or they would mix with the next
    // value.
    void poner(quint32 valor, int cuantos) {
        acumulado_ |= valor << pendientes_;
        pendientes_ += cuantos;
        for (; pendientes_ >= 8; pendientes_ -= 8, acumulado_ >>= 8)
            bytes_.append(char(acumulado_ & 0xFF));
    }
    // Sends the top bit first: 0x30 in 8 bits goes out as 0, 0, 1, 1, 0, 0, 0, 0. After the three
    // header bits 1, 1, 0 the first full byte is 0x63.
    void codigo(quint32 codigo, int largo) {
        for (int i = largo - 1; i >= 0; --i)
            poner((codigo >> i) & 1, 1);
    }
    QByteArray terminar() {
        if (pendientes_ > 0) bytes_.append(char(acumulado_ & 0xFF));
        return bytes_;
    }

private:
    QByteArray bytes_;
    quint32 acumulado_ = 0;
    int pendientes_ = 0;
};

void ponerEntero(QByteArray& destino, quint32 valor) {
    for (int corrimiento : {24, 16, 8, 0})
        destino.append(char((valor >> corrimiento) & 0xFF));
}

quint32 crc32(const QByteArray& datos) {
    quint32 crc = 0xFFFFFFFF;
    for (char byte : datos) {
        // Without the uchar cast a byte from 0x80 up could be sign-extended and flip the upper 24
        // bits as well.
        crc ^= uchar(byte);
        for (int i = 0; i < 8; ++i)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

void ponerTrozo(QByteArray& png, const char* tipo, const QByteArray& datos) {
    // The length counts the data alone, whereas the checksum covers the type and the data.
    ponerEntero(png, quint32(datos.size()));
    const QByteArray conTipo = tipo + datos;
    png += conTipo;
    ponerEntero(png, crc32(conTipo));
}

} // namespace

QByteArray pngInmenso(int ancho, int alto) {
    // Every row is its filter byte and its pixels, all zero: one literal, then copies of 258 bytes.
    const qint64 ceros = qint64(alto) * (ancho + 1);
    Bits bits;
    bits.poner(1, 1); // the last block
    bits.poner(1, 2); // fixed codes
    bits.codigo(0x30, 8);
    qint64 quedan = ceros - 1;
    // The literal above gives distance 1 a byte to copy. Each copy then spends 13 bits on 258
    // zeros, so the 67,248,200 zeros of an 8200 × 8200 image fit in about 424 kB. Fewer than 258
    // remain for the literals after the loop.
    for (; quedan >= 258; quedan -= 258) {
        bits.codigo(0xC5, 8); // length 258
        bits.codigo(0, 5);    // distance 1
    }
    for (; quedan > 0; --quedan)
        bits.codigo(0x30, 8);
    bits.codigo(0, 7); // end of block
    QByteArray zlib = QByteArray("\x78\x01") + bits.terminar();
    // With zero bytes the low sum stays 1 and the high sum grows by 1 per byte, so 3 zeros give
    // 0x00030001.
    ponerEntero(zlib, quint32((ceros % 65521) << 16 | 1)); // Adler-32 of zeros

    QByteArray cabecera;
    ponerEntero(cabecera, quint32(ancho));
    ponerEntero(cabecera, quint32(alto));
    // The length is given because the bytes hold zeros, at which a plain C string would end.
    cabecera += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, not interlaced
    QByteArray png("\x89PNG\r\n\x1a\n");
    ponerTrozo(png, "IHDR", cabecera);
    ponerTrozo(png, "IDAT", zlib);
    ponerTrozo(png, "IEND", {});
    return png;
}

bool todoDelColor(const QImage& imagen, const QColor& color, int tolerancia) {
    // A file that could not be decoded must not count as matching.
    if (imagen.isNull()) return false;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (!image_fixtures::near(imagen.pixel(x, y), color, tolerancia)) return false;
    return true;
}

} // namespace agenda_fixtures
