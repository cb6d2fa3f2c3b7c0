/*
 * Turns the text of a row filter into a tree of nodes and evaluates that tree against the values
 * of a row. Parser reads one token ahead and descends through or, and, not and predicates,
 * resolving field names to indexes on the way, so a syntax error surfaces while parsing and not
 * while filtering. Matches then walks the finished tree, asking the caller for field values by
 * index. Evaluation knows only true and false: nulls and values that cannot be compared have fixed
 * outcomes instead of a third state.
 */
#include "platform/db/FilterExpression.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <optional>

// The meaning of children depends on kind: And, Or and Compare have two, Not and IsNull one, and
// In has the tested value first and the list after it. Field uses only field, Literal only
// literal, and op is set for Compare alone.
struct TFilterExpression::Node
{
    enum Kind { Field, Literal, And, Or, Not, Compare, IsNull, In };
    Kind kind = Literal;
    int field = -1;
    Variant literal;
    QString op;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

using Node = TFilterExpression::Node;

// Keywords have no kind of their own: they arrive as Name and are told apart by IsKeyword, so
// quoted text such as 'and' stays a plain value.
struct Token
{
    enum Kind { End, Name, String, Number, Op, LParen, RParen, Comma };
    Kind kind = End;
    QString text;
};

// Recursive descent with one token of lookahead in tok_. Each Parse method expects tok_ to be the
// first token of its construct and leaves it on the first token after it.
class Parser
{
public:
    Parser(const QString &text, const std::function<int(const QString &)> &fieldIndex)
        : text_(text), fieldIndex_(fieldIndex)
    {
        // Loads the first token before any Parse method runs, so a bad character at the start
        // already throws from the constructor.
        Advance();
    }

    // Whatever remains after a complete expression is an error, as in "a = 1 b". An empty text
    // fails too, because ParseOperand finds End where it needs a value.
    std::unique_ptr<Node> ParseAll()
    {
        auto node = ParseOr();
        if (tok_.kind != Token::End)
            Fail();
        return node;
    }

private:
    [[noreturn]] void Fail() const
    {
        throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1").arg(text_));
    }

    bool IsKeyword(const char *word) const
    {
        return tok_.kind == Token::Name &&
               tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // Replaces tok_ with the token at pos_ and moves pos_ past it. At the end of the text tok_
    // stays at its default, End, however often this is called.
    void Advance()
    {
        const qsizetype n = text_.size();
        while (pos_ < n && text_[pos_].isSpace())
            ++pos_;
        tok_ = Token();
        if (pos_ >= n)
            return;
        const QChar c = text_[pos_];
        // Either quote character opens a string, and only the same one closes it. Doubled, it
        // stands for itself: 'D''A' gives D'A. A string still open at the end of the text is an
        // error.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString s;
            ++pos_;
            while (true) {
                if (pos_ >= n)
                    Fail();
                if (text_[pos_] == c) {
                    if (pos_ + 1 < n && text_[pos_ + 1] == c) {
                        s += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                s += text_[pos_++];
            }
            tok_ = {Token::String, s};
            return;
        }
        // Brackets admit names with blanks inside, such as [Valor Total]. The name ends at the
        // first closing bracket and is trimmed.
        if (c == QLatin1Char('[')) {
            const qsizetype end = text_.indexOf(QLatin1Char(']'), pos_);
            if (end < 0)
                Fail();
            tok_ = {Token::Name, text_.mid(pos_ + 1, end - pos_ - 1).trimmed()};
            pos_ = end + 1;
            return;
        }
        // A point starts a number only when a digit follows. The scan takes any run of digits and
        // points, so 1.2.3 becomes one token that ParseOperand rejects on conversion.
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < n && text_[pos_ + 1].isDigit())) {
            const qsizetype start = pos_;
            while (pos_ < n && (text_[pos_].isDigit() || text_[pos_] == QLatin1Char('.')))
                ++pos_;
            tok_ = {Token::Number, text_.mid(start, pos_ - start)};
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = pos_;
            while (pos_ < n && (text_[pos_].isLetterOrNumber() || text_[pos_] == QLatin1Char('_')))
                ++pos_;
            tok_ = {Token::Name, text_.mid(start, pos_ - start)};
            return;
        }
        if (c == QLatin1Char('(')) {
            ++pos_;
            tok_ = {Token::LParen, QStringLiteral("(")};
            return;
        }
        if (c == QLatin1Char(')')) {
            ++pos_;
            tok_ = {Token::RParen, QStringLiteral(")")};
            return;
        }
        if (c == QLatin1Char(',')) {
            ++pos_;
            tok_ = {Token::Comma, QStringLiteral(",")};
            return;
        }
        // The two-character operators come first; otherwise "<=" would be read as "<" and the "="
        // left over would fail as an operand.
        static const char *const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char *op : ops) {
            const QLatin1String o(op);
            if (QStringView(text_).mid(pos_).startsWith(o)) {
                pos_ += o.size();
                tok_ = {Token::Op, QString(o)};
                // Both spellings of "different" become one, so evaluate tests only for "<>".
                if (tok_.text == QLatin1String("!="))
                    tok_.text = QStringLiteral("<>");
                return;
            }
        }
        Fail();
    }

