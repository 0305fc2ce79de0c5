/*
 * Runs pdfinfo and pdftotext on a PDF and turns their output into page counts, sizes, lines and
 * word boxes. A tool that fails yields an empty string, which the callers turn into 0 pages, an
 * invalid size or an empty list, so a test sees a wrong value rather than an error.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pdf_text {

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString info(const QString& path, const QString& field) {
    // The multiline option lets ^ and $ match at each line of the output, so "Pages:   3" gives
    // "3". The field goes into the pattern unescaped and must hold no special characters.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field),
                                  QRegularExpression::MultilineOption);
    return line.match(run("pdfinfo", {path})).captured(1).trimmed();
}

} // namespace

int pageCount(const QString& path) {
    return info(path, "Pages").toInt();
}

QSizeF pageSize(const QString& path) {
    const QRegularExpression size(QStringLiteral("([\\d.]+) x ([\\d.]+) pts"));
    // "595 x 842 pts (A4)" gives 595 by 842.
    const QRegularExpressionMatch match = size.match(info(path, "Page size"));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QStringList pages(const QString& path) {
    QStringList result;
    const int count = pageCount(path);
    for (int page = 1; page <= count; ++page) {
        const QString n = QString::number(page);
        QString text = run("pdftotext", {"-layout", "-f", n, "-l", n, path, "-"});
        // This also turns no-break spaces into plain ones, which the trimming below then removes.
        text = text.normalized(QString::NormalizationForm_KC);
        // pdftotext ends a page with a form feed; left in, it would keep the last line from
        // counting as empty.
        text.remove(u'\f');
        QStringList lines = text.split(u'\n');
        for (QString& line : lines)
            while (line.endsWith(u' '))
                line.chop(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        result << lines.join(u'\n');
    }
    return result;
}

QList<Word> words(const QString& path, int page) {
    const QString n = QString::number(page);
    QXmlStreamReader xml(run("pdftotext", {"-bbox", "-f", n, "-l", n, path, "-"}));
    QList<Word> result;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("word")) continue;
        const auto a = xml.attributes();
        // Read before readElementText, which moves the reader on to the end tag.
        const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                         QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
        result.append({xml.readElementText().normalized(QString::NormalizationForm_KC), box});
    }
    return result;
}

} // namespace pdf_text
