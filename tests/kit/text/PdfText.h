#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// Reads a printed PDF back as a reader would see it, through poppler's tools.
namespace pdf_text {

// The number of pages, and the size of the first page in points.
int pageCount(const QString& path);
QSizeF pageSize(const QString& path);
// The text of every page, in reading layout, normalised (NFKC: ligatures become their letters),
// trailing blanks of each line removed.
QStringList pages(const QString& path);
// Each word of page `page` (from 1) with its box in points.
struct Word {
    QString text;
    QRectF box;
};
QList<Word> words(const QString& path, int page);

} // namespace pdf_text
