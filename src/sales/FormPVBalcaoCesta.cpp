/*
 * Adds a ready-made basket of products to the counter order. The click handler checks the header,
 * makes sure the item dataset is open and hands the basket dialog a target object that works
 * directly on the screen's queries and weight total. The target prices the basket with one query
 * and keeps the rows in memory by product and packaging. When a line is completed, its costs,
 * promotion, sequence and time come from what pricing stored, so pricing has to run first. The
 * final write goes through the screen's own partial header save.
 */
#include "sales/FormPVBalcao.h"
#include "sales/FormPVLinhas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "sales/FormAddCesta.h"
#include "sales/ParecerDesconto.h"
#include "sales/RotinasItensPV.h"

#include <QDateTime>

#include <map>
#include <utility>
#include <vector>

// The counter order as the target of "Incluir Cesta": its lines and header under the A names,
// its running weight, the basket its lines carry, its price of a typed line (f_preco's sale
// price for the client's book, seller, client, plan and collection type) and its write of the
// lines (every column a typed line carries, then the order written at once).

using namespace LinhasPV;

namespace {

struct TPrecoCestaBalcao
{
    double Preco = 0;
    int Promocao = 0;
    double PercDesconto = 0;
    QString Embalagem;
    double CustoCompra = 0;
    double CustoReal = 0;
};

// Holds a reference to the screen and lets the base class work on its queries and its PesoTotal,
// so it must not outlive the form. The prices, the next sequence and the time are kept here
// between the pricing and the completion of the lines.
class TAlvoCestaBalcao : public TAlvoCestaPedidoPV
{
public:
    explicit TAlvoCestaBalcao(TFormPVBalcao &tela)
        : TAlvoCestaPedidoPV(
              *tela.QueryPV, *tela.QueryPVI, tela.PesoTotal,
              [&tela](double peso) { tela.EditPesoTotal->SetText(F("#,##0.000", peso)); })
        , tela_(tela)
    {
    }
    void PrecificaItensCesta(QList<TItemCestaPreco> &itens) override;
    void CompletaItemCesta(TDataSet &itens) override;
    void GravaItensCesta() override { tela_.GravaCabecalhoParcial(); }

private:
    TFormPVBalcao &tela_;
    std::map<std::pair<int, int>, TPrecoCestaBalcao> precos_;
    int proximaSequencia_ = 1;
    QDateTime horario_;
};

void TAlvoCestaBalcao::PrecificaItensCesta(QList<TItemCestaPreco> &itens)
{
    auto codigo = [this](const char *c) { return CodigoPedido(c); };
    const int empresa = codigo("pvempparcod");
    std::vector<int> produtos;
    for (const TItemCestaPreco &i : itens)
        produtos.push_back(i.Produto);
    // One statement prices the whole basket, with the product codes sent as a single integer
    // array. A product can come back once per packaging, which is why the packaging is part of the
    // key below. The left join on est keeps a priced product that has no stock row in the company;
    // its costs are then null.
    auto linhas = AbreConsultaSQL(
        QStringLiteral(
            "select fprprocod, fprembcod, round(fprvlven,2) as vlven, fprpromcod, fprpercdesc, "
            "uvedes, estcustocompra, estcustoreal from f_preco(f_livro_do_cliente(cast(:0 as "
            "integer), cast(:1 as integer)), cast(:2 as integer), cast(:0 as integer), cast(:3 "
            "as integer), cast(:4 as integer), null, null) join uve_base on uvecod = fprembcod "
            "left join est on estprocod = fprprocod and estempparcod = :1 where fprprocod = "
            "any(cast(:5 as integer[]))"),
        VarArrayOf({codigo("pvcliparcod"), empresa, codigo("pvrcaparcod"), codigo("pvplpgcod"),
                    codigo("pvtccod"), ListaInteirosSQL(produtos)}));
    // Emptied first so that a second pricing with the same target does not find prices of the
    // first one.
    precos_.clear();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        auto v = [&linhas](const char *c) -> TField & {
            return linhas->FieldByName(QString::fromLatin1(c));
        };
        TPrecoCestaBalcao p;
        p.Preco = v("vlven").AsFloat();
        p.Promocao = v("fprpromcod").AsInteger();
        p.PercDesconto = v("fprpercdesc").AsFloat();
        p.Embalagem = v("uvedes").AsString();
        p.CustoCompra = v("estcustocompra").AsFloat();
        p.CustoReal = v("estcustoreal").AsFloat();
        precos_[{v("fprprocod").AsInteger(), v("fprembcod").AsInteger()}] = p;
    }
    for (TItemCestaPreco &i : itens) {
        const auto p = precos_.find({i.Produto, i.Embalagem});
        // A missing row and a price of zero count the same: the item is marked as having no price
        // and its Preco is left as it came in.
        i.TemPreco = p != precos_.end() && p->second.Preco > 0;
        if (i.TemPreco)
            i.Preco = p->second.Preco;
    }
    // The highest sequence and the server's time are read together, so the lines of one basket
    // share a single timestamp and are numbered from one starting point.
    TCommandBatch leitura(dbvux());
    const int iMaior = leitura.Add(
        QStringLiteral("select max(pviseq) from pvi where pvipvempparcod = :0 and pvipvcod = :1"),
        VarArrayOf({empresa, codigo("pvcod")}));
    const int iAgora = leitura.Add(QStringLiteral("select now()"));
    leitura.Read();
    horario_ = Lido(leitura, iAgora).AsDateTime();
    proximaSequencia_ = ProximaSequenciaCesta(Lido(leitura, iMaior).AsInteger());
}

