/*
 * Keeps a statement's parameters and finds them by position or by name. Rebuild creates the
 * entries, and lookups and SetValues work on the list it last made. The typed reads treat Null and
 * unassigned alike, giving zero, false or an invalid date.
 */
#include "platform/db/TParams.h"

#include "platform/rtl/Exceptions.h"

TParam::TParam(const QString &name) : name_(name) {}

int TParam::AsInteger() const
{
    return IsNull() ? 0 : value_.AsInteger();
}

qint64 TParam::AsLargeInt() const
{
    return IsNull() ? 0 : value_.AsLargeInt();
}

double TParam::AsFloat() const
{
    return IsNull() ? 0.0 : value_.AsFloat();
}

bool TParam::AsBoolean() const
{
    return IsNull() ? false : value_.AsBoolean();
}

QDate TParam::AsDate() const
{
    return IsNull() ? QDate() : value_.AsDate();
}

QDateTime TParam::AsDateTime() const
{
    return IsNull() ? QDateTime() : value_.AsDateTime();
}

TParam &TParams::Items(int index)
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *items_[size_t(index)];
}

const TParam &TParams::Items(int index) const
{
    // The cast only reuses the bounds check; the other overload modifies nothing.
    return const_cast<TParams *>(this)->Items(index);
}

TParam *TParams::FindParam(const QString &name)
{
    for (auto &p : items_) {
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name)
{
    TParam *p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void TParams::SetValues(const Variant &values)
{
    if (values.IsArray()) {
        const int n = values.ArrayLength();
        // Checked before the loop, so an oversized array changes no parameter. A shorter one is
        // accepted: one value for two parameters sets the first and leaves the second as it was.
        if (n > Count()) {
            throw EDatabaseError(
                QStringLiteral("Quantidade de parâmetros incorreta: a instrução tem %1 "
                               "parâmetro(s) e recebeu %2 valor(es).")
                    .arg(Count())
                    .arg(n));
        }
        for (int i = 0; i < n; ++i)
            items_[size_t(i)]->SetValue(values[i]);
        return;
    }
    if (Count() > 0)
        items_[0]->SetValue(values);
}

void TParams::Rebuild(const QStringList &names)
{
    std::vector<std::unique_ptr<TParam>> next;
    next.reserve(size_t(names.size()));
    for (const QString &name : names) {
        auto p = std::make_unique<TParam>(name);
        // FindParam searches the old list, which therefore stays in place until the loop ends.
        // Case is ignored, so the value of :id carries over to :ID.
        if (TParam *old = FindParam(name)) {
            p->SetValue(old->Value());
            p->SetDataType(old->DataType());
        }
        next.push_back(std::move(p));
    }
    // Destroys the old TParam objects: references taken earlier dangle, even for names that
    // remain.
    items_ = std::move(next);
}
