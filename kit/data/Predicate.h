#pragma once

#include "kit/data/Error.h"
#include "kit/data/KeyValueCoding.h"

#include <QString>
#include <QVariantList>

#include <memory>

namespace kit::data {

// A filter over objects, parsed from a format such as "fecha>=%@ and fecha<=%@" or
// "(nombre contains[c] %@) or (autor_rel.nombreCompleto contains[c] %@)".
// Each %@ takes the next argument as a value (never as text of the format); an Object* argument
// compares by identity. Null, NULL and nil are the absent value; TRUEPREDICATE/FALSEPREDICATE,
// YES/NO, true/false, numbers and quoted strings are literals.
class Predicate {
public:
    Predicate() = default;  // the empty predicate: matches everything, isNull() is true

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
    bool valid_ = true;
};

// How two values compare, as the platform's compare: does (numbers numerically, mixed integer and
// double and Decimal included; texts lexically; dates by time; Booleans as 0 and 1).
// An absent value sorts before every present one. Answers -1, 0 or 1.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace kit::data
