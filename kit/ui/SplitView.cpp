/*
 * A horizontal splitter whose panes close and reopen by a double click on a divider, under rules a
 * delegate gives. Methods read widths through paneWidths and change them through setPaneWidths, so
 * that widths set while hidden are held in pending_ until showEvent applies them. openWidths_
 * remembers each pane's last width above zero, for reopening it. The delegate's rules are applied
 * to the panes present at that moment, so panes should be added before setDelegate is called.
 */
#include "kit/ui/SplitView.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace kit::ui {

namespace {

// Handle i lies before pane i, so it is divider i - 1.
class Handle : public QSplitterHandle {
public:
    Handle(Qt::Orientation orientation, SplitView* parent)
        : QSplitterHandle(orientation, parent) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The cast holds because handles of this class are created only by
        // SplitView::createHandle.
        auto* split = static_cast<SplitView*>(splitter());
        const int index = split->indexOf(this);
        // Handle 0 stands before the first pane and divides nothing.
        if (event->button() == Qt::LeftButton && index > 0) split->doubleClickDivider(index - 1);
    }
};

} // namespace

SplitView::SplitView(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
    setChildrenCollapsible(false);
    // setSizes does not emit splitterMoved, so setPaneWidths has to remember widths and update the
    // geometry itself.
    connect(this, &QSplitter::splitterMoved, this, &SplitView::rememberWidths);
    // A pane that opens or closes changes the room the split view needs.
    connect(this, &QSplitter::splitterMoved, this, &QWidget::updateGeometry);
}

QSplitterHandle* SplitView::createHandle() {
    return new Handle(orientation(), this);
}

void SplitView::rememberWidths() {
    const QList<int> widths = paneWidths();
    while (openWidths_.size() < widths.size())
        openWidths_ << 0;
    // Zero widths are skipped: after 200 and 150 become 350 and 0, the second pane is still
    // remembered as 150.
    for (int i = 0; i < widths.size(); ++i)
        if (widths.at(i) > 0) openWidths_[i] = widths.at(i);
}

// Reopening comes first: if a collapsible pane beside the divider is closed, it opens and the
// delegate is not asked. Otherwise the first pane, left before right, that is collapsible and that
// the delegate agrees to close gives its width to its neighbour.
void SplitView::doubleClickDivider(int divider) {
    QList<int> widths = paneWidths();
    if (divider < 0 || divider + 1 >= widths.size()) return;
    rememberWidths();
    const int panes[] = {divider, divider + 1};
    for (int pane : panes) {
        if (widths.at(pane) > 0 || !isCollapsible(pane)) continue;
        const int other = pane == divider ? divider + 1 : divider;
        const int total = widths.at(pane) + widths.at(other);
        // A pane never seen open has 0 remembered and opens at its minimum width.
        const int wanted = std::max(openWidths_.value(pane), widget(pane)->minimumWidth());
        // The pair's total is kept: with widths 0 and 500 and 180 remembered, they become 180 and
        // 320.
        widths[pane] = std::min(wanted, total);
        widths[other] = total - widths[pane];
        setPaneWidths(widths);
        return;
    }
    if (!delegate_) return;
    for (int pane : panes) {
        if (!isCollapsible(pane) ||
            !delegate_->splitViewShouldCollapseSubviewForDoubleClick(this, pane, divider))
            continue;
        const int other = pane == divider ? divider + 1 : divider;
        widths[other] += widths.at(pane);
        widths[pane] = 0;
        setPaneWidths(widths);
        return;
    }
}

void SplitView::setDelegate(SplitViewDelegate* delegate) {
    delegate_ = delegate;
    applyRules();
}

// The drag limits become the panes' minimum widths (the delegate answers offsets from the proposed
// positions, so asking at 0 gives them), which the splitter keeps while dragging and resizing.
void SplitView::applyRules() {
    // Clearing the delegate leaves the rules already set on the panes in force.
    if (!delegate_) return;
    const int panes = count();
    for (int i = 0; i < panes; ++i) {
        setCollapsible(i, delegate_->splitViewCanCollapseSubview(this, i));
        setStretchFactor(i, delegate_->splitViewShouldAdjustSizeOfSubview(this, i) ? 1 : 0);
        double minimum = 0;
        if (i < panes - 1) minimum = delegate_->splitViewConstrainMinCoordinate(this, 0, i);
        // The upper limit bounds the pane to the divider's right: an answer of -150 for position 0
        // means at least 150 wide. A middle pane has a divider on each side and takes the larger
        // minimum.
        if (i > 0) minimum = std::max(minimum, -delegate_->splitViewConstrainMaxCoordinate(this, 0, i - 1));
        widget(i)->setMinimumWidth(std::max(0, int(std::lround(minimum))));
    }
}

// Collapsed panes need no room, though their handles still count. Minimums of 150 and 300 with a
// handle of 5 need 455, or 305 once the first pane is collapsed.
QSize SplitView::minimumSizeHint() const {
    QSize hint = QSplitter::minimumSizeHint();
    int width = 0;
    for (int i = 0; i < count(); ++i) {
        if (i > 0) width += handleWidth();
        if (!isCollapsible(i) || !isSubviewCollapsed(i))
            width += widget(i)->minimumSizeHint().expandedTo(widget(i)->minimumSize()).width();
    }
    hint.setWidth(width);
    return hint;
}

QList<int> SplitView::paneWidths() const {
    return pending_.isEmpty() ? sizes() : pending_;
}

void SplitView::setPaneWidths(const QList<int>& widths) {
    // Kept for showEvent; until then paneWidths answers these widths instead of the splitter's own
    // sizes.
    if (!isVisible()) pending_ = widths;
    setSizes(widths);
    rememberWidths();
    updateGeometry();
}

// Sizes set while hidden were laid out in a made-up width; they are set again in the real one.
void SplitView::showEvent(QShowEvent* event) {
    QSplitter::showEvent(event);
    if (pending_.isEmpty()) return;
    const QList<int> widths = pending_;
    // Cleared before the sizes are set, so that paneWidths reads the splitter's real sizes from
    // here on.
    pending_.clear();
    setSizes(widths);
}

bool SplitView::isSubviewCollapsed(int index) const {
    const QList<int> anchos = paneWidths();
    return index >= 0 && index < anchos.size() && anchos.at(index) <= 0;
}

// Panes of 200 and 300 with a handle of 5 put divider 1 at 505, its left edge.
int SplitView::position(int divider) const {
    const QList<int> anchos = paneWidths();
    int x = 0;
    for (int i = 0; i <= divider && i < anchos.size(); ++i)
        x += anchos.at(i) + (i > 0 ? handleWidth() : 0);
    return x;
}

void SplitView::setPosition(int position, int divider) {
    QList<int> anchos = paneWidths();
    if (divider < 0 || divider + 1 >= anchos.size()) return;
    int antes = 0;
    for (int i = 0; i < divider; ++i)
        antes += anchos.at(i) + handleWidth();
    const int total = anchos.at(divider) + anchos.at(divider + 1);
    // Only the two panes beside the divider change. With panes 200, 300 and 100 and a handle of 5,
    // moving divider 1 to 350 leaves 350 - 205 = 145 for the second and 255 for the third.
    const int nuevo = std::clamp(position - antes, 0, total);
    anchos[divider] = nuevo;
    anchos[divider + 1] = total - nuevo;
    setPaneWidths(anchos);
}

} // namespace kit::ui
