/*
 * Turns the tokens of a filter into a node tree, with one method per level of binding, each
 * calling the next tighter one. All of them move one cursor, `index_`, forward through the tokens,
 * while `nextArgument_` moves through the arguments. The first error is kept by `fail()`, and a
 * null or false result then passes straight up to `parse()`. The token list must end with an End
 * token, and a parser object serves for one parse, since its cursors are not reset.
 */
#include "kit/data/PredicateParser.h"

#include <algorithm>
#include <array>

namespace kit::data {

namespace {

using Node = Predicate::Node;
using Token = PredicateLexer::Token;

// Far beyond any written filter, well within the stack.
constexpr int kMaxDepth = 200;

struct OperatorName {
    const char* text;
    Node::Operator op;
};

const std::array<OperatorName, 15> kOperators = {{
    {"==", Node::Operator::Equal},
    {"=", Node::Operator::Equal},
    {"!=", Node::Operator::NotEqual},
    {"<>", Node::Operator::NotEqual},
    {"<", Node::Operator::Less},
    {"<=", Node::Operator::LessOrEqual},
    {"=<", Node::Operator::LessOrEqual},
    {">", Node::Operator::Greater},
    {">=", Node::Operator::GreaterOrEqual},
    {"=>", Node::Operator::GreaterOrEqual},
    {"contains", Node::Operator::Contains},
    {"beginswith", Node::Operator::BeginsWith},
    {"endswith", Node::Operator::EndsWith},
    {"like", Node::Operator::Like},
    {"in", Node::Operator::In},
}};

// Words that say how a predicate is built; none of them is a key.
const std::array<const char*, 14> kReservedWords = {
    "and",  "or",  "not",  "in",  "contains", "beginswith",    "endswith",
    "like", "any", "some", "all", "none",     "truepredicate", "falsepredicate"};

// Matches bare words in any case; a Text token that reads "and" stays a value.
bool isWord(const Token& token, const char* keyword) {
    return token.type == Token::Type::Word &&
           token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token& token, const char* symbol) {
    return token.type == Token::Type::Symbol && token.text == QLatin1String(symbol);
}

QString describe(const Token& token) {
    return token.type == Token::Type::End ? QStringLiteral("the end")
                                          : QStringLiteral("\"%1\"").arg(token.text);
}

PredicateParser::NodePointer constant(Node::Kind kind) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    return node;
}

PredicateParser::NodePointer compound(Node::Kind kind, std::vector<PredicateParser::NodePointer> children) {
    // A level with one child adds no node, so "a == 1" comes back as the bare comparison though it
    // passed through parseAnd() and parseOr().
    if (children.size() == 1) return children.front();
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->children = std::move(children);
    return node;
}

} // namespace

PredicateParser::NodePointer PredicateParser::parse(PredicateLexer::Failure& failure) {
    NodePointer root = parseOr();
    if (root && peek().type != Token::Type::End) {
        fail(Predicate::SyntaxError, peek(), QStringLiteral("unexpected %1").arg(describe(peek())));
        root = nullptr;
    }
    if (!root) failure = failure_;
    return root;
}

// "And" is parsed one level down and so binds tighter: "a == 1 or b == 2 and c == 3" gives Or(a,
// And(b, c)). "x or y or z" becomes one node with three children.
PredicateParser::NodePointer PredicateParser::parseOr() {
    std::vector<NodePointer> children;
    do {
        NodePointer child = parseAnd();
        if (!child) return nullptr;
        children.push_back(std::move(child));
    } while (acceptWord("or") || acceptSymbol("||"));
    return compound(Node::Kind::Or, std::move(children));
}

PredicateParser::NodePointer PredicateParser::parseAnd() {
    std::vector<NodePointer> children;
    do {
        NodePointer child = parseNot();
        if (!child) return nullptr;
        children.push_back(std::move(child));
    } while (acceptWord("and") || acceptSymbol("&&"));
    return compound(Node::Kind::And, std::move(children));
}

