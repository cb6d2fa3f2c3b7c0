#pragma once

// What the renegotiation tests of both twins do on a TFormRenDoc screen as a user would: select
// a party's documents of every date, tick a document, type a new row after its proposal.
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "finance/receivables/FormRenDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"

#include <gtest/gtest.h>

namespace RenegociacaoTeste {

// The screen's documents of the party, of every date, selected with the register given.
template <class T> T *Seleciona(T *f, int parceiro, int caixa)
{
    f->CheckQData->SetChecked(true);
    f->EditDev->SetText(QString::number(parceiro));
    f->EditCxCod->SetText(QString::number(caixa));
    f->tbSelecionarClick(f->tbSelecionar);
    return f;
}

// The document ticked (or unticked) by a double click on its mark.
inline void Marca(TFormRenDoc *f, int doc)
{
    ASSERT_TRUE(f->QueryDoc->Locate(QStringLiteral("doccod"), Variant(doc)));
    f->DBGrid1->SetSelectedIndex(0);
    f->DBGrid1DblClick(f->DBGrid1);
}

// One new row as the user types it after the proposal: value, discount, interest, the credits
// and the collection type; the account 844 unless given.
struct LinhaNova
{
    double valor;
    double desconto = 0;
    double juros = 0;
    double lancado = 0;
    double baixado = 0;
    int cobranca = BaixaTeste::TipoSemCaixa;
    Variant conta = Variant(844);
};

inline void Nova(TFormRenDoc *f, const LinhaNova &l)
{
    TQuery *q = f->QueryDocRen;
    q->Append();
    q->FieldByName(QStringLiteral("docv")).SetAsFloat(l.valor);
    q->FieldByName(QStringLiteral("docdesc")).SetAsFloat(l.desconto);
    q->FieldByName(QStringLiteral("docjuros")).SetAsFloat(l.juros);
    q->FieldByName(QStringLiteral("doclanccredcli")).SetAsFloat(l.lancado);
    q->FieldByName(QStringLiteral("docbaicredcli")).SetAsFloat(l.baixado);
    q->FieldByName(QStringLiteral("doctccod")).SetAsInteger(l.cobranca);
    q->FieldByName(QStringLiteral("doc_conta_id")).SetValue(l.conta);
    q->Post();
}

} // namespace RenegociacaoTeste
