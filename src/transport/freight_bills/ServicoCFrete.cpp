/*
 * Stores and deletes freight bills with what depends on them: the payable and its documents, the
 * link to the invoices and the freight share in item costs. Verificar just reads and returns the
 * first refusal; Gravar does not call it. Gravar and Excluir each run in one transaction scope and
 * lock in the same order: bill, payable documents, invoices, stock. Gravar then undoes the old
 * apportionment, writes the row, replaces the payable if needed, links the invoices and apportions
 * anew. Payables are found by TChaveConta, not by the bill's id, so the stored identity is read
 * before it is overwritten.
 */
#include "transport/freight_bills/ServicoCFrete.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "finance/receivables/DMCPR.h"
#include "finance/receivables/DMCprpg.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "sales/ParecerDesconto.h"
#include "sales/TravaEstoque.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Writes the codes as a PostgreSQL array literal, {3,7,12}, so that a list of any length fits one
// parameter. An empty list gives {}, which "= any" matches with no row.
QString Lista(const QList<int> &codigos)
{
    QStringList lista;
    for (const int c : codigos)
        lista << QString::number(c);
    return u'{' + lista.join(u',') + u'}';
}

// Collects the first column of the result in the query's order, so callers that need an order put
// it in their SQL.
QList<int> Inteiros(const QString &sql, const Variant &parametros)
{
    QList<int> lista;
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(sql, parametros);
    for (q->First(); !q->Eof(); q->Next())
        lista << q->Fields(0).AsInteger();
    return lista;
}

// The comparison is exact; Verificar passes the model already cut to its first two characters.
bool Modelo57ou67(const QString &modelo)
{
    return modelo == QLatin1String("57") || modelo == QLatin1String("67");
}

QString LinhasIdentificacao(const TConhecimentoFrete &c)
{
    return QStringLiteral("\r\nConhecimento: ") +
           c.Valor(QStringLiteral("cfrete_conhecimento")).AsString() + QStringLiteral("\r\n") +
           QStringLiteral("       Série: ") + c.Valor(QStringLiteral("cfrete_serie")).AsString() +
           QStringLiteral("\r\n") + QStringLiteral("  Fornecedor: ") +
           c.Valor(QStringLiteral("cfrete_fornecedor_cod")).AsString() + QStringLiteral("\r\n");
}

// The identity of a bill's payables: number, series and carrier in its company.
struct TChaveConta
{
    Variant Numero, Serie, Fornecedor;
    int Empresa = 0;
    // Number and series are compared as text, so a number held as an integer by the query and as
    // text by the caller still match. Series "1" and "01" are different identities.
    bool operator==(const TChaveConta &o) const
    {
        return Numero.AsString() == o.Numero.AsString() && Serie.AsString() == o.Serie.AsString() &&
               Fornecedor.AsInteger() == o.Fornecedor.AsInteger() && Empresa == o.Empresa;
    }
};

TChaveConta ChaveDe(const TConhecimentoFrete &c)
{
    return {c.Valor(QStringLiteral("cfrete_conhecimento")), c.Valor(QStringLiteral("cfrete_serie")),
            c.Valor(QStringLiteral("cfrete_fornecedor_cod")),
            c.Valor(QStringLiteral("cfrete_empparcod")).AsInteger()};
}

// GerarFinanceiro writes 'CT' in cprmodg; the filter keeps payables of another origin out when
// they share number, series and carrier.
const QString SqlContas = QStringLiteral(
    "select cprcod from cpr where cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and "
    "cprempparcod = :3 and cprmodg = 'CT' order by cprcod");

// Every payable of the bill (cancelled ones too), for the settlement check.
QList<int> ContasDoConhecimento(const TChaveConta &k)
{
    return Inteiros(SqlContas, VarArrayOf({k.Numero, k.Serie, k.Fornecedor, Variant(k.Empresa)}));
}

// The documents linked to the instalments of these payables.
QList<int> DocumentosDasContas(const QList<int> &contas, int empresa)
{
    if (contas.isEmpty())
        return {};
    return Inteiros(QStringLiteral("select distinct cdedoccod from cde where cdecprpgcprcod = "
                                   "any(cast(:0 as integer[])) and cdecprpgcprempparcod = :1 "
                                   "order by cdedoccod"),
                    VarArrayOf({Variant(Lista(contas)), Variant(empresa)}));
}

// Locks the instalments and documents of the bill's payables (the program's lock order) and
// refuses when one of the documents is settled.
void TravaFinanceiroAberto(const QList<TChaveConta> &chaves, const QString &recusa)
{
    // The documents of all identities are gathered before a single locking call, so an altered
    // bill has those of its old and new identity locked together. A payable kept for authorization
    // has no documents from here, and without documents there is nothing to settle or lock.
    QList<int> documentos;
    for (const TChaveConta &k : chaves)
        documentos += DocumentosDasContas(ContasDoConhecimento(k), k.Empresa);
    if (documentos.isEmpty())
        return;
    // The status tested is the one that comes back with the locks. A status read beforehand could
    // change through a settlement at another station before the lock was held.
    const auto situacao = TDMDoc::TravaDocumentos(documentos);
    for (auto it = situacao.cbegin(); it != situacao.cend(); ++it)
        if (DocStaBaixado(it.value().Status))
            throw Exception(recusa);
}

