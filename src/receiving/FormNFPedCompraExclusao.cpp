// TFormNFPedCompra: "&Excluir" deletes the entry on screen and undoes its posting in one
// transaction, in the program's lock order — the order's row, the instalments of the entry's
// titles and their documents, the entry's row (status read again), the stock rows of the
// entry's and the order's products — then the checks again under those locks, the stock and
// last-entry data, the batches, the payables, the entry's rows (by its nfcod, so an excluded
// entry sharing its key keeps its own), and the order given back.
#include "receiving/FormNFPedCompra.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Edit.h"
#include "receiving/ServicoEntradaNF.h"
#include "receiving/ServicoExclusaoEntrada.h"
#include "receiving/TelasEntrada.h"
#include "receiving/TravasEntradaPedido.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <set>

namespace {

const QString TextoHistoricoLancamentoPedido =
    QStringLiteral("Nota Fiscal Lançada na Tela de Entrada de Nota com Pedido de Compra ");

// The entry's products, ascending.
std::vector<int> ProdutosNota(int nfcod)
{
    std::vector<int> produtos;
    auto q = AbreConsultaSQL(
        QStringLiteral("select distinct nfiprocod from nfi where nfinfcod = :0 order by 1"), nfcod);
    for (; !q->Eof(); q->Next())
        produtos.push_back(q->Fields(0).AsInteger());
    return produtos;
}

// The last cost-updating purchases of a product in a company, latest first (entry date, then
// code), each with its cost and quantity per base unit.
struct TEntradaCusto
{
    int Nfcod = 0;
    Variant Numero, Serie, Data;
    double Custo = 0, Quantidade = 0;
};

std::vector<TEntradaCusto> UltimasEntradasCusto(int produto, int empresa)
{
    auto q = AbreConsultaSQL(
        QStringLiteral("select nfcod, nfnum, nfserie, nfdlan, sum(nficre), sum(nfiqtde * "
                       "coalesce(nfipuvemult, 1)) from nf join nfi on nfinfcod = nfcod join opnf "
                       "on opnfcod = nfopnfcod where opnfnat = 'E' and opnftopnfcod <> 'AJ' and "
                       "opnfsta in ('GC', 'G') and nfsta <> 'EX' and nfipprocod = :0 and "
                       "nfempparcod = :1 and opnfcv = 'S' group by nfcod, nfnum, nfserie, nfdlan "
                       "order by nfdlan desc nulls last, nfcod desc limit 3"),
        VarArrayOf({produto, empresa}));
    std::vector<TEntradaCusto> entradas;
    for (; !q->Eof(); q->Next()) {
        TEntradaCusto e;
        e.Nfcod = q->Fields(0).AsInteger();
        e.Numero = q->Fields(1).Value();
        e.Serie = q->Fields(2).Value();
        e.Data = q->Fields(3).Value();
        e.Quantidade = q->Fields(5).AsFloat();
        e.Custo = e.Quantidade != 0 ? RoundTo(q->Fields(4).AsFloat() / e.Quantidade, -4) : 0;
        entradas.push_back(e);
    }
    return entradas;
}

} // namespace