// The operand comes from parseNot(), not parseAnd(), so "not a == 1 and b == 2" negates the first
// comparison alone. Each "not" recurses and therefore counts as a level of depth.
PredicateParser::NodePointer PredicateParser::parseNot() {
    const Token& token = peek();
    if (!acceptWord("not") && !acceptSymbol("!")) return parsePrimary();
    if (!enter(token)) return nullptr;
    NodePointer operand = parseNot();
    if (!operand) return nullptr;
    --depth_;
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Not;
    node->children.push_back(std::move(operand));
    return node;
}

// A parenthesis groups predicates, not operands: "(a) == 1" fails at ")", where parseComparison()
// still expects an operator.
PredicateParser::NodePointer PredicateParser::parsePrimary() {
    const Token& token = peek();
    if (acceptSymbol("(")) {
        if (!enter(token)) return nullptr;
        NodePointer inner = parseOr();
        if (!inner) return nullptr;
        if (!acceptSymbol(")")) {
            fail(Predicate::SyntaxError, peek(),
                 QStringLiteral("expected \")\" instead of %1").arg(describe(peek())));
            return nullptr;
        }
        --depth_;
        return inner;
    }
    if (acceptWord("truepredicate")) return constant(Node::Kind::True);
    if (acceptWord("falsepredicate")) return constant(Node::Kind::False);
    return parseComparison();
}

PredicateParser::NodePointer PredicateParser::parseComparison() {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Comparison;
    if (acceptWord("any") || acceptWord("some"))
        node->quantifier = Node::Quantifier::Any;
    else if (acceptWord("all"))
        node->quantifier = Node::Quantifier::All;
    else if (acceptWord("none"))
        node->quantifier = Node::Quantifier::NoneOf;
    // The order decides which argument goes where: in "%K == %@" the left operand takes the first
    // and the right one the second. A failing step skips the rest.
    if (!parseOperand(node->left) || !parseOperator(*node) || !parseOperand(node->right)) return nullptr;
    prepareComparison(*node);
    return node;
}

bool PredicateParser::parseOperator(Node& node) {
    const Token& token = take();
    // Word operators match in any case and symbols exactly; a token of another type, End included,
    // matches nothing and leads to the error.
    const auto named = std::find_if(kOperators.begin(), kOperators.end(), [&](const OperatorName& o) {
        return token.type == Token::Type::Word ? isWord(token, o.text) : isSymbol(token, o.text);
    });
    if (named == kOperators.end())
        return fail(Predicate::SyntaxError, token,
                    QStringLiteral("expected a comparison instead of %1").arg(describe(token)));
    node.op = named->op;
    return parseOptions(node);
}

// Both flags come in one word: "[c]" sets only caseInsensitive, "[cd]" sets both, and "[C]" is
// refused. Without a bracket the node's flags stay as they are.
bool PredicateParser::parseOptions(Node& node) {
    if (!acceptSymbol("[")) return true;
    const Token& flags = take();
    const bool known =
        flags.type == Token::Type::Word &&
        std::all_of(flags.text.begin(), flags.text.end(), [](QChar c) { return c == u'c' || c == u'd'; });
    if (!known)
        return fail(Predicate::SyntaxError, flags,
                    QStringLiteral("unknown comparison option %1").arg(describe(flags)));
    node.caseInsensitive = flags.text.contains(u'c');
    node.diacriticInsensitive = flags.text.contains(u'd');
    if (!acceptSymbol("]"))
        return fail(Predicate::SyntaxError, peek(),
                    QStringLiteral("expected \"]\" instead of %1").arg(describe(peek())));
    return true;
}

