#pragma once

#include "kit/core/Error.h"
#include "kit/data/KeyValueCoding.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace kit::data {

// A filter over objects, parsed from a format such as "fecha>=%@ and fecha<=%@" or
// "(nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@)".
// Each %@ takes the next argument as a value (never as text of the format); a QObject pointer (a record)
// compares by identity, a list serves IN. %K takes the next argument as a key path. Null, NULL and nil are
// the absent value; TRUEPREDICATE/FALSEPREDICATE, YES/NO, true/false, numbers and quoted strings are
// literals. Comparisons: == = != <> < <= =< > >= =>, contains, beginswith, endswith, like (* and ?) with [c],
// [d] or [cd]; IN a list ({1, 2} or a list argument); ANY, SOME, ALL and NONE before a key path that yields a
// list. not binds tighter than and, and tighter than or.
class Predicate {
public:
    // Codes of the errors that parse() reports in the domain "kit.predicate".
    enum ErrorCode {
        SyntaxError = 1, // an unexpected or missing token
        UnreadableText,  // an unterminated quoted text, a malformed number or key path
        MissingArgument, // more %@ or %K than arguments
        BadKeyArgument,  // a %K argument that is not a key path text
        TooDeep,         // parentheses or negations nested beyond reason
    };

    Predicate() = default; // the empty predicate: matches everything, isNull() is true

    // A format that does not parse gives an invalid predicate (isValid() false) and fills *error.
    static Predicate parse(const QString& format, const QVariantList& arguments = {}, Error* error = nullptr);

    bool isNull() const { return !root_ && valid_; }
    bool isValid() const { return valid_; }
    // The empty predicate matches everything; an invalid one matches nothing.
    bool evaluate(const KeyValueCoding& object) const;
    // A normalised text of the predicate, for diagnostics.
    QString format() const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    // The comparisons that read a record's key path, whose first values are fetched together.
    std::shared_ptr<const std::vector<const Node*>> reads_;
    bool valid_ = true;
};

// How two values compare, as the platform's compare: does (numbers numerically, mixed integer and
// double and Decimal included; texts lexically by code point; dates by time; Booleans as 0 and 1).
// An absent value (also a null pointer) sorts before every present one; values of kinds that do not
// compare sort by kind (numbers, texts, dates, records, lists, others), so sorting stays a strict
// ordering. Answers -1, 0 or 1.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace kit::data
