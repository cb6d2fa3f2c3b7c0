#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The dataset filter language: comparisons (= <> != < > <= >=) between field names and
// literals ('text', "text", numbers with '.', null, true, false), "x is [not] null",
// "x [not] in (a, b, …)", and/or/not and parentheses. Keywords and field names are
// case-insensitive; [field name] is also accepted. Text comparisons are case-sensitive.
class TFilterExpression
{
public:
    struct Node;
    // fieldIndex maps a name to a field's index or raises for an unknown one.
    // Syntax errors raise EDatabaseError naming the filter text.
    static std::unique_ptr<TFilterExpression>
    Parse(const QString &text, const std::function<int(const QString &)> &fieldIndex);
    ~TFilterExpression();

    // values: the row's value of a field, by its index.
    using ValueOf = std::function<Variant(int field)>;
    bool Matches(const ValueOf &values) const;

private:
    TFilterExpression() = default;
    std::unique_ptr<Node> root_;
};
