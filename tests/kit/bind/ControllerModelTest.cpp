/*
 * Checks that a table model stays in step with the works controller in both directions. Changes to
 * objects, sorting and filtering travel from the controller through the model to the view, while
 * cell edits, header clicks and row selection travel back. The tests either drive a bare
 * ControllerModel or let kit::bind::table connect a QTableView to the controller. Undo works in
 * steps, and endEvent() is what separates one step from the next, so its place among the changes
 * matters.
 */
#include "BindFixture.h"

#include "kit/bind/ControllerModel.h"
#include "kit/bind/Tables.h"
#include "kit/data/Decimal.h"
#include "kit/format/NumberFormatter.h"

#include "Answers.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <functional>

using kit::bind::Column;
using kit::data::Object;
using testing_support::Answers;

namespace {

using Tables = BindFixture;

Column column(const QString& title, const QString& keyPath) {
    Column made;
    made.title = title;
    made.keyPath = keyPath;
    return made;
}

// The order matters because the tests address cells by number: 0 title, 1 year, 2 rate, 3 sold, 4
// artist. Artist reads through a relationship and is the one column closed to editing.
QList<Column> workColumns() {
    Column title = column("Title", "title");
    Column year = column("Year", "year");
    auto formatter = std::make_shared<kit::NumberFormatter>();
    formatter->setMaximumFractionDigits(4);
    Column rate = column("Rate", "rate");
    rate.options.formatter = formatter;
    Column sold = column("Sold", "sold");
    sold.checkBox = true;
    Column artist = column("Artist", "artist.name");
    artist.editable = false;
    return {title, year, rate, sold, artist};
}

QStringList titles(const QAbstractItemModel& model) {
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 0).data().toString();
    return shown;
}