// The available stock of every item (in base units) covers what the deletion takes back; the
// blocked quantities of the entry's products are recomputed first.
bool TFormNFPedCompra::ConfereEstoqueExclusao()
{
    const int nfcod =
        RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = :0 and "
                                       "nfserie = :1 and nfparcod = :2 and "
                                       "nfempparcod = :3 and nfsta is distinct "
                                       "from 'EX'"),
                        VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                                    CampoNF("nfparcod").Value(), CampoNF("nfempparcod").Value()}))
            .AsInteger();
    const int empresa = CampoNF("nfempparcod").AsInteger();
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0, cast(:1 as integer[]))"),
               VarArrayOf({Variant(empresa), ListaInteirosSQL(ProdutosNota(nfcod))}));
    try {
        TServicoEntradaNF::VerificaEstoqueParaExclusao(nfcod, empresa, opnf_);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormNFPedCompra::tbExcluirClick(QObject *)
{
    if (!QueryNF->Active() || QueryNF->IsEmpty() || Editando())
        return;
    if (entrada::ConfirmaExclusaoNota(CampoNF("nfsta").AsString().trimmed(),
                                      [this] { return ConfereEstoqueExclusao(); }))
        ExcluiNota();
}

void TFormNFPedCompra::ExcluiNota()
{
    if (CampoNF("nf_p_form").AsString() != QLatin1String("N")) {
        MostraMensagem(TServicoExclusaoEntrada::MensagemNotaPropria(), MENS_ADVERTENCIA);
        return;
    }
    const int empresa = CampoNF("nfempparcod").AsInteger();
    const int pedido = EditPed->Text().trimmed().toInt();
    try {
        TEscopoTransacao transacao(this);
        if (pedido != 0)
            AbreConsultaSQL(QStringLiteral("select 1 from pc where pccod = :0 and pcempparcod = "
                                           ":1 for update"),
                            VarArrayOf({pedido, empresa}));
        const Variant chave = VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                                          CampoNF("nfparcod").Value(), Variant(empresa)});
        const int nfcod =
            RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie = "
                                           ":1 and nfparcod = :2 and nfempparcod = :3 and nfsta "
                                           "is distinct from 'EX'"),
                            chave)
                .AsInteger();
        const bool financeiroAlterado = TServicoExclusaoEntrada::TravaFinanceiroNota(nfcod);
        auto nf = AbreConsultaSQL(
            QStringLiteral("select nfsta, nf_p_form from nf where nfcod = :0 for update"), nfcod);
        if (nf->Eof())
            throw Exception(QStringLiteral("Esta Nota Fiscal já foi excluída!"));
        const QString status = nf->Fields(0).AsString().trimmed();
        if (nf->Fields(1).AsString() != QLatin1String("N"))
            throw Exception(TServicoExclusaoEntrada::MensagemNotaPropria());
        std::set<int> conjunto;
        for (int p : ProdutosNota(nfcod))
            conjunto.insert(p);
        if (pedido != 0)
            for (int p : entrada::ProdutosPedido(pedido))
                conjunto.insert(p);
        const std::vector<int> produtos(conjunto.begin(), conjunto.end());
        if (!produtos.empty())
            TravaEstoqueProdutos(empresa, produtos);
        if (financeiroAlterado)
            throw Exception(TServicoExclusaoEntrada::MensagemFinanceiroAlterado());
        if (status != QLatin1String("NA"))
            TServicoEntradaNF::VerificaEstoqueParaExclusao(nfcod, empresa, opnf_);

        EstornaEstoque(nfcod, status);
        EstornaLotes(nfcod);
        TServicoExclusaoEntrada::TNotaExcluida nota;
        nota.Codigo = nfcod;
        nota.Empresa = empresa;
        // The titles (the entry's and its other documents'), their documents and split, and
        // the other documents.
        TServicoExclusaoEntrada::ExcluiContasPagarNota(nota);
        ExecutaSQL(QStringLiteral("delete from nfpg where nfpgnfcod = :0"), nfcod);
        // The status history has only the key columns: the rows from this entry's posting on.
        ExecutaSQL(QStringLiteral("delete from nfs where nfsnfnum = :0 and nfsnfserie = :1 and "
                                  "nfsnfparcod = :2 and nfsnfempparcod = :3 and nfsdhi >= "
                                  "coalesce((select max(nfsdhi) from nfs where nfsnfnum = :0 and "
                                  "nfsnfserie = :1 and nfsnfparcod = :2 and nfsnfempparcod = :3 "
                                  "and nfsobs = :4), '-infinity')"),
                   VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                               CampoNF("nfparcod").Value(), Variant(empresa),
                               TextoHistoricoLancamentoPedido}));
        // Items (and their batch rows) follow the header by its key.
        ExecutaSQL(QStringLiteral("delete from nf where nfcod = :0"), nfcod);
        if (pedido != 0)
            entrada::EstornaPedidoRecebido(empresa, pedido, Sessao.CodigoUsuario);
        if (!produtos.empty()) {
            const Variant lista = VarArrayOf({Variant(empresa), ListaInteirosSQL(produtos)});
            ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0, cast(:1 as integer[]))"), lista);
            ExecutaSQL(QStringLiteral("select f_corrige_res(:0, cast(:1 as integer[]))"), lista);
        }
        transacao.Confirmar();
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Ocorreu erro ao tentar excluir nota.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    for (TQuery *q : {QueryPC, QueryPCI})
        q->Close();
    QueryNF->Close();
    QueryNF->Open();
    QueryNFAfterScroll();
    EditPed->Clear();
}

