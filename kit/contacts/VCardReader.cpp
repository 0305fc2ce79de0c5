/*
 * Turns vCard bytes into contacts. readFolder passes its files to readFile, which bounds the size
 * and calls parse. There physical lines are joined into logical ones and handed to CardCollector,
 * which opens a CardDraft at BEGIN:VCARD, splits the lines that follow into a Property each,
 * applies them to the draft and makes the contact at END:VCARD. Labels are matched to entries only
 * at that end, when all lines are known. A damaged card is counted and skipped while its
 * neighbours are kept, and readFile reports what was skipped as a diagnostic.
 */
#include "kit/contacts/VCardReader.h"

#include "kit/contacts/ContactLabels.h"
#include "kit/core/Diagnostic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QUuid>

#include <map>
#include <memory>
#include <utility>

namespace kit::contacts {

namespace {

// No card a person keeps has more lines than this.
constexpr int kMaxPropertiesPerCard = 10000;

// Identifiers of cards without UID are name-based UUIDs in this namespace.
const QUuid kDerivedIdentifierNamespace("{6f1c3a52-8d0e-4b7a-9c21-5e4f3a2b1d07}");

// Windows-1252 at 0x80-0x9F; its other bytes are Latin-1's.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte gives one UTF-16 unit, so the text is sized up front. The cast to uchar matters
// because a plain char can be negative from 0x80 on; c - 0x80 then stays within 0 to 31.
QString fromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char byte : bytes) {
        const auto c = uchar(byte);
        *out++ = c >= 0x80 && c < 0xA0 ? QChar(kWindows1252High[c - 0x80]) : QChar(c);
    }
    return text;
}

// Latin-1 as files label it is nearly always Windows-1252, which only adds printable characters.
bool isWindows1252(const QByteArray& charset) {
    static const QList<QByteArray> names = {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
                                            "iso_8859-1",   "latin1", "latin-1",  "us-ascii",   "ascii"};
    return names.contains(charset);
}

bool isUtf8(const QByteArray& charset) {
    return charset == "utf-8" || charset == "utf8";
}

// Turns a value's bytes into text. A file with a byte-order mark is Unicode throughout; otherwise a
// value's CHARSET says, and bytes that name none and are not UTF-8 are Windows-1252, as the programs
// that write such cards mean them.
class TextDecoder {
public:
    explicit TextDecoder(bool unicodeFile)
        : unicodeFile_(unicodeFile) {}

    // Tries the named character set, then UTF-8, then Windows-1252, which takes any byte, so
    // decoding cannot fail. transferEncoded marks quoted-printable values: their bytes were
    // spelled out in ASCII, so the file's byte-order mark says nothing about them and CHARSET
    // still counts.
    QString text(const QByteArray& bytes, const QByteArray& charset, bool transferEncoded) {
        const QByteArray name = unicodeFile_ && !transferEncoded ? QByteArray() : charset.trimmed().toLower();
        if (isWindows1252(name)) return fromWindows1252(bytes);
        // A file names a few character sets; one that names a new one on every line gets no more.
        auto found = decoders_.find(name);
        // An unknown name is stored as well, as an invalid decoder, and takes one of the places.
        // UTF-8 and the empty name need no entry, since the code below tries UTF-8 anyway.
        if (found == decoders_.end() && !name.isEmpty() && !isUtf8(name) && decoders_.size() < kMaxCharsets)
            found = decoders_.try_emplace(name, name.constData()).first;
        if (found != decoders_.end() && found->second.isValid()) {
            QStringDecoder& decoder = found->second;
            // The decoder serves many values, so an error or half a character left by the last one
            // must be cleared first.
            decoder.resetState();
            const QString decoded = decoder.decode(bytes);
            if (!decoder.hasError()) return decoded;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(bytes);
        return utf8.hasError() ? fromWindows1252(bytes) : decoded;
    }

private:
    static constexpr std::size_t kMaxCharsets = 16;
    bool unicodeFile_;
    std::map<QByteArray, QStringDecoder> decoders_;
};

// One logical line taken apart. The decoder is borrowed from the collector and must be set before
// rawText is called.
struct Property {
    TextDecoder* decoder = nullptr;
    QByteArray group;                                // upper case, empty when the property has none
    QByteArray name;                                 // upper case
    QHash<QByteArray, QList<QByteArray>> parameters; // names upper case; TYPE values lower case
    QByteArray value;

