/*
 * Binds real Qt widgets to key paths of the fixture's works controller and checks both directions:
 * a change of the selection or of an object reaches the widget, and an edit reaches the selected
 * objects. Each test makes objects with work() or artist(), binds a widget, then acts on one end
 * and reads the other. A typed text stays pending until Return or context->commitEditing(), so the
 * tests type first and commit as a second step. A refused text raises an alert during the commit,
 * so the answer to it has to be queued on an Answers object beforehand.
 */
#include "BindFixture.h"

#include "kit/bind/Bind.h"
#include "kit/bind/Binding.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Decimal.h"
#include "kit/format/DateStyle.h"
#include "kit/format/NumberFormatter.h"

#include "Answers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <optional>

using kit::data::Object;
using testing_support::Answers;

namespace {

using Bindings = BindFixture;

// Selects everything first so that the keys replace the shown text: over "Alba", typing "Aurora"
// leaves "Aurora" and not a mix of both. It sends no Return, so the edit is still pending when
// this returns.
void type(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// The formatter is held by a shared pointer, so it lives on in the options after this returns.
// Four fraction digits leave room for a rate such as 0.16 to show in full.
kit::bind::Options withRateFormatter() {
    kit::bind::Options options;
    auto formatter = std::make_shared<kit::NumberFormatter>();
    formatter->setMaximumFractionDigits(4);
    options.formatter = formatter;
    return options;
}

} // namespace

TEST_F(Bindings, ALineEditShowsTheSelectionOrItsPlaceholder) {
    Object* a = work("Alba", 2001);
    Object* b = work("Bruma", 2002);
    QLineEdit edit;
    kit::bind::value(&edit, works.get(), "selection.title");

    struct Case {
        const char* name;
        QList<Object*> selected;
        const char* text;
        const char* placeholder;
        bool readOnly;
    };
    const Case cases[] = {
        {"one", {a}, "Alba", "", false},
        {"several", {a, b}, "", "Multiple Values", false},
        {"none", {}, "", "No Selection", true},
    };
    // One edit goes through all the cases in order, so each case also checks that the text and
    // placeholder of the case before are replaced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        works->setSelectedObjects(c.selected);
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_EQ(edit.placeholderText(), c.placeholder);
        EXPECT_EQ(edit.isReadOnly(), c.readOnly);
    }
    // The last case left nothing selected, so one object is selected again before its title
    // changes. The edit must then follow the object without a new selection.
    works->setSelectedObjects({b});
    b->setValue("title", QStringLiteral("Bruma gris"));
    EXPECT_EQ(edit.text(), "Bruma gris");
}

TEST_F(Bindings, ALineEditWritesWhenTheEditEndsAndTheWriteIsUndoable) {
    Object* a = work("Alba");
    // Closes the group that holds the insertion. Otherwise the undo below would take back the
    // object along with its title.
    endEvent();
    works->setSelectedObjects({a});
    QLineEdit edit;
    kit::bind::value(&edit, works.get(), "selection.title");

    type(edit, "Aurora");
    EXPECT_EQ(a->value("title"), "Alba"); // still typing
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(a->value("title"), "Aurora");
    // Closes the group with the write in it, so that undo() finds the new title as a step of its
    // own.
    endEvent();

    undoManager->undo();
    EXPECT_EQ(a->value("title"), "Alba");
    // The undo changes only the object; the edit shows "Alba" again because the binding follows
    // the model.
    EXPECT_EQ(edit.text(), "Alba");
}

TEST_F(Bindings, SeveralSelectedObjectsAllTakeTheEdit) {
    Object* a = work("Alba");
    Object* b = work("Bruma");
    works->setSelectedObjects({a, b});
    QLineEdit edit;
    kit::bind::value(&edit, works.get(), "selection.unit");
    type(edit, "cm");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(a->value("unit"), "cm");
    EXPECT_EQ(b->value("unit"), "cm");
    // Both objects now hold "cm", so the selection has one common value and the edit shows it as
    // text, not the placeholder for several values.
    EXPECT_EQ(edit.text(), "cm");
}

TEST_F(Bindings, TheContextCommitsTheEditBeingTyped) {
    Object* a = work("Alba");
    works->setSelectedObjects({a});
    QLineEdit edit;
    kit::bind::value(&edit, works.get(), "selection.title");
    type(edit, "Aurora");

    EXPECT_TRUE(context->commitEditing());
    EXPECT_EQ(a->value("title"), "Aurora");
    // Committed once: a second commit has nothing to write.
    a->setValue("title", QStringLiteral("Alba"));
    // The title was set back to "Alba" by hand. If "Aurora" still counted as pending, this commit
    // would write it a second time and the next check would fail.
    EXPECT_TRUE(context->commitEditing());
    EXPECT_EQ(a->value("title"), "Alba");
}