// Locks the invoices (code order) and the stock rows of their products (product order).
void TravaNotasEEstoque(QList<int> notas, int empresa)
{
    if (notas.isEmpty())
        return;
    // The sort has two uses: std::unique drops neighbours only, and a fixed order keeps two
    // stations from waiting on each other's rows. Old invoices 12, 5 plus new ones 5, 9 become 5,
    // 9, 12.
    std::sort(notas.begin(), notas.end());
    notas.erase(std::unique(notas.begin(), notas.end()), notas.end());
    const Variant lista(Lista(notas));
    // The result is not used: opening the query is what takes the row locks, which last until the
    // transaction ends.
    AbreConsultaSQL(QStringLiteral("select nfcod from nf where nfcod = any(cast(:0 as integer[])) "
                                   "order by nfcod for update"),
                    lista);
    const QList<int> produtos =
        Inteiros(QStringLiteral("select distinct nfiprocod from nfi where nfinfcod = "
                                "any(cast(:0 as integer[])) order by nfiprocod"),
                 lista);
    TravaEstoqueProdutos(empresa, std::vector<int>(produtos.cbegin(), produtos.cend()));
}

// The lines of the invoices, in list order, with the columns the cost policy reads and the
// invoice's supplier, read once.
std::unique_ptr<TQuery> LinhasDasNotas(const QList<int> &notas)
{
    // The order of the lines matters to TLoteFrete: for a product on several lines, the last one
    // read decides its unit freight. The one list parameter serves both as the filter and as the
    // sort order.
    return AbreConsultaSQL(
        QStringLiteral("select nfi.*, nf.nfparcod from nfi join nf on nfinfcod = nfcod where "
                       "nfcod = any(cast(:0 as integer[])) order by array_position(cast(:0 as "
                       "integer[]), nfcod), nfiseq"),
        Variant(Lista(notas)));
}

// Seventeen significant digits carry a double to the database without loss, and QString::number
// uses a decimal point in any locale, so no comma can split an element.
QString ListaNumeros(const QList<double> &valores)
{
    QStringList lista;
    for (const double v : valores)
        lista << QString::number(v, 'g', 17);
    return u'{' + lista.join(u',') + u'}';
}

// The items' bill freight with their two costs recomputed from each line's own values and that
// freight, and the products' last-entry unit freight, gathered line by line and written in two
// statements.
class TLoteFrete
{
public:
    // Call Item for the lines, then Grava once. Until then nothing is written, and an object
    // dropped without Grava leaves the database as it was.
    explicit TLoteFrete(int empresa) : empresa_(empresa) {}

    // `fonte` must be attached to `linhas`, and `linhas` must stand on the line to be costed,
    // because the cost policy reads its values through that source.
    void Item(TQuery &linhas, TDataSource &fonte, double frete, double unitario)
    {
        const int nfcod = linhas.FieldByName(QStringLiteral("nfinfcod")).AsInteger();
        const int procod = linhas.FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        const int uvecod = linhas.FieldByName(QStringLiteral("nfiuvecod")).AsInteger();
        const std::unique_ptr<TPoliticaCusto> politica =
            CriaPoliticaCusto(&fonte, &fonte, nfcod, procod, uvecod);
        // Set before the two costs are asked for, so that they are computed with this freight.
        politica->VlFreteConhecFrete = frete;
        notas_ << nfcod;
        sequencias_ << linhas.FieldByName(QStringLiteral("nfiseq")).AsInteger();
        fretes_ << frete;
        compras_ << politica->CustoCompra();
        contabeis_ << politica->CustoContabil();
        // A product on several lines keeps the last line's unit freight, as one update after
        // the other would.
        unitarios_.insert(procod, unitario);
    }

    void Grava()
    {
        if (notas_.isEmpty())
            return;
        // The five lists run in parallel: position n of each describes the same item, found by its
        // invoice and its sequence. Item appends to all five, which keeps their lengths equal.
        ExecutaSQL(QStringLiteral(
                       "update nfi set nfivlfreteconhecfrete = v.frete, nficustocompra = v.compra, "
                       "nficustoreal = v.real from (select unnest(cast(:0 as integer[])) as nf, "
                       "unnest(cast(:1 as integer[])) as seq, unnest(cast(:2 as numeric[])) as "
                       "frete, unnest(cast(:3 as numeric[])) as compra, unnest(cast(:4 as "
                       "numeric[])) as real) v where nfinfcod = v.nf and nfiseq = v.seq"),
                   VarArrayOf({Variant(Lista(notas_)), Variant(Lista(sequencias_)),
                               Variant(ListaNumeros(fretes_)), Variant(ListaNumeros(compras_)),
                               Variant(ListaNumeros(contabeis_))}));
        // A QHash returns its keys in no fixed order. They are sorted, and the values are then
        // fetched key by key, so that both arrays stay paired and products are in the order used
        // for the stock locks.
        QList<int> produtos = unitarios_.keys();
        std::sort(produtos.begin(), produtos.end());
        QList<double> unitarios;
        for (const int p : std::as_const(produtos))
            unitarios << unitarios_.value(p);
        ExecutaSQL(QStringLiteral("update est set estvlfreteultentr = v.unitario from (select "
                                  "unnest(cast(:0 as integer[])) as pro, unnest(cast(:1 as "
                                  "numeric[])) as unitario) v where estprocod = v.pro and "
                                  "estempparcod = :2"),
                   VarArrayOf({Variant(Lista(produtos)), Variant(ListaNumeros(unitarios)),
                               Variant(empresa_)}));
    }

private:
    int empresa_;
    QList<int> notas_, sequencias_;
    QList<double> fretes_, compras_, contabeis_;
    QHash<int, double> unitarios_;
};

