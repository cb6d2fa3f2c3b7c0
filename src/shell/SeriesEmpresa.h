#pragma once

#include <QtGlobal>

// A new company's series, created in the caller's transaction (the one that writes its party
// and company rows): "seq_pc" and "seq_cpr" + code start at 1; "seq_pv" + code continues the
// one order-number series every company draws from, so a new company never repeats another
// company's order numbers. Called once per new company: by the company screen's save, or by
// the shared party save when the company role posts through it.
void CriaSeriesEmpresa(qint64 empresa);
