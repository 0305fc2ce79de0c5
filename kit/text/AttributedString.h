#pragma once

#include "kit/text/ParagraphStyle.h"
#include "kit/text/TextImage.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kit::text {

// The attributes of a run of text; an absent one takes the text system's default.
struct Attributes {
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::shared_ptr<const ParagraphStyle> paragraphStyle;
    // Set on the one object-replacement character that stands for a picture.
    std::optional<Image> attachment;
};

// Text made of runs, each with its attributes: what reports compose, what is laid out and printed,
// and what a document writer reads. A line feed ends a paragraph (and a table cell); a carriage
// return breaks a line inside its paragraph; a form feed starts a new page.
class AttributedString {
public:
    struct Run {
        QString text;
        Attributes attributes;
    };

    static constexpr QChar kAttachmentCharacter = QChar(0xFFFC);
    static constexpr QChar kLineFeed = QChar(0x000A);
    static constexpr QChar kCarriageReturn = QChar(0x000D);
    static constexpr QChar kFormFeed = QChar(0x000C);

    AttributedString() = default;
    explicit AttributedString(const QString& text, const Attributes& attributes = {});
    // One character holding the picture, with no other attribute.
    static AttributedString withAttachment(const Image& image);

    void append(const AttributedString& other);
    void append(const QString& text, const Attributes& attributes = {});
    // Sets every attribute given in `attributes` over the whole text, keeping the others.
    void addAttributes(const Attributes& attributes);
    // Replaces `length` characters at `from` by `text`, which takes the attributes of the first
    // character replaced (of the one before when nothing is replaced).
    void replaceCharacters(qsizetype from, qsizetype length, const QString& text);

    QString string() const;
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }
    const QList<Run>& runs() const { return runs_; }
    // The attributes at a character index; the default ones outside the text.
    Attributes attributesAt(qsizetype index) const;

private:
    QList<Run> runs_;
};

} // namespace kit::text
