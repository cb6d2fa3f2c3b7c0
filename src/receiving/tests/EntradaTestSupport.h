#pragma once

// What the tests of the entry screen share whatever their data: a product's box packing, a new
// entry's header opened on the screen, and closing the screen a test left open.
#include "core/tests/ValidacaoTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ToolBar.h"
#include "receiving/FormNF.h"
#include "shell/RegistroTelas.h"

#include <QDateTime>

namespace entrada_teste {

// Removes the test company's entries and what their saves wrote: the payable titles with their
// instalments and documents, the NF-e rows, other documents, blind checks, price suggestions,
// items and invoices.
inline void LimpaEntradasEmpresa()
{
    for (const char *sql :
         {"delete from docs where docsdocempparcod = 5001",
          "delete from cde where cdecprpgcprempparcod = 5001",
          "delete from doc where docempparcod = 5001",
          "delete from cprpg where cprpgcprempparcod = 5001",
          "delete from cpr where cprempparcod = 5001",
          "delete from nfe where nfenfempparcod = 5001",
          "delete from nfod where nfodnfempparcod = 5001",
          "delete from entrcega where entrceganfcod in (select nfcod from nf where nfempparcod = "
          "5001)",
          "delete from nfisugpr where nfisugprnfcod in (select nfcod from nf where nfempparcod = "
          "5001)",
          "delete from nfi where nfinfempparcod = 5001", "delete from nf where nfempparcod = 5001"})
        ExecutaSQL(QString::fromLatin1(sql));
}

// A new box packing of `produto` holding `mult` units, sold and received in; its code.
inline int EmbalagemCaixa(int produto, int mult)
{
    return RetornaValorSQL(
               QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, uveun, "
                              "uvemult, uvedispven, uvedispentr) values (:0, 'P', "
                              "'CX', 'CX', :1, 'S', 'S') returning uvecod"),
               VarArrayOf({produto, mult}))
        .AsInteger();
}

// The entry screen opened from its menu item, a new entry of `operacao` from `fornecedor`, number
// `numero`, series "1", model "01" (no key), issued and received at `emissao`, freight "C",
// account and cost centre 0 and every total 0.
inline TFormNF *AbreNovaEntrada(int operacao, int fornecedor, int numero, const QDateTime &emissao)
{
    AcaoItemMenuClassico(QStringLiteral("confnf"))();
    TFormNF *f = FormNF.data();
    f->show();
    f->tbNovo->Click();
    auto nf = [f](const char *c) -> TField & {
        return f->QueryNF->FieldByName(QString::fromLatin1(c));
    };
    nf("nfopnfcod").SetAsInteger(operacao);
    f->ConfiguraTelaOperacao();
    nf("nfparcod").SetAsInteger(fornecedor);
    nf("nfnum").SetAsInteger(numero);
    nf("nfserie").SetAsString(QStringLiteral("1"));
    nf("nfdtemi").SetAsDateTime(emissao);
    nf("nfdtsai").SetAsDateTime(emissao);
    nf("nftipofrete").SetAsString(QStringLiteral("C"));
    f->cbModelo->SetItemIndex(1);
    f->EditContaCod->SetText(QStringLiteral("0"));
    f->EditCentroCustoCod->SetText(QStringLiteral("0"));
    for (const char *c :
         {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlfrete",
          "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi", "nfvlisento"})
        nf(c).SetAsFloat(0);
    return f;
}

// The entry screen a test left open, closed without saving what it was editing.
inline void FechaTelaNF()
{
    if (FormNF && FormNF->QueryNF->State() != dsBrowse)
        FormNF->QueryNF->Cancel();
    delete FormNF.data();
}

} // namespace entrada_teste
