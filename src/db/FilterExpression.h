#pragma once
// The local filter of a dataset (internal): comparisons of a field with a constant joined by AND,
// OR, NOT and parentheses. Operators = <> != < > <= >= LIKE (with % or * and _), IS [NOT] NULL;
// constants 'text' (quotes doubled inside), numbers, #dd/mm/yyyy#, NULL, TRUE, FALSE; field names
// plain or [in brackets]. Text compares without regard to letter case.

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {

class Field;

class FilterExpression
{
public:
    // Throws Exception with a Portuguese message on a malformed text.
    explicit FilterExpression(const QString &text);
    ~FilterExpression();

    // fieldOf gives the field of a name (nullptr: unknown field, which raises an Exception).
    bool matches(const std::function<Field *(const QString &)> &fieldOf) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

} // namespace db
