#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// Address-book files written by the tests into the temporary home's address-book folder.
namespace agenda_fixtures {

// The address book's folder setting pointed into the temporary home, and reading allowed.
void prepararAgenda();
// Writes `tarjetas` (lines ending in "\n") as the file `nombre` of the address-book folder, with the
// CRLF line ends vCard files use; answers its path.
QString escribirArchivo(const QString& nombre, const QByteArray& tarjetas);

// A card of a person with a home and a work entry of each kind.
extern const char* const kPersona;
// A company card (X-ABShowAs) with only home entries but a work e-mail.
extern const char* const kEmpresa;
// A card whose lines are folded and whose values hold escaped commas.
extern const char* const kPlegada;
// A version 4.0 organization card.
extern const char* const kVersion4;

// The colour and size of the photo of tarjetaConFoto.
inline const QColor kColorFoto(200, 30, 40);
inline constexpr int kAnchoFoto = 48;
inline constexpr int kAltoFoto = 32;
// A person's card carrying an inline PNG photo, base64 folded over several lines.
QByteArray tarjetaConFoto(const QString& uid, const QString& nombre, const QString& apellido);

// A valid PNG of ancho × alto black grey pixels that is a few hundred kilobytes whatever its size: a
// decompression bomb.
QByteArray pngInmenso(int ancho, int alto);

// Whether every pixel of `imagen` lies within `tolerancia` of `color` on each channel.
bool todoDelColor(const QImage& imagen, const QColor& color, int tolerancia);

} // namespace agenda_fixtures
