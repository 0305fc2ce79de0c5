#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPrinter;

namespace kit::text {

// What a print job is printed on and how: the paper and its orientation, the margins the document
// asks for, the part of the paper the printer can reach, the printer. Sizes are points.
class PrintInfo {
public:
    enum class Pagination { Automatic, Fit, Clip };

    PrintInfo();

    // The program's print info: the last printer and paper chosen (kept across runs), or the
    // locale's paper. Reports copy it and never change it themselves.
    static PrintInfo& shared();
    // Remembers the printer, paper and orientation of `info` as the shared choice.
    static void rememberChoice(const PrintInfo& info);

    QPageSize paper() const { return paper_; }
    void setPaper(const QPageSize& paper) { paper_ = paper; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    void setOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    // The paper's size as it lies: width and height swap in landscape.
    QSizeF paperSize() const;

    double leftMargin() const { return margins_.left(); }
    double topMargin() const { return margins_.top(); }
    double rightMargin() const { return margins_.right(); }
    double bottomMargin() const { return margins_.bottom(); }
    void setMargins(const QMarginsF& margins) { margins_ = margins; }

    // The unprintable strips at the paper's edges.
    QMarginsF imageableInsets() const { return insets_; }
    void setImageableInsets(const QMarginsF& insets) { insets_ = insets; }
    // The part of the paper the printer reaches, with y from the paper's bottom edge as printers
    // report it: x and y are the left and bottom strips.
    QRectF imageablePageBounds() const;

    QString printerName() const { return printerName_; }
    void setPrinterName(const QString& name) { printerName_ = name; }

    Pagination horizontalPagination() const { return horizontalPagination_; }
    void setHorizontalPagination(Pagination pagination) { horizontalPagination_ = pagination; }
    Pagination verticalPagination() const { return verticalPagination_; }
    void setVerticalPagination(Pagination pagination) { verticalPagination_ = pagination; }
    bool isHorizontallyCentered() const { return horizontallyCentered_; }
    void setHorizontallyCentered(bool centered) { horizontallyCentered_ = centered; }
    bool isVerticallyCentered() const { return verticallyCentered_; }
    void setVerticallyCentered(bool centered) { verticallyCentered_ = centered; }

    // Puts the paper, orientation and printer on `printer`, which then draws on the whole paper.
    void applyTo(QPrinter& printer) const;
    // Takes the paper, orientation and printer the user chose on `printer`, with its unprintable
    // strips (none for a PDF file).
    void takeFrom(const QPrinter& printer);

private:
    QPageSize paper_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QMarginsF margins_{72, 72, 72, 72};
    QMarginsF insets_;
    QString printerName_;
    Pagination horizontalPagination_ = Pagination::Clip;
    Pagination verticalPagination_ = Pagination::Automatic;
    bool horizontallyCentered_ = true;
    bool verticallyCentered_ = true;
};

} // namespace kit::text
