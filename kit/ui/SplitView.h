#pragma once

#include <QList>
#include <QSplitter>

namespace kit::ui {

class SplitView;

// The rules a split view asks of its delegate. Dividers are counted from 0 (divider i lies between
// pane i and pane i + 1); positions are along the split view's width.
class SplitViewDelegate {
public:
    virtual ~SplitViewDelegate() = default;
    virtual bool splitViewCanCollapseSubview(SplitView*, int /*index*/) { return false; }
    // Whether a double click on the divider collapses that pane (the one before the divider is
    // asked first).
    virtual bool splitViewShouldCollapseSubviewForDoubleClick(SplitView*, int /*index*/, int /*divider*/) {
        return false;
    }
    // The smallest and largest positions of a divider while it is dragged, from the proposed ones.
    virtual double splitViewConstrainMinCoordinate(SplitView*, double proposed, int /*divider*/) {
        return proposed;
    }
    virtual double splitViewConstrainMaxCoordinate(SplitView*, double proposed, int /*divider*/) {
        return proposed;
    }
    // Whether a pane changes size when the split view grows or shrinks.
    virtual bool splitViewShouldAdjustSizeOfSubview(SplitView*, int /*index*/) { return true; }
};

// A horizontal split of panes whose delegate decides which panes can collapse, how narrow dragging
// can make each one, and which panes take a change of the split view's width. A pane of width 0
// counts as collapsed, however it got there.
class SplitView : public QSplitter {
    Q_OBJECT
public:
    explicit SplitView(QWidget* parent = nullptr);

    SplitViewDelegate* delegate() const { return delegate_; }
    // Applies the delegate's rules to the panes there are now; call again after adding panes.
    void setDelegate(SplitViewDelegate* delegate);
    void applyRules();

    // The panes' widths; before the split view is shown they are kept and applied when it is.
    QList<int> paneWidths() const;
    void setPaneWidths(const QList<int>& widths);

    bool isSubviewCollapsed(int index) const;
    // The position of a divider: the width of everything before it.
    int position(int divider) const;
    // Moves a divider; 0 (or less than the panes before it) collapses the pane before it. The pane
    // after it gives or takes the difference.
    void setPosition(int position, int divider);
    // What a double click on a divider does: a collapsed pane beside it opens again at the width it
    // had (at least its smallest width); otherwise the first pane the delegate lets go collapses.
    void doubleClickDivider(int divider);

    // The open panes at their smallest widths; a collapsed pane needs no room.
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    QSplitterHandle* createHandle() override;

private:
    void rememberWidths();

    SplitViewDelegate* delegate_ = nullptr;
    QList<int> pending_;
    // Each pane's last width while open, for reopening it.
    QList<int> openWidths_;
};

} // namespace kit::ui
