/*
 * Filters are immutable trees of shared Equals, And, Or and None nodes. They come from parsing
 * text, from FieldEquals or MatchNone, or from combining two filters. Bound copies a tree with
 * each field's index and type taken from a table definition. Matches reads record values by that
 * index, so it needs a bound filter. An empty root places no restriction. Text renders the tree
 * back as an expression, and RequiredEqualities lists the text and data equalities that every
 * match must satisfy.
 */
#include "store/Filter.h"

#include "store/Record.h"
#include "store/StoreError.h"
#include "store/TableData.h"

struct Filter::Node {
    enum class Kind { Equals, And, Or, None };
    enum class Literal { Text, Number, True, False, Data };

    Kind kind = Kind::None;
    // Equals
    QString field;
    Literal literal = Literal::Text;
    QVariant value;
    // Stays -1, with type String, until Bind fills both from a table definition.
    int fieldIndex = -1;
    FieldType type = FieldType::String;
    // And, Or
    std::shared_ptr<const Node> left, right;
};

namespace {
using Node = Filter::Node;
using NodePtr = std::shared_ptr<const Node>;

bool MatchesEquals(const Node& node, const QVariant& stored) {
    switch (node.literal) {
    // A quoted literal matches only text fields, compared as the field's string form.
    case Node::Literal::Text:
        if (IsText(node.type))
            return FieldValues::ToString(stored, node.type) == node.value.toString();
        return false;
    case Node::Literal::Number:
        if (IsText(node.type) || node.type == FieldType::Graphic)
            return false;
        // Any non-zero number means true for a Boolean field: "Deleted = 1" matches a true
        // Deleted.
        if (node.type == FieldType::Boolean)
            return FieldValues::ToBoolean(stored) == (node.value.toDouble() != 0);
        // A null never equals a number, not even 0.
        return !stored.isNull() && FieldValues::ToFloat(stored) == node.value.toDouble();
    case Node::Literal::True:
    case Node::Literal::False:
        // True and False match only Boolean fields; on any other type they never match.
        return node.type == FieldType::Boolean &&
               FieldValues::ToBoolean(stored) == (node.literal == Node::Literal::True);
    case Node::Literal::Data:
        return ValueRules::Equal(stored, node.value, node.type, false);
    }
    return false;
}

QString Quoted(const QString& text) {
    QString escaped = text;
    // Quotes are doubled so the text parses back: O'Neil becomes 'O''Neil'.
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString LiteralText(const Node& node) {
    switch (node.literal) {
    case Node::Literal::Text:
        return Quoted(node.value.toString());
    case Node::Literal::Number:
        return node.value.toString();
    case Node::Literal::True:
        return QStringLiteral("True");
    case Node::Literal::False:
        return QStringLiteral("False");
    case Node::Literal::Data:
        // A null data value is written as NULL and is not quoted.
        return node.value.isNull() ? QStringLiteral("NULL") : Quoted(node.value.toString());
    }
    return QString();
}

NodePtr Combine(Node::Kind kind, NodePtr left, NodePtr right) {
    // An empty side leaves the other side unchanged, and two empty sides give an empty tree.
    if (!left)
        return right;
    if (!right)
        return left;
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
}

// Recursive descent over: or := and ("OR" and)*; and := term ("AND" term)*;
// term := "(" or ")" | Field "=" literal.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    NodePtr Parse() {
        NodePtr root = ParseOr();
        SkipBlanks();
        // Text left over after a complete expression is rejected, not ignored.
        if (m_pos < m_text.size())
            Fail(QStringLiteral("unexpected text"));
        return root;
    }

private:
    NodePtr ParseOr() {
        NodePtr node = ParseAnd();
        while (TakeKeyword(QStringLiteral("OR")))
            node = Combine(Node::Kind::Or, node, ParseAnd());
        return node;
    }

    NodePtr ParseAnd() {
        NodePtr node = ParseTerm();
        while (TakeKeyword(QStringLiteral("AND")))
            node = Combine(Node::Kind::And, node, ParseTerm());
        return node;
    }

    NodePtr ParseTerm() {
        SkipBlanks();
        if (TakeChar(QLatin1Char('('))) {
            NodePtr inner = ParseOr();
            if (!TakeChar(QLatin1Char(')')))
                Fail(QStringLiteral("')' expected"));
            // A parenthesised group adds no node of its own.
            return inner;
        }
        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Equals;
        node->field = TakeName();
        if (node->field.isEmpty())
            Fail(QStringLiteral("field name expected"));
        if (!TakeChar(QLatin1Char('=')))
            Fail(QStringLiteral("'=' expected"));
        TakeLiteral(*node);
        return node;
    }

