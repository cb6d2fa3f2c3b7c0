/*
 * Adds a basket's lines to the order open on the screen. sbCestaClick checks the header and opens
 * the dialog over a TAlvoCestaPV, whose overrides price the items, fill each new row of the item
 * dataset and write the order. Pricing has to come first: it fills the price map and the next
 * sequence that completing a row reads, and it leaves in LeituraItem the reads made for the write.
 * The write ends by marking those reads invalid, whether it succeeds or fails.
 */
#include "sales/FormPV.h"
#include "sales/FormPVLinhas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"
#include "sales/FormAddCesta.h"
#include "sales/ParecerDesconto.h"
#include "sales/RotinasItensPV.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// The desk order as the target of "Incluir Cesta": its lines and header under the A names, its
// running weight, the basket its lines carry, its price of a typed line (f_preco's sale price
// for the order's book, seller, client, plan and collection type) and its write of a line
// (every column a typed line carries, then the order written at once).

using namespace LinhasPV;

namespace {

// A basket line's price row and what a typed line of it carries besides.
struct TPrecoCestaPV
{
    double Preco = 0;
    int Promocao = 0;
    double PercDesconto = 0;
    double IndiceIPI = 0;
    QString Embalagem;
    double DivUnit = 0;
    double MetroCubico = 0;
    QString Descricao;
    QString Referencia;
    QString Marca;
    double CustoCompra = 0;
    // The price query does not bring this one: it stays zero until PrecificaItensCesta has read
    // its batch.
    double VlST = 0;
};

class TAlvoCestaPV : public TAlvoCestaPedidoPV
{
public:
    // The desk counts its lines itself (the totals strip).
    explicit TAlvoCestaPV(TFormPV &tela)
        : TAlvoCestaPedidoPV(*tela.QueryPV, *tela.QueryPVI, tela.PesoTotal,
                             [&tela](double peso) {
                                 tela.StatusBar1->Panels()[2].SetText(
                                     QStringLiteral("PESO TOTAL: ") + F("#,##0.000", peso));
                             })
        , tela_(tela)
    {
    }
    void PrecificaItensCesta(QList<TItemCestaPreco> &itens) override;
    void CompletaItemCesta(TDataSet &itens) override;
    void GravaItensCesta() override;

private:
    TFormPV &tela_;
    // By product and packaging: the price rows of the lines the dialog prices.
    std::map<std::pair<int, int>, TPrecoCestaPV> precos_;
    // Number of the next line to complete. PrecificaItensCesta sets it and CompletaItemCesta
    // advances it by one for each row, so pricing again restarts it from a fresh read.
    int proximaSequencia_ = 1;
};

void TAlvoCestaPV::PrecificaItensCesta(QList<TItemCestaPreco> &itens)
{
    auto codigo = [this](const char *c) { return CodigoPedido(c); };
    const int empresa = codigo("pvempparcod");
    std::vector<int> produtos;
    for (const TItemCestaPreco &i : itens)
        produtos.push_back(i.Produto);
    // The function's rows are cut down to the basket's products, not to its packagings, so a
    // product can bring several rows. The left joins keep a product with no brand or no stock row
    // for this company; a packaging absent from uve_base drops its row.
    auto linhas = AbreConsultaSQL(
        QStringLiteral(
            "select fprprocod, fprembcod, round(fprvlven,2) as vlven, fprpromcod, fprpercdesc, "
            "fprindiceipi, uvedes, uvedivunit, coalesce(uvepesobruto,0) as peso, "
            "coalesce(uvealtura,0)*coalesce(uvelargura,0)*coalesce(uveprofundidade,0) as m3, "
            "prodes, proref, marcasdes, estcustocompra from f_preco(cast(:0 as integer),"
            "cast(:1 as integer),cast(:2 as integer),cast(:3 as integer),cast(:4 as integer),"
            "null,null) join pro on procod = fprprocod join uve_base on uvecod = fprembcod left "
            "join marcas on marcascod = promarcascod left join est on estprocod = fprprocod and "
            "estempparcod = :5 where fprprocod = any(cast(:6 as integer[]))"),
        VarArrayOf({tela_.LivroPreco, codigo("pvrcaparcod"), codigo("pvcliparcod"),
                    codigo("pvplpgcod"), codigo("pvtccod"), empresa, ListaInteirosSQL(produtos)}));
    // Prices of an earlier call must not stand in for an item that has none now.
    precos_.clear();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        auto v = [&linhas](const char *c) -> TField & {
            return linhas->FieldByName(QString::fromLatin1(c));
        };
        const int embalagem = v("fprembcod").AsInteger();
        TPrecoCestaPV p;
        p.Preco = v("vlven").AsFloat();
        p.Promocao = v("fprpromcod").AsInteger();
        p.PercDesconto = v("fprpercdesc").AsFloat();
        p.IndiceIPI = v("fprindiceipi").AsFloat();
        p.Embalagem = v("uvedes").AsString();
        p.DivUnit = v("uvedivunit").AsFloat();
        p.MetroCubico = v("m3").AsFloat();
        p.Descricao = v("prodes").AsString();
        p.Referencia = v("proref").AsString();
        p.Marca = v("marcasdes").AsString();
        p.CustoCompra = v("estcustocompra").AsFloat();
        precos_[{v("fprprocod").AsInteger(), embalagem}] = p;
        tela_.PesoEmbalagem.insert(embalagem, v("peso").AsFloat());
    }