    // Operands come from ParseAnd, so and binds tighter: "a or b and c" is a or (b and c). The
    // loop groups repeats to the left, each result becoming the left child of the next node.
    std::unique_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        while (IsKeyword("or")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->children.push_back(std::move(left));
            node->children.push_back(ParseAnd());
            left = std::move(node);
        }
        return left;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        while (IsKeyword("and")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->children.push_back(std::move(left));
            node->children.push_back(ParseNot());
            left = std::move(node);
        }
        return left;
    }

    // Calls itself, so "not not a" is accepted. Because a whole predicate follows, "not a = 1"
    // means not (a = 1).
    std::unique_ptr<Node> ParseNot()
    {
        if (IsKeyword("not")) {
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->children.push_back(ParseNot());
            return node;
        }
        return ParsePredicate();
    }

    std::unique_ptr<Node> ParsePredicate()
    {
        // A parenthesis here encloses a complete condition, not a value, so the result cannot be
        // the left side of a comparison.
        if (tok_.kind == Token::LParen) {
            Advance();
            auto inner = ParseOr();
            if (tok_.kind != Token::RParen)
                Fail();
            Advance();
            return inner;
        }
        auto left = ParseOperand();
        // Takes one comparison only: in "a < b < c" the second operator is left unread and ends in
        // an error.
        if (tok_.kind == Token::Op) {
            auto node = std::make_unique<Node>();
            node->kind = Node::Compare;
            node->op = tok_.text;
            Advance();
            node->children.push_back(std::move(left));
            node->children.push_back(ParseOperand());
            return node;
        }
        if (IsKeyword("is")) {
            Advance();
            bool negate = false;
            if (IsKeyword("not")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("null"))
                Fail();
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::IsNull;
            node->children.push_back(std::move(left));
            return negate ? Negate(std::move(node)) : std::move(node);
        }
        // After an operand, not is valid only as part of "not in"; a not in front of a condition
        // was already taken by ParseNot.
        bool negate = false;
        if (IsKeyword("not")) {
            negate = true;
            Advance();
            if (!IsKeyword("in"))
                Fail();
        }
        if (IsKeyword("in")) {
            Advance();
            if (tok_.kind != Token::LParen)
                Fail();
            Advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::In;
            node->children.push_back(std::move(left));
            // The list needs at least one entry, since an operand is read before the closing
            // parenthesis is looked for. Entries may be fields as well as literals.
            while (true) {
                node->children.push_back(ParseOperand());
                if (tok_.kind == Token::Comma) {
                    Advance();
                    continue;
                }
                if (tok_.kind != Token::RParen)
                    Fail();
                Advance();
                break;
            }
            return negate ? Negate(std::move(node)) : std::move(node);
        }
        return left; // a Boolean field or literal on its own
    }

    static std::unique_ptr<Node> Negate(std::unique_ptr<Node> inner)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Not;
        node->children.push_back(std::move(inner));
        return node;
    }

    // Reads one field or literal and moves past it. A new node is a Literal by default, so only
    // the field branch changes kind.
    std::unique_ptr<Node> ParseOperand()
    {
        auto node = std::make_unique<Node>();
        switch (tok_.kind) {
        case Token::String:
            node->literal = Variant(tok_.text);
            break;
        case Token::Number: {
            bool ok = false;
            // A point makes the literal a double; without one it is a 64-bit integer, and a value
            // out of range such as 9223372036854775808 is refused rather than rounded.
            if (tok_.text.contains(QLatin1Char('.'))) {
                const double d = tok_.text.toDouble(&ok);
                node->literal = Variant(d);
            } else {
                const qint64 i = tok_.text.toLongLong(&ok);
                node->literal = Variant(i);
            }
            if (!ok)
                Fail();
            break;
        }
        case Token::Name:
            if (IsKeyword("null")) {
                node->literal = Variant::Null();
            } else if (IsKeyword("true") || IsKeyword("false")) {
                node->literal = Variant(IsKeyword("true"));
            } else if (IsKeyword("and") || IsKeyword("or") || IsKeyword("not") || IsKeyword("is") ||
                       IsKeyword("in")) {
                // A reserved word where a value is due, as in "a = and", is a syntax error and is
                // not looked up as a field.
                Fail();
            } else {
                node->kind = Node::Field;
                // The name is resolved once, during parsing; evaluation works with the index
                // alone.
                node->field = fieldIndex_(tok_.text);
            }
            break;
        default:
            Fail();
        }
        Advance();
        return node;
    }

    QString text_;
    std::function<int(const QString &)> fieldIndex_;
    qsizetype pos_ = 0;
    Token tok_;
};