    bool hasType(const char* type) const { return parameters.value("TYPE").contains(type); }
    // The first value given; an absent parameter answers an empty array, so callers need no check.
    QByteArray parameter(const char* name) const { return parameters.value(name).value(0); }
};

template <typename T> struct GroupedEntry {
    QByteArray group;
    LabeledValue<T> entry;
};

// A card while its lines are read; the group labels (item1.X-ABLabel) may come after their items.
struct CardDraft {
    Contact contact;
    // A broken draft is still read to its end, but gives no contact.
    bool broken = false;
    bool organization = false;
    bool group = false; // a list of other cards, not a contact
    bool preferredOrganization = false;
    bool agentFollows = false; // a 2.1 AGENT whose card comes on the next lines
    int nestedCards = 0;       // depth inside such a card, whose lines are skipped
    int properties = 0;
    QList<GroupedEntry<QString>> phones;
    QList<GroupedEntry<QString>> emails;
    QList<GroupedEntry<QString>> urls;
    QList<GroupedEntry<PostalAddress>> addresses;
    QHash<QByteArray, QString> groupLabels;

    // What the card counts against VCardReader::MaxItemsPerFile: one for itself and one per entry,
    // so a card with two phones and one address counts 4.
    int items() const { return 1 + phones.size() + emails.size() + urls.size() + addresses.size(); }
};

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isName(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text) {
        if (!isNameCharacter(c)) return false;
    }
    return true;
}

// Gives at least one piece, even for empty text, so callers may take front(). The pieces are views
// that last only as long as the bytes behind them, and they keep their quotes.
QList<QByteArrayView> splitOutsideQuotes(QByteArrayView text, char separator) {
    QList<QByteArrayView> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.sliced(start));
    return pieces;
}

QByteArray unquoted(QByteArrayView text) {
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.sliced(1, text.size() - 2);
    return text.toByteArray();
}

// A bare value is a 2.1 parameter named by its value: "TEL;CELL:" is a type, "PHOTO;BASE64:" an
// encoding, "PHOTO;URL:" a value kind.
QByteArray bareParameterName(QByteArrayView value) {
    static const QList<QByteArray> encodings = {"BASE64", "QUOTED-PRINTABLE", "8BIT", "7BIT"};
    static const QList<QByteArray> kinds = {"INLINE", "URL", "URI", "CID", "CONTENT-ID"};
    const QByteArray upper = value.trimmed().toByteArray().toUpper();
    if (encodings.contains(upper)) return "ENCODING";
    if (kinds.contains(upper)) return "VALUE";
    return "TYPE";
}

// Repeated parameters gather in one list: "TYPE=home;TYPE=fax" and "TYPE=home,fax" both give home
// and fax.
void addParameter(Property& property, QByteArrayView piece) {
    const qsizetype equals = piece.indexOf('=');
    const QByteArray name =
        equals < 0 ? bareParameterName(piece) : piece.first(equals).trimmed().toByteArray().toUpper();
    const QByteArrayView values = equals < 0 ? piece : piece.sliced(equals + 1);
    QList<QByteArray>& list = property.parameters[name];
    for (QByteArrayView value : splitOutsideQuotes(values, ',')) {
        const QByteArray text = unquoted(value);
        if (name != "TYPE") {
            list.append(text);
            continue;
        }
        // TYPE="work,voice" is a list, however it is quoted.
        for (const QByteArray& type : text.split(','))
            list.append(type.trimmed().toLower());
    }
}

