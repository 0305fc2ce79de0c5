/*
 * Runs a GridView in a shown window over the fixture's works controller and checks layout,
 * painting, selection, reloading and drops. The Grid fixture fixes cell size, spacing and insets,
 * so expected positions can be worked out by hand. Mouse and drop events go to the viewport, as Qt
 * delivers them for a scroll area. The cell painter and the drop handler only record what the grid
 * asks of them, and tests clear or read those records around the action they check.
 */
#include "BindFixture.h"

#include "kit/bind/GridView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <set>

using kit::bind::GridView;

namespace {

// Records which cells were painted and how clicks were answered.
class Painter : public kit::bind::GridCellPainter {
public:
    // The objects go into a set, so a cell painted several times counts once. Tests clear the set
    // first to see just the paints that follow.
    void paintCell(QPainter* painter, const QRect& cell, kit::data::Object* object, bool selected,
                   GridView*) override {
        painted.insert(object);
        painter->fillRect(cell, selected ? Qt::red : Qt::gray);
    }
    // True means that the cell has taken the click and the grid must leave its selection alone.
    // Double clicks are taken, single ones go on to select, and both are recorded.
    bool mouseDown(GridView*, int index, int clickCount) override {
        clicks.push_back({index, clickCount});
        return clickCount == 2;
    }
    std::set<kit::data::Object*> painted;
    std::vector<std::pair<int, int>> clicks;
};

class Drops : public kit::bind::GridDropHandler {
public:
    // Decides by the data alone: URLs are copied, anything else is ignored, and the position plays
    // no part.
    Qt::DropAction validateDrop(GridView*, const QMimeData* data, QObject*) override {
        ++validated;
        return data->hasUrls() ? Qt::CopyAction : Qt::IgnoreAction;
    }
    bool acceptDrop(GridView*, const QMimeData*, QObject*) override { return ++accepted, true; }
    int validated = 0;
    int accepted = 0;
};

class Grid : public BindFixture {
protected:
    void SetUp() override {
        // Without a frame the viewport loses no width or height to a border.
        grid.setFrameShape(QFrame::NoFrame);
        grid.setCellPainter(&painter);
        grid.setDropHandler(&drops);
        grid.setItemSize(QSize(100, 120));
        grid.setMinimumInteritemSpacing(10);
        grid.setMinimumLineSpacing(10);
        grid.setSectionInset(QMargins(20, 8, 20, 8));
        grid.resize(600, 400);
        grid.show();
        // Paint events need an exposed window, so no test starts before that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    // Numbers are padded to five digits so that sorting by title is sorting by number: "w00002"
    // comes before "w00010", and index i is the work numbered i.
    void fill(int count) {
        for (int i = 0; i < count; ++i)
            work(QStringLiteral("w%1").arg(i, 5, 10, QLatin1Char('0')));
        grid.setController(works.get());
    }
    QPoint center(int index) { return grid.visualRect(index).center(); }

    GridView grid;
    Painter painter;
    Drops drops;
};

TEST_F(Grid, LaysCellsOutInRowsBetweenTheInsets) {
    fill(12);
    const int width = grid.viewport()->width();
    // A column takes 100 and a spacing of 10, but the last needs no spacing, hence the added 10:
    // at a width of 600, (600 - 40 + 10) / 110 gives 5. The width is read from the viewport
    // because a scroll bar may take some.
    const int columns = (width - 40 + 10) / 110;
    EXPECT_EQ(grid.columnCount(), columns);
    EXPECT_EQ(grid.visualRect(0), QRect(20, 8, 100, 120));
    EXPECT_EQ(grid.visualRect(1).left(), 130);
    EXPECT_EQ(grid.visualRect(columns), QRect(20, 8 + 130, 100, 120));
    EXPECT_EQ(grid.indexAt(QPoint(25, 10)), 0);
    EXPECT_EQ(grid.indexAt(QPoint(125, 10)), -1); // the spacing between two cells
    EXPECT_EQ(grid.indexAt(QPoint(5, 5)), -1);
    EXPECT_TRUE(grid.visualRect(12).isEmpty());

    // Narrower than a cell: still one column.
    grid.setItemSize(QSize(900, 120));
    EXPECT_EQ(grid.columnCount(), 1);
}

TEST_F(Grid, PaintsOnlyTheCellsInSightOfManyRecords) {
    fill(600);
    ASSERT_EQ(grid.numberOfItems(), 600);
    painter.painted.clear();
    grid.viewport()->repaint();
    // A height of 400 holds 3 whole rows of 130; two more allow for rows cut at the top and
    // bottom.
    const int visible = grid.columnCount() * (grid.viewport()->height() / 130 + 2);
    EXPECT_GT(painter.painted.size(), 0u);
    EXPECT_LE(int(painter.painted.size()), visible);
    EXPECT_TRUE(painter.painted.count(grid.objectAt(0)));

    painter.painted.clear();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.viewport()->repaint();
    EXPECT_TRUE(painter.painted.count(grid.objectAt(599)));
    EXPECT_FALSE(painter.painted.count(grid.objectAt(0)));
}

TEST_F(Grid, ClicksAndKeysSelect) {
    fill(10);
    QSignalSpy changed(&grid, &GridView::selectionIndexesChanged);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, center(2));
    EXPECT_EQ(grid.selectionIndexes(), QList<int>{2});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, center(4));
    EXPECT_EQ(grid.selectionIndexes(), QList<int>({2, 3, 4}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, center(3));
    EXPECT_EQ(grid.selectionIndexes(), QList<int>({2, 4}));
    // Right goes on from 4, the last selected cell, although the latest click was on 3.
    QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.selectionIndexes(), QList<int>{5});
    const int before = changed.count();
    grid.setSelectionIndexes({5});
    EXPECT_EQ(changed.count(), before); // unchanged: not told
    // With ten cells, 42 and -1 name nothing and are dropped.
    grid.setSelectionIndexes({7, 42, -1});
    EXPECT_EQ(grid.selectionIndexes(), QList<int>{7});
    // A point beside and below the cells: a click on empty ground clears the selection.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(grid.viewport()->width() - 3, 390));
    EXPECT_TRUE(grid.selectionIndexes().isEmpty());
}

