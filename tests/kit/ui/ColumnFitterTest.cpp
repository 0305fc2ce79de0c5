/*
 * Checks how a table's columns share its width: the code and amount columns are as wide as their
 * content, and the name column takes what is left. The fixture shows a real table with one row;
 * the tests then add rows or shrink the view and compare section widths with the widths the
 * content needs. Widths are read only after settle(), because layout work may still be waiting in
 * the event loop.
 */
#include "kit/ui/ColumnFitter.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list of sold artworks: the title is the name column.
struct Lines {
    // Declared before the view, so the view is destroyed first, while its model still exists.
    QStandardItemModel model{0, 3};
    QTableView view;

    explicit Lines(int width) {
        model.setHorizontalHeaderLabels({"Code", "Artwork", "Amount"});
        add({"KRM-12", "Harbour", "1,200.00"});
        view.setModel(&model);
        // Index 1 is the Artwork column, the one that takes up the spare room.
        new kit::ui::ColumnFitter(&view, {1});
        view.resize(width, 200);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        settle();
    }
    void add(const QStringList& cells) {
        QList<QStandardItem*> row;
        for (const QString& cell : cells)
            row << new QStandardItem(cell);
        model.appendRow(row);
    }
    void settle() { QCoreApplication::processEvents(); }
    int width(int column) const { return view.horizontalHeader()->sectionSize(column); }
    int whole(int column) const {
        // QTableView makes sizeHintForColumn protected while its base class has it public, so the
        // call goes through a base reference.
        const QAbstractItemView& cells = view;
        return std::max(cells.sizeHintForColumn(column), view.horizontalHeader()->sectionSizeHint(column));
    }
};

} // namespace

TEST(ColumnFitter, ColumnsShowTheirContentAndTheNameTakesTheRest) {
    Lines lines(600);
    EXPECT_EQ(lines.width(0), lines.whole(0));
    EXPECT_EQ(lines.width(2), lines.whole(2));
    EXPECT_GT(lines.width(1), lines.whole(1));
    // An exact sum means no gap on the right and nothing to scroll to.
    EXPECT_EQ(lines.width(0) + lines.width(1) + lines.width(2), lines.view.viewport()->width());

    // A longer text widens its column at once; the name gives up the room.
    lines.add({"KRM-1300-EXTRA-LONG-CODE", "Admiral's daughter", "12,139.50"});
    lines.settle();
    EXPECT_EQ(lines.width(0), lines.whole(0));
    EXPECT_EQ(lines.width(0) + lines.width(1) + lines.width(2), lines.view.viewport()->width());
}

TEST(ColumnFitter, ATableTooNarrowKeepsEveryColumnWholeAndScrollsSideways) {
    Lines lines(600);
    lines.add({"KRM-13", "Admiral's daughter at the harbour in winter", "12,139.50"});
    lines.view.resize(200, 200);
    lines.settle();
    // 200 pixels cannot hold the three texts, so the name column too stops shrinking at its
    // content's width.
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(lines.width(column), lines.whole(column)) << column;
    EXPECT_TRUE(lines.view.horizontalScrollBar()->isVisible());
}
