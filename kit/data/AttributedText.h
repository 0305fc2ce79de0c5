#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace kit {

// Rich text as the text system keeps it: Qt rich text (HTML) together with its plain characters,
// which key paths reach as "<attribute>.string". The data layer has no text layout, so whoever
// makes one from HTML (the interface, which has QTextDocument) supplies the plain text too.
class AttributedText {
public:
    AttributedText() = default;
    static AttributedText fromHtml(const QString& html, const QString& plain);
    // The HTML is the escaped text with a <br> for each line break.
    static AttributedText fromPlainText(const QString& text);

    const QString& html() const { return html_; }
    const QString& string() const { return plain_; }
    bool isEmpty() const { return plain_.isEmpty(); }

    // The store's column: a compact JSON object {"html", "string"}. Bytes that are no such object
    // (older or foreign data) are taken as plain UTF-8 text, so nothing stored is lost.
    QByteArray toStorage() const;
    static AttributedText fromStorage(const QByteArray& bytes);

    friend bool operator==(const AttributedText& a, const AttributedText& b) { return a.html_ == b.html_; }

private:
    QString html_;
    QString plain_;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::AttributedText)