    // Each priced line's ST, the next sequence and what the lines' before-post reads: one trip.
    TCommandBatch leitura(dbvux());
    // Runs parallel to itens, because an unpriced item adds nothing to the batch. With the second
    // of three items unpriced, the list holds a position, -1 and a position, and the loop after
    // the read skips the -1.
    QList<int> indicesST;
    QList<int> comPreco;
    for (TItemCestaPreco &i : itens) {
        const auto p = precos_.find({i.Produto, i.Embalagem});
        i.TemPreco = p != precos_.end() && p->second.Preco > 0;
        if (!i.TemPreco) {
            indicesST << -1;
            continue;
        }
        i.Preco = p->second.Preco;
        comPreco << i.Produto;
        indicesST << leitura.Add(
            SQLSTLinha, ParametrosSTLinha(empresa, tela_.LivroPreco, i.Produto, i.Qtde, i.Preco));
    }
    // Null comes back when the order has no stored line yet; ProximaSequenciaCesta turns the value
    // read into the first number to hand out.
    const int iMaior = leitura.Add(
        QStringLiteral("select max(pviseq) from pvi where pvipvempparcod = :0 and pvipvcod = :1"),
        VarArrayOf({empresa, codigo("pvcod")}));
    const int iGravacao = tela_.AdicionaLeituraGravacaoItens(leitura, comPreco);
    leitura.Read();
    for (int k = 0; k < itens.size(); ++k)
        if (indicesST[k] >= 0)
            precos_[{itens[k].Produto, itens[k].Embalagem}].VlST =
                Lido(leitura, indicesST[k]).AsFloat();
    tela_.LeituraItem = tela_.ConcluiLeituraGravacaoItens(leitura, iGravacao);
    proximaSequencia_ = ProximaSequenciaCesta(Lido(leitura, iMaior).AsInteger());
}

void TAlvoCestaPV::CompletaItemCesta(TDataSet &itens)
{
    auto pvi = [&itens](const char *c) -> TField & {
        return itens.FieldByName(QString::fromLatin1(c));
    };
    // A pair that was not priced would get an empty entry here, with its price data at zero,
    // rather than an error.
    const TPrecoCestaPV p = precos_[{pvi("pviprocod").AsInteger(), pvi("pviuvecod").AsInteger()}];
    const double qtde = pvi("pviqtde").AsFloat();
    const double venda = pvi("pvivlven").AsFloat();
    pvi("pviseq").SetAsInteger(proximaSequencia_++);
    pvi("pvipvempparcod")
        .SetAsInteger(tela_.QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger());
    pvi("pvipvcod").SetAsInteger(tela_.QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger());
    pvi("pviuvedes").SetAsString(p.Embalagem);
    for (const char *q : {"pviqtdeate", "pviqtdeatecar"})
        pvi(q).SetAsFloat(qtde);
    // venda was read before these writes, so table price and sale price both start from the price
    // the row came with.
    DefinePreco(pvi("pvivltab"), venda);
    DefinePreco(pvi("pvivlven"), venda);
    DefineMoeda(pvi("pvivltotal"), qtde * venda);
    DefinePreco(pvi("pvivlst"), p.VlST);
    // IndiceIPI is applied as a fraction: 3 units at 10.50 with an index of 0.10 give a line total
    // of 31.50 and an IPI of 3.15.
    DefinePreco(pvi("pvivlipi"), ArredondaDuasCasas(qtde * venda * p.IndiceIPI));
    DefinePreco(pvi("pvicustocompra"), p.CustoCompra);
    pvi("pvimetrocubico").SetAsFloat(p.MetroCubico * qtde);
    pvi("pvipromcod").SetAsInteger(p.Promocao);
    pvi("pvidescqtdecod").SetAsInteger(0);
    pvi("pvidescflex").SetAsFloat(p.PercDesconto);
    pvi("descpvcod").SetAsInteger(0);
    pvi("ultrapassaEstoqueDisponivel").SetAsString(QStringLiteral("N"));
    pvi("uvedivunit").SetAsFloat(p.DivUnit);
    pvi("prodes").SetAsString(p.Descricao);
    pvi("proref").SetAsString(p.Referencia);
    pvi("marcasdes").SetAsString(p.Marca);
}

void TAlvoCestaPV::GravaItensCesta()
{
    try {
        // Totals come before the write so that the header goes out with the new lines counted.
        tela_.RecalcularTotaisPedido();
        tela_.AtualizarTotalPedido();
        tela_.EditQtdeItens->SetText(QString::number(tela_.QueryPVI->RecordCount()));
        tela_.GravarCabecalhoEItens();
    } catch (...) {
        // The reads belong to this one write; a later one must not reuse them, so the flag is
        // dropped here and after a success alike.
        tela_.LeituraItem.Valida = false;
        // A failed write leaves the header posted with its changes pending: still in edit.
        if (tela_.QueryPV->State() == dsBrowse)
            tela_.QueryPV->Edit();
        throw;
    }
    tela_.LeituraItem.Valida = false;
}

} // namespace

void TFormPV::sbCestaClick(QObject *)
{
    if (!Editando())
        return;
    try {
        // The price query takes seller, client, plan and collection type from the header, so an
        // incomplete header stops here, with the first page shown for the message.
        ValidarCabecalho();
    } catch (const TExcecaoDataSet &e) {
        PageControl1->SetActivePageIndex(0);
        MostraExcecaoDataSet(e, PageControl1);
        return;
    }
    if (!QueryPVI->Active())
        QueryPVI->Open();
    TAlvoCestaPV alvo(*this);
    // The target is a local that holds a reference to the form, so nothing may keep it after
    // Mostra returns.
    TFrmAddCesta::Mostra(alvo);
}