// "[group.]NAME[;parameters]:value"; false when the line is none.
bool parseProperty(const QByteArray& line, Property& property) {
    // The value starts at the first colon outside quotes, since a quoted parameter may hold colons
    // of its own.
    qsizetype colon = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            colon = i;
    }
    if (colon < 0) return false;
    const QList<QByteArrayView> pieces = splitOutsideQuotes(QByteArrayView(line).first(colon), ';');
    QByteArrayView name = pieces.front().trimmed();
    const qsizetype dot = name.indexOf('.');
    // "item1.TEL" gives the group ITEM1 and the name TEL. Upper case lets a label line written
    // "Item1." match it.
    if (dot >= 0) {
        property.group = name.first(dot).toByteArray().toUpper();
        name = name.sliced(dot + 1);
        if (!isName(property.group)) return false;
    }
    if (!isName(name)) return false;
    property.name = name.toByteArray().toUpper();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].trimmed().isEmpty()) addParameter(property, pieces[i]);
    }
    property.value = line.sliced(colon + 1);
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Soft line breaks are already joined while unfolding.
QByteArray decodeQuotedPrintable(const QByteArray& text) {
    // "caf=C3=A9" gives five bytes, the last two being C3 and A9. An equals sign without two hex
    // digits after it is kept as it stands. The result is never longer than the text, so one
    // reservation is enough.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int high = text[i] == '=' && i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            bytes.append(char(high * 16 + low));
            i += 2;
        } else {
            bytes.append(text[i]);
        }
    }
    return bytes;
}

bool isQuotedPrintable(const QByteArray& line) {
    // Looks only before the first colon, so a value that mentions the encoding does not count.
    const qsizetype colon = line.indexOf(':');
    return colon >= 0 && line.first(colon).toUpper().contains("QUOTED-PRINTABLE");
}

QString rawText(const Property& property) {
    // Quoted-printable is undone before the character set is applied, because the escapes stand
    // for bytes and one character may need several of them.
    const QByteArray charset = property.parameter("CHARSET");
    if (property.parameter("ENCODING").compare("QUOTED-PRINTABLE", Qt::CaseInsensitive) == 0)
        return property.decoder->text(decodeQuotedPrintable(property.value), charset, true);
    return property.decoder->text(property.value, charset, false);
}

// "\," gives a comma and "\n" a line break. A backslash before a character not listed here is kept
// along with it, so "C:\Data" stays whole, and so is one at the very end.
QString unescaped(QStringView text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            plain.append(text[i]);
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n' || next == u'N')
            plain.append(u'\n');
        else if (next == u',' || next == u';' || next == u'\\' || next == u':')
            plain.append(next);
        else
            plain.append(u'\\').append(next);
    }
    return plain;
}

// The components of a structured value (N, ADR, ORG), split at unescaped semicolons.
QStringList components(const QString& text, int atLeast) {
    // Splits first and unescapes each part after: "Smith\;Jones;Ann" gives "Smith;Jones" and
    // "Ann", where the other order would give three parts. Padding to atLeast lets callers index
    // that far without a check; extra components are returned too.
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the escaped character, so "\;" does not separate, while a semicolon after an
        // escaped backslash does.
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u';') {
            parts.append(unescaped(QStringView(text).sliced(start, i - start)));
            start = i + 1;
        }
    }
    parts.append(unescaped(QStringView(text).sliced(qMin(start, text.size()))));
    while (parts.size() < atLeast)
        parts.append(QString());
    return parts;
}

QString textValue(const Property& property) {
    return unescaped(rawText(property)).trimmed();
}

QByteArray decodedBase64(QByteArray text) {
    // White space can remain inside a folded value, and the strict decoding below would refuse it.
    // Damaged data gives an empty array rather than part of a picture.
    text.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// Inline photos only: 3.0 "ENCODING=b", 2.1 "ENCODING=BASE64", 4.0 "data:" URIs. A link is not fetched.
QByteArray photoData(const Property& property) {
    const QByteArray encoding = property.parameter("ENCODING").toLower();
    if (encoding == "b" || encoding == "base64") return decodedBase64(property.value);
    const QByteArray value = property.value.trimmed();
    if (!value.toLower().startsWith("data:")) return {};
    const qsizetype comma = value.indexOf(',');
    if (comma < 0) return {};
    QByteArray header = value.first(comma).toLower();
    // The comma may be escaped in the card, which leaves the header as ";base64\"; without this
    // the test below would miss it.
    if (header.endsWith('\\')) header.chop(1);
    const QByteArray payload = value.sliced(comma + 1);
    return header.endsWith(";base64") ? decodedBase64(payload) : QByteArray::fromPercentEncoding(payload);
}

bool preferred(const Property& property) {
    return property.hasType("pref") || property.parameter("PREF").trimmed() == "1";
}

// The order decides when several types are given: home with fax makes HomeFax, not Home, and cell
// with home makes Mobile. Entries other than phones can only become Home, Work or Other. Without a
// known type the label is empty.
QString labelFromTypes(const Property& property, bool phone) {
    if (phone) {
        if (property.hasType("iphone")) return labels::IPhone;
        if (property.hasType("cell") || property.hasType("mobile")) return labels::Mobile;
        if (property.hasType("fax"))
            return property.hasType("home")   ? labels::HomeFax
                   : property.hasType("work") ? labels::WorkFax
                                              : labels::OtherFax;
        if (property.hasType("pager")) return labels::Pager;
        if (property.hasType("main")) return labels::Main;
    }
    if (property.hasType("home")) return labels::Home;
    if (property.hasType("work")) return labels::Work;
    if (property.hasType("other")) return labels::Other;
    return {};
}

// An item's own label: the standard ones are written "_$!<Name>!$_", the user's own as typed.
QString labelFromItemLabel(const QString& text) {
    // The markers take four characters at each end, hence the 8: "_$!<Mobile>!$_" has 14
    // characters, and mid(4, 6) leaves "Mobile". A marked name that is not in the table is
    // returned without its markers.
    if (!text.startsWith(u"_$!<") || !text.endsWith(u">!$_") || text.size() < 8) return text;
    const QString name = text.mid(4, text.size() - 8);
    static const QHash<QString, QString> standard = {
        {"home", labels::Home},       {"work", labels::Work},        {"other", labels::Other},
        {"main", labels::Main},       {"mobile", labels::Mobile},    {"iphone", labels::IPhone},
        {"homefax", labels::HomeFax}, {"workfax", labels::WorkFax},  {"otherfax", labels::OtherFax},
        {"pager", labels::Pager},     {"homepage", labels::HomePage}};
    return standard.value(name.toLower(), name);
}

template <typename T>
void addEntry(QList<GroupedEntry<T>>& list, const Property& property, T value, bool phone) {
    list.append({property.group, {labelFromTypes(property, phone), std::move(value), preferred(property)}});
}

PostalAddress postalAddress(const Property& property) {
    // The padding to 7 makes index 6 valid even for a short ADR.
    const QStringList parts = components(rawText(property), 7);
    // The street shows every line that has no field of its own: address books put a suite, or the
    // whole address, in the extended part, and a post-office box in the first.
    QStringList lines;
    // Component 2 is the street itself, so it comes first. "1 High St" with the extended part
    // "Suite 4" gives two lines; an extended part that repeats the street adds none.
    for (const int part : {2, 1, 0}) {
        const QString line = parts[part].trimmed();
        if (!line.isEmpty() && !lines.contains(line)) lines.append(line);
    }
    PostalAddress address;
    address.setStreet(lines.join(u'\n'));
    address.setCity(parts[3].trimmed());
    address.setState(parts[4].trimmed());
    address.setPostalCode(parts[5].trimmed());
    address.setCountry(parts[6].trimmed());
    return address;
}

QString phoneNumber(const Property& property) {
    const QString number = textValue(property);
    // The number may be written as a URI: "tel:+1-555-0100" gives "+1-555-0100".
    return number.startsWith(u"tel:", Qt::CaseInsensitive) ? number.mid(4).trimmed() : number;
}

// "2.1", "3.0", "4.0", also written "4".
bool isKnownVersion(QByteArrayView version) {
    // "3" and "3.0" pass. "3." and "30" fail on their length, and "5.0" on its first digit.
    version = version.trimmed();
    if (version.isEmpty() || version[0] < '2' || version[0] > '4') return false;
    if (version.size() == 1) return true;
    if (version.size() == 2 || version[1] != '.') return false;
    for (char c : version.sliced(2)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// An empty property is no entry: it must not win over a full one.
void applyProperty(CardDraft& draft, const Property& property) {
    Contact& contact = draft.contact;
    const QByteArray& name = property.name;
    // Set anew by each property, so only a BEGIN:VCARD that directly follows the empty AGENT,
    // blank lines aside, opens a nested card.
    draft.agentFollows = name == "AGENT" && property.value.trimmed().isEmpty();
    if (name == "VERSION") {
        // One unknown version condemns the card, and a good one after it does not clear the flag.
        // A card without any VERSION line passes.
        draft.broken |= !isKnownVersion(property.value);
    } else if (name == "N") {
        // The order is family, given, middle: "Lee;Ann;Marie" gives the family name Lee. A later N
        // replaces an earlier one, whereas FN keeps its first value that is not empty.
        const QStringList parts = components(rawText(property), 3);
        contact.setFamilyName(parts[0].trimmed());
        contact.setGivenName(parts[1].trimmed());
        contact.setMiddleName(parts[2].trimmed());
    } else if (name == "FN") {
        if (contact.fullName().isEmpty()) contact.setFullName(textValue(property));
    } else if (name == "ORG") {
        // The first organisation, unless a later one is the preferred.
        const QString organization = components(rawText(property), 1).front().trimmed();
        // With A, then B and C both marked preferred, A is taken because nothing is set, B
        // replaces it, and C loses because a preferred one already stands.
        const bool wins =
            contact.organizationName().isEmpty() || (preferred(property) && !draft.preferredOrganization);
        if (!organization.isEmpty() && wins) {
            contact.setOrganizationName(organization);
            draft.preferredOrganization = preferred(property);
        }
    } else if (name == "KIND") {
        const QString kind = textValue(property).toLower();
        draft.organization = kind == u"org" || kind == u"organization";
        draft.group = kind == u"group";
    } else if (name == "X-ADDRESSBOOKSERVER-KIND") {
        draft.group = textValue(property).compare(u"group", Qt::CaseInsensitive) == 0;
    } else if (name == "X-ABSHOWAS") {
        draft.organization = textValue(property).compare(u"COMPANY", Qt::CaseInsensitive) == 0;
    } else if (name == "UID") {
        contact.setIdentifier(textValue(property));
    } else if (name == "TEL") {
        const QString number = phoneNumber(property);
        if (!number.isEmpty()) addEntry(draft.phones, property, number, true);
    } else if (name == "EMAIL" || name == "URL") {
        const QString text = textValue(property);
        if (!text.isEmpty()) addEntry(name == "EMAIL" ? draft.emails : draft.urls, property, text, false);
    } else if (name == "ADR") {
        const PostalAddress address = postalAddress(property);
        // An ADR of bare semicolons equals a fresh address and is dropped, since Qt treats null
        // and empty strings as equal.
        if (address != PostalAddress()) addEntry(draft.addresses, property, address, false);
    } else if (name == "PHOTO") {
        // photoData answers empty for a link or damaged data, so a later PHOTO of the same card
        // still gets its turn.
        if (contact.imageData().isEmpty()) contact.setImageData(photoData(property));
    } else if (name == "X-ABLABEL") {
        if (!property.group.isEmpty())
            draft.groupLabels.insert(property.group, labelFromItemLabel(textValue(property)));
    }
}

template <typename T>
QList<LabeledValue<T>> labelled(const QList<GroupedEntry<T>>& list,
                                const QHash<QByteArray, QString>& groupLabels) {
    // An item's own label replaces the one made from its types: "item1.TEL;TYPE=home" with
    // "item1.X-ABLabel:Boat" is labelled Boat. Entries without a group keep their type label.
    QList<LabeledValue<T>> entries;
    entries.reserve(list.size());
    for (const GroupedEntry<T>& grouped : list) {
        LabeledValue<T> entry = grouped.entry;
        if (!grouped.group.isEmpty() && groupLabels.contains(grouped.group))
            entry.label = groupLabels.value(grouped.group);
        entries.append(entry);
    }
    return entries;
}

// Moves the contact out of the draft, which must not be used for another one afterwards.
Contact finishedContact(CardDraft& draft, const QString& source, int position) {
    Contact contact = std::move(draft.contact);
    // Without a UID the identifier is made from the source and the card's position, such as
    // "a.vcf#0". The same card thus gets the same identifier at every read, as long as its source
    // and place in the file stay the same.
    if (contact.identifier().isEmpty()) {
        const QString name = source + u'#' + QString::number(position);
        contact.setIdentifier(
            QUuid::createUuidV5(kDerivedIdentifierNamespace, name).toString(QUuid::WithoutBraces));
    }
    contact.setContactType(draft.organization ? ContactType::Organization : ContactType::Person);
    contact.setPhoneNumbers(labelled(draft.phones, draft.groupLabels));
    contact.setEmailAddresses(labelled(draft.emails, draft.groupLabels));
    contact.setUrlAddresses(labelled(draft.urls, draft.groupLabels));
    contact.setPostalAddresses(labelled(draft.addresses, draft.groupLabels));
    return contact;
}

bool isMarker(const QByteArray& line, const char* marker) {
    // The size test comes first so that a long line, such as a photo, is not trimmed just to be
    // compared.
    return line.size() < 32 && line.trimmed().compare(marker, Qt::CaseInsensitive) == 0;
}

// Takes the unfolded lines one by one and gathers the cards they make.
class CardCollector {
public:
    CardCollector(const QString& source, bool unicodeFile)
        : source_(source)
        , decoder_(unicodeFile) {}

    // Each line meets one of three states: no card open, inside a nested card, or inside the
    // current card. tooLong says that text was dropped from the line, which may therefore arrive
    // empty and must not pass for a blank one.
    void take(const QByteArray& line, bool tooLong) {
        if (!tooLong && QByteArrayView(line).trimmed().isEmpty()) return;
        if (!draft_) {
            if (!tooLong && isMarker(line, "BEGIN:VCARD"))
                begin();
            else
                result_.hasStrayText = true;
            return;
        }
        if (draft_->nestedCards > 0) {
            // Only the markers are followed here, to find the END that closes the nested card. An
            // overlong line among the skipped ones does not break the outer card.
            if (!tooLong && isMarker(line, "BEGIN:VCARD")) ++draft_->nestedCards;
            if (!tooLong && isMarker(line, "END:VCARD")) --draft_->nestedCards;
            return;
        }
        if (tooLong) {
            draft_->broken = true;
        } else if (isMarker(line, "BEGIN:VCARD")) {
            if (draft_->agentFollows) {
                draft_->agentFollows = false;
                draft_->nestedCards = 1;
                return;
            }
            // A card that never ended.
            draft_->broken = true;
            // Must run before begin(), which replaces the draft: the unfinished card would
            // otherwise vanish without being counted.
            end();
            begin();
        } else if (isMarker(line, "END:VCARD")) {
            end();
        } else if (!draft_->broken) {
            draft_->broken |= ++draft_->properties > kMaxPropertiesPerCard;
            // A line that is no property, or one of a name no card may have, is passed over.
            Property property;
            property.decoder = &decoder_;
            if (!parseProperty(line, property)) {
                draft_->agentFollows = false;
                return;
            }
            if (!draft_->broken) applyProperty(*draft_, property);
        }
    }

    // To be called once, after the last line: it moves the result out. A card still open here has
    // lost its end and counts as skipped.
    VCardReader::Result finish() {
        if (draft_) {
            draft_->broken = true;
            end();
        }
        return std::move(result_);
    }

private:
    void begin() {
        draft_ = std::make_unique<CardDraft>();
        // Counts each card begun outside another, also one that is skipped later, so a broken card
        // does not shift the derived identifiers of those after it.
        ++position_;
    }

    void end() {
        // The sum never goes down, so the card that passes the bound and all later ones in the
        // file are skipped. A group within the bound is left out without counting as skipped.
        if (!draft_->broken) items_ += draft_->items();
        if (draft_->broken || items_ > VCardReader::MaxItemsPerFile)
            ++result_.skippedCards;
        else if (!draft_->group)
            result_.contacts.append(finishedContact(*draft_, source_, position_));
        draft_.reset();
    }

    QString source_;
    TextDecoder decoder_;
    VCardReader::Result result_;
    std::unique_ptr<CardDraft> draft_;
    // begin() raises this before it is used, so the first card has position 0.
    int position_ = -1;
    qint64 items_ = 0;
};

} // namespace

VCardReader::Result VCardReader::parse(QByteArrayView data, const QString& source) {
    // A byte-order mark says the file is Unicode; UTF-16 is read as UTF-8 from here on.
    bool unicodeFile = false;
    // Owns the bytes that data points into after a conversion, so it has to outlive the loop.
    QByteArray converted;
    if (data.startsWith("\xEF\xBB\xBF")) {
        data = data.sliced(3);
        unicodeFile = true;
    } else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(data.startsWith("\xFF") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        // In UTF-16 a line-feed byte can be half of another character, so lines can be searched
        // for only after the conversion.
        converted = QString(utf16.decode(data.sliced(2))).toUtf8();
        data = converted;
        unicodeFile = true;
    }
    CardCollector cards(source, unicodeFile);
    // A logical line is held back until the next physical line shows that it is not continued,
    // hence the extra take() after the loop.
    QByteArray logical;
    bool logicalTooLong = false;
    bool quotedPrintable = false;
    qsizetype position = 0;
    while (position < data.size()) {
        qsizetype end = data.indexOf('\n', position);
        if (end < 0) end = data.size();
        QByteArrayView line = data.sliced(position, end - position);
        position = end + 1;
        if (line.endsWith('\r')) line.chop(1);
        const bool tooLong = line.size() > MaxLineLength;
        // An overlong first line leaves no text, only the flag; the flag lets its continuations
        // join it instead of starting lines of their own.
        const bool continues = !logical.isEmpty() || logicalTooLong;
        // Tested before folding, because a space after a soft break belongs to the value: "ab="
        // followed by " cd" gives "ab cd", while unfolding would keep the equals sign and lose the
        // space.
        if (continues && quotedPrintable && logical.endsWith('=')) {
            // 2.1 quoted-printable soft line break.
            logical.chop(1);
            if (!tooLong) logical.append(line);
        } else if (continues && (line.startsWith(' ') || line.startsWith('\t'))) {
            if (!tooLong) logical.append(line.sliced(1));
        } else {
            // The first time round this passes an empty line, which take() ignores.
            cards.take(logical, logicalTooLong);
            logical = tooLong ? QByteArray() : line.toByteArray();
            logicalTooLong = false;
            // Decided on the first physical line and kept for all its continuations.
            quotedPrintable = isQuotedPrintable(logical);
        }
        // Stands after the branches, since the last of them clears the flag for the new line.
        logicalTooLong |= tooLong;
    }
    cards.take(logical, logicalTooLong);
    return cards.finish();
}

QList<Contact> VCardReader::readFile(const QString& path, const QString& source) {
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Only regular files are opened. A failure gives a diagnostic and no cards, so readFolder goes
    // on with the next file.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        kit::writeDiagnostic(QStringLiteral("Could not read the address-book file \"%1\".").arg(shown));
        return {};
    }
    // Read no more than the bound, also of a file that grows meanwhile.
    const QByteArray data = file.size() > MaxFileSize ? QByteArray() : file.read(MaxFileSize + 1);
    // One byte more than the bound was asked for: a file of exactly MaxFileSize passes, and a
    // longer result shows that it grew after its size was checked.
    if (file.size() > MaxFileSize || data.size() > MaxFileSize) {
        kit::writeDiagnostic(QStringLiteral("Skipped the address-book file \"%1\": it is larger than %2 MB.")
                                 .arg(shown)
                                 .arg(MaxFileSize / (1024 * 1024)));
        return {};
    }
    Result result = parse(data, source);
    // Gives at most one message per file, and skipped cards take precedence over stray text.
    if (result.skippedCards == 1)
        kit::writeDiagnostic(
            QStringLiteral("Skipped 1 unreadable card in the address-book file \"%1\".").arg(shown));
    else if (result.skippedCards > 1)
        kit::writeDiagnostic(QStringLiteral("Skipped %1 unreadable cards in the address-book file \"%2\".")
                                 .arg(result.skippedCards)
                                 .arg(shown));
    else if (result.contacts.isEmpty() && result.hasStrayText)
        kit::writeDiagnostic(
            QStringLiteral("Skipped the address-book file \"%1\": it holds no vCard.").arg(shown));
    else if (result.hasStrayText)
        kit::writeDiagnostic(
            QStringLiteral("Skipped text outside the cards of the address-book file \"%1\".").arg(shown));
    return std::move(result.contacts);
}

QList<Contact> VCardReader::readFolder(const QString& folder) {
    const QDir dir(folder);
    QList<Contact> contacts;
    // Sorted by name, so the order of the cards does not depend on the file system. Subfolders are
    // not searched.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name);
    // The source is the path relative to the folder, so derived identifiers stay the same when the
    // whole folder moves.
    for (const QFileInfo& file : files)
        contacts.append(readFile(file.filePath(), dir.relativeFilePath(file.filePath())));
    return contacts;
}

} // namespace kit::contacts