// Undoes the apportionment of bill `id`: its items' freight 0 and costs recomputed, the
// products' last-entry freight 0, the invoices freed.
void EstornarRateio(int id, int empresa)
{
    // The invoices come from the links in the database and not from the edited bill, so one that
    // the user has just removed is restored and freed too.
    const QList<int> notas =
        Inteiros(QStringLiteral("select nfcod from nf where nfconhecfretecod = :0 and "
                                "nfempparcod = :1 order by nfnum, nfserie"),
                 VarArrayOf({Variant(id), Variant(empresa)}));
    if (notas.isEmpty())
        return;
    const std::unique_ptr<TQuery> linhas = LinhasDasNotas(notas);
    TDataSource fonte;
    fonte.SetDataSet(linhas.get());
    TLoteFrete lote(empresa);
    // Freight 0 through the same cost policy gives each item the costs it has without this bill,
    // so no earlier cost needs to be kept.
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        lote.Item(*linhas, fonte, 0, 0);
    lote.Grava();
    // This frees the invoices that stay on the bill as well; Gravar links them again afterwards.
    ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = Null where nfconhecfretecod = :0 "
                              "and nfempparcod = :1"),
               VarArrayOf({Variant(id), Variant(empresa)}));
}

// The bill's total apportioned over the items of its invoices by item value, each share and
// value rounded to six places (halves to even), one after the other.
void RatearFrete(const TConhecimentoFrete &c, int empresa)
{
    const int id = c.Id();
    // The sum follows the links in the database, so Gravar has to link the invoices before calling
    // this. Without linked goods of some value there is nothing to divide by, and the exception
    // undoes the whole store.
    const double total =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(nfvlpro), 0) from nf where "
                                       "nfconhecfretecod = :0"),
                        Variant(id))
            .AsFloat();
    if (total == 0)
        throw Exception(TServicoCFrete::TextoTotalMercadoriasZero());
    const double frete = c.Valor(QStringLiteral("cfrete_comp_totalserv")).AsFloat();
    const std::unique_ptr<TQuery> linhas = LinhasDasNotas(c.Notas);
    TDataSource fonte;
    fonte.SetDataSet(linhas.get());
    TLoteFrete lote(empresa);
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        // With a freight of 300 and goods of 1000, an item of 250 has a share of 0.25 and bears
        // 75. If its nfiuvemult is 12 and its nfiqtde 5, that is 60 units, and the unit freight is
        // 75 / 60 = 1.25.
        const double parte =
            RoundTo(linhas->FieldByName(QStringLiteral("nfivl")).AsFloat() / total, -6);
        const double valor = RoundTo(frete * parte, -6);
        const double unidades = linhas->FieldByName(QStringLiteral("nfiuvemult")).AsFloat() *
                                linhas->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        // An item with no units keeps its share of the freight, but its unit freight is 0, which
        // avoids a division by zero.
        const double unitario = unidades == 0 ? 0 : RoundTo(valor / unidades, -6);
        lote.Item(*linhas, fonte, valor, unitario);
    }
    lote.Grava();
}

// Cancels every open payable of the bill: with its instalments and documents through the
// payables module; an empty one (a bill stored without instalments) carries nothing and is
// removed.
void CancelarContaExistente(const TChaveConta &k)
{
    // Takes a payable with at least one instalment not marked 'X', or with none at all; one whose
    // instalments are all 'X' is already cancelled and stays untouched. The coalesce makes a Null
    // status count as open, since a plain comparison with Null would drop the row.
    const QList<int> contas = Inteiros(
        QStringLiteral("select cprcod from cpr c where cprdocnum = :0 and cprdocserie = :1 and "
                       "cprparcod = :2 and cprempparcod = :3 and cprmodg = 'CT' and (exists "
                       "(select 1 from cprpg where cprpgcprempparcod = c.cprempparcod and "
                       "cprpgcprcod = c.cprcod and coalesce(cprpgsta, '') <> 'X') or not exists "
                       "(select 1 from cprpg where cprpgcprempparcod = c.cprempparcod and "
                       "cprpgcprcod = c.cprcod)) order by cprcod"),
        VarArrayOf({k.Numero, k.Serie, k.Fornecedor, Variant(k.Empresa)}));
    for (const int conta : contas) {
        // Account first, then company: the existence test, the delete and the filter below all
        // number their parameters in this order.
        const Variant chave = VarArrayOf({Variant(conta), Variant(k.Empresa)});
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from cprpg where cprpgcprcod = :0 and "
                                              "cprpgcprempparcod = :1"),
                               chave)) {
            ExecutaSQL(QStringLiteral("delete from cpr where cprcod = :0 and cprempparcod = :1"),
                       chave);
            continue;
        }
        // A new module object for each payable, opened on that one alone, so nothing carries over
        // from the one cancelled before.
        TDMCPR dm;
        dm.AbrirComFiltro(QStringLiteral(" cprcod =:0 and cprempparcod =:1"), chave);
        dm.CancelarConta();
    }
}

// Tells Gravar whether the payable can stay as it is. Both lists are walked in order of instalment
// code, so the order in which the user entered them makes no difference.
bool ParcelasIguais(int id, const QList<TParcelaCFrete> &parcelas)
{
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cfpgcod, cfpgv, cfpgdvenc, cfpgtccod from cfpg where "
                       "cfpg_cfrete_id = :0 order by cfpgcod"),
        Variant(id));
    // A sorted copy, since the caller's list is const and keeps its own order.
    QList<TParcelaCFrete> novas = parcelas;
    std::sort(novas.begin(), novas.end(),
              [](const TParcelaCFrete &a, const TParcelaCFrete &b) { return a.Codigo < b.Codigo; });
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i) {
        if (i >= novas.size())
            return false;
        const TParcelaCFrete &p = novas[i];
        // Values are compared in cents and due dates without their time, so 100.004 against a
        // stored 100.00 is no change.
        if (q->Fields(0).AsInteger() != p.Codigo ||
            RoundTo(q->Fields(1).AsFloat(), -2) != RoundTo(p.Valor, -2) ||
            q->Fields(2).AsDateTime().date() != p.Vencimento ||
            q->Fields(3).AsInteger() != p.TipoCobranca)
            return false;
    }
    // The loop catches more stored instalments than new ones; this catches the reverse. With 2
    // stored and 3 new, i ends at 2 and the lists differ.
    return i == novas.size();
}

