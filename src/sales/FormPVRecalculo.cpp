#include "sales/FormPV.h"
#include "sales/FormPVLinhas.h"

#include "sales/RegrasCabecalhoPV.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Edit.h"

#include <initializer_list>
#include <vector>

// Repricing every item of the order for its client, seller, plan and collection type.
//
// The book is read once; then one statement per item, all sent in one pipelined batch, gives
// the item's price row of f_preco and the ST of f_retornar_st on the value the item will have
// (the item keeps its discount ratio, so that value follows from the new table price). The
// items and the header are then written in one transaction; when anything fails the screen
// shows what it showed before.

namespace {

enum ColunaRecalculo {
    ColVlTab = 0,
    ColIndiceIPI = 8,
    ColVlST = 9,
};

// The values the repricing changes, to put back when it fails.
struct TValoresItem
{
    Variant tab, ven, total, st, ipi;
};

} // namespace

void TFormPV::RecalcularPrecosItens()
{
    if (!QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    auto campo = [this](const char *nome) -> TField & {
        return QueryPV->FieldByName(QString::fromLatin1(nome));
    };
    const int empresa = campo("pvempparcod").AsInteger();
    const int cliente = campo("pvcliparcod").AsInteger();
    const int livro = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                                      VarArrayOf({cliente, empresa}))
                          .AsInteger();

    // The items in grid order, with the ratio each keeps.
    struct TItem
    {
        int linha;
        int produto;
        double qtde, qtdeAte, fator;
        TValoresItem antes;
    };
    std::vector<TItem> itens;
    TCommandBatch precos(dbvux());
    const bool pendentesAntes = QueryPVI->UpdatesPending();
    QueryPVI->DisableControls();
    const TBookmark posicao = QueryPVI->Bookmark();
    for (QueryPVI->First(); !QueryPVI->Eof(); QueryPVI->Next()) {
        auto item = [this](const char *nome) -> TField & {
            return QueryPVI->FieldByName(QString::fromLatin1(nome));
        };
        const double t0 = item("pvivltab").AsFloat();
        const double v0 = item("pvivlven").AsFloat();
        // An item without a previous table price has no ratio to keep: it takes the new table
        // price as its sale price.
        const double fator = t0 != 0 ? 1 - (t0 - v0) / t0 : 1;
        const int produto = item("pviprocod").AsInteger();
        itens.push_back(
            {QueryPVI->RecNo(),
             produto,
             item("pviqtde").AsFloat(),
             item("pviqtdeate").AsFloat(),
             fator,
             {item("pvivltab").Value(), item("pvivlven").Value(), item("pvivltotal").Value(),
              item("pvivlst").Value(), item("pvivlipi").Value()}});
        precos.Add(SQLPrecoItemRecalculo(),
                   VarArrayOf({livro, campo("pvrcaparcod").AsInteger(), cliente,
                               campo("pvplpgcod").AsInteger(), campo("pvtccod").AsInteger(),
                               QString::number(produto), empresa, produto,
                               item("pviqtde").AsFloat(), fator, item("pviuvecod").AsInteger()}));
    }
    // What the item rows' before-post reads (the server's time, each product's flexible-balance
    // flag) travels with the prices: posting the repriced rows reads nothing more.
    QList<int> produtos;
    for (const TItem &it : itens)
        produtos << it.produto;
    const int iGravacao = AdicionaLeituraGravacaoItens(precos, produtos);
    try {
        precos.Read();
    } catch (...) {
        QueryPVI->GotoBookmark(posicao);
        QueryPVI->EnableControls();
        throw;
    }
    LeituraItem = ConcluiLeituraGravacaoItens(precos, iGravacao);

    // The screen as it was, for a failure.
    const Variant cabecalhoAntes[4] = {campo("pvvldesc").Value(), campo("pvvltotal").Value(),
                                       campo("pvvltotalate").Value(),
                                       campo("pvvltotalatecar").Value()};
    TEdit *const exibidos[] = {EditValorTabela, EditSubTotal,      EditVlST,          EditVlIPI,
                               EditVlTotal,     EditTotalPercDesc, EditFlexDisponivel};
    QStringList textosAntes;
    for (TEdit *e : exibidos)
        textosAntes << e->Text();

    try {
        for (int i = 0; i < int(itens.size()); ++i) {
            const TItem &it = itens[size_t(i)];
            QueryPVI->SetRecNo(it.linha);
            // Each value as its column keeps it (four decimals, the total two), so that what the
            // screen holds is what the database holds.
            const double t1 = precos.Value(i, ColVlTab).AsFloat();
            const double vlven = SimpleRoundTo(t1 * it.fator, -4);
            QueryPVI->Edit();
            QueryPVI->FieldByName(QStringLiteral("pvivltab")).SetAsFloat(t1);
            LinhasPV::DefinePreco(QueryPVI->FieldByName(QStringLiteral("pvivlven")), vlven);
            LinhasPV::DefineMoeda(QueryPVI->FieldByName(QStringLiteral("pvivltotal")),
                                  it.qtde * vlven);
            LinhasPV::DefinePreco(QueryPVI->FieldByName(QStringLiteral("pvivlst")),
                                  precos.Value(i, ColVlST).AsFloat());
            QueryPVI->FieldByName(QStringLiteral("pvivlipi"))
                .SetAsFloat(
                    ArredondaDuasCasas(it.qtde * vlven * precos.Value(i, ColIndiceIPI).AsFloat()));
            QueryPVI->Post();
        }
        QueryPVI->GotoBookmark(posicao);
        QueryPVI->EnableControls();

        if (QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        // The strip and the order's values from the repriced rows; the attended values carry
        // the freight, as the order's total does.
        RecalcularTotaisPedido();
        const double frete = campo("pvvlfrete").AsFloat();
        for (const char *atendido : {"pvvltotalate", "pvvltotalatecar"})
            LinhasPV::DefineMoeda(campo(atendido), campo(atendido).AsFloat() + frete);
        // The total shown counts the freight too, as after a line is written.
        MostraTotalPedido();
        MostraSaldoFlexivel();
        GravarCabecalhoEItens();
    } catch (...) {
        // Nothing was written: the items and the header show their values again.
        if (QueryPVI->State() != dsBrowse)
            QueryPVI->Cancel();
        if (!pendentesAntes) {
            QueryPVI->CancelUpdates();
        } else {
            for (const TItem &it : itens) {
                QueryPVI->SetRecNo(it.linha);
                QueryPVI->Edit();
                int c = 0;
                for (const char *nome :
                     {"pvivltab", "pvivlven", "pvivltotal", "pvivlst", "pvivlipi"}) {
                    const Variant *valores[] = {&it.antes.tab, &it.antes.ven, &it.antes.total,
                                                &it.antes.st, &it.antes.ipi};
                    QueryPVI->FieldByName(QString::fromLatin1(nome)).SetValue(*valores[c++]);
                }
                QueryPVI->Post();
            }
        }
        if (QueryPVI->BookmarkValid(posicao))
            QueryPVI->GotoBookmark(posicao);
        if (QueryPVI->ControlsDisabled())
            QueryPVI->EnableControls();
        if (QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        int c = 0;
        for (const char *nome : {"pvvldesc", "pvvltotal", "pvvltotalate", "pvvltotalatecar"})
            campo(nome).SetValue(cabecalhoAntes[c++]);
        for (int i = 0; i < textosAntes.size(); ++i)
            exibidos[i]->SetText(textosAntes[i]);
        MostraSaldoFlexivel();
        LeituraItem.Valida = false;
        throw;
    }
    LeituraItem.Valida = false;
}
