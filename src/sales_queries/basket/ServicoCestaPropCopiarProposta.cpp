/*
 * Turns a saved proposal into a new, unsaved one on the screen's own datasets. The constructor
 * checks that copying is possible and keeps the source's code; Executar then fills a fresh header
 * from the database, prices the source's items by that header's conditions and appends them. The
 * order matters: the item query takes its price parameters from the copied header, and the
 * header's totals come last, from the items. The new header and its items are tied together by
 * code 0.
 */
#include "sales_queries/basket/ServicoCestaPropCopiarProposta.h"

#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "sales_queries/basket/FormCestaProp.h"
#include "shell/Login.h"

#include <initializer_list>

namespace {

// The header's columns a copy takes over, stored values as they are (NULL stays NULL).
constexpr std::initializer_list<const char *> ColunasCopiadas = {
    "cbpropcadusuparcod", "cbpropcadhorario", "cbpropaltusuparcod", "cbpropalthorario",
    "cbpropacao",         "cbpropsta",        "cbpropdes",          "cbproplpcod",
    "cbpropcadcli",       "cbpropcliparcod",  "cbpropclinome",      "cbpropclicnpj",
    "cbpropcliuf",        "cbpropclimuncod",  "cbpropecliemail",    "cbpropclifone",
    "cbpropclicontato",   "cbpropplpgcod",    "cbproptccod",        "cbpropcadpro",
    "cbpropcbprocod",     "cbpropobs",        "cbpropvl",           "cbpropvlven",
    "cbpropobssep",       "cbpropdtprog"};

// Each name is used on both sides of the copy, so it must exist as a column of the item query in
// Executar and as a field of the screen's item dataset. The proposal code is left out because the
// copy sets it to 0.
constexpr std::initializer_list<const char *> ColunasItemCopiadas = {
    "cbpropiprocod", "prodes", "cbpropivl", "cbpropiqtde", "cbpropivlven", "estqtdedisp"};

} // namespace

// The code is taken here because Executar puts the header into insert mode, after which the screen
// no longer shows the source's code.
TServicoCestaPropCopiarProposta::TServicoCestaPropCopiarProposta(TFormCestaProp *tela)
    : tela_(tela)
    , proposta_(tela->QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger())
{
    // The copy is read from the database, so edits not yet saved would be missing from it.
    if (tela->QueryCBProp->EmEdicao())
        throw Exception(QStringLiteral("Necessário gravar dados antes de copiar proposta."));
    // Active is tested first, so IsEmpty is not asked of a closed dataset.
    if (!tela->QueryCBPropI->Active() || tela->QueryCBPropI->IsEmpty())
        throw Exception(QStringLiteral("Necessário buscar proposta de referência para copiar"));
}

void TServicoCestaPropCopiarProposta::Executar()
{
    // A separate query holds the source row, since Insert below moves the screen's dataset to a
    // blank record with nothing left to copy.
    TQuery origem(&dbvux());
    origem.SQL().SetText(QStringLiteral("select * from cbprop where cbpropcod = :0"));
    origem.Params()[0].SetAsInteger(proposta_);
    origem.Open();

    TQuery *cabecalho = tela_->QueryCBProp;
    cabecalho->Insert();
    cabecalho->FieldByName(QStringLiteral("cbpropcod")).SetAsInteger(0);
    for (const char *coluna : ColunasCopiadas) {
        const QString nome = QString::fromLatin1(coluna);
        cabecalho->FieldByName(nome).SetValue(origem.FieldByName(nome).Value());
    }
    auto inteiro = [cabecalho](const char *nome) {
        return cabecalho->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };

    // Every value bound; the price function gets 0 for a prospective client.
    TQuery itens(&dbvux());
    // The joins to uve and est drop items, but the price join is a left join: an item the price
    // function does not return stays, with a NULL value. Available stock is counted in whole
    // packagings: 75 free units with a multiple of 12 give trunc(6.25) = 6.
    itens.SQL().SetText(QStringLiteral(
        "select cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropipercdesc, cbpropivlven, "
        "prodes, round(fprvlven,2) as cbpropivl, "
        "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as "
        "estqtdedisp from cbpropi join pro on cbpropiprocod = procod join uve on procod = "
        "uveprocod and uvetipo='P' and uvedispven='S' join est on procod = estprocod and "
        "estempparcod = :0 left join f_preco(:1, :2, :3, :4, :5) as preco on procod = fprprocod "
        "and uvecod = fprembcod where cbpropicbpropcod = :6 order by prodes"));
    // Parameters are numbered in the order they appear.
    itens.Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    itens.Params()[1].SetAsInteger(inteiro("cbproplpcod"));
    itens.Params()[2].SetValue(RetornaFuncionarioUsuario());
    itens.Params()[3].SetAsInteger(inteiro("cbpropcliparcod"));
    itens.Params()[4].SetAsInteger(inteiro("cbpropplpgcod"));
    itens.Params()[5].SetAsInteger(inteiro("cbproptccod"));
    // This must be the source's code; the header on the screen already holds 0.
    itens.Params()[6].SetAsInteger(proposta_);
    itens.Open();

    TQuery *destino = tela_->QueryCBPropI;
    double total = 0;
    // Bound controls are detached while the lines are appended, so they do not follow each one.
    // First runs before they are attached again, which leaves them on the first line.
    destino->DisableControls();
    for (; !itens.Eof(); itens.Next()) {
        destino->Append();
        destino->FieldByName(QStringLiteral("cbpropicbpropcod")).SetAsInteger(0);
        for (const char *coluna : ColunasItemCopiadas) {
            const QString nome = QString::fromLatin1(coluna);
            destino->FieldByName(nome).SetValue(itens.FieldByName(nome).Value());
        }
        destino->Post();
        // The sum uses the new price with the source's quantity: 2 at 10.50 and 3 at 4.00 give
        // 33.00.
        total += itens.FieldByName(QStringLiteral("cbpropivl")).AsFloat() *
                 itens.FieldByName(QStringLiteral("cbpropiqtde")).AsFloat();
    }
    destino->First();
    destino->EnableControls();
    // Both totals were copied from the source with the other columns and are replaced here by the
    // repriced sum. The header stays in insert mode.
    cabecalho->FieldByName(QStringLiteral("cbpropvl")).SetAsFloat(total);
    cabecalho->FieldByName(QStringLiteral("cbpropvlven")).SetAsFloat(total);
}
