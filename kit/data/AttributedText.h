#pragma once

#include <QMetaType>
#include <QString>

namespace kit {

// Rich text as the text system keeps it: Qt rich text (HTML) together with its plain characters,
// which key paths reach as "<attribute>.string".
class AttributedText {
public:
    AttributedText() = default;
    static AttributedText fromHtml(const QString& html);
    static AttributedText fromPlainText(const QString& text);

    QString html() const { return html_; }
    QString string() const { return plain_; }
    bool isEmpty() const { return plain_.isEmpty(); }

    friend bool operator==(const AttributedText& a, const AttributedText& b) { return a.html_ == b.html_; }

private:
    QString html_;
    QString plain_;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::AttributedText)