// selectedRows() lists a row only when all its columns are selected, and promises no order, hence
// the sort before comparing with a fixed list.
QList<int> selectedRows(QTableView& view) {
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST_F(Tables, RowsFollowTheArrangedObjectsUnderTheModelTester) {
    work("Bruma", 2002);
    work("Alba", 2001);
    kit::bind::ControllerModel model(works.get(), workColumns());
    // Checks the model's signals against its contents during the changes below; in Fatal mode the
    // first inconsistency aborts the run. Declared after the model, so it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(titles(model), QStringList({"Alba", "Bruma"}));

    Object* c = work("Cielo", 2003);
    EXPECT_EQ(titles(model), QStringList({"Alba", "Bruma", "Cielo"}));
    works->setSortDescriptors({{"year", false}});
    EXPECT_EQ(titles(model), QStringList({"Cielo", "Bruma", "Alba"}));
    works->setFilterPredicate(kit::data::Predicate::parse("year < 2003"));
    EXPECT_EQ(titles(model), QStringList({"Bruma", "Alba"}));
    // Cielo must be back among the arranged rows, or its deletion and return would not show in the
    // row count.
    works->setFilterPredicate({});
    // Closes the undo step that holds the insertions, so the undo below brings Cielo back without
    // removing the works.
    endEvent();
    context->deleteObject(c);
    EXPECT_EQ(titles(model), QStringList({"Bruma", "Alba"}));
    undoManager->undo();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(Tables, CellsFollowTheirValuesThroughRelationships) {
    Object* a = work("Alba", 2001);
    Object* ana = artist("Ana");
    kit::bind::ControllerModel model(works.get(), workColumns());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    a->setToOne("artist", ana);
    EXPECT_EQ(model.index(0, 4).data().toString(), "Ana");
    // The change is made on the artist, not on the row's own object, so the model has to watch the
    // far end of artist.name too.
    ana->setValue("name", QStringLiteral("Ana María"));
    EXPECT_EQ(model.index(0, 4).data().toString(), "Ana María");
    a->setValue("year", qint64(1999));
    EXPECT_EQ(model.index(0, 1).data().toString(), "1999");
    EXPECT_GE(changed.count(), 3);
    // One signal per change, for the cell that changed.
    ASSERT_EQ(changed.count(), 3);
    // Columns in the order of the changes: linking the artist and renaming it touch 4, the year
    // touches 1. Argument 0 of dataChanged is the top left index.
    const int cells[] = {4, 4, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(changed.at(i).at(0).value<QModelIndex>(), model.index(0, cells[i])) << i;
}

TEST_F(Tables, AnEditedCellWritesThroughTheContextAndARefusedTextDoesNot) {
    Object* a = work("Alba", 2001);
    // Keeps the creation of the work out of the step undone below, which would otherwise take the
    // row away.
    endEvent();
    kit::bind::ControllerModel model(works.get(), workColumns());
    QSignalSpy refused(&model, &kit::bind::ControllerModel::editRefused);

    EXPECT_TRUE(model.setData(model.index(0, 2), "0.16"));
    EXPECT_EQ(a->value("rate").value<kit::data::Decimal>(), kit::data::Decimal::fromString("0.16"));
    EXPECT_TRUE(model.setData(model.index(0, 3), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(a->value("sold"), true);
    endEvent();

    EXPECT_FALSE(model.setData(model.index(0, 2), "abc"));
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(model.index(0, 2).data().toString(), "0.16");
    EXPECT_FALSE(model.setData(model.index(0, 4), "Beto")); // not editable

    // Both accepted edits were made between the same two endEvent() calls, so one undo unsets the
    // rate and clears the check mark together.
    undoManager->undo();
    EXPECT_FALSE(a->value("rate").isValid());
    EXPECT_EQ(model.index(0, 3).data(Qt::CheckStateRole), Qt::Unchecked);
}

TEST_F(Tables, AnIntegerCellRefusesAFraction) {
    Object* a = work("Alba", 2001);
    kit::bind::ControllerModel model(works.get(), workColumns());
    QSignalSpy refused(&model, &kit::bind::ControllerModel::editRefused);

    EXPECT_FALSE(model.setData(model.index(0, 1), "2.5"));
    EXPECT_FALSE(model.setData(model.index(0, 1), "soon"));
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.at(0).at(2).toString(), "Please enter a whole number.");
    EXPECT_EQ(a->value("year").toLongLong(), 2001);

    EXPECT_TRUE(model.setData(model.index(0, 1), "2002"));
    // The type is checked because a stored string "2002" would pass the toLongLong() comparison as
    // well.
    EXPECT_EQ(a->value("year").typeId(), QMetaType::LongLong);
    EXPECT_EQ(a->value("year").toLongLong(), 2002);
}

// A check box in a cell sits in the middle of it and turns over from a click anywhere in the cell,
// or from Space on it.
TEST_F(Tables, ACheckBoxCellIsCentredAndTogglesFromAnywhereInIt) {
    Object* a = work("Alba");
    QTableView view;
    kit::bind::table(&view, works.get(), workColumns());
    view.setColumnWidth(3, 120);
    view.resize(640, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex sold = view.model()->index(0, 3);
    const QRect cell = view.visualRect(sold);

    struct Step {
        const char* name;
        std::function<void()> act;
        bool sold;
    };
    // The steps build on one another: the flag goes from unset to true, false and true, and Space
    // acts on the cell the first click made current.
    const Step steps[] = {
        {"a click near the right edge",
         [&] {
             QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, {cell.right() - 3, cell.center().y()});
         },
         true},
        {"Space on the cell", [&] { QTest::keyClick(&view, Qt::Key_Space); }, false},
        {"a click near the left edge",
         [&] {
             QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, {cell.left() + 3, cell.center().y()});
         },
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(a->value("sold").toBool(), step.sold);
        EXPECT_EQ(view.currentIndex(), sold);
    }

    // Away from the selection's colour, what the cell draws is centred in it.
    view.clearSelection();
    // Moving the current index takes the focus mark off the cell, but also selects the new index,
    // so the selection is cleared a second time.
    view.setCurrentIndex(view.model()->index(0, 0));
    view.clearSelection();
    const QImage shot = view.viewport()->grab(cell).toImage();
    const QRgb paper = shot.pixel(1, 1);
    QRect drawn;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != paper) drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    // The image is in device pixels, the cell in logical ones: at a ratio of 2, a box centred on
    // image pixel 120 is centred at 60.
    const qreal scale = shot.devicePixelRatio();
    EXPECT_NEAR(drawn.center().x() / scale, cell.width() / 2.0, 3.0);
    // Something that filled the cell would be centred as well, so the width is checked too.
    EXPECT_LT(drawn.width() / scale, cell.width() / 2.0);
}

TEST_F(Tables, TheViewAndTheControllerShareOneSelection) {
    Object* a = work("Alba");
    Object* b = work("Bruma");
    work("Cielo");
    QTableView view;
    kit::bind::table(&view, works.get(), workColumns());
    QSignalSpy selectionChanges(works.get(), &kit::controllers::ArrayController::valueChanged);

    works->setSelectedObjects({b});
    EXPECT_EQ(selectedRows(view), QList<int>{1});
    view.selectRow(2);
    EXPECT_EQ(works->selectionIndexes(), QList<int>{2});
    // The selected object stays selected when the order changes.
    works->setSelectedObjects({a});
    works->setSortDescriptors({{"title", false}});
    // Descending order moves Alba from row 0 to row 2; a selection kept by row number would stay
    // at 0.
    EXPECT_EQ(selectedRows(view), QList<int>{2});
    EXPECT_EQ(works->selectedObjects(), kit::data::ObjectList{a});
    // Each change went through once: no echo from the view.
    selectionChanges.clear();
    view.selectRow(0);
    // Argument 0 names the property that changed, so other properties are left out. A view that
    // wrote the selection back after setting it would raise this above 1.
    int indexChanges = 0;
    for (const auto& arguments : selectionChanges)
        if (arguments.at(0).toString() == "selectionIndexes") ++indexChanges;
    EXPECT_EQ(indexChanges, 1);
}

TEST_F(Tables, ClickingAHeaderSortsTheController) {
    work("Bruma", 2001);
    work("Alba", 2002);
    QTableView view;
    auto* model = kit::bind::table(&view, works.get(), workColumns());
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QHeaderView* header = view.horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), 0);

    const QPoint year(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, year);
    ASSERT_EQ(works->sortDescriptors().size(), 1);
    EXPECT_EQ(works->sortDescriptors().first().keyPath, "year");
    // The first click may sort either way, but the second must reverse it. If the first was
    // ascending, the second puts 2002 first: Alba, then Bruma.
    const bool ascending = works->sortDescriptors().first().ascending;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, year);
    EXPECT_EQ(works->sortDescriptors().first().ascending, !ascending);
    EXPECT_EQ(titles(*model), ascending ? QStringList({"Alba", "Bruma"}) : QStringList({"Bruma", "Alba"}));
}