// Rewrites the bill's own instalments, cancels the payables of the identities in `chaves` and
// creates one new payable. The caller must have written the bill's row, for its id, and must hold
// the locks that prove no document is settled.
void GerarFinanceiro(const TConhecimentoFrete &c, const RegistroOpnf &operacao,
                     const QList<TChaveConta> &chaves)
{
    const TChaveConta k = ChaveDe(c);
    const int empresa = k.Empresa;
    const int id = c.Id();
    ExecutaSQL(QStringLiteral("delete from cfpg where cfpg_cfrete_id = :0"), Variant(id));
    for (const TParcelaCFrete &p : c.Parcelas)
        ExecutaSQL(QStringLiteral("insert into cfpg (cfpg_cfrete_id, cfpgcod, cfpgv, cfpgdvenc, "
                                  "cfpgtccod) values (:0, :1, :2, :3, :4)"),
                   VarArrayOf({Variant(id), Variant(p.Codigo), Variant(p.Valor),
                               p.Vencimento.isValid() ? Variant(p.Vencimento) : Variant::Null(),
                               p.TipoCobranca > 0 ? Variant(p.TipoCobranca) : Variant::Null()}));
    // Must come before the new payable is created. That one usually has the same number, series
    // and carrier, so a cancellation run later would find it and cancel it too.
    for (const TChaveConta &antiga : chaves)
        CancelarContaExistente(antiga);

    // The company's setting splits the rest of the function. With 'S' the payable and its
    // instalments get status "P" and no documents are made; otherwise the instalments get "E" and
    // a document follows for each.
    const bool autorizacao =
        RetornaValorSQL(QStringLiteral("select confusaautorizacaocpag from conf where "
                                       "confempparcod = :0"),
                        Variant(empresa))
            .AsString() == QLatin1String("S");
    const QString status = autorizacao ? QStringLiteral("P") : QStringLiteral("E");
    const bool saida = c.Valor(QStringLiteral("cfrete_tipo")).AsString() == QLatin1String("S");
    // The server's time is read once, so that the payable and its documents carry the same moment
    // whatever the clock of the station says.
    const QDateTime agora = DataHoraServidor();
    const Variant carteira = RetornaValorSQL(
        QStringLiteral("select cart_codigo from carteiras order by cart_codigo limit 1 "));
    // Zero or less means no code was chosen, and is stored as Null instead of as a reference to a
    // row 0.
    auto codigoOuNulo = [](int v) { return v > 0 ? Variant(v) : Variant::Null(); };

    TDMCPR dm;
    dm.Abrir(VarArrayOf({Variant(0), Variant(empresa)}));
    dm.Incluir();
    // A reference to the module's own dataset: the fields are set through it now, and the new
    // payable's key is read from it after Gravar.
    TQuery &q = dm.Q();
    auto define = [&q](const char *campo, const Variant &v) {
        q.FieldByName(QLatin1String(campo)).SetValue(v);
    };
    define("cprempparcod", Variant(empresa));
    define("cprparcod", k.Fornecedor);
    define("cprdocnum", k.Numero);
    define("cprdocserie", k.Serie);
    define("cprtipo", Variant(saida ? "CRO" : "CPO"));
    define("cprprev", Variant("N"));
    define("cpr_cart_codigo", carteira);
    define("cprdemi", Variant(agora));
    define("cprdlan", Variant(agora));
    define("cprmodg", Variant("CT"));
    define("cprnat", Variant("A"));
    define("cprdevparcod", Variant(0));
    define("cpr_notafiscal", Variant(k.Numero.AsString()));
    define("cpr_conta_id", codigoOuNulo(operacao.ContaContabil));
    define("cpr_cc_id", codigoOuNulo(operacao.CentroCusto));
    if (autorizacao)
        define("cprsta", Variant("P"));
    TDMCprpg *parcelas = dm.getCprpg();
    for (const TParcelaCFrete &p : c.Parcelas) {
        parcelas->Incluir();
        TQuery &pq = parcelas->Q();
        auto parcela = [&pq](const char *campo, const Variant &v) {
            pq.FieldByName(QLatin1String(campo)).SetValue(v);
        };
        // One due date fills three columns of the instalment. An invalid date, meaning none was
        // given, is stored as Null.
        const Variant vencimento = p.Vencimento.isValid() ? Variant(p.Vencimento) : Variant::Null();
        parcela("cprpgcod", Variant(p.Codigo));
        parcela("cprpgv", Variant(p.Valor));
        parcela("cprpgdvenc", vencimento);
        parcela("cprpgdvenco", vencimento);
        parcela("cprpg_d_competencia", vencimento);
        parcela("cprpgtccod", codigoOuNulo(p.TipoCobranca));
        parcela("cprpgmoradiav", Variant(0));
        parcela("cprpgdescv", Variant(0));
        parcela("cprpgcprempparcod", Variant(empresa));
        parcela("cprpgsta", Variant(status));
        pq.Post();
    }
    // A false result has to become an exception: returning here would let Gravar confirm a bill
    // that has no payable.
    if (!dm.Gravar(true))
        throw Exception(
            QStringLiteral("Não foi possível gravar a conta do Conhecimento de Frete."));
    if (autorizacao)
        return;
    // cprcod is not set by this function, so it is read after the payable has been stored. The
    // documents need it to point to their instalments.
    const int conta = q.FieldByName(QStringLiteral("cprcod")).AsInteger();
    // One document per instalment, tied to it by company, account and instalment code. Value, due
    // date and type of charge come from the same TParcelaCFrete as the instalment, so the two
    // agree.
    for (const TParcelaCFrete &p : c.Parcelas) {
        const Variant vencimento = p.Vencimento.isValid() ? Variant(p.Vencimento) : Variant::Null();
        TDocumentoParcela doc;
        doc.Empresa = empresa;
        doc.Conta = conta;
        doc.Parcela = p.Codigo;
        doc.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        doc.DataHistorico = Variant(agora);
        doc.Colunas = {{QStringLiteral("doctipo"), Variant(saida ? "CRO" : "CPO")},
                       {QStringLiteral("docsta"), Variant("LA")},
                       {QStringLiteral("docdsta"), Variant(agora)},
                       {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
                       {QStringLiteral("docdlan"), Variant(agora)},
                       {QStringLiteral("docdvenc"), vencimento},
                       {QStringLiteral("docv"), Variant(p.Valor)},
                       {QStringLiteral("doctccod"), codigoOuNulo(p.TipoCobranca)},
                       {QStringLiteral("docdevparcod"), k.Fornecedor},
                       {QStringLiteral("docobs"),
                        Variant(QStringLiteral("Referente a Conhecimento de Transporte."))},
                       {QStringLiteral("docdvenco"), vencimento},
                       {QStringLiteral("doc_d_competencia"), vencimento},
                       {QStringLiteral("doc_cart_codigo"), carteira},
                       {QStringLiteral("docnum"), Variant(k.Numero.AsString())},
                       {QStringLiteral("doc_notafiscal"), Variant(k.Numero.AsString())},
                       {QStringLiteral("doc_conta_id"), codigoOuNulo(operacao.ContaContabil)},
                       {QStringLiteral("doc_cc_id"), codigoOuNulo(operacao.CentroCusto)},
                       {QStringLiteral("docdemi"), Variant(agora)}};
        InsereDocumentoParcela(doc);
    }
}

// Writes the bill's row: a new bill takes its key from "seq_cfrete".
void GravaLinha(TConhecimentoFrete &c, bool novo)
{
    // In these columns a 0 stands for an empty choice and is stored as Null. Other columns, such
    // as the amounts, keep their zeros.
    static const QSet<QString> codigos = {
        QStringLiteral("cfrete_fornecedor_cod"), QStringLiteral("cfrete_remetente_cod"),
        QStringLiteral("cfrete_destinatario_cod"), QStringLiteral("cfrete_opnfcod")};
    static const QSet<QString> textosChave = {QStringLiteral("cfrete_cst"),
                                              QStringLiteral("cfrete_chave")};
    // The new key is put into the bill itself, so the insert below includes it. The later steps of
    // Gravar, and its caller, then find it through Id().
    if (novo)
        c.Define(QStringLiteral("cfrete_id"),
                 RetornaValorSQL(QStringLiteral("select nextval ('seq_cfrete')")));
    QStringList nomes, valores, atribuicoes;
    QList<Variant> parametros;
    for (const auto &[nome, valor] : std::as_const(c.Colunas)) {
        // An update leaves the key out of the assignments; it appears just in the where clause.
        if (!novo && nome == QLatin1String("cfrete_id"))
            continue;
        Variant v = valor;
        if (codigos.contains(nome) && !v.IsNull() && v.AsInteger() == 0)
            v = Variant::Null();
        if (textosChave.contains(nome) && !v.IsNull() && v.AsString().trimmed().isEmpty())
            v = Variant::Null();
        // The marker is the number of parameters bound so far: after three values the next is :3.
        // Counting the bound values, not the columns, leaves no gap when the key is skipped.
        const QString marca = u':' + QString::number(parametros.size());
        parametros << v;
        nomes << nome;
        valores << marca;
        atribuicoes << nome + QStringLiteral(" = ") + marca;
    }
    // Column names come from our own list of cfrete's columns, never from user text.
    if (novo) {
        ExecutaSQL(QStringLiteral("insert into cfrete (") + nomes.join(u',') +
                       QStringLiteral(") values (") + valores.join(u',') + u')',
                   VarArrayOf(parametros));
    } else {
        // The id is bound last, after the column values, so its marker is the final position: with
        // 40 columns it is :40.
        parametros << Variant(c.Id());
        ExecutaSQL(QStringLiteral("update cfrete set ") + atribuicoes.join(u',') +
                       QStringLiteral(" where cfrete_id = :") +
                       QString::number(parametros.size() - 1),
                   VarArrayOf(parametros));
    }
}

// The bill's stored identity, its row locked.
std::optional<TChaveConta> TravaConhecimento(int id)
{
    // Returns the values as stored, which may differ from those being edited. A second station
    // that opens the same bill waits here until the first one's transaction ends; no value means
    // the bill is gone.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cfrete_conhecimento, cfrete_serie, cfrete_fornecedor_cod, "
                       "cfrete_empparcod from cfrete where cfrete_id = :0 for update"),
        Variant(id));
    if (q->Eof())
        return std::nullopt;
    return TChaveConta{q->Fields(0).Value(), q->Fields(1).Value(), q->Fields(2).Value(),
                       q->Fields(3).AsInteger()};
}

} // namespace

