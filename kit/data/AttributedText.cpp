/*
 * Builds rich text from HTML or plain characters and converts it to and from its stored JSON. Both
 * factories end in fromHtml, and fromStorage falls back to fromPlainText.
 */
#include "kit/data/AttributedText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace kit {

namespace {

const QString kHtmlKey = QStringLiteral("html");
const QString kStringKey = QStringLiteral("string");

} // namespace

AttributedText AttributedText::fromHtml(const QString& html, const QString& plain) {
    AttributedText text;
    text.html_ = html;
    text.plain_ = plain;
    return text;
}

AttributedText AttributedText::fromPlainText(const QString& text) {
    QString lines = text;
    // Makes "a\r\nb" into "a<br>b" with no stray \r in the HTML; the plain string keeps the text
    // as given.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Escaping comes before the <br> tags go in, or they would be escaped too.
    QString html = lines.toHtmlEscaped();
    html.replace(u'\n', QStringLiteral("<br>"));
    return fromHtml(html, text);
}

QByteArray AttributedText::toStorage() const {
    const QJsonObject object{{kHtmlKey, html_}, {kStringKey, plain_}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

AttributedText AttributedText::fromStorage(const QByteArray& bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    const QJsonObject object = document.object();
    // Both entries must be strings; otherwise the whole bytes become the text.
    if (parseError.error == QJsonParseError::NoError && document.isObject() &&
        object.value(kHtmlKey).isString() && object.value(kStringKey).isString())
        return fromHtml(object.value(kHtmlKey).toString(), object.value(kStringKey).toString());
    return fromPlainText(QString::fromUtf8(bytes));
}

} // namespace kit