TEST_F(Bindings, ATextTheFormatterRefusesIsNotCommitted) {
    Object* a = work("Alba");
    // The rate is set as a double but read back as a Decimal, so the comparisons below are with an
    // exact decimal 0.16.
    a->setValue("rate", 0.16);
    works->setSelectedObjects({a});
    QLineEdit edit;
    kit::bind::value(&edit, works.get(), "selection.rate", withRateFormatter());
    EXPECT_EQ(edit.text(), "0.16");

    Answers answers;
    // "OK" keeps the typed text and makes the commit fail, so the object keeps 0.16 while the edit
    // still shows "abc".
    answers.pressButton("OK");
    type(edit, "abc");
    EXPECT_FALSE(context->commitEditing());
    EXPECT_EQ(a->value("rate").value<kit::data::Decimal>(), kit::data::Decimal::fromString("0.16"));
    EXPECT_EQ(edit.text(), "abc"); // kept for the user to correct
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "The value “abc” is invalid.");
    EXPECT_EQ(answers.shown()[0].buttons, QStringList({"OK", "Discard Change"}));

    answers.pressButton("Discard Change");
    // "Discard Change" gives the text up: the commit succeeds with nothing written, and the edit
    // returns to the object's 0.16.
    EXPECT_TRUE(context->commitEditing());
    EXPECT_EQ(edit.text(), "0.16");

    // After a discard the edit must still take and write a new text.
    type(edit, "0.2");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(a->value("rate").value<kit::data::Decimal>(), kit::data::Decimal::fromString("0.2"));
}

// An integer attribute never silently drops what it cannot keep: a fraction, or a number below a
// count's minimum, is refused with the same alert as any invalid text.
TEST_F(Bindings, AnIntegerFieldRefusesFractionsAndACountRefusesNegatives) {
    struct Case {
        const char* name;
        bool count; // the formatter of a count: whole numbers from 0
        const char* typed;
        std::optional<qint64> kept; // none: refused, the year stays 2001
        const char* reason;
    };
    const Case cases[] = {
        {"a plain number field, whole", false, "2002", 2002, ""},
        {"a plain number field, whole with decimals", false, "2003.0", 2003, ""},
        {"a plain number field, a fraction", false, "2.5", std::nullopt, "Please enter a whole number."},
        {"a plain number field, negative", false, "-2", -2, ""},
        {"a count, a fraction", true, "2.5", std::nullopt, "Please enter a whole number."},
        {"a count, negative", true, "-2", std::nullopt, "Please enter a number of at least 0."},
        {"a count, zero", true, "0", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new work for each case, so that the year starts at 2001 and a refused text is seen to
        // leave it there.
        Object* a = work("Alba", 2001);
        works->setSelectedObjects({a});
        auto formatter = std::make_shared<kit::NumberFormatter>();
        // Fixes the point as decimal separator, so that "2.5" and "2003.0" read the same whatever
        // the locale of the machine.
        formatter->setLocale(QLocale(QStringLiteral("en_US")));
        if (c.count) {
            // Only a count gets these limits. The plain field's formatter is not told to refuse
            // fractions, yet "2.5" must be refused there with the same reason.
            formatter->setAllowsFloats(false);
            formatter->setMinimum(0);
        }
        kit::bind::Options options;
        options.formatter = formatter;
        QLineEdit edit;
        kit::bind::value(&edit, works.get(), "selection.year", options);

        Answers answers;
        // Queued for refused texts only. A discard counts as a successful commit, so
        // commitEditing() is expected to be true in both outcomes.
        if (!c.kept) answers.pressButton("Discard Change");
        type(edit, QString::fromLatin1(c.typed));
        EXPECT_TRUE(context->commitEditing());
        // The stored type matters as well as the number: "2003.0" must arrive as the 64-bit
        // integer 2003, not as a double.
        EXPECT_EQ(a->value("year").typeId(), QMetaType::LongLong);
        EXPECT_EQ(a->value("year").toLongLong(), c.kept.value_or(2001));
        if (!c.kept) {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].message, QStringLiteral("The value “%1” is invalid.").arg(c.typed));
            EXPECT_EQ(answers.shown()[0].informative, c.reason);
        } else {
            EXPECT_TRUE(answers.shown().empty());
        }
    }
}

