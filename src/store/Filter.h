#pragma once

// Record filters: "Deleted = False AND Hidden = False", "EventID = 0" and the like.
//
//   Filter f = Filter::Parse("Deleted = False AND Hidden = False");   // parsed once
//   Filter g = Filter::Parse("Deleted = False").And(Filter::FieldEquals("EventID", sEventID));
//
// Grammar: term := Field "=" ('text' | 0 | True | False); terms joined by AND and OR
// (AND binds tighter). Inside a quoted text a doubled quote stands for one quote.
// Values taken from data (an event identifier, a card number) go through FieldEquals, never
// into expression text, so a value holding a quote cannot change what is selected.
//
// Comparison rules: texts compare exactly (case-sensitive); a null text equals ''; a null
// Boolean equals False; the number 0 against a text field matches nothing (the "matches no
// record" filters); any value against a null non-text field other than a Boolean is false.

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

class Record;
struct TableDef;

class Filter {
public:
    Filter(); // lets every record through

    // Throws StoreError with the position of the fault when the text is not in the grammar.
    static Filter Parse(const QString& expression);
    static Filter FieldEquals(const QString& fieldName, const QVariant& value);
    static Filter MatchNone();

    Filter And(const Filter& other) const;
    Filter Or(const Filter& other) const;

    bool IsEmpty() const { return !m_root; }
    // Readable form, quotes doubled; for logs and tests, never parsed back by the program.
    QString Text() const;

    // The same filter with its field names resolved against a table; throws StoreError
    // naming an unknown field. Only a bound filter can be matched.
    Filter Bound(const TableDef& def) const;
    bool Matches(const Record& record) const;

    // Field = value conditions every matching record must meet (the terms of a top-level
    // AND chain); lets a cursor start from a look-up index instead of scanning.
    std::vector<std::pair<QString, QVariant>> RequiredEqualities() const;

    struct Node;

private:
    explicit Filter(std::shared_ptr<const Node> root) : m_root(std::move(root)) {}
    std::shared_ptr<const Node> m_root;
};

// The records whose Deleted flag is not set; the tables that have one keep deleted rows.
const Filter& NotDeleted();
