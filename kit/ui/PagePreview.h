#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class QPrinter;

namespace kit::ui {

// The pages of a document as they will print, one at a time, each drawn when it is shown: a long
// document costs the page in view, never all of its pages at once.
class PagePreview : public QWidget {
    Q_OBJECT
public:
    // Lays the document out for the printer's paper and answers its number of pages.
    using PageCounter = std::function<int()>;
    // Draws page `page` (from 1) with the painter's origin at the paper's top-left corner, in points.
    using PageDrawer = std::function<void(QPainter& painter, int page)>;

    PagePreview(QPrinter& printer, PageCounter countPages, PageDrawer drawPage, QWidget* parent = nullptr);

    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; }
    // Shows the page, kept within the document.
    void setCurrentPage(int page);
    // Lays the document out again, after the paper or its orientation changed.
    void updatePreview();
    QPrinter& printer() const { return printer_; }

signals:
    void pageShown(int page, int pageCount);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect paperRect() const;

    QPrinter& printer_;
    PageCounter countPages_;
    PageDrawer drawPage_;
    int pageCount_ = 0;
    int currentPage_ = 0;
    QImage shown_; // the current page at the size shown
    bool laidOut_ = false;
};

} // namespace kit::ui
