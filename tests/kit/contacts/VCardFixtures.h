#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

namespace contacts_fixtures {

// Small cards, each showing one thing the reader has to get right.
extern const char* const kPerson;
extern const char* const kFoldedAndEscaped;
extern const char* const kSeveralCards;
extern const char* const kQuotedPrintable21;

// An image of one colour, encoded.
QByteArray imageBytes(const QColor& colour, const char* format, const QSize& size = QSize(16, 16));
// A 3.0 card with the image inline as ENCODING=b base64, folded at 75 characters; `fields` are the
// CRLF-ended lines before the photo.
QByteArray cardWithBase64Photo(const QByteArray& image,
                               const QByteArray& fields = "UID:photo-1\r\nN:Lens;Pia;;;\r\n");
// A 4.0 card with the image as a data: URI, and preferences.
QByteArray cardWithDataUriPhoto(const QByteArray& image);

// Writes `contents` to `folder`/`name`; answers the path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& contents);

} // namespace contacts_fixtures