TEST_F(Bindings, ALabelFollowsADerivedValueAndTheSelection) {
    Object* a = work("Alba", 2001);
    Object* b = work("Bruma", 2002);
    works->setSelectedObjects({a});
    QLabel label;
    kit::bind::value(&label, works.get(), "selection.label");
    EXPECT_EQ(label.text(), "Alba (2001)");
    // Only the year is set, yet the label must change: it is derived from title and year, and the
    // binding has to notice a change of either part.
    a->setValue("year", qint64(2003));
    EXPECT_EQ(label.text(), "Alba (2003)");
    works->setSelectedObjects({b});
    EXPECT_EQ(label.text(), "Bruma (2002)");
    works->setSelectedObjects({});
    EXPECT_EQ(label.text(), "No Selection");
}

TEST_F(Bindings, ACheckBoxShowsMixedValuesAndWritesToEverySelectedObject) {
    Object* a = work("Alba");
    Object* b = work("Bruma");
    // Only one of the two is sold, so the values differ and the box shows its partial state.
    a->setValue("sold", true);
    works->setSelectedObjects({a, b});
    QCheckBox box;
    kit::bind::value(&box, works.get(), "selection.sold");
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);

    // A click on the mixed state writes true to both objects; it does not flip each one, which
    // would have turned the first to false.
    box.click();
    EXPECT_EQ(a->value("sold"), true);
    EXPECT_EQ(b->value("sold"), true);
    EXPECT_EQ(box.checkState(), Qt::Checked);

    works->setSelectedObjects({});
    EXPECT_FALSE(box.isEnabled());
}

TEST_F(Bindings, RadioButtonsStandForTheirValues) {
    Object* a = work("Alba");
    a->setValue("unit", QStringLiteral("in"));
    works->setSelectedObjects({a});
    QWidget holder;
    auto* cm = new QRadioButton("cm", &holder);
    auto* in = new QRadioButton("in", &holder);
    // Each button carries the value it stands for in its "value" property, which is compared with
    // the attribute and written to it.
    cm->setProperty("value", "cm");
    in->setProperty("value", "in");
    QButtonGroup group;
    group.addButton(cm);
    group.addButton(in);
    kit::bind::value(&group, works.get(), "selection.unit");
    EXPECT_TRUE(in->isChecked());

    cm->click();
    EXPECT_EQ(a->value("unit"), "cm");
    a->setValue("unit", QStringLiteral("in"));
    EXPECT_TRUE(in->isChecked());
    // No value means no button checked. An exclusive QButtonGroup does not let its checked button
    // be unchecked directly, so this case needs care of its own in the binding.
    a->setValue("unit", QVariant());
    EXPECT_FALSE(in->isChecked());
    EXPECT_FALSE(cm->isChecked());
}

TEST_F(Bindings, AComboBoxListsAControllerAndChoosesARelationship) {
    Object* ana = artist("Ana");
    Object* beto = artist("Beto");
    Object* a = work("Alba");
    works->setSelectedObjects({a});
    QComboBox box;
    kit::bind::Options none;
    none.nullPlaceholder = "None";
    // Two bindings share the box: this one fills the rows, the next ties the chosen row to the
    // relationship. The null placeholder takes row 0, so two artists give three rows, with Ana at
    // 1 and Beto at 2.
    kit::bind::content(&box, artists.get(), "name", none);
    kit::bind::selectedObject(&box, works.get(), "selection.artist");
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.itemText(1), "Ana");
    EXPECT_EQ(box.currentIndex(), 0);

    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex(), so the
    // test emits it itself.
    box.setCurrentIndex(2);
    emit box.activated(2);
    EXPECT_EQ(a->toOne("artist"), beto);

    // A name or a list change rebuilds the items once: each of the three rows is added once.
    QSignalSpy added(box.model(), &QAbstractItemModel::rowsInserted);
    ana->setValue("name", QStringLiteral("Zoe"));
    EXPECT_EQ(box.itemText(1), "Zoe");
    EXPECT_EQ(added.count(), 3);
    // The rename alone left Zoe at row 1, since the controller had not sorted again. Now Beto
    // comes first and Zoe moves to row 2, with three more rows added.
    artists->rearrangeObjects();
    EXPECT_EQ(box.itemText(2), "Zoe");
    EXPECT_EQ(added.count(), 6);
    EXPECT_EQ(box.currentText(), "Beto"); // the chosen object, not the chosen row

    // Row 0 is the placeholder, so choosing it clears the relationship.
    emit box.activated(0);
    EXPECT_EQ(a->toOne("artist"), nullptr);
}

