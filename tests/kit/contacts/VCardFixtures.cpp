#include "VCardFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace contacts_fixtures {

const char* const kPerson = "BEGIN:VCARD\r\n"
                            "VERSION:3.0\r\n"
                            "UID:person-1\r\n"
                            "N:Okafor;Amara;Ngozi;Dr.;\r\n"
                            "FN:Dr. Amara Ngozi Okafor\r\n"
                            "ORG:Okafor Studio;Prints\r\n"
                            "ADR;TYPE=home:;;12 Harbour Road;Lagos;LA;101233;Nigeria\r\n"
                            "ADR;TYPE=work:;Unit 4;9 Kiln Lane;Abuja;FC;900001;Nigeria\r\n"
                            "TEL;TYPE=CELL:+234 800 000 0001\r\n"
                            "TEL;TYPE=WORK;TYPE=VOICE:+234 800 000 0002\r\n"
                            "EMAIL;TYPE=INTERNET;TYPE=HOME:amara@example.org\r\n"
                            "EMAIL;TYPE=INTERNET;TYPE=WORK:studio@example.org\r\n"
                            "URL:https://okafor.example.org\r\n"
                            "END:VCARD\r\n";

// LF line ends, folds with a space and with a tab (one splitting an escape), escaped separators.
const char* const kFoldedAndEscaped = "BEGIN:VCARD\n"
                                      "VERSION:3.0\n"
                                      "UID:folded-1\n"
                                      "N:O\\;Brien;Siob\n"
                                      " h\xc3\xa1n;;;\n"
                                      "ORG:Brien\\\n"
                                      " , Daughters\\; Co\\\\Ltd;Shipping\n"
                                      "ADR;TYPE=work:;;Quay 3\\nSecond floor;Cork\\, City;;T12;Ire\n"
                                      "\tland\n"
                                      "EMAIL:siobhan@exa\n"
                                      " mple.ie\n"
                                      "END:VCARD\n";

const char* const kSeveralCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:One;Ada;;;\r\nEND:VCARD\r\n"
    "\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:urn:uuid:two\r\nFN:Bo Two\r\nEND:VCARD\r\n"
    "begin:vcard\r\nversion:3.0\r\nn:Three;Cy;;;\r\nend:vcard\r\n";

const char* const kQuotedPrintable21 =
    "BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;\r\n"
    "ADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Stra=C3=9Fe 1=0D=0A=\r\n"
    "Hinterhaus;Berlin;;10115;Germany\r\n"
    "TEL;HOME;FAX:+49 30 1\r\n"
    "TEL;CELL;PREF:+49 170 2\r\n"
    "END:VCARD\r\n";

QByteArray imageBytes(const QColor& colour, const char* format, const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

QByteArray cardWithBase64Photo(const QByteArray& image, const QByteArray& fields) {
    QByteArray photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + image.toBase64();
    QByteArray folded;
    for (qsizetype i = 0; i < photo.size(); i += 74)
        folded += (i ? "\r\n " : "") + photo.mid(i, 74);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + fields + folded + "\r\nEND:VCARD\r\n";
}

QByteArray cardWithDataUriPhoto(const QByteArray& image) {
    return "BEGIN:VCARD\r\n"
           "VERSION:4.0\r\n"
           "UID:urn:uuid:4f0e1c2a-0000-4000-8000-000000000004\r\n"
           "FN:Rui Quatro\r\n"
           "N:Quatro;Rui;;;\r\n"
           "EMAIL;TYPE=work:rui@work.example\r\n"
           "EMAIL;PREF=1;TYPE=home:rui@home.example\r\n"
           "TEL;VALUE=uri;TYPE=\"voice,cell\";PREF=1:tel:+351-21-000-0004\r\n"
           "TEL;TYPE=work,voice;PREF=2:+351 21 000 0005\r\n"
           "PHOTO:data:image/png;base64," +
           image.toBase64() + "\r\nEND:VCARD\r\n";
}

QString writeFile(const QString& folder, const QString& name, const QByteArray& contents) {
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(contents);
    return path;
}

} // namespace contacts_fixtures
