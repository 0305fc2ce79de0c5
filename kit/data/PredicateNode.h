#pragma once

#include "kit/data/KeyReader.h"
#include "kit/data/Object.h"
#include "kit/data/Predicate.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace kit::data {

// One node of a parsed predicate: a constant, a compound of other nodes, or a comparison of two
// operands. Nodes are immutable once parsed, so predicates share them freely.
struct Predicate::Node {
    enum class Kind { True, False, And, Or, Not, Comparison };
    enum class Operator {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
        BeginsWith,
        EndsWith,
        Like,
        In
    };
    // Applied to the left operand, which then must yield a list.
    enum class Quantifier { None, Any, All, NoneOf };

    // A key path read from the object, or a value bound at parse time (a literal or an argument).
    struct Operand {
        bool isKeyPath = false;
        QString keyPath;
        bool walkable = false; // steps of records only (no "@" operator): read step by step
        std::vector<std::unique_ptr<KeyReader>> steps; // the key path split once, when walkable
        QVariant value;
    };

    // How a text operator with a bound text on the right matches, decided once when parsed.
    enum class TextMatch {
        General,      // through the comparison of values
        Exact,        // letter case counts
        IgnoringCase, // letter case alone ignored, the text not plain ASCII
        AsciiFolded,  // letter case alone ignored, against `needle` folded to ASCII lower case
    };

    Kind kind = Kind::True;
    std::vector<std::shared_ptr<const Node>> children; // And, Or: two or more; Not: one

    Operand left;
    Operand right;
    Operator op = Operator::Equal;
    Quantifier quantifier = Quantifier::None;
    bool caseInsensitive = false;      // [c]
    bool diacriticInsensitive = false; // [d]
    TextMatch textMatch = TextMatch::General;
    QString needle; // the right text as matched (folded for AsciiFolded)
};

// Fills in what evaluating a comparison needs beyond its tokens (split key paths, folded texts).
void prepareComparison(Predicate::Node& node);

} // namespace kit::data