TEST_F(Bindings, ATextEditWritesAttributedTextWithItsPlainString) {
    Object* a = work("Alba");
    works->setSelectedObjects({a});
    QTextEdit edit;
    kit::bind::value(&edit, works.get(), "selection.notes");
    // The text is set from code, not typed, and still counts as an edit to commit.
    edit.setPlainText("Oil on linen");
    EXPECT_TRUE(context->commitEditing());
    const auto notes = a->value("notes").value<kit::AttributedText>();
    EXPECT_EQ(notes.string(), "Oil on linen");
    EXPECT_TRUE(notes.html().contains("Oil on linen"));

    a->setValue("notes", QVariant::fromValue(kit::AttributedText::fromPlainText("Tempera")));
    EXPECT_EQ(edit.toPlainText(), "Tempera");
}

TEST_F(Bindings, DatesAndNumbersAreWrittenAndShown) {
    Object* a = work("Alba", 2001);
    works->setSelectedObjects({a});
    QDateEdit date;
    kit::bind::Options never;
    never.nullPlaceholder = "Never";
    kit::bind::value(&date, works.get(), "selection.made", never);
    EXPECT_EQ(date.text(), "Never");
    date.setDate(QDate(2024, 5, 17));
    EXPECT_TRUE(context->commitEditing());
    EXPECT_EQ(a->value("made").toDateTime().date(), QDate(2024, 5, 17));

    QSpinBox year;
    // The range has to be set before binding: a QSpinBox goes from 0 to 99 by default and would
    // cut 2001 down to 99.
    year.setRange(0, 3000);
    kit::bind::value(&year, works.get(), "selection.year");
    EXPECT_EQ(year.value(), 2001);
    // No commit follows: a step of the spin box is written at once, while the date above waited
    // for commitEditing().
    year.stepUp();
    EXPECT_EQ(a->value("year"), 2002);
}

// A bound date edit shows the one medium style and reaches every year from 100 to 9999; its
// earliest day still stands for no date.
TEST_F(Bindings, ADateEditShowsTheMediumDateAndReachesEveryYear) {
    // Must come before the date edit is made, since a widget takes its locale from the default at
    // construction.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Object* a = work("Alba");
    a->setValue("made", QDate(9999, 12, 31).startOfDay());
    works->setSelectedObjects({a});
    QDateEdit date;
    kit::bind::Options never;
    never.nullPlaceholder = "Never";
    kit::bind::value(&date, works.get(), "selection.made", never);
    EXPECT_EQ(date.displayFormat(), kit::mediumDateFormat());
    EXPECT_EQ(date.text(), "Dec 31, 9999");

    // 13 September 1752 is the day before the default minimum of Qt's date edits. The last case is
    // 2 January 100, because the first of January is the day that stands for no date.
    for (const QDate& day : {QDate(1600, 3, 1), QDate(1752, 9, 13), QDate(100, 1, 2)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        date.setDate(day);
        EXPECT_TRUE(context->commitEditing());
        EXPECT_EQ(kit::dayOf(a->value("made")), day);
    }
    EXPECT_EQ(date.text(), "Jan 2, 0100");
    EXPECT_EQ(kit::bind::plainText(QDate(1600, 3, 1).startOfDay()), "Mar 1, 1600")
        << "a column without a formatter";
    a->setValue("made", QVariant());
    EXPECT_EQ(date.text(), "Never");
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(Bindings, EnabledAndHiddenFollowTheirConditionsTogether) {
    Object* a = work("Alba");
    QPushButton remove;
    kit::bind::enabled(&remove, works.get(), "canRemove");
    // A second condition on the same button joins the first instead of replacing it: the button is
    // enabled only while both hold.
    kit::bind::enabled(&remove, works.get(), "selection.sold");
    QLabel soldMark;
    kit::bind::hidden(&soldMark, works.get(), "selection.sold");

    EXPECT_FALSE(remove.isEnabled());
    works->setSelectedObjects({a});
    EXPECT_FALSE(remove.isEnabled()); // can remove, but not sold
    a->setValue("sold", true);
    EXPECT_TRUE(remove.isEnabled());
    // Asks isHidden() because the label is never shown as a window: isVisible() would be false
    // here whatever the binding did.
    EXPECT_TRUE(soldMark.isHidden());
    a->setValue("sold", false);
    EXPECT_FALSE(soldMark.isHidden());
}