// The parts sit at fixed places in the CT-e access key, counted from 0: CNPJ at 6 to 19, series at
// 22 to 24, number at 25 to 33. Conversion drops leading zeros: "001" gives 1 and "000012345"
// gives 12345. A key that is too short gives 0 or an incomplete text, which Verificar then reports
// as a difference.
TChaveCFrete LeChaveCFrete(const QString &chave)
{
    TChaveCFrete k;
    k.Numero = chave.mid(25, 9).toInt();
    k.Serie = chave.mid(22, 3).toInt();
    k.Cnpj = chave.mid(6, 14);
    return k;
}

// A column that was not supplied reads as Null, the same as one supplied empty. Names must match
// exactly, including case.
Variant TConhecimentoFrete::Valor(const QString &coluna) const
{
    for (const auto &[nome, valor] : Colunas)
        if (nome == coluna)
            return valor;
    return Variant::Null();
}

// Replacing an existing entry keeps one per column. GravaLinha builds its SQL from this list, and
// a repeated name would make the statement invalid.
void TConhecimentoFrete::Define(const QString &coluna, const Variant &valor)
{
    for (auto &[nome, v] : Colunas)
        if (nome == coluna) {
            v = valor;
            return;
        }
    Colunas.append({coluna, valor});
}

QString TServicoCFrete::TextoFinanceiroBaixado()
{
    return QStringLiteral("O Financeiro desse Conhecimento de Frete já foi baixado. Estorne as "
                          "baixas e tente novamente.");
}

