#pragma once

#include "kit/data/PredicateLexer.h"
#include "kit/data/PredicateNode.h"

#include <QList>
#include <QVariantList>

#include <memory>

namespace kit::data {

// Builds the node tree of a predicate from its tokens, by recursive descent:
//   or := and (("or" | "||") and)*        and := not (("and" | "&&") not)*
//   not := ("not" | "!") not | primary     primary := "(" or ")" | TRUEPREDICATE | FALSEPREDICATE |
//   comparison comparison := [ANY | SOME | ALL | NONE] operand operator ["[" c|d|cd "]"] operand
// Each %@ and %K takes the next argument in order.
class PredicateParser {
public:
    using NodePointer = std::shared_ptr<const Predicate::Node>;

    PredicateParser(const QList<PredicateLexer::Token>& tokens, const QVariantList& arguments)
        : tokens_(tokens)
        , arguments_(arguments) {}
    // The root node, or null with `failure` filled.
    NodePointer parse(PredicateLexer::Failure& failure);

private:
    using Token = PredicateLexer::Token;
    using Node = Predicate::Node;

    NodePointer parseOr();
    NodePointer parseAnd();
    NodePointer parseNot();
    NodePointer parsePrimary();
    NodePointer parseComparison();
    bool parseOperator(Node& node);
    bool parseOptions(Node& node);
    bool parseOperand(Node::Operand& operand);
    bool parseList(Node::Operand& operand);
    bool takeArgument(const Token& placeholder, QVariant& value);

    const Token& peek() const { return tokens_[index_]; }
    const Token& take() { return tokens_[index_ < tokens_.size() - 1 ? index_++ : index_]; }
    bool acceptWord(const char* keyword);
    bool acceptSymbol(const char* symbol);
    bool enter(const Token& token);
    bool fail(int code, const Token& token, const QString& message);

    const QList<Token>& tokens_;
    const QVariantList& arguments_;
    qsizetype index_ = 0;
    qsizetype nextArgument_ = 0;
    int depth_ = 0;
    PredicateLexer::Failure failure_;
};

} // namespace kit::data
