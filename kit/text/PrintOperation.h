#pragma once

#include "kit/core/Error.h"
#include "kit/text/PrintInfo.h"
#include "kit/ui/PrintPanel.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPrinter;
class QWidget;

namespace kit::text {

// What a print operation prints: a view made of pages, each a rectangle of the view, whose
// borders (the paper outside the margins) it may draw on too. Coordinates are points, y downward.
class PrintView {
public:
    virtual ~PrintView() = default;

    // The number of pages (first page 1); asked afresh for every printing, after the paper may have
    // changed.
    virtual int pageCount() = 0;
    virtual QRectF rectForPage(int page) = 0;
    // Draws the part `rect` of the view; the painter's origin is the view's.
    virtual void drawRect(QPainter& painter, const QRectF& rect) = 0;
    // Draws on the paper of the current page, outside the page's rectangle; the painter's origin
    // is the paper's top-left corner.
    virtual void drawPageBorder(QPainter& painter, const QSizeF& borderSize) = 0;
};

// Prints a view with a print info: shows the print panel, then draws every page on the printer
// (or PDF file) the user chose. While it runs it is the current operation, so that the view and
// whatever lays it out can read the paper and margins of the job.
class PrintOperation {
public:
    PrintOperation(PrintView* view, const PrintInfo& info);
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

    // The operation running on this thread, or null.
    static PrintOperation* current();

    // Makes an operation current without running it, for code that reads the job's geometry.
    class CurrentScope {
    public:
        explicit CurrentScope(PrintOperation* operation);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        PrintOperation* previous_;
    };

    PrintInfo& printInfo() { return info_; }
    const PrintInfo& printInfo() const { return info_; }
    PrintView* view() const { return view_; }

    kit::ui::PrintPanelOptions& panelOptions() { return panelOptions_; }
    bool showsPrintPanel() const { return showsPrintPanel_; }
    void setShowsPrintPanel(bool shows) { showsPrintPanel_ = shows; }
    // On: the orientation of the print info stays, whatever the print panel or the platform's
    // dialogs set.
    bool keepsOrientation() const { return keepsOrientation_; }
    void setKeepsOrientation(bool keeps) { keepsOrientation_ = keeps; }
    QString jobTitle() const { return jobTitle_; }
    void setJobTitle(const QString& title) { jobTitle_ = title; }

    // The page being drawn (from 1) and the number of pages of the job; 0 outside drawing.
    int currentPage() const { return currentPage_; }
    int pageCount() const { return pageCount_; }

    // Runs the operation: the print panel (unless it is not shown, which prints to the PDF file of
    // `setOutputFile`), then the pages, with a progress dialog and its Cancel when they take a
    // while. True when the pages were printed; false when the user cancelled (nothing is left
    // printed) or the job failed (error() says why; a failure has been shown to the user).
    bool runOperation(QWidget* parent = nullptr);
    // Where a run without the panel prints: a PDF file.
    void setOutputFile(const QString& path) { outputFile_ = path; }
    const kit::Error& error() const { return error_; }

private:
    int preparePages(QPrinter& printer, QWidget* parent, bool& cancelled);
    void drawPage(QPainter& painter, int page);
    bool render(QPrinter& printer, QWidget* parent);
    bool cancel(QPrinter& printer, QPainter& painter);

    PrintView* view_;
    PrintInfo info_;
    kit::ui::PrintPanelOptions panelOptions_;
    bool showsPrintPanel_ = true;
    bool keepsOrientation_ = false;
    QString jobTitle_;
    QString outputFile_;
    int currentPage_ = 0;
    int pageCount_ = 0;
    kit::Error error_;
};

} // namespace kit::text
