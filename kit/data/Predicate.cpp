/*
 * Compares values held as QVariant and evaluates a parsed filter against one object. A format
 * string becomes a tree of nodes through the lexer and the parser, and prepareComparison() then
 * fits each comparison for fast reading: key paths are split into steps and bound texts are
 * prepared. evaluate() walks the tree; each comparison reads its operands, in place in the record
 * where it can, and hands them to the comparing functions or to a shorter path for text searches.
 * Both values are first sorted into a broad kind, and that kind decides whether and how they
 * compare. format() turns the tree back into text, and compareValues() uses the same comparisons
 * to give sorting an order over values of any kind.
 */
#include "kit/data/Predicate.h"

#include "kit/data/AttributeSlots.h"
#include "kit/data/AttributedText.h"
#include "kit/data/Decimal.h"
#include "kit/data/Numbers.h"
#include "kit/data/Object.h"
#include "kit/data/PredicateLexer.h"
#include "kit/data/PredicateNode.h"
#include "kit/data/PredicateParser.h"

#include <QDateTime>
#include <QLocale>
#include <QSequentialIterable>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace kit::data {

namespace {

using Node = Predicate::Node;

// What a value is, for comparing. The order of the kinds is the order in which values of different
// kinds sort.
enum class Kind { Absent, Number, Text, Date, Object, List, Other };

// With both flags off, texts are compared as they are and no folded copy is made.
struct Folding {
    bool caseInsensitive = false;
    bool diacriticInsensitive = false;
};

// Bool counts as an integer, so true compares equal to 1 and sorts after 0.
bool isIntegralType(int id) {
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The order of the tests matters: null goes first so that an unset pointer is Absent rather than
// Object, and the list test goes last because being viewable as a sequence is the loosest of them.
// Byte arrays end up as Other.
Kind kindOf(const QVariant& v) {
    if (v.isNull()) // no value, or a null pointer (a to-one relationship that is not set)
        return Kind::Absent;
    const int id = v.metaType().id();
    if (isIntegralType(id) || isFloating(v) || isDecimal(v)) return Kind::Number;
    if (id == QMetaType::QString) return Kind::Text;
    if (id == QMetaType::QDateTime || id == QMetaType::QDate) return Kind::Date;
    if (v.metaType().flags() & QMetaType::PointerToQObject) return Kind::Object;
    // Texts and byte arrays are containers too, but never lists of values.
    if (id != QMetaType::QByteArray && v.canView<QSequentialIterable>()) return Kind::List;
    return Kind::Other;
}

// Expects a value of kind List. Any sequence that is not already a QVariantList, such as an
// ObjectList, is copied item by item into variants, so the cost grows with its length at each
// call.
QVariantList listOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
    QVariantList items;
    for (const QVariant& item : v.value<QSequentialIterable>())
        items.append(item);
    return items;
}

// Valid only for a value of kind Object. The stored pointer is read as a QObject* whatever
// subclass it was declared with, which relies on QObject being the first base, as moc requires.
QObject* objectOf(const QVariant& v) {
    return *static_cast<QObject* const*>(v.constData());
}

// The 128-bit result holds the full range of both signed and unsigned 64-bit types, so -1 stays
// below 18446744073709551615 instead of wrapping round to equal it.
__int128 integerOf(const QVariant& v) {
    const int id = v.metaType().id();
    if (id == QMetaType::ULongLong || id == QMetaType::ULong || id == QMetaType::UInt) return v.toULongLong();
    return v.toLongLong();
}

// Infinity and not-a-number must be ruled out first, as compareNumbers() does.
Decimal decimalOf(const QVariant& v) {
    if (isDecimal(v)) return v.value<Decimal>();
    if (isFloating(v)) return Decimal::fromDouble(v.toDouble());
    const __int128 integer = integerOf(v);
    // Above 9223372036854775807 a cast to qint64 would turn negative, so such an unsigned value
    // reaches Decimal through its digits.
    if (integer > std::numeric_limits<qint64>::max())
        return Decimal::fromString(QString::number(v.toULongLong()));
    return Decimal(qint64(integer));
}

// Needs only operator<, so it serves integers, long doubles and dates alike; two values of which
// neither is less count as equal.
template <typename T> int sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool isNotANumber(const QVariant& v) {
    return isFloating(v) && std::isnan(v.toDouble());
}
bool isInfinite(const QVariant& v) {
    return isFloating(v) && std::isinf(v.toDouble());
}

// A long double holds every 64-bit integer and every double exactly.
long double wideOf(const QVariant& v) {
    if (isDecimal(v)) return v.value<Decimal>().toDouble();
    if (isFloating(v)) return v.toDouble();
    return static_cast<long double>(integerOf(v));
}

// Picks the widest exact form both sides share. The order of the tests matters: not-a-number is
// settled first because every < on it is false, which would make it equal to everything; decimals
// come next, then pure integers, and what is left involves a floating value.
int compareNumbers(const QVariant& a, const QVariant& b) {
    const bool nanA = isNotANumber(a);
    const bool nanB = isNotANumber(b);
    if (nanA || nanB) // not-a-number sorts before every number and equals itself
        return nanA == nanB ? 0 : (nanA ? -1 : 1);
    // An infinity has no decimal form, so a decimal facing one is compared as a floating number
    // further down.
    if ((isDecimal(a) || isDecimal(b)) && !isInfinite(a) && !isInfinite(b))
        return decimalOf(a).compare(decimalOf(b));
    if (!isFloating(a) && !isFloating(b)) return sign(integerOf(a), integerOf(b));
    return sign(wideOf(a), wideOf(b));
}

// Decomposing comes first because it splits an accented letter into its base and its marks, which
// can then be dropped: "É" becomes "E" plus an acute accent, then "E", then "e" when case is
// ignored too. The result stays decomposed, so both sides of a comparison must be folded the same
// way. Ignoring case alone does not normalize.
QString folded(const QString& text, Folding folding) {
    QString result = text;
    if (folding.diacriticInsensitive) {
        result = result.normalized(QString::NormalizationForm_D);
        result.removeIf([](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
                   category == QChar::Mark_Enclosing;
        });
    }
    if (folding.caseInsensitive) result = result.toCaseFolded();
    return result;
}

// A plain date stands for the start of its day in local time, which lets it be compared with a
// date and time.
QDateTime dateOf(const QVariant& v) {
    return v.metaType().id() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// The order of two present values of one kind, or nothing when they have no order.
std::optional<int> order(const QVariant& a, Kind kindA, const QVariant& b, Kind kindB, Folding folding) {
    if (kindA != kindB) return std::nullopt;
    switch (kindA) {
    case Kind::Number:
        return compareNumbers(a, b);
    case Kind::Text: {
        // Read in place: sorting compares the same texts many times.
        const QString& textA = *static_cast<const QString*>(a.constData());
        const QString& textB = *static_cast<const QString*>(b.constData());
        const int c = folding.caseInsensitive || folding.diacriticInsensitive
                          ? folded(textA, folding).compare(folded(textB, folding))
                          : textA.compare(textB);
        // compare() promises only a sign, while callers count on -1, 0 or 1. The order is by code
        // unit, not by the rules of a language.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Kind::Date:
        return sign(dateOf(a), dateOf(b));
    case Kind::Other:
        if (a.metaType() == b.metaType()) {
            const QPartialOrdering o = QVariant::compare(a, b);
            if (o == QPartialOrdering::Less) return -1;
            if (o == QPartialOrdering::Greater) return 1;
            if (o == QPartialOrdering::Equivalent) return 0;
        }
        // Values of two different types, or of one type that reports them as unordered, have no
        // order here; compareValues() then falls back to one of its own.
        return std::nullopt;
    case Kind::Absent:
    case Kind::Object:
    case Kind::List:
        return std::nullopt;
    }
    return std::nullopt;
}

// Two absent values are equal, which is what makes a test against nil succeed on an unset key.
// Lists equal nothing, not even themselves, and values of different kinds are unequal without any
// conversion: the text "1" is not the number 1.
bool equalValues(const QVariant& a, const QVariant& b, Folding folding) {
    const Kind kindA = kindOf(a);
    const Kind kindB = kindOf(b);
    if (kindA != kindB) return false;
    switch (kindA) {
    case Kind::Absent:
        return true;
    case Kind::Object:
        return objectOf(a) == objectOf(b);
    case Kind::List:
        return false;
    case Kind::Other:
        return a == b;
    case Kind::Number:
    case Kind::Text:
    case Kind::Date:
        // An empty optional is not equal to 0, so values without an order come out as unequal.
        return order(a, kindA, b, kindB, folding) == 0;
    }
    return false;
}

// Matches without recursion by going back only to the last *: an earlier one need not be retried,
// since its shortest match leaves the most text for the rest. With text "abcbd" and pattern
// "a*bd", the first "b" is tried and fails at "c", the restart moves on to index 2, then 3, and
// "bd" matches there. Both sides are code points, so ? takes a whole character outside the basic
// plane and not half of a surrogate pair.
bool wildcardMatch(const QList<uint>& text, const QList<uint>& pattern) {
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype star = -1;  // where the last * of the pattern is
    qsizetype resume = 0; // where the text restarts after that *
    while (t < text.size()) {
        // Tested before the literal match, so a * in the pattern is a wildcard even where the text
        // has a * at that place.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++t;
            ++p;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // The text is used up; only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Like takes no notice of the case sensitivity given: its caller folds both texts beforehand.
bool textOperator(Node::Operator op, const QString& text, const QString& other,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    switch (op) {
    case Node::Operator::Contains:
        return text.contains(other, cs);
    case Node::Operator::BeginsWith:
        return text.startsWith(other, cs);
    case Node::Operator::EndsWith:
        return text.endsWith(other, cs);
    case Node::Operator::Like:
        return wildcardMatch(text.toUcs4(), other.toUcs4());
    default:
        return false;
    }
}

// In a list, the element must equal some item under the same folding, so an absent element is
// found in a list holding an absent item. Between two texts, IN means that the element is a
// substring of the collection. Any other pairing, including an absent collection, is false.
bool isIn(const QVariant& element, Kind elementKind, const QVariant& collection, Kind collectionKind,
          Folding folding) {
    if (collectionKind == Kind::List) {
        const QVariantList items = listOf(collection);
        return std::any_of(items.begin(), items.end(),
                           [&](const QVariant& item) { return equalValues(element, item, folding); });
    }
    if (collectionKind == Kind::Text && elementKind == Kind::Text)
        return folded(collection.toString(), folding).contains(folded(element.toString(), folding));
    return false;
}

// Whether one comparison holds between two values (the left one an element when quantified).
bool holds(const Node& node, const QVariant& left, const QVariant& right) {
    const Folding folding{node.caseInsensitive, node.diacriticInsensitive};
    const Kind kindLeft = kindOf(left);
    const Kind kindRight = kindOf(right);
    // Must come before the rejection of lists, because the right side of IN is normally one.
    if (node.op == Node::Operator::In) return isIn(left, kindLeft, right, kindRight, folding);
    // A list compares only through ANY, ALL, NONE or IN.
    if (kindLeft == Kind::List || kindRight == Kind::List) return false;
    switch (node.op) {
    case Node::Operator::Equal:
        return equalValues(left, right, folding);
    case Node::Operator::NotEqual:
        // The plain negation of equality, so a value differs from an absent one and from one of
        // another kind. The ordering operators are false in both cases.
        return !equalValues(left, right, folding);
    case Node::Operator::Less:
    case Node::Operator::LessOrEqual:
    case Node::Operator::Greater:
    case Node::Operator::GreaterOrEqual: {
        const std::optional<int> o = order(left, kindLeft, right, kindRight, folding);
        // Without an order all four operators are false, even <= and >= between two absent values,
        // although == holds between them.
        if (!o) return false;
        if (node.op == Node::Operator::Less) return *o < 0;
        if (node.op == Node::Operator::LessOrEqual) return *o <= 0;
        if (node.op == Node::Operator::Greater) return *o > 0;
        return *o >= 0;
    }
    case Node::Operator::Contains:
    case Node::Operator::BeginsWith:
    case Node::Operator::EndsWith:
    case Node::Operator::Like:
        if (kindLeft != Kind::Text || kindRight != Kind::Text) return false;
        // Letter case alone is matched in place: folding copies of every text would cost a search
        // through thousands of records an allocation per field.
        if (!folding.diacriticInsensitive && node.op != Node::Operator::Like)
            return textOperator(node.op, left.toString(), right.toString(),
                                folding.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return textOperator(node.op, folded(left.toString(), folding), folded(right.toString(), folding));
    case Node::Operator::In:
        break;
    }
    return false;
}

// What a predicate is evaluated against; a record of a context is walked step by step.
struct Subject {
    const KeyValueCoding& object;
    // Null when the object is not a record with a context; every key path then goes through
    // object.valueForKeyPath().
    const Object* record;
};

// A value read at a key path: in place in a record when it can be, otherwise held here.
struct Reading {
    const QVariant* value = nullptr; // at `held` or in a record
    const QString* text = nullptr;   // instead of `value`: a record's text, in place
    QVariant held;
    bool plainOf = false; // `value` is an attributed text whose "string" was asked for

    // `value` may point at `held` in the same object, so a copy would keep pointing into the
    // original.
    Reading(const Reading&) = delete;
    Reading() = default;
    // May be called again at a later step of a path; the value held before is then gone, and so is
    // anything that pointed into it.
    void hold(QVariant v) {
        held = std::move(v);
        value = &held;
    }
};

// Reads an operand's key path. A record's steps are found once per entity: stored values are read
// in place, everything else through value(); no splitting, hashing or casting per object. The last
// step "string" of an attributed text gives the attributed text itself with plainOf set.
void readKeyPath(const Node::Operand& operand, const Subject& subject, Reading& reading) {
    if (!subject.record || !operand.walkable)
        return reading.hold(subject.object.valueForKeyPath(operand.keyPath));
    const Object* record = subject.record;
    // Splitting a path gives at least one key, so a walkable operand has a step and this does not
    // wrap below zero.
    const size_t last = operand.steps.size() - 1;
    // Needs no end condition: the last step always returns, and an earlier one goes on only when
    // it leads to another record.
    for (size_t i = 0;; ++i) {
        const KeyReader& step = *operand.steps[i];
        const Object::KeySlot slot = step.slotIn(*record);
        const QVariant* value = nullptr;
        if (slot.kind == Object::KeySlot::Kind::ToOne) {
            Object* next = record->toOneAt(slot.index);
            if (i == last) return reading.hold(next ? QVariant::fromValue(next) : QVariant());
            // A missing link in the middle makes the whole path absent: with no "b" on the record,
            // "b.name" reads as nil.
            if (!next) return reading.hold({});
            record = next;
            continue;
        }
        if (slot.kind == Object::KeySlot::Kind::Attribute) {
            // Texts, rich texts and the like are looked at where the record keeps them.
            switch (AttributeSlots::kindOf(record->entity().attributes[size_t(slot.index)].type)) {
            case AttributeSlots::Kind::Text:
                // A text in the middle of a path has nothing to walk into; it is read as a general
                // value below and ends in the fallback.
                if (i != last) break;
                reading.text = record->textAt(slot.index);
                if (!reading.text) reading.hold({});
                return;
            case AttributeSlots::Kind::Variant:
                value = record->variantAt(slot.index);
                break;
            case AttributeSlots::Kind::Word:
                // A date is compared by its instant: no time zone is needed to read it.
                if (i == last) return reading.hold(record->storedAt(slot.index));
                break;
            }
        }
        // Reached for keys answered by value(), and for stored attributes that could not be looked
        // at in place.
        if (!value) {
            reading.hold(slot.kind == Object::KeySlot::Kind::Attribute ? record->attributeAt(slot.index)
                                                                       : record->value(step.key()));
            value = reading.value;
        }
        if (i == last) {
            reading.value = value;
            return;
        }
        if (value->metaType() == QMetaType::fromType<Object*>()) {
            // The pointer is copied out here, before the next step may replace what `held`
            // contains.
            record = *static_cast<Object* const*>(value->constData());
            if (!record) return reading.hold({});
            continue;
        }
        if (!value->isValid()) return reading.hold({});
        if (i + 1 == last && value->metaType() == QMetaType::fromType<AttributedText>() &&
            operand.steps[last]->key() == u"string") {
            reading.value = value;
            reading.plainOf = true;
            return;
        }
        // Starts again from the subject with the full path, not from the record reached so far,
        // because keyPath names all the steps.
        return reading.hold(subject.object.valueForKeyPath(operand.keyPath)); // lists, maps and the like
    }
}

// The copying counterpart of holdsText(): gives a value of its own, whichever of the three forms
// the reading took.
QVariant valueOf(const Node::Operand& operand, const Subject& subject) {
    if (!operand.isKeyPath) return operand.value;
    Reading reading;
    readKeyPath(operand, subject, reading);
    if (reading.text) return *reading.text;
    if (reading.plainOf) return static_cast<const AttributedText*>(reading.value->constData())->string();
    return *reading.value;
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c | 0x20) : c;
}

// Where the folded needle matches the text at `at`: 1, 0, or -1 when a character that is not plain
// ASCII takes part (folding may then make it match, as the Kelvin sign matches "k").
int asciiFoldedAt(QStringView text, qsizetype at, QStringView needle) {
    for (qsizetype j = 0; j < needle.size(); ++j) {
        const char16_t c = text[at + j].unicode();
        if (c >= 0x80) return -1;
        if (asciiLower(c) != needle[j].unicode()) return 0;
    }
    return 1;
}

// A text operator with the needle folded to ASCII lower case, or nothing when the text needs the
// full folding.
std::optional<bool> asciiFoldedMatch(Node::Operator op, QStringView text, QStringView needle) {
    // The last start at which the needle fits, and the exact start for ENDSWITH. Only the
    // characters looked at need be ASCII, so an accent elsewhere does not spoil a prefix or suffix
    // test.
    const qsizetype room = text.size() - needle.size();
    if (room < 0) return false;
    if (op == Node::Operator::BeginsWith || op == Node::Operator::EndsWith) {
        const int at = asciiFoldedAt(text, op == Node::Operator::BeginsWith ? 0 : room, needle);
        return at < 0 ? std::nullopt : std::optional<bool>(at == 1);
    }
    if (needle.isEmpty()) return true;
    const char16_t first = needle[0].unicode();
    for (qsizetype i = 0; i <= room; ++i) {
        const char16_t c = text[i].unicode();
        // A match could begin at this character under full folding, so the scan cannot simply skip
        // it. In "Niño", "ni" is found at 0 before the "ñ" is seen, while "no" fails at 0 and 1,
        // meets the "ñ" at 2 and leaves the answer to Qt.
        if (c >= 0x80) return std::nullopt;
        if (asciiLower(c) != first) continue;
        const int at = asciiFoldedAt(text, i, needle);
        if (at != 0) return at < 0 ? std::nullopt : std::optional<bool>(true);
    }
    return false;
}

// Whatever is neither BEGINSWITH nor ENDSWITH is taken as CONTAINS, so only these three operators
// may come here.
bool textMatches(Node::Operator op, QStringView text, QStringView other, Qt::CaseSensitivity cs) {
    if (op == Node::Operator::BeginsWith) return text.startsWith(other, cs);
    if (op == Node::Operator::EndsWith) return text.endsWith(other, cs);
    return text.contains(other, cs);
}

// contains, beginswith or endswith against a bound text, read in place: the same answers as
// holds() with no copy of either text.
bool holdsText(const Node& node, const Subject& subject) {
    // Must outlive `text`, which may be a view into the value held here.
    Reading reading;
    readKeyPath(node.left, subject, reading);
    QStringView text;
    if (reading.text) {
        text = *reading.text;
    } else if (reading.plainOf) {
        text = static_cast<const AttributedText*>(reading.value->constData())->string();
    } else if (reading.value->metaType().id() == QMetaType::QString) {
        text = *static_cast<const QString*>(reading.value->constData());
    } else {
        return false; // only texts contain, begin or end with texts
    }
    switch (node.textMatch) {
    case Node::TextMatch::AsciiFolded:
        // No answer from the quick match falls through to Qt's own matching, which uses the
        // original right text and not the lowered needle.
        if (const std::optional<bool> matched = asciiFoldedMatch(node.op, text, node.needle)) return *matched;
        [[fallthrough]];
    case Node::TextMatch::IgnoringCase:
        return textMatches(node.op, text, *static_cast<const QString*>(node.right.value.constData()),
                           Qt::CaseInsensitive);
    case Node::TextMatch::Exact:
        return textMatches(node.op, text, node.needle, Qt::CaseSensitive);
    case Node::TextMatch::General:
        break;
    }
    return false;
}

bool evaluateComparison(const Node& node, const Subject& subject) {
    if (node.textMatch != Node::TextMatch::General) return holdsText(node, subject);
    const QVariant left = valueOf(node.left, subject);
    const QVariant right = valueOf(node.right, subject);
    if (node.quantifier == Node::Quantifier::None) return holds(node, left, right);
    // An absent collection is an empty one; a single value is no collection at all.
    const Kind kind = kindOf(left);
    // With no items, ANY is false while ALL and NONE are true. A single value makes all three
    // false.
    if (kind != Kind::Absent && kind != Kind::List) return false;
    const QVariantList items = kind == Kind::List ? listOf(left) : QVariantList();
    const auto holdsFor = [&](const QVariant& item) { return holds(node, item, right); };
    switch (node.quantifier) {
    case Node::Quantifier::Any:
        return std::any_of(items.begin(), items.end(), holdsFor);
    case Node::Quantifier::All:
        return std::all_of(items.begin(), items.end(), holdsFor);
    case Node::Quantifier::NoneOf:
        return std::none_of(items.begin(), items.end(), holdsFor);
    case Node::Quantifier::None:
        break;
    }
    return false;
}

// AND and OR stop at the first child that decides, so cheap tests placed first save work. With no
// children AND is true and OR is false; NOT needs a child.
bool evaluateNode(const Node& node, const Subject& subject) {
    const auto evaluateChild = [&](const std::shared_ptr<const Node>& child) {
        return evaluateNode(*child, subject);
    };
    switch (node.kind) {
    case Node::Kind::True:
        return true;
    case Node::Kind::False:
        return false;
    case Node::Kind::And:
        return std::all_of(node.children.begin(), node.children.end(), evaluateChild);
    case Node::Kind::Or:
        return std::any_of(node.children.begin(), node.children.end(), evaluateChild);
    case Node::Kind::Not:
        return !evaluateNode(*node.children.front(), subject);
    case Node::Kind::Comparison:
        return evaluateComparison(node, subject);
    }
    return false;
}

bool isPlainAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// To be run once per operand: steps are appended, so a second run would double the path.
void prepareOperand(Node::Operand& operand) {
    if (!operand.isKeyPath) {
        // Dates compare by their instants. A bound one in local time would ask the C library for
        // the zone (a file read) at every comparison: it is kept in UTC instead.
        if (operand.value.metaType().id() == QMetaType::QDateTime) {
            const QDateTime date = operand.value.toDateTime();
            // The instant is unchanged, but format() will show the date in UTC.
            if (date.timeSpec() == Qt::LocalTime) operand.value = date.toUTC();
        }
        return;
    }
    // "owner.name" gives two steps to walk. A path with an @ key, such as "items.@count", computes
    // over a collection, so it is left whole for valueForKeyPath().
    const QStringList keys = operand.keyPath.split(u'.');
    operand.walkable =
        std::none_of(keys.begin(), keys.end(), [](const QString& key) { return key.startsWith(u'@'); });
    if (!operand.walkable) return;
    for (const QString& key : keys)
        operand.steps.push_back(std::make_unique<KeyReader>(key));
}

QString quoted(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled first; done later, this would also double the ones added by the
    // other replacements.
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'"', QStringLiteral("\\\""));
    escaped.replace(u'\n', QStringLiteral("\\n"));
    escaped.replace(u'\r', QStringLiteral("\\r"));
    escaped.replace(u'\t', QStringLiteral("\\t"));
    return u'"' + escaped + u'"';
}

// Follows the kinds used for comparing. Numbers, texts and lists are written out in full, while
// dates, objects and other values appear in angle brackets as descriptions.
QString formatValue(const QVariant& v) {
    switch (kindOf(v)) {
    case Kind::Absent:
        return QStringLiteral("nil");
    case Kind::Number:
        // A bool is of kind Number, so it has to be picked out before the numeric forms to be
        // written as YES or NO.
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
        if (isDecimal(v)) return v.value<Decimal>().toString();
        // The shortest digits that read back as the same double: 0.1 stays "0.1".
        if (isFloating(v)) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        return v.toString();
    case Kind::Text:
        return quoted(v.toString());
    case Kind::Date:
        return QStringLiteral("<date %1>").arg(dateOf(v).toString(Qt::ISODateWithMs));
    case Kind::Object: {
        const QObject* object = objectOf(v);
        return QStringLiteral("<%1 0x%2>")
            .arg(QLatin1String(object->metaObject()->className()))
            .arg(quintptr(object), 0, 16);
    }
    case Kind::List: {
        QStringList items;
        for (const QVariant& item : listOf(v))
            items.append(formatValue(item));
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    case Kind::Other:
        break;
    }
    return QStringLiteral("<%1>").arg(QLatin1String(v.metaType().name()));
}

QString formatOperand(const Node::Operand& operand) {
    return operand.isKeyPath ? operand.keyPath : formatValue(operand.value);
}

QString operatorText(Node::Operator op) {
    switch (op) {
    case Node::Operator::Equal:
        return QStringLiteral("==");
    case Node::Operator::NotEqual:
        return QStringLiteral("!=");
    case Node::Operator::Less:
        return QStringLiteral("<");
    case Node::Operator::LessOrEqual:
        return QStringLiteral("<=");
    case Node::Operator::Greater:
        return QStringLiteral(">");
    case Node::Operator::GreaterOrEqual:
        return QStringLiteral(">=");
    case Node::Operator::Contains:
        return QStringLiteral("CONTAINS");
    case Node::Operator::BeginsWith:
        return QStringLiteral("BEGINSWITH");
    case Node::Operator::EndsWith:
        return QStringLiteral("ENDSWITH");
    case Node::Operator::Like:
        return QStringLiteral("LIKE");
    case Node::Operator::In:
        return QStringLiteral("IN");
    }
    return {};
}

// Each AND or OR inside another node gets parentheses, even where precedence would not need them,
// so the text shows the exact shape of the tree: "NOT (a == 1 OR b == 2)". Comparisons and NOT go
// without.
QString formatNode(const Node& node) {
    const auto formatChild = [](const Node& child) {
        const bool compound = child.kind == Node::Kind::And || child.kind == Node::Kind::Or;
        return compound ? u'(' + formatNode(child) + u')' : formatNode(child);
    };
    switch (node.kind) {
    case Node::Kind::True:
        return QStringLiteral("TRUEPREDICATE");
    case Node::Kind::False:
        return QStringLiteral("FALSEPREDICATE");
    case Node::Kind::And:
    case Node::Kind::Or: {
        QStringList parts;
        for (const auto& child : node.children)
            parts.append(formatChild(*child));
        return parts.join(node.kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case Node::Kind::Not:
        return QStringLiteral("NOT ") + formatChild(*node.children.front());
    case Node::Kind::Comparison:
        break;
    }
    QString text;
    if (node.quantifier == Node::Quantifier::Any)
        text = QStringLiteral("ANY ");
    else if (node.quantifier == Node::Quantifier::All)
        text = QStringLiteral("ALL ");
    else if (node.quantifier == Node::Quantifier::NoneOf)
        text = QStringLiteral("NONE ");
    text += formatOperand(node.left) + u' ' + operatorText(node.op);
    if (node.caseInsensitive || node.diacriticInsensitive)
        text += u'[' + QString(node.caseInsensitive ? QStringLiteral("c") : QString()) +
                QString(node.diacriticInsensitive ? QStringLiteral("d") : QString()) + u']';
    return text + u' ' + formatOperand(node.right);
}

} // namespace

// Failure of either stage leaves the root null, and both report through the same failure. The
// predicate returned is then invalid: it evaluates to false for every object and its format is
// empty.
Predicate Predicate::parse(const QString& format, const QVariantList& arguments, Error* error) {
    QList<PredicateLexer::Token> tokens;
    PredicateLexer::Failure failure;
    Predicate predicate;
    if (PredicateLexer(format).tokenize(tokens, failure))
        predicate.root_ = PredicateParser(tokens, arguments).parse(failure);
    if (!predicate.root_) {
        predicate.valid_ = false;
        setError(error, Error{QStringLiteral("kit.predicate"), failure.code,
                              QStringLiteral("The filter cannot be read: %1 at position %2.")
                                  .arg(failure.message)
                                  .arg(failure.position + 1),
                              format});
    }
    return predicate;
}

// Runs once on a finished comparison node, before it is evaluated. Besides preparing both
// operands, it selects the in-place text search when nothing about it can vary from record to
// record except the text on the left.
void prepareComparison(Node& node) {
    prepareOperand(node.left);
    prepareOperand(node.right);
    const bool textOperator = node.op == Node::Operator::Contains || node.op == Node::Operator::BeginsWith ||
                              node.op == Node::Operator::EndsWith;
    // Anything else stays with the general comparison: a right key path changes with the record, a
    // quantifier needs the items one by one, and ignoring diacritics needs folded copies.
    if (!textOperator || !node.left.isKeyPath || node.right.isKeyPath ||
        node.quantifier != Node::Quantifier::None || node.diacriticInsensitive ||
        node.right.value.metaType().id() != QMetaType::QString)
        return;
    const QString needle = node.right.value.toString();
    if (!node.caseInsensitive) {
        node.textMatch = Node::TextMatch::Exact;
        node.needle = needle;
    } else if (!needle.isEmpty() && isPlainAscii(needle)) { // an empty one: Qt's rules for null texts
        node.textMatch = Node::TextMatch::AsciiFolded;
        node.needle = needle.toLower();
    } else {
        node.textMatch = Node::TextMatch::IgnoringCase;
    }
}

bool Predicate::evaluate(const KeyValueCoding& object) const {
    // An invalid predicate matches nothing, whereas a valid one without a root matches everything.
    if (!valid_) return false;
    if (!root_) return true;
    // Only records of a context are sure to have an entity to walk.
    const Object* record = object.asRecord();
    if (record && !record->context()) record = nullptr;
    return evaluateNode(*root_, Subject{object, record});
}

QString Predicate::format() const {
    if (!valid_) return {};
    return root_ ? formatNode(*root_) : QStringLiteral("TRUEPREDICATE");
}

// Unlike the predicate operators, this always gives an answer: sorting needs one even for values
// that do not compare. Texts are compared exactly, with no folding.
int compareValues(const QVariant& a, const QVariant& b) {
    // Sort keys are mostly integers or texts of one type: compared in place, as order() would.
    if (a.metaType() == b.metaType()) {
        if (a.metaType().id() == QMetaType::LongLong)
            return sign(*static_cast<const qint64*>(a.constData()),
                        *static_cast<const qint64*>(b.constData()));
        if (a.metaType().id() == QMetaType::QString) {
            const int c = static_cast<const QString*>(a.constData())
                              ->compare(*static_cast<const QString*>(b.constData()));
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    const Kind kindA = kindOf(a);
    const Kind kindB = kindOf(b);
    if (kindA != kindB) // absent first; values of different kinds never compare, so they sort by kind
        return kindA < kindB ? -1 : 1;
    if (kindA == Kind::Absent) return 0;
    if (const std::optional<int> o = order(a, kindA, b, kindB, {})) return *o;
    if (kindA == Kind::Object) { // no order of their own: any fixed one keeps sorting strict
        const std::less<const QObject*> before;
        return before(objectOf(a), objectOf(b)) ? -1 : (before(objectOf(b), objectOf(a)) ? 1 : 0);
    }
    // Only values of kind List or Other without an order get here. Different types are grouped by
    // type id; two of the same type count as a tie.
    if (a.metaType() != b.metaType()) return sign(a.metaType().id(), b.metaType().id());
    return 0;
}

} // namespace kit::data
