#pragma once

// The renegotiation tests of both twins: their registers and clean start, and what they do on a
// TFormRenDoc screen as a user would (select a party's documents of every date, tick a
// document, type a new row after its proposal).
#include "finance/receivables/tests/BaixaTestSupport.h"

#include "core/data/Sessao.h"
#include "finance/receivables/FormRenDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"

#include <gtest/gtest.h>

namespace RenegociacaoTeste {

constexpr int TipoBaixa = 8411;  // settles on creation and posts to cash
constexpr int TipoExclui = 8412; // deletes on creation
constexpr int CentroCusto = 8421;
constexpr int Carteira = 8422;

// Once per program: the settlement tests' registers, the user's `usu` row, the two collection
// types above, a cost centre of level 1, a portfolio and the company's title sequence.
inline void CadastrosRenegociacao()
{
    BaixaTeste::Cadastros();
    for (const char *sql : {
             "insert into usu (usulogin, usufunparcod) values ('ana', 5401) on conflict do "
             "nothing",
             "insert into tc (tccod, tcdes, tcbaidoc, tclancx) values (8411, 'A VISTA', 'S', 'S') "
             "on conflict do nothing",
             "insert into tc (tccod, tcdes, tccancdoc) values (8412, 'PERDOADO', 'S') on conflict "
             "do nothing",
             "insert into centro_custo (cc_id, cc_descricao, cc_nivel) values (8421, 'COMERCIAL', "
             "1) on conflict do nothing",
             "insert into carteiras (cart_codigo, cart_descricao) values (8422, 'SIMPLES') on "
             "conflict do nothing",
             "create sequence if not exists seq_cpr5001",
         })
        ExecutaSQL(QString::fromLatin1(sql));
}

// Before each test: no document, title or special privilege; the "RN" movement type; the
// party's credit 100 and maximum term `prazo`; the user logged with no allowances; own numbers
// copied.
inline void LimpaRenegociacao(int parceiro, int prazo)
{
    Sessao.CodigoUsuario = BaixaTeste::Usuario;
    Sessao.NivelMaximoCentroCusto = 1;
    BaixaTeste::Limpa();
    for (const char *sql : {
             "delete from cprpg",
             "delete from cpr",
             "delete from privesp",
             "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9406, 'RENEGOCIACAO', "
             "'RN')",
             "update usu set usu_ren_ef_desc = 0, usu_ren_ef_juros = 0 where usufunparcod = 5401",
             "update conf set conf_esv_docnn = 'N' where confempparcod = 5001",
         })
        ExecutaSQL(QString::fromLatin1(sql));
    ExecutaSQL(QStringLiteral("update cli set clicred = 100, clipz = :0 where cliparcod = :1"),
               VarArrayOf({Variant(prazo), Variant(parceiro)}));
}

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