TEST_F(Tables, TheContextCommitsAnOpenCellEditor) {
    Object* a = work("Alba");
    QTableView view;
    kit::bind::table(&view, works.get(), workColumns());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex title = view.model()->index(0, 0);
    view.edit(title);
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(title));
    ASSERT_NE(editor, nullptr);
    editor->setText("Aurora");

    // Nothing pressed Return or moved the focus, so the text reaches the object only if the
    // context can find the open editor and commit it.
    EXPECT_TRUE(context->commitEditing());
    EXPECT_EQ(a->value("title"), "Aurora");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.indexWidget(title), nullptr);
}

TEST_F(Tables, ARefusedCellOpensAgainWithWhatWasTyped) {
    Object* a = work("Alba");
    QTableView view;
    kit::bind::table(&view, works.get(), workColumns());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QModelIndex rate = view.model()->index(0, 2);
    view.edit(rate);
    qobject_cast<QLineEdit*>(view.indexWidget(rate))->setText("abc");

    Answers answers;
    answers.pressButton("OK");
    EXPECT_FALSE(context->commitEditing());
    EXPECT_FALSE(a->value("rate").isValid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.shown().empty(); }));
    // Looked up anew after the alert, since the editor opened at first may have been closed and
    // replaced.
    auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(rate));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "abc");
}
