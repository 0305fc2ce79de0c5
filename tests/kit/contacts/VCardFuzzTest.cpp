/*
 * Feeds randomly damaged cards to VCardReader::parse to show that it returns and that whatever it
 * keeps has an identifier. Each round takes the next fixture in turn, passes a copy through
 * mutated and parses the outcome; one generator runs through all rounds, so their order matters.
 */
#include "VCardFixtures.h"

#include "kit/contacts/VCardReader.h"

#include <gtest/gtest.h>

#include <random>

using namespace kit::contacts;
using namespace contacts_fixtures;

namespace {

// Bytes that mean something to the reader, so mutations reach its corners.
const QByteArray kSpecial = ":;=,.\\\"\r\n \t^";

// Applies one to eight random edits: overwriting, removing, duplicating, cutting off or inserting
// bytes. The loop ends early once the data is empty, because the position is taken modulo its
// size.
QByteArray mutated(QByteArray data, std::mt19937& random) {
    const int steps = 1 + int(random() % 8);
    for (int step = 0; step < steps && !data.isEmpty(); ++step) {
        const qsizetype at = qsizetype(random() % quint32(data.size()));
        switch (random() % 6) {
        case 0:
            data[at] = char(random() % 256);
            break;
        case 1:
            data[at] = kSpecial[qsizetype(random() % quint32(kSpecial.size()))];
            break;
        case 2:
            data.remove(at, qsizetype(random() % 40));
            break;
        case 3:
            data.insert(at, data.mid(qsizetype(random() % quint32(data.size())), qsizetype(random() % 80)));
            break;
        case 4:
            data.truncate(at);
            break;
        default:
            data.insert(at, kSpecial.mid(qsizetype(random() % quint32(kSpecial.size())), 1));
            break;
        }
    }
    return data;
}

} // namespace

TEST(VCardReaderFuzz, MutatedCardsNeverCrashOrHang) {
    const QByteArray photo = imageBytes(Qt::red, "JPEG");
    const QList<QByteArray> fixtures = {kPerson,
                                        kFoldedAndEscaped,
                                        kSeveralCards,
                                        kQuotedPrintable21,
                                        cardWithBase64Photo(photo),
                                        cardWithDataUriPhoto(imageBytes(Qt::green, "PNG")),
                                        kOutlookCharsets,
                                        kNestedAgent,
                                        threeCardsWithBom(QStringConverter::Utf16LE),
                                        bareParametersCard(photo)};
    // The fixed seed lets a build repeat the same inputs, and a failure prints the input. With
    // 4000 rounds over ten fixtures, each is damaged 400 times.
    std::mt19937 random(20240611);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutated(fixtures[i % fixtures.size()], random);
        const VCardReader::Result result = VCardReader::parse(input, "fuzz.vcf");
        // This holds even when the damage removed the UID line.
        for (const Contact& contact : result.contacts)
            ASSERT_FALSE(contact.identifier().isEmpty()) << input.toStdString();
    }
}
