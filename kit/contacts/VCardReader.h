#pragma once

#include "kit/contacts/Contact.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace kit::contacts {

// Reads vCard 2.1, 3.0 and 4.0 cards as phones, mail programs and servers write them. Outside files
// are untrusted: sizes are bounded, a line that is no property is passed over, a card that does not
// parse is skipped and the others still read, and a photo given by link is never fetched. Group cards
// (lists of other cards) are no contacts and are left out.
class VCardReader {
public:
    static constexpr qint64 MaxFileSize = 20 * 1024 * 1024;
    static constexpr qsizetype MaxLineLength = 1024 * 1024;
    // Cards plus their phone numbers, e-mail, postal and web addresses kept from one file: bounds what
    // a file of tiny entries costs in memory.
    static constexpr int MaxItemsPerFile = 500000;

    struct Result {
        QList<Contact> contacts;
        int skippedCards = 0;      // malformed, or past the bounds
        bool hasStrayText = false; // text outside any card
    };

    // The cards of one file's bytes. `source` names the file in the identifiers given to cards
    // without UID (with the card's position), so those identifiers survive re-reading.
    static Result parse(QByteArrayView data, const QString& source);

    // The cards of one file; a file refused or a card skipped gives one line on standard output
    // naming the file.
    static QList<Contact> readFile(const QString& path, const QString& source);

    // The cards of every .vcf file of `folder` (not its subfolders), files in name order.
    static QList<Contact> readFolder(const QString& folder);
};

} // namespace kit::contacts