void TAlvoCestaBalcao::CompletaItemCesta(TDataSet &itens)
{
    auto pvi = [&itens](const char *c) -> TField & {
        return itens.FieldByName(QString::fromLatin1(c));
    };
    // A pair that was not priced gets an empty entry here, which gives zero costs, no promotion
    // and a blank packaging description. The price itself is taken from the line, not from this
    // entry.
    const TPrecoCestaBalcao p =
        precos_[{pvi("pviprocod").AsInteger(), pvi("pviuvecod").AsInteger()}];
    const double qtde = pvi("pviqtde").AsFloat();
    const double venda = pvi("pvivlven").AsFloat();
    // Only a line without a number takes the next one; a line that already has its sequence keeps
    // it.
    if (pvi("pviseq").AsInteger() < 1)
        pvi("pviseq").SetAsInteger(proximaSequencia_++);
    pvi("pvipvempparcod")
        .SetAsInteger(tela_.QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    pvi("pvipvcod").SetAsInteger(tela_.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    pvi("pvicanal").SetAsString(QStringLiteral("BL"));
    pvi("pvicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    pvi("pvicadhorario").SetAsDateTime(horario_);
    pvi("pviuvedes").SetAsString(p.Embalagem);
    for (const char *q : {"pviqtdeate", "pviqtdeatecar"})
        pvi(q).SetAsFloat(qtde);
    // Table price and sale price are both set to the sale price, so the line shows no discount and
    // no debit or credit. At 10.00 for both, the grid's calculation gives (10 - 10) / 10 = 0%.
    DefinePreco(pvi("pvivltab"), venda);
    DefinePreco(pvi("pvivlven"), venda);
    DefineMoeda(pvi("pvivltotal"), qtde * venda);
    pvi("pvicustocompra").SetAsFloat(p.CustoCompra);
    pvi("pvicustoreal").SetAsFloat(p.CustoReal);
    pvi("pvipromcod").SetAsInteger(p.Promocao);
    // No quantity band and no discount request stand behind a basket line, so both codes are
    // written as 0.
    pvi("pvidescqtdecod").SetAsInteger(0);
    pvi("pvidescflex").SetAsFloat(p.PercDesconto);
    pvi("descpvcod").SetAsInteger(0);
}

} // namespace

void TFormPVBalcao::sbCestaClick(QObject *)
{
    if (!Editando())
        return;
    try {
        ValidaCabecalho();
    } catch (const TExcecaoDataSet &e) {
        // The header is on the first page, so that page is shown before the refusal is reported.
        PageControl1->SetActivePageIndex(0);
        MostraExcecaoDataSet(e, PageControl1);
        return;
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // The target takes the item dataset by reference and the basket's lines go into it, so it has
    // to be open before the dialog starts.
    if (!QueryPVI->Active())
        AbreItens();
    TAlvoCestaBalcao alvo(*this);
    TFrmAddCesta::Mostra(alvo);
}
