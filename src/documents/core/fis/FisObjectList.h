#pragma once

// Owning list of the document model's collections: New makes an item at the end, Add takes one,
// GetItem / Items read by index (raising EFisException outside the list), Delete frees one item
// (those after it move up), Clear frees them all.

#include "documents/core/fis/EFisException.h"

#include <memory>
#include <vector>

template <typename T> class TFisObjectList
{
public:
    T *New()
    {
        items_.push_back(std::make_unique<T>());
        return items_.back().get();
    }
    T *Add(std::unique_ptr<T> item)
    {
        if (!item)
            return nullptr;
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    T *GetItem(int indice) const
    {
        if (indice < 0 || indice >= Count())
            throw EFisException(
                QStringLiteral("Índice da lista fora dos limites (%1)").arg(indice));
        return items_[std::size_t(indice)].get();
    }
    T *Items(int indice) const { return GetItem(indice); }
    T *operator[](int indice) const { return GetItem(indice); }
    int Count() const { return int(items_.size()); }
    void Delete(int indice)
    {
        GetItem(indice);
        items_.erase(items_.begin() + indice);
    }
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
};