    void TakeLiteral(Node& node) {
        SkipBlanks();
        if (TakeChar(QLatin1Char('\''))) {
            node.literal = Node::Literal::Text;
            node.value = TakeQuotedRest();
            return;
        }
        // Names may hold letters, digits, '_' and '.', so "1.5" is read as one word. "-1" fails
        // with "value expected" because '-' is not part of a name.
        const QString word = TakeName();
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            node.literal = Node::Literal::True;
        else if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            node.literal = Node::Literal::False;
        else if (!word.isEmpty() && word.front().isDigit()) {
            bool ok = false;
            node.literal = Node::Literal::Number;
            // Any word that starts with a digit must convert as a whole: "12abc" fails with
            // "number expected".
            node.value = word.toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("number expected"));
        } else
            Fail(QStringLiteral("value expected"));
    }

    QString TakeQuotedRest() {
        QString text;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c != QLatin1Char('\'')) {
                text += c;
                continue;
            }
            // Two quotes in a row stand for one quote inside the text: 'it''s' reads as it's.
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
                text += c;
                ++m_pos;
                continue;
            }
            return text;
        }
        Fail(QStringLiteral("unterminated text"));
    }

    QString TakeName() {
        SkipBlanks();
        const int start = m_pos;
        while (m_pos < m_text.size() &&
               (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_') ||
                m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    bool TakeKeyword(const QString& keyword) {
        const int saved = m_pos;
        // A whole name is compared, so a field called ORDER is not taken as OR plus "DER". On a
        // mismatch the position goes back to where it was.
        if (TakeName().compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
        m_pos = saved;
        return false;
    }

    bool TakeChar(QChar c) {
        SkipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void SkipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    [[noreturn]] void Fail(const QString& what) const {
        throw StoreError(
            QStringLiteral("Filter expression \"%1\": %2 at position %3").arg(m_text, what).arg(m_pos + 1));
    }

    // Holds a reference only: the text must outlive the parser, as the temporary in Filter::Parse
    // does.
    const QString& m_text;
    int m_pos = 0;
};

NodePtr Bind(const NodePtr& node, const TableDef& def) {
    // Copies every node, so the unbound tree and any filter sharing it stay unchanged.
    auto bound = std::make_shared<Node>(*node);
    if (node->kind == Node::Kind::Equals) {
        bound->fieldIndex = def.FieldIndex(node->field);
        if (bound->fieldIndex < 0)
            throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(def.name, node->field));
        bound->type = def.fields[bound->fieldIndex].type;
    } else if (node->left) {
        bound->left = Bind(node->left, def);
        bound->right = Bind(node->right, def);
    }
    return bound;
}

bool Evaluate(const Node& node, const Record& record) {
    switch (node.kind) {
    case Node::Kind::Equals:
        return MatchesEquals(node, record.Value(node.fieldIndex));
    case Node::Kind::And:
        // Both operators short-circuit, so the right side is read only when it can change the
        // result.
        return Evaluate(*node.left, record) && Evaluate(*node.right, record);
    case Node::Kind::Or:
        return Evaluate(*node.left, record) || Evaluate(*node.right, record);
    case Node::Kind::None:
        return false;
    }
    return false;
}

QString Describe(const Node& node) {
    switch (node.kind) {
    case Node::Kind::Equals:
        return node.field + QLatin1String(" = ") + LiteralText(node);
    case Node::Kind::And:
        return Describe(*node.left) + QLatin1String(" AND ") + Describe(*node.right);
    case Node::Kind::Or:
        // Only Or is bracketed. Because And binds tighter, the text parses back to the same tree.
        return QLatin1Char('(') + Describe(*node.left) + QLatin1String(" OR ") + Describe(*node.right) +
               QLatin1Char(')');
    case Node::Kind::None:
        return QStringLiteral("<none>");
    }
    return QString();
}

void CollectEqualities(const Node& node, std::vector<std::pair<QString, QVariant>>& out) {
    // Only And branches are followed, since a condition under an Or is not required. Number and
    // Boolean literals are skipped: "EventID = '5' AND Deleted = False" yields just (EventID,
    // "5").
    if (node.kind == Node::Kind::And) {
        CollectEqualities(*node.left, out);
        CollectEqualities(*node.right, out);
    } else if (node.kind == Node::Kind::Equals &&
               (node.literal == Node::Literal::Text || node.literal == Node::Literal::Data)) {
        out.emplace_back(node.field, node.value);
    }
}
} // namespace

Filter::Filter() = default;

Filter Filter::Parse(const QString& expression) {
    return Filter(Parser(expression).Parse());
}

Filter Filter::FieldEquals(const QString& fieldName, const QVariant& value) {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Equals;
    node->field = fieldName;
    node->literal = Node::Literal::Data;
    node->value = value;
    return Filter(node);
}

Filter Filter::MatchNone() {
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::None;
    return Filter(node);
}

Filter Filter::And(const Filter& other) const {
    return Filter(Combine(Node::Kind::And, m_root, other.m_root));
}

Filter Filter::Or(const Filter& other) const {
    // An empty side means everything matches, and so does their Or.
    if (!m_root || !other.m_root)
        return Filter(); // one side lets everything through
    return Filter(Combine(Node::Kind::Or, m_root, other.m_root));
}

QString Filter::Text() const {
    return m_root ? Describe(*m_root) : QString();
}

Filter Filter::Bound(const TableDef& def) const {
    return m_root ? Filter(Bind(m_root, def)) : Filter();
}

bool Filter::Matches(const Record& record) const {
    // An empty filter matches every record.
    return !m_root || Evaluate(*m_root, record);
}

std::vector<std::pair<QString, QVariant>> Filter::RequiredEqualities() const {
    std::vector<std::pair<QString, QVariant>> out;
    if (m_root)
        CollectEqualities(*m_root, out);
    return out;
}

const Filter& NotDeleted() {
    // Parsed once, on first use, and shared by every caller.
    static const Filter notDeleted = Filter::Parse(QStringLiteral("Deleted = False"));
    return notDeleted;
}
