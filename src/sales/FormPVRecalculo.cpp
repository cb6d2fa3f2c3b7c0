#include "sales/FormPV.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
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

// One statement per item (parameters numbered in the order they first appear): :0 book,
// :1 seller, :2 client, :3 plan, :4 collection type, :5 the product as text (f_preco's search
// text), :6 company, :7 product, :8 quantity, :9 the ratio of sale to table price the item
// keeps, :10 packaging.
const char *const SQLPrecoItem =
    "select round(p.fprvltab,2), p.fprpercdesctab, round(p.fprvlven,2), p.fprpercdesc, "
    "p.fprpercaumtab, p.fprpromcod, p.fprmens, p.fprindicest, p.fprindiceipi, st.frrstvlst "
    "from f_preco(:0,:1,:2,:3,:4,:5,null) p "
    "left join lateral f_retornar_st(:6, :0, :7, round(cast(cast(:8 as float8) * "
    "(cast(round(p.fprvltab,2) as float8) * cast(:9 as float8)) as numeric), 4), "
    "round(cast(:8 as numeric), 4)) st on true "
    "where p.fprprocod = :7 and p.fprembcod = :10";

enum ColunaPreco {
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
             item("pviqtde").AsFloat(),
             item("pviqtdeate").AsFloat(),
             fator,
             {item("pvivltab").Value(), item("pvivlven").Value(), item("pvivltotal").Value(),
              item("pvivlst").Value(), item("pvivlipi").Value()}});
        precos.Add(QString::fromLatin1(SQLPrecoItem),
                   VarArrayOf({livro, campo("pvrcaparcod").AsInteger(), cliente,
                               campo("pvplpgcod").AsInteger(), campo("pvtccod").AsInteger(),
                               QString::number(produto), empresa, produto,
                               item("pviqtde").AsFloat(), fator, item("pviuvecod").AsInteger()}));
    }
    try {
        precos.Read();
    } catch (...) {
        QueryPVI->GotoBookmark(posicao);
        QueryPVI->EnableControls();
        throw;
    }

    // The screen as it was, for a failure.
    const Variant cabecalhoAntes[4] = {campo("pvvldesc").Value(), campo("pvvltotal").Value(),
                                       campo("pvvltotalate").Value(),
                                       campo("pvvltotalatecar").Value()};
    TEdit *const exibidos[] = {EditVlTabela, EditSubTotal, EditTotal, EditPercDesc,
                               EditSaldoDisponivel};
    QStringList textosAntes;
    for (TEdit *e : exibidos)
        textosAntes << e->Text();

    double tabela = 0, vendido = 0, atendido = 0, st = 0, ipi = 0;
    try {
        for (int i = 0; i < int(itens.size()); ++i) {
            const TItem &it = itens[size_t(i)];
            QueryPVI->SetRecNo(it.linha);
            const double t1 = precos.Value(i, ColVlTab).AsFloat();
            const double vlven = t1 * it.fator;
            const double total = it.qtde * vlven;
            const double vlst = precos.Value(i, ColVlST).AsFloat();
            const double vlipi =
                ArredondaDuasCasas(it.qtde * vlven * precos.Value(i, ColIndiceIPI).AsFloat());
            QueryPVI->Edit();
            QueryPVI->FieldByName(QStringLiteral("pvivltab")).SetAsFloat(t1);
            QueryPVI->FieldByName(QStringLiteral("pvivlven")).SetAsFloat(vlven);
            QueryPVI->FieldByName(QStringLiteral("pvivltotal")).SetAsFloat(total);
            QueryPVI->FieldByName(QStringLiteral("pvivlst")).SetAsFloat(vlst);
            QueryPVI->FieldByName(QStringLiteral("pvivlipi")).SetAsFloat(vlipi);
            QueryPVI->Post();
            tabela += it.qtde * t1;
            vendido += total;
            atendido += it.qtdeAte * vlven;
            st += vlst;
            ipi += vlipi;
        }
        QueryPVI->GotoBookmark(posicao);
        QueryPVI->EnableControls();

        if (QueryPV->State() == dsBrowse)
            QueryPV->Edit();
        const double frete = campo("pvvlfrete").AsFloat();
        const double desconto = tabela - vendido;
        campo("pvvldesc").SetAsFloat(desconto);
        campo("pvvltotal").SetAsFloat(tabela - desconto + frete);
        campo("pvvltotalate").SetAsFloat(atendido + frete);
        campo("pvvltotalatecar").SetAsFloat(atendido + frete);
        const QString mascara = QStringLiteral("#,##0.00");
        EditVlTabela->SetText(FormatFloat(mascara, tabela));
        EditSubTotal->SetText(FormatFloat(mascara, tabela - desconto));
        EditTotal->SetText(
            FormatFloat(mascara, ipi + st + atendido + campo("pvvlseguro").AsFloat()));
        EditPercDesc->SetText(tabela > 0 ? FormatFloat(mascara, desconto / tabela * 100)
                                         : QString());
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
        throw;
    }
}
