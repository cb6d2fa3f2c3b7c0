#pragma once

// The cash statement screen opened as the user opens it (its menu item), on a period and a
// register (empty: all).
#include "finance/cash/FrmExtrMovCx.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "shell/MenuDispatcher.h"

#include <gtest/gtest.h>

inline TFrmExtrMovCx *AbreExtratoCaixa(const QDate &de, const QDate &ate, const QString &caixa)
{
    auto acao = AcaoItemMenuClassico(QStringLiteral("FinMvCxExtMvCx"));
    EXPECT_TRUE(bool(acao));
    acao();
    TFrmExtrMovCx *f = FrmExtrMovCx.data();
    f->Dti->SetDate(de);
    f->Dtf->SetDate(ate);
    f->EditCxCod->SetText(caixa);
    return f;
}
