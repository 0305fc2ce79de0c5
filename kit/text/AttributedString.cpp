/*
 * Stores text as an ordered list of runs and finds everything else, such as length, plain text and
 * the attributes at an index, by walking that list. Indexes count UTF-16 units from the start of
 * the whole text. Adding and replacing never store an empty run, and neighbouring runs with equal
 * attributes stay separate.
 */
#include "kit/text/AttributedString.h"

namespace kit::text {

AttributedString::AttributedString(const QString& text, const Attributes& attributes) {
    append(text, attributes);
}

AttributedString AttributedString::withAttachment(const Image& image) {
    Attributes attributes;
    attributes.attachment = image;
    return AttributedString(QString(kAttachmentCharacter), attributes);
}

void AttributedString::append(const AttributedString& other) {
    for (const Run& run : other.runs_)
        runs_.append(run);
}

void AttributedString::append(const QString& text, const Attributes& attributes) {
    if (text.isEmpty()) return;
    runs_.append(Run{text, attributes});
}

void AttributedString::addAttributes(const Attributes& attributes) {
    for (Run& run : runs_) {
        // An absent attribute is skipped, so this can set or replace one but not remove it.
        if (attributes.font) run.attributes.font = attributes.font;
        if (attributes.foregroundColor) run.attributes.foregroundColor = attributes.foregroundColor;
        if (attributes.paragraphStyle) run.attributes.paragraphStyle = attributes.paragraphStyle;
        if (attributes.attachment) run.attributes.attachment = attributes.attachment;
    }
}

// Rebuilds the list in one pass. With runs "abc" and "def", replacing 2 characters at 2 by "X"
// gives "ab", "X", "ef", where X has the attributes of c.
void AttributedString::replaceCharacters(qsizetype from, qsizetype length, const QString& text) {
    // Read before the runs change. An insertion at 0 asks for index -1 and so gets the default
    // attributes.
    const Attributes inherited = attributesAt(length > 0 ? from : from - 1);
    QList<Run> result;
    qsizetype position = 0;
    bool inserted = false;
    // Several places below may call this; the flag lets only the first one insert.
    auto insert = [&] {
        if (!inserted && !text.isEmpty()) result.append(Run{text, inherited});
        inserted = true;
    };
    for (const Run& run : runs_) {
        const qsizetype start = position, end = position + run.text.size();
        position = end;
        // With length 0 inside a run neither test holds, so the run is split below around the
        // insertion point.
        if (end <= from || start >= from + length) {
            if (start >= from + length) insert();
            result.append(run);
            continue;
        }
        // The run overlaps the replaced range: keep its parts outside it.
        const QString before = run.text.left(std::max<qsizetype>(0, from - start));
        const QString after = run.text.mid(std::min(run.text.size(), from + length - start));
        if (!before.isEmpty()) result.append(Run{before, run.attributes});
        insert();
        if (!after.isEmpty()) result.append(Run{after, run.attributes});
    }
    // Covers empty text and a position at the end, where no run called insert().
    insert();
    runs_ = result;
}

QString AttributedString::string() const {
    QString text;
    for (const Run& run : runs_)
        text += run.text;
    return text;
}

qsizetype AttributedString::length() const {
    qsizetype total = 0;
    for (const Run& run : runs_)
        total += run.text.size();
    return total;
}

Attributes AttributedString::attributesAt(qsizetype index) const {
    if (index < 0) return {};
    qsizetype position = 0;
    for (const Run& run : runs_) {
        // An index on the border of two runs belongs to the later one; an index equal to the
        // length finds none.
        if (index < position + run.text.size()) return run.attributes;
        position += run.text.size();
    }
    return {};
}

} // namespace kit::text
