#pragma once

#include "kit/text/AttributedString.h"

#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace kit::text {

// Lays a text out into page-sized containers, one after the other. A page breaks between lines,
// never inside a line, and inside a table row only when the row is taller than a page, between
// lines of its cells; a form feed starts a new page unless the page has nothing on it yet, so a
// page that would hold only the form feed is never made.
class LayoutManager {
public:
    LayoutManager();
    ~LayoutManager();

    // Lays `text` out in containers of `size`, leaving the bottom `freeBand` points of each free.
    // False, with no container, when that leaves a container no height or no width, or when the
    // long job it runs in is cancelled (it serves the window between pieces of a long table).
    bool layOut(const AttributedString& text, const QSizeF& size, double freeBand);
    bool wasCancelled() const { return cancelled_; }

    int containerCount() const { return int(starts_.size()); }
    QSizeF containerSize() const { return size_; }
    // The vertical band of the laid-out text that container `index` shows: [top, bottom).
    std::pair<double, double> containerBand(int index) const;
    // Draws container `index` with its top-left corner at the painter's origin.
    void drawContainer(QPainter& painter, int index) const;
    // The first piece of the laid-out text (the whole text unless it holds a long table).
    QTextDocument* document() const { return pieces_.empty() ? nullptr : pieces_.front().document.get(); }

private:
    // A document holding part of the text: its own text lies in [top, bottom) of the whole, and
    // its coordinates are the whole's less `offset`.
    struct Piece {
        std::unique_ptr<QTextDocument> document;
        double offset = 0, top = 0, bottom = 0;
    };

    void splitBlocksAtPageStarts(const Piece& piece);
    bool cancel();

    std::vector<Piece> pieces_;
    QSizeF size_;
    std::vector<double> starts_;
    bool cancelled_ = false;
};

// The text of a report together with the one layout of it that printing uses.
class TextStorage {
public:
    TextStorage() = default;
    explicit TextStorage(AttributedString text)
        : text_(std::move(text)) {}

    AttributedString& text() { return text_; }
    const AttributedString& text() const { return text_; }
    void setText(const AttributedString& text) { text_ = text; }

    LayoutManager* layoutManager() const { return layoutManager_.get(); }
    void setLayoutManager(std::unique_ptr<LayoutManager> manager) { layoutManager_ = std::move(manager); }
    void removeLayoutManager() { layoutManager_.reset(); }

private:
    AttributedString text_;
    std::unique_ptr<LayoutManager> layoutManager_;
};

} // namespace kit::text