// Each item's stock given back by the operation's status; with the cost flag the last entry
// and costs as they stand without it.
void TFormNFPedCompra::EstornaEstoque(int nfcod, const QString &statusNota)
{
    const int empresa = CampoNF("nfempparcod").AsInteger();
    const QString status = opnf_.Status;
    auto itens =
        AbreConsultaSQL(QStringLiteral("select nfipprocod, nfiqtde * coalesce(nfipuvemult, "
                                       "1) from nfi where nfinfcod = :0 order by nfiseq"),
                        nfcod);
    std::set<int> restaurados;
    for (; !itens->Eof(); itens->Next()) {
        const int produto = itens->Fields(0).AsInteger();
        const double q = RoundTo(itens->Fields(1).AsFloat(), -4);
        TServicoExclusaoEntrada::TAtualizacaoEstoque est;
        if (status == QLatin1String("C"))
            est.Soma("estqtdecont", -q);
        if (status == QLatin1String("G") || status == QLatin1String("GC")) {
            est.Soma("estqtde", -q);
            if (statusNota == QLatin1String("NA"))
                est.Soma("estqtdebloq", -q);
            if (status == QLatin1String("GC"))
                est.Soma("estqtdecont", -q);
        }
        // A product twice on the entry has its last entry restored once.
        if (opnf_.CalculaCusto && restaurados.insert(produto).second)
            MontaRestauracaoCusto(nfcod, produto, est);
        est.Sql += QStringLiteral(" where estprocod = :%1 and estempparcod = :%2")
                       .arg(est.Valores.size())
                       .arg(est.Valores.size() + 1);
        est.Valores << produto << empresa;
        ExecutaSQL(est.Sql, VarArrayOf(est.Valores));
    }
}

// The last three cost-updating entries of the product, the deleted one still among them: when
// it is the latest, the next one becomes the last entry again (its cost per base unit, the one
// after it the previous cost); when it is the second, only the previous cost changes.
void TFormNFPedCompra::MontaRestauracaoCusto(int nfcod, int produto,
                                             TServicoExclusaoEntrada::TAtualizacaoEstoque &est)
{
    const std::vector<TEntradaCusto> e =
        UltimasEntradasCusto(produto, CampoNF("nfempparcod").AsInteger());
    if (e.empty())
        return;
    if (e[0].Nfcod == nfcod) {
        if (e.size() < 2) {
            est.Atribui("estcre", 0.0);
            est.Atribui("estcustoant", 0.0);
            est.Atribui("est_uenfnum", Variant::Null());
            est.Atribui("est_uenfserie", Variant::Null());
            est.Atribui("estdue", Variant::Null());
            est.Atribui("estqtdeue", 0.0);
            return;
        }
        const TEntradaCusto &anterior = e[1];
        // A missing third entry repeats the one before it.
        const TEntradaCusto &antes = e.size() > 2 ? e[2] : e[1];
        est.Atribui("estcre", anterior.Custo);
        est.Atribui("estcustoant", antes.Custo);
        est.Atribui("est_uenfnum", anterior.Numero);
        est.Atribui("est_uenfserie", anterior.Serie);
        est.Atribui("estqtdeue", RoundTo(anterior.Quantidade, -4));
        est.Atribui("estdue", Variant(anterior.Data.AsDateTime().date()));
    } else if (e.size() > 1 && e[1].Nfcod == nfcod) {
        est.Atribui("estcustoant", e.size() > 2 ? e[2].Custo : 0.0);
    }
}

// The entry's batches reduced by what its rows brought (their stock moved out, the quantity
// entered taken back; never deleted), then its rows.
void TFormNFPedCompra::EstornaLotes(int nfcod)
{
    TServicoExclusaoEntrada::TNotaExcluida nota;
    nota.Codigo = nfcod;
    nota.Empresa = CampoNF("nfempparcod").AsInteger();
    nota.Numero = CampoNF("nfnum").AsInteger();
    nota.Opnf = opnf_;
    TServicoExclusaoEntrada::EstornaLotesNota(nota, Sessao.CodigoUsuario, Caption());
    ExecutaSQL(QStringLiteral("update lote set ltqtdeentrada = coalesce(ltqtdeentrada, 0) - r.q "
                              "from (select nfilotelotecod as id, sum(cast(nfiltqtde as numeric) "
                              "* cast(coalesce(nfiltuvemult, 1) as numeric)) as q from nfilote "
                              "where nfilotenfcod = :0 group by nfilotelotecod) r where lotecod = "
                              "r.id"),
               nfcod);
    ExecutaSQL(QStringLiteral("delete from nfilote where nfilotenfcod = :0"), nfcod);
}