bool PredicateParser::parseOperand(Node::Operand& operand) {
    const Token& token = take();
    switch (token.type) {
    case Token::Type::Number:
    case Token::Type::Text:
        operand.value = token.value;
        return true;
    case Token::Type::ValueArgument:
        return takeArgument(token, operand.value);
    case Token::Type::KeyArgument: {
        QVariant key;
        if (!takeArgument(token, key)) return false;
        // The argument must already be a string; a number is not converted. Reserved words are not
        // checked here, so a key named "in" can be given through %K though it cannot be written
        // bare.
        if (key.metaType().id() != QMetaType::QString || key.toString().isEmpty())
            return fail(Predicate::BadKeyArgument, token,
                        QStringLiteral("the argument of %K is no key path"));
        operand.isKeyPath = true;
        operand.keyPath = key.toString();
        return true;
    }
    case Token::Type::Symbol:
        if (isSymbol(token, "{")) return parseList(operand);
        break;
    case Token::Type::Word:
        if (isWord(token, "null") || isWord(token, "nil")) {
            operand.value = QVariant();
            return true;
        }
        if (isWord(token, "true") || isWord(token, "yes") || isWord(token, "false") || isWord(token, "no")) {
            operand.value = isWord(token, "true") || isWord(token, "yes");
            return true;
        }
        // A reserved word is refused as a key, so "a == and" is reported at "and".
        if (std::none_of(kReservedWords.begin(), kReservedWords.end(),
                         [&](const char* w) { return isWord(token, w); })) {
            operand.isKeyPath = true;
            operand.keyPath = token.text;
            return true;
        }
        break;
    case Token::Type::End:
        break;
    }
    return fail(Predicate::SyntaxError, token,
                QStringLiteral("expected a value or key path instead of %1").arg(describe(token)));
}

bool PredicateParser::parseList(Node::Operand& operand) {
    // The caller has just taken "{", so it lies one behind the cursor.
    const Token& open = tokens_[index_ - 1];
    if (!enter(open)) return false;
    QVariantList values;
    // "{}" gives an empty list, but an element must follow each comma, so "{1,}" fails at "}".
    if (!acceptSymbol("}")) {
        do {
            Node::Operand element;
            const Token& start = peek();
            if (!parseOperand(element)) return false;
            if (element.isKeyPath)
                return fail(Predicate::SyntaxError, start,
                            QStringLiteral("a list holds values, not key paths"));
            // A nested list is appended as one element: "{1, {2, 3}}" holds two values.
            values.append(element.value);
        } while (acceptSymbol(","));
        if (!acceptSymbol("}"))
            return fail(Predicate::SyntaxError, peek(),
                        QStringLiteral("expected \"}\" instead of %1").arg(describe(peek())));
    }
    --depth_;
    operand.value = values;
    return true;
}

// Each call uses up one argument. With two placeholders and one argument, the second finds
// `nextArgument_` at 1 and fails with "(1 given)". Surplus arguments are not an error.
bool PredicateParser::takeArgument(const Token& placeholder, QVariant& value) {
    if (nextArgument_ >= arguments_.size())
        return fail(Predicate::MissingArgument, placeholder,
                    QStringLiteral("no argument left for %1 (%2 given)")
                        .arg(placeholder.text)
                        .arg(arguments_.size()));
    value = arguments_[nextArgument_++];
    return true;
}

// Moves the cursor only on a match, so callers can try alternatives in a row with ||.
bool PredicateParser::acceptWord(const char* keyword) {
    if (!isWord(peek(), keyword)) return false;
    take();
    return true;
}

bool PredicateParser::acceptSymbol(const char* symbol) {
    if (!isSymbol(peek(), symbol)) return false;
    take();
    return true;
}

// Level 200 passes and level 201 fails, which bounds the recursion. Callers lower `depth_` again
// when their construct is complete, or siblings would add up as if nested; after a failure the
// parse ends, so the count no longer matters.
bool PredicateParser::enter(const Token& token) {
    if (++depth_ <= kMaxDepth) return true;
    return fail(Predicate::TooDeep, token, QStringLiteral("parentheses nested too deeply"));
}

// Returns false so that bool methods can return the call itself. A later call would overwrite the
// first error, so callers must stop at once.
bool PredicateParser::fail(int code, const Token& token, const QString& message) {
    failure_ = PredicateLexer::Failure{code, token.position, message};
    return false;
}

} // namespace kit::data