QString TServicoCFrete::TextoExclusaoRejeitada()
{
    return QStringLiteral("Exclusão Rejeitada. O Financeiro desse Conhecimento de Frete já foi "
                          "baixado!\r\nSe deseja realmente excluí-lo, estorne as baixas do mesmo "
                          "e tente novamente.");
}

QString TServicoCFrete::TextoTotalMercadoriasZero()
{
    return QStringLiteral("O valor das mercadorias das notas vinculadas é zero: não é possível "
                          "ratear o frete.");
}

// True also when the bill has no payable or no documents. It takes no locks, so the answer can be
// outdated a moment later; Gravar and Excluir test again under lock through TravaFinanceiroAberto.
bool TServicoCFrete::FinanceiroEmAberto(int empresa, const Variant &numero, const Variant &serie,
                                        const Variant &fornecedor)
{
    return !ExisteRegistroSQL(
        QStringLiteral("select 1 from doc where docempparcod = :0 and doccod in (select cdedoccod "
                       "from cde join cpr on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = "
                       "cprempparcod where cprdocnum = :1 and cprdocserie = :2 and cprparcod = :3 "
                       "and cprempparcod = :0 and cprmodg = 'CT') and docsta in ") +
            RetornaDocStaBaixados(),
        VarArrayOf({Variant(empresa), numero, serie, fornecedor}));
}

// The order of the entries is the order in which Verificar reports missing values. An entry names
// the column, the message and the control to be filled.
const QList<TValorTributarioCFrete> &TServicoCFrete::ValoresTributarios()
{
    static const QList<TValorTributarioCFrete> valores = {
        {"cfrete_comp_totalserv", "Informe o Valor Total", "EditValorTotal"},
        {"cfrete_cfop", "Informe o CFOP", "EditCfop"},
        {"cfrete_cst", "Informe o CST", "EditCst"},
        {"cfrete_comp_bcicms", "Informe a Base de Cálculo do CST", "EditBcIcms"},
        {"cfrete_comp_aliqicms", "Informe a Alíquota", "EditAliqIcms"},
        {"cfrete_comp_vicms", "Informe o Valor de ICMS", "EditVlIcms"},
        {"cfrete_comp_isento", "Preencha o campo Isento", "EditIsento"},
        {"cfrete_comp_outros", "Preencha o campo Outros", "EditOutros"},
        {"cfrete_cstpiscofinscod", "Informe o CST", "EditCstPisCofins"},
        {"cfrete_vl_bc_pis", "Informe a Base de Cálculo do PIS", "EditBcPis"},
        {"cfrete_aliq_pis", "Informe a Alíquota do PIS", "EditAliqPis"},
        {"cfrete_vl_pis", "Informe o Valor do PIS", "EditVlPis"},
        {"cfrete_vl_bc_cofins", "Informe Base de Cálculo do COFINS", "EditBcCofins"},
        {"cfrete_aliq_cofins", "Informe a Alíquota do COFINS", "EditAliqCofins"},
        {"cfrete_vl_cofins", "Informe o Valor do COFINS", "EditVlCofins"},
    };
    return valores;
}