TEST_F(Grid, ADoubleClickTheCellTakesDoesNotSelect) {
    fill(3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, center(1));
    // Moves the selection away from cell 1, so that a double click which selected it would show.
    grid.setSelectionIndexes({2});
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, center(1));
    ASSERT_FALSE(painter.clicks.empty());
    EXPECT_EQ(painter.clicks.back(), std::make_pair(1, 2));
    EXPECT_EQ(grid.selectionIndexes(), QList<int>{2});
}

// The grid's indexes of before name other objects after a filter: it takes the controller's.
TEST_F(Grid, ReloadingFollowsTheArrangedObjectsAndTheControllersSelection) {
    fill(5);
    works->setSelectionIndexes({1, 4});
    grid.setSelectionIndexes({1, 4});
    QSignalSpy changes(&grid, &GridView::selectionIndexesChanged);
    works->setFilterPredicate(kit::data::Predicate::parse("title > 'w00000'"));
    grid.reloadData();
    EXPECT_EQ(grid.numberOfItems(), 4);
    // Without w00000 each index drops by one: w00001 moves from 1 to 0 and w00004 from 4 to 3.
    EXPECT_EQ(grid.selectionIndexes(), (QList<int>{0, 3}));
    EXPECT_EQ(grid.objectAt(3), works->selectedObjects().value(1));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(Grid, RepaintsWhenAShownRecordChanges) {
    fill(3);
    // Waits for the first paint to finish, so that it cannot fill the cleared set in place of the
    // repaint under test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return painter.painted.size() == 3; }));
    kit::data::Object* shown = grid.objectAt(1);
    painter.painted.clear();
    shown->setValue("title", "renamed");
    EXPECT_TRUE(QTest::qWaitFor([&] { return painter.painted.count(shown) == 1; }));
}

TEST_F(Grid, TakesDropsAnywhereInItsViewportEvenWhenEmpty) {
    grid.setController(works.get());
    ASSERT_EQ(grid.numberOfItems(), 0);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/x.jpg")});
    QMimeData text;
    text.setText("words");
    for (const QPoint at : {QPoint(3, 3), QPoint(590, 390), QPoint(300, 200)}) {
        // An enter event comes before each drop, as in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid.viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid.viewport(), &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
    EXPECT_EQ(drops.accepted, 3);
    QDragEnterEvent refused(QPoint(3, 3), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(grid.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace
