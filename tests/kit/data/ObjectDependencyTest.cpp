/*
 * Follows change notifications through derived keys that cross a relationship. A write to a line
 * travels up to its invoice and back down to the other lines, and KeyCounter tallies what each
 * object announces on the way. The fixture links two lines to one invoice and leaves a second
 * invoice empty, to show that unrelated objects stay silent.
 */
#include "StudioModel.h"

#include "kit/data/Context.h"

#include <gtest/gtest.h>

using kit::data::Context;
using kit::data::Object;

namespace {

// A document whose total follows its lines, and lines whose share follows the document's total:
// dependencies across a relationship in both directions.
class Invoice : public Object {
public:
    // Each entry gives a derived key, then the keys it follows. Since due follows total, a change
    // in a line has to pass through both entries.
    KeyDependencies keyDependencies() const override {
        return {{"total", {"lines.amount", "freight"}}, {"due", {"total"}}};
    }
};

class Line : public Object {
public:
    // The amount is itself derived, so price leads to amount, then to the invoice's total, then to
    // the share of each line.
    KeyDependencies keyDependencies() const override {
        return {{"amount", {"price", "quantity"}}, {"share", {"amount", "invoice.total"}}};
    }
};

// The constant exists only so that the lambda runs during static initialisation, before a test
// creates objects whose "class" names these types.
const bool classesRegistered = [] {
    kit::data::ObjectFactory::registerClass("Invoice", [] { return new Invoice; });
    kit::data::ObjectFactory::registerClass("Line", [] { return new Line; });
    return true;
}();

const char* kInvoices = R"({"name": "Invoices", "entities": [
    {"name": "Invoice", "class": "Invoice", "attributes": [{"name": "freight", "type": "double"}],
     "relationships": [{"name": "lines", "destination": "Line", "inverse": "invoice", "toMany": true}]},
    {"name": "Line", "class": "Line",
     "attributes": [{"name": "price", "type": "double"}, {"name": "quantity", "type": "double"}],
     "relationships": [{"name": "invoice", "destination": "Invoice", "inverse": "lines"}]}]})";

struct KeyCounter {
    // The connection captures this, so a counter must not be copied or moved, and must outlive the
    // announcements it listens to.
    explicit KeyCounter(Object* object) {
        QObject::connect(object, &Object::valueChanged, [this](const QString& key) { keys << key; });
    }
    int count(const char* key) const { return int(keys.count(QString::fromLatin1(key))); }
    void clear() { keys.clear(); }
    QStringList keys;
};

struct Invoices : testing::Test {
    // Declared first because members are initialised in order and the objects below are created
    // from it.
    Context context{data_tests::modelFromJson(kInvoices)};
    Object* invoice = context.insertNewObject("Invoice");
    Object* other = context.insertNewObject("Invoice");
    Object* line = context.insertNewObject("Line");
    Object* sibling = context.insertNewObject("Line");

    void SetUp() override {
        // Linking happens before a test attaches its counters, so these announcements are not
        // counted.
        line->setToOne("invoice", invoice);
        sibling->setToOne("invoice", invoice);
    }
};

TEST_F(Invoices, ALineChangeReachesItsDocumentAndWhatDependsOnIt) {
    KeyCounter document(invoice);
    KeyCounter unrelated(other);
    KeyCounter neighbour(sibling);
    line->setValue("price", 12.5);
    // One write gives one announcement per key, although total is reached through amount and due
    // only through total.
    EXPECT_EQ(document.count("total"), 1);
    EXPECT_EQ(document.count("due"), 1);
    EXPECT_EQ(neighbour.count("share"), 1); // back through the document's total
    EXPECT_TRUE(unrelated.keys.isEmpty());
}

TEST_F(Invoices, JoiningOrLeavingTheDocumentChangesItsTotal) {
    KeyCounter document(invoice);
    KeyCounter unrelated(other);
    line->setToOne("invoice", other);
    // A lower bound: the test asks that both invoices hear of the move, not how often.
    EXPECT_GE(document.count("total"), 1);
    EXPECT_GE(unrelated.count("total"), 1);
    document.clear();
    unrelated.clear();
    line->setValue("quantity", 2.0);
    // The old invoice must no longer be reached by the line's changes, only the new one.
    EXPECT_EQ(document.count("total"), 0);
    EXPECT_EQ(unrelated.count("total"), 1);
}

TEST_F(Invoices, ItsOwnKeysStillLeadToItsDerivedKeysOnce) {
    KeyCounter document(invoice);
    invoice->setValue("freight", 3.0);
    EXPECT_EQ(document.count("total"), 1);
    EXPECT_EQ(document.count("due"), 1);
}

} // namespace