bool isDateKind(const Variant &v)
{
    return v.Type() == VarType::Date || v.Type() == VarType::Time || v.Type() == VarType::DateTime;
}

// Orders two non-null values; nullopt when they cannot be compared.
std::optional<int> compareValues(const Variant &a, const Variant &b)
{
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two integers are compared as such, because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.Type() == VarType::Integer && b.Type() == VarType::Integer)
        return sign(a.AsLargeInt(), b.AsLargeInt());
    if (a.IsNumeric() && b.IsNumeric())
        return sign(a.AsFloat(), b.AsFloat());
    // One date is enough to compare both sides as date-times, so a text is converted to match. A
    // side that does not convert makes the pair incomparable instead of letting the exception stop
    // the filter.
    if (isDateKind(a) || isDateKind(b)) {
        QDateTime x;
        QDateTime y;
        try {
            x = a.AsDateTime();
            y = b.AsDateTime();
        } catch (const Exception &) {
            return std::nullopt;
        }
        return sign(x, y);
    }
    if (a.IsNumeric() || b.IsNumeric()) {
        const Variant &text = a.IsNumeric() ? b : a;
        double number = 0;
        QString s = text.AsString().trimmed();
        bool ok = TryStrToFloat(s, number);
        if (!ok) {
            number = s.toDouble(&ok);
        }
        if (!ok)
            return std::nullopt;
        // The operand order is kept whichever side is the number: 5 against "7" gives -1, "7"
        // against 5 gives 1.
        return a.IsNumeric() ? sign(a.AsFloat(), number) : sign(number, b.AsFloat());
    }
    if (a.Type() == VarType::Boolean || b.Type() == VarType::Boolean) {
        try {
            // False sorts before true, as 0 before 1.
            return sign(int(a.AsBoolean()), int(b.AsBoolean()));
        } catch (const Exception &) {
            return std::nullopt;
        }
    }
    // Plain text compares by character code and with case, so "Z" comes before "a" and "abc"
    // differs from "ABC".
    const int c = QString::compare(a.AsString(), b.AsString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Holds for Field and Literal nodes only, which is what ParseOperand produces for the children of
// Compare, IsNull and In.
Variant operandValue(const Node &node, const TFilterExpression::ValueOf &values)
{
    return node.kind == Node::Field ? values(node.field) : node.literal;
}

bool isNullValue(const Variant &v)
{
    return v.IsNull() || v.IsEmpty();
}

// Unlike in SQL, two nulls are equal, so "x = null" finds the null rows. A null never equals a
// value, and values that cannot be compared count as different.
bool equalValues(const Variant &a, const Variant &b)
{
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    const std::optional<int> c = compareValues(a, b);
    return c && *c == 0;
}

// Works without SQL's unknown state: with a null a, "a < 1" is false and therefore "not a < 1" is
// true.
bool evaluate(const Node &node, const TFilterExpression::ValueOf &values)
{
    switch (node.kind) {
    case Node::And:
        return evaluate(*node.children[0], values) && evaluate(*node.children[1], values);
    case Node::Or:
        return evaluate(*node.children[0], values) || evaluate(*node.children[1], values);
    case Node::Not:
        return !evaluate(*node.children[0], values);
    case Node::IsNull:
        return isNullValue(operandValue(*node.children[0], values));
    case Node::In: {
        const Variant v = operandValue(*node.children[0], values);
        // Starts at 1 because child 0 is the tested value, read once above. A null in the list
        // matches a null value through equalValues.
        for (size_t i = 1; i < node.children.size(); ++i) {
            if (equalValues(v, operandValue(*node.children[i], values)))
                return true;
        }
        return false;
    }
    case Node::Compare: {
        const Variant a = operandValue(*node.children[0], values);
        const Variant b = operandValue(*node.children[1], values);
        if (node.op == QLatin1String("="))
            return equalValues(a, b);
        // The exact opposite of "=", so a null is different from 5, and so is a text that is not a
        // number.
        if (node.op == QLatin1String("<>"))
            return !equalValues(a, b);
        // A null has no place in the order, so all four ordering operators are false for it, even
        // "<=" between two nulls.
        if (isNullValue(a) || isNullValue(b))
            return false;
        const std::optional<int> c = compareValues(a, b);
        if (!c)
            return false;
        if (node.op == QLatin1String("<"))
            return *c < 0;
        if (node.op == QLatin1String(">"))
            return *c > 0;
        if (node.op == QLatin1String("<="))
            return *c <= 0;
        // Only ">=" is left: Advance yields six operators once "!=" is folded into "<>", and the
        // other five have been handled.
        return *c >= 0;
    }
    // A value standing alone as a condition counts as true only if it converts to a true Boolean;
    // null or an unconvertible value rejects the row.
    case Node::Field:
    case Node::Literal: {
        const Variant v = operandValue(node, values);
        if (isNullValue(v))
            return false;
        try {
            return v.AsBoolean();
        } catch (const Exception &) {
            return false;
        }
    }
    }
    return false;
}

} // namespace

std::unique_ptr<TFilterExpression>
TFilterExpression::Parse(const QString &text, const std::function<int(const QString &)> &fieldIndex)
{
    Parser parser(text, fieldIndex);
    std::unique_ptr<TFilterExpression> e(new TFilterExpression);
    // A syntax error throws here, so the caller never receives an expression without a tree. The
    // finished tree does not refer to the parser, which ends with this call.
    e->root_ = parser.ParseAll();
    return e;
}

// Defined in this file because destroying root_ needs the complete Node type.
TFilterExpression::~TFilterExpression() = default;

// Asks values only for the fields it reaches: and and or stop as soon as the left side decides.
// The tree is not changed, so one expression serves any number of rows.
bool TFilterExpression::Matches(const ValueOf &values) const
{
    return evaluate(*root_, values);
}
