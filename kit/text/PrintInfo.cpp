/*
 * Holds the printer, paper, orientation and page insets used for printing, and carries them
 * between the application's settings and a QPrinter. The shared instance is filled from the
 * settings on first use; rememberChoice then updates it and the settings together. applyTo sets a
 * printer up from these values, and takeFrom reads them back from one.
 */
#include "kit/text/PrintInfo.h"

#include <QLocale>
#include <QPrinter>
#include <QSettings>

namespace kit::text {

namespace {

const char* const kPrinterKey = "Printing/printer";
const char* const kPaperKey = "Printing/paper";
const char* const kOrientationKey = "Printing/orientation";

// Only the US system gives Letter; the British imperial one gets A4, as the metric one does.
QPageSize localePaper() {
    const QLocale::MeasurementSystem system = QLocale().measurementSystem();
    return QPageSize(system == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

PrintInfo remembered() {
    PrintInfo info;
    QSettings settings;
    info.setPrinterName(settings.value(kPrinterKey).toString());
    const QString paper = settings.value(kPaperKey).toString();
    QPageSize size;
    // Text such as "595x842" is split into a width and height in points, and the fuzzy match turns
    // a nearly standard size into the named paper. Text without exactly one "x" leaves the size
    // invalid, so the locale's paper is used.
    if (!paper.isEmpty()) {
        const QStringList parts = paper.split(u'x');
        if (parts.size() == 2)
            size = QPageSize(QSizeF(parts[0].toDouble(), parts[1].toDouble()), QPageSize::Point, QString(),
                             QPageSize::FuzzyMatch);
    }
    info.setPaper(size.isValid() ? size : localePaper());
    info.setOrientation(settings.value(kOrientationKey).toString() == QLatin1String("landscape")
                            ? QPageLayout::Landscape
                            : QPageLayout::Portrait);
    return info;
}

} // namespace

PrintInfo::PrintInfo()
    : paper_(localePaper()) {}

PrintInfo& PrintInfo::shared() {
    static PrintInfo info = remembered();
    return info;
}

void PrintInfo::rememberChoice(const PrintInfo& info) {
    PrintInfo& kept = shared();
    kept.setPaper(info.paper());
    kept.setOrientation(info.orientation());
    kept.setPrinterName(info.printerName());
    QSettings settings;
    settings.setValue(kPrinterKey, info.printerName());
    // The size is stored unrotated, since the orientation has its own key and paperSize applies
    // it.
    const QSizeF points = info.paper().size(QPageSize::Point);
    settings.setValue(kPaperKey, QStringLiteral("%1x%2").arg(points.width()).arg(points.height()));
    settings.setValue(kOrientationKey,
                      info.orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
}

QSizeF PrintInfo::paperSize() const {
    // Whole points, as printers name their papers (A4 is 595 x 842).
    const QSizeF size = paper_.sizePoints();
    return orientation_ == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF PrintInfo::imageablePageBounds() const {
    const QSizeF size = paperSize();
    return QRectF(insets_.left(), insets_.bottom(), size.width() - insets_.left() - insets_.right(),
                  size.height() - insets_.top() - insets_.bottom());
}

void PrintInfo::applyTo(QPrinter& printer) const {
    // The printer is named first, so that the paper and orientation below are set on the one
    // chosen. An empty name leaves the printer's own in place.
    if (!printerName_.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(printerName_);
    // Puts the painter's origin at the corner of the paper instead of the corner of the printable
    // area.
    printer.setFullPage(true);
    printer.setPageSize(paper_);
    printer.setPageOrientation(orientation_);
}

void PrintInfo::takeFrom(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    paper_ = layout.pageSize();
    orientation_ = layout.orientation();
    // Output to a file leaves the name and insets of the last real printer as they were.
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        printerName_ = printer.printerName();
        const QMarginsF minimum = layout.minimumMargins();
        // Points per unit of the layout, as the margins come in the layout's own unit: for A4 in
        // millimetres 595 / 210 is about 2.83, so a margin of 5 mm becomes about 14.2 points. An
        // empty page would divide by zero, hence the 1.0.
        const double unit = layout.fullRect().width() > 0
                                ? layout.fullRect(QPageLayout::Point).width() / layout.fullRect().width()
                                : 1.0;
        insets_ = QMarginsF(minimum.left() * unit, minimum.top() * unit, minimum.right() * unit,
                            minimum.bottom() * unit);
    }
}

} // namespace kit::text