// The checks run from first to last and stop at the first refusal, so later ones can rely on
// earlier ones: the parts of the key, for example, are compared once it is known to be filled.
std::optional<TRecusaCFrete> TServicoCFrete::Verificar(const TConhecimentoFrete &c, bool geraContas)
{
    const auto valor = [&c](const char *coluna) { return c.Valor(QLatin1String(coluna)); };
    const int empresa = valor("cfrete_empparcod").AsInteger();
    // The duplicate searches below leave out this id, so an altered bill does not find itself. A
    // new bill has none yet (zero or less), and its searches leave nothing out.
    const int id = c.Id();
    const QString cnpjFornecedor =
        RetornaValorSQL(QStringLiteral("select parcnpjcpf from par where parcod = :0"),
                        valor("cfrete_fornecedor_cod"))
            .AsString();
    const QString modelo = valor("cfrete_modelo").AsString().left(2);
    const QString chave = valor("cfrete_chave").AsString().trimmed();
    if (c.Notas.isEmpty())
        return TRecusaCFrete{QStringLiteral("É necessário informar pelo menos uma nota referente a "
                                            "esse Conhecimento de Frete"),
                             3, QString(), false};
    if (Modelo57ou67(modelo) && chave.isEmpty())
        return TRecusaCFrete{QStringLiteral("Para documentos com modelo ") + modelo +
                                 QStringLiteral(" é necessário informar a chave do CT-e."),
                             0, QStringLiteral("EditChave"), false};
    const QString cst = valor("cfrete_cstpiscofinscod").AsString();
    // The database is asked just when a CST is chosen and the rate is Null. A rate of 0 is a value
    // and passes. Whether the rate is mandatory depends on the CST together with the company's own
    // tax regime code.
    if (!cst.isEmpty() && valor("cfrete_aliq_pis").IsNull() &&
        RetornaValorSQL(QStringLiteral("select cstpiscofins_aliq_obrigatoria from cstpiscofins "
                                       "join emp on empregtribcod = cstpiscofins_regtribcod where "
                                       "cstpiscofinscod = :0 and empparcod = :1"),
                        VarArrayOf({Variant(cst), Variant(empresa)}))
                .AsString() == QLatin1String("S"))
        return TRecusaCFrete{QStringLiteral("A CST PIS: ") + cst +
                                 QStringLiteral(" necessita obrigatoriamente de uma alíquota."),
                             -1, QString(), false};
    // Unlike a read of new bills only, an altered bill is checked too: a duplicate bill owes
    // its carrier twice.
    if (ExisteRegistroSQL(
            QStringLiteral("select cfrete_id from cfrete where cfrete_conhecimento "
                           "=:0 and cfrete_serie =:1 and cfrete_fornecedor_cod =:2 "
                           "and cfrete_empparcod =:3 and cfrete_id <> :4"),
            VarArrayOf({valor("cfrete_conhecimento"), valor("cfrete_serie"),
                        valor("cfrete_fornecedor_cod"), Variant(empresa), Variant(id)})))
        return TRecusaCFrete{QStringLiteral("Já existe um Conhecimento de Frete com: ") +
                                 LinhasIdentificacao(c),
                             0, QStringLiteral("EditConhecimento"), false};
    // Unlike the search above, this one ignores number, series and carrier: a key may occur once
    // in the company, whoever the bill is from.
    if (Modelo57ou67(modelo) &&
        ExisteRegistroSQL(QStringLiteral("select cfrete_chave from cfrete where cfrete_chave =:0 "
                                         "and cfrete_empparcod =:1 and cfrete_id <> :2"),
                          VarArrayOf({Variant(chave), Variant(empresa), Variant(id)})))
        return TRecusaCFrete{
            QStringLiteral("Já existe um Conhecimento de Frete com a chave informada: ") +
                LinhasIdentificacao(c),
            0, QStringLiteral("EditConhecimento"), false};
    if (Modelo57ou67(modelo)) {
        const TChaveCFrete k = LeChaveCFrete(chave);
        const int numero = valor("cfrete_conhecimento").AsInteger();
        if (k.Numero != numero)
            return TRecusaCFrete{
                QStringLiteral("Número de conhecimento na chave diferente do número de "
                               "conhecimento informado.\r\nNúmero da conhecimento na chave  :") +
                    QString::number(k.Numero) + QStringLiteral("\r\n") +
                    QStringLiteral("Número da conhecimento informado :") + QString::number(numero),
                -1, QString(), true};
        const QString serie = valor("cfrete_serie").AsString();
        // The key's series has lost its leading zeros and is compared as text: "001" in the key
        // matches a bill with series "1".
        if (QString::number(k.Serie) != serie)
            return TRecusaCFrete{QStringLiteral("Série do conhecimento na chave diferente da série "
                                                "informada.\r\nSérie na chave  :") +
                                     QString::number(k.Serie) + QStringLiteral("\r\n") +
                                     QStringLiteral("Série informada :") + serie,
                                 -1, QString(), true};
        // Compared as text with the 14 digits of the key, so the partner's stored document must be
        // without punctuation to match.
        if (k.Cnpj != cnpjFornecedor)
            return TRecusaCFrete{
                QStringLiteral("CNPJ do fornecedor do conhecimento na chave diferente do "
                               "fornecedor informado.\r\nfornecedor na chave  :") +
                    k.Cnpj + QStringLiteral("\r\n") + QStringLiteral("fornecedor informada :") +
                    cnpjFornecedor,
                -1, QString(), true};
    }
    if (valor("cfrete_opnfcod").AsInteger() <= 0)
        return TRecusaCFrete{QStringLiteral("É obrigatório o preenchimento do campo \"Operação\""),
                             0, QStringLiteral("EditOpnfCod"), true};
    // Stops at the first empty value. A zero counts as filled, because its text is "0"; an exempt
    // bill therefore has to state its zeros.
    for (const TValorTributarioCFrete &t : ValoresTributarios()) {
        const Variant v = valor(t.Coluna);
        if (v.IsNull() || v.AsString().trimmed().isEmpty())
            return TRecusaCFrete{QString::fromUtf8(t.Texto), 1, QLatin1String(t.Controle), true,
                                 true};
    }
    // Freight '1' is FOB. Instalments are demanded of it just when the caller says that payables
    // are generated; other kinds of freight pass without any.
    if (valor("cfrete_frete").AsString() == QLatin1String("1") && geraContas &&
        c.Parcelas.isEmpty())
        return TRecusaCFrete{QStringLiteral("Este frete é FOB, é necessário lançar financeiro"), 4,
                             QStringLiteral("EditParcela"), false};
    return std::nullopt;
}

