#pragma once

// Field kinds of the NF-e model: texts are QString, integers int, fixed-point values Currency
// (four places), doubles double, enumerations the one-byte enumerations of the conversions, and
// date-times the runtime's naive QDateTime, where day zero (30/12/1899 00:00) means "not set".
// Owning lists are TFisObjectList; the lists that also offer Add (making an item, as New does)
// derive from TFisListaComAdd.

#include "documents/core/fis/FisObjectList.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QDateTime>

// The "not set" value of the model's date-times: serial 0, 30/12/1899 00:00.
inline QDateTime DataHoraNaoInformada()
{
    return MakeDateTime(DataZero());
}

template <typename T> class TFisListaComAdd : public TFisObjectList<T>
{
public:
    using TFisObjectList<T>::Add;
    // Makes an item at the end, as New.
    T *Add() { return this->New(); }
};