void TServicoCFrete::Gravar(TConhecimentoFrete &c)
{
    static const char dono = 0;
    TEscopoTransacao transacao(&dono);
    // No positive id means a new bill; GravaLinha gives it one further down, so the question has
    // to be settled here.
    const bool novo = c.Id() <= 0;
    const int empresa = c.Valor(QStringLiteral("cfrete_empparcod")).AsInteger();
    const TChaveConta chaveNova = ChaveDe(c);
    std::optional<TChaveConta> chaveAntiga;
    if (!novo) {
        // The first lock taken. Waiting for it ensures that the comparisons below use what another
        // station may just have stored.
        chaveAntiga = TravaConhecimento(c.Id());
        if (!chaveAntiga)
            throw Exception(QStringLiteral("Conhecimento de Frete não encontrado: foi excluído por "
                                           "outra estação."));
    }
    // The payables the store replaces: those of the bill as stored and as it now is.
    QList<TChaveConta> chaves;
    if (chaveAntiga)
        chaves << *chaveAntiga;
    // An unchanged identity is listed once. If number 100 becomes 101, both are listed: the
    // payable of 100 must go, and anything already standing under 101 is checked and cancelled as
    // well.
    if (!chaveAntiga || !(*chaveAntiga == chaveNova))
        chaves << chaveNova;
    // The test of `novo` comes first because a new bill has no old key to dereference. When
    // identity and instalments are unchanged, the payable is left alone, so other fields of a bill
    // can be altered even after its documents are settled.
    const bool financeiro =
        novo || !(*chaveAntiga == chaveNova) || !ParcelasIguais(c.Id(), c.Parcelas);
    if (financeiro)
        TravaFinanceiroAberto(chaves, TextoFinanceiroBaixado());

    // Invoices leaving the bill need their locks too, since EstornarRateio recomputes the costs of
    // their items.
    QList<int> antigas;
    if (!novo)
        antigas = Inteiros(QStringLiteral("select nfcod from nf where nfconhecfretecod = :0"),
                           Variant(c.Id()));
    TravaNotasEEstoque(antigas + c.Notas, empresa);
    // The invoices taken under their locks: of the company, not cancelled, free or this bill's.
    if (!c.Notas.isEmpty()) {
        // The left join keeps codes that have no invoice, so a deleted one is reported too, by its
        // code instead of its number. A new bill compares links with 0, which refuses any invoice
        // already linked. The first misfit in list order is named.
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select n.codigo, nf.nfnum from unnest(cast(:0 as integer[])) with "
                           "ordinality as n(codigo, ordem) left join nf on nfcod = n.codigo where "
                           "nf.nfcod is null or nfempparcod <> :1 or nfsta = 'EX' or "
                           "(nfconhecfretecod is not null and nfconhecfretecod <> :2) order by "
                           "n.ordem limit 1"),
            VarArrayOf({Variant(Lista(c.Notas)), Variant(empresa), Variant(novo ? 0 : c.Id())}));
        if (!q->Eof())
            throw Exception(
                QStringLiteral("A Nota Fiscal ") +
                (q->Fields(1).IsNull() ? q->Fields(0).AsString() : q->Fields(1).AsString()) +
                QStringLiteral(" não está disponível para este Conhecimento de Frete."));
    }

    // Has to run before the new links are written, because it frees whatever is linked to this id.
    // It uses the company as stored, under which the old links were made.
    if (!novo)
        EstornarRateio(c.Id(), chaveAntiga->Empresa);
    // From here on a new bill has its id, which the instalments, the invoice links and the
    // apportionment refer to.
    GravaLinha(c, novo);
    RegistroOpnf operacao;
    CarregaOpnf(c.Valor(QStringLiteral("cfrete_opnfcod")).AsInteger(), operacao);
    if (financeiro)
        GerarFinanceiro(c, operacao, chaves);
    if (!c.Notas.isEmpty())
        ExecutaSQL(QStringLiteral("update nf set nfconhecfretecod = :0 where nfcod = any(cast(:1 "
                                  "as integer[]))"),
                   VarArrayOf({Variant(c.Id()), Variant(Lista(c.Notas))}));
    // The fiscal operation decides whether freight enters the cost. If it does not, the items of
    // an altered bill stay at the freight 0 that EstornarRateio left. The sum in RatearFrete needs
    // the links written just above.
    if (operacao.CalculaCusto)
        RatearFrete(c, empresa);
    transacao.Confirmar();
}

void TServicoCFrete::Excluir(int id)
{
    static const char dono = 0;
    TEscopoTransacao transacao(&dono);
    const std::optional<TChaveConta> chave = TravaConhecimento(id);
    // The bill is already gone, which is the result asked for, so there is no error here, while
    // Gravar raises one in the same case.
    if (!chave)
        return;
    // The refusal comes before the first write. The documents stay locked afterwards, so none can
    // be settled while the bill is being deleted.
    TravaFinanceiroAberto({*chave}, TextoExclusaoRejeitada());
    TravaNotasEEstoque(
        Inteiros(QStringLiteral("select nfcod from nf where nfconhecfretecod = :0"), Variant(id)),
        chave->Empresa);
    // What refers to the bill goes first and its own row last: the instalments, then the invoice
    // links with their freight.
    ExecutaSQL(QStringLiteral("delete from cfpg where cfpg_cfrete_id = :0"), Variant(id));
    EstornarRateio(id, chave->Empresa);
    // Works from the identity read under the lock. Payables with instalments remain as cancelled
    // records; just those without any are removed.
    CancelarContaExistente(*chave);
    ExecutaSQL(QStringLiteral("delete from cfrete where cfrete_id = :0"), Variant(id));
    transacao.Confirmar();
}
