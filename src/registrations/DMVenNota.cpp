// Invoice posting through the sales data module: the invoicing routine fills QueryNF with the
// header, QueryNFI with the items and QueryNFILote with their lots, sets ContextoFaturamento
// and posts QueryNF. The before-post adds the plan's charges, freight and insurance; the
// after-post, in one transaction (the caller's, when it holds one), writes the invoice, its
// state history, the items with their share of expenses, freight and insurance, the stock
// taken out, the lots, the receivable title, the orders marked invoiced and the simple
// remittance invoice, and completes every item for the electronic invoice.
#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaPreparada.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/rules/RegrasNegocio.h"
#include "core/system/Arquivos.h"
#include "core/text/Valores.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "registrations/DMVen.h"
#include "registrations/InsercaoLinhas.h"
#include "shell/Feriados.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>

// Carries an invoice from in-memory datasets to the database through the events of QueryNF, so
// posting the header drives the whole process. CriaNotas must run first, since it creates the
// queries and hooks the events. The before-post settles the totals and loads OpnfAtual and
// PrazosPlanoFaturamento, which the after-post and its helpers then read without loading them
// again. ContextoFaturamento starts from the session's settings and brings in the caller's
// choices. notaPendente_, the two acrescimo fields and rateioAplicado_ remember what a failed try
// left in the rows. The closing writes gather in one TCommandBatch passed between the helpers, and
// the remittance follows because it copies saved rows.
TContextoFaturamento::TContextoFaturamento()
    : ParcelaDiaSemana(Sessao.ParcelaDiaSemana)
    , ParcelaFeriado(Sessao.ParcelaFeriado)
    , EfetivarAutomatico(Sessao.EfetivarAutomatico)
    , EfetivacaoAutomaticaPermitida(Sessao.EfetivacaoAutomaticaPermitida)
    , FaturarDataSaida(Sessao.FaturarDataSaida)
{
}

namespace {

// The invoice's lots out of their stock, as billing on the server takes them and cancellation
// gives them back: each nfilote row through f_insert_estlotemv (in product and lot order, the
// lot rows' lock order), unless the operation does not move stock. :0 the user, :1 the invoice
// (values bind in the order the numbers first appear).
const QString SqlBaixaLotesNota = QStringLiteral(
    "select count(*) from (select f_insert_estlotemv(n.nfempparcod, l.nfiloteprocod, "
    "l.nfiloteuvecod, cast(l.nfiloteuvedes as text), cast(l.nfiloteuveun as text), "
    "cast(coalesce(l.nfiloteuvemult, 1) as numeric), l.nfilotelotecod, 'S', cast(o.opnfsta as "
    "text), cast(l.nfiloteqtde as numeric), 'FATURAMENTO', 'FATURAMENTO PEDIDO DE VENDA', "
    "n.nfcod, :0) from nf n join opnf o on o.opnfcod = n.nfopnfcod cross join lateral (select * "
    "from nfilote where nfilotenfcod = n.nfcod order by nfiloteprocod, nfilotelotecod, "
    "nfilotenfiseq offset 0) l where n.nfcod = :1 and coalesce(o.opnf_nao_mov_est, 'N') <> "
    "'S') m");

QString CampoTextoNota(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

int CampoInteiroNota(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsInteger();
}

double CampoValorNota(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// Adds to what the field already holds, so a repeated call accumulates. The retry logic depends on
// this: passing the same amount with a minus sign takes back an earlier addition.
void SomaCampoNota(TDataSet &d, const char *nome, double valor)
{
    TField &f = d.FieldByName(QString::fromLatin1(nome));
    f.SetAsFloat(f.AsFloat() + valor);
}

// A positive whole number typed in an invoicing screen's collection-type edit, else 0.
int TipoCobrancaDigitado(const QString &texto)
{
    // Qt clears ok for empty, non-numeric or overflowing text, so those give 0 just as zero and
    // negative numbers do. For example " 12 " gives 12, while "-3" and "12a" give 0, which the
    // before-post reads as nothing typed.
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok && valor > 0 ? valor : 0;
}

} // namespace

// Creates the three datasets with their update objects and sources, then hooks the events. The
// handlers of the items and lots read QueryNF, and the posting handlers use all three queries, so
// they must exist before anything is inserted or posted.
void TDMVen::CriaNotas()
{
    QueryNF = CriaQuery(QStringLiteral("QueryNF"),
                        QStringLiteral("select * from nf where nfnum = :0 and nfserie = :1 and "
                                       "nfparcod = :2 and nfempparcod = :3"));
    UsNF = new TUpdateSQL(this);
    UsNF->setObjectName(QStringLiteral("UsNF"));
    QueryNF->SetUpdateObject(UsNF);
    DsNF = CriaFonte(QStringLiteral("DsNF"), QueryNF);

    // The first four parameters stand in the same order as in QueryNF and QueryNFILote: number,
    // series, partner, company. AbreItensDaNota fills them by position, so a change of order here
    // has to be made there too.
    QueryNFI = CriaQuery(QStringLiteral("QueryNFI"),
                         QStringLiteral("select * from nfi where (nfinfnum=:0) and "
                                        "(nfinfserie=:1) and (nfinfparcod=:2) and "
                                        "(nfinfempparcod=:3) order by nfiseq"));
    QueryNFI->AddCalcField(QStringLiteral("ProDes"), ftString, 40);
    UsNFI = new TUpdateSQL(this);
    UsNFI->setObjectName(QStringLiteral("UsNFI"));
    QueryNFI->SetUpdateObject(UsNFI);
    DsNFI = CriaFonte(QStringLiteral("DsNFI"), QueryNFI);

    QueryNFILote = CriaQuery(QStringLiteral("QueryNFILote"),
                             QStringLiteral("select * from nfilote where nfiltnfnum =:0 and "
                                            "nfiltnfserie =:1 and nfiltnfparcod =:2 and "
                                            "nfiltnfempparcod =:3 and nfiltprocod=:4 and "
                                            "nfiltuvessegcod=:5"));
    UsNFILote = new TUpdateSQL(this);
    UsNFILote->setObjectName(QStringLiteral("UsNFILote"));
    QueryNFILote->SetUpdateObject(UsNFILote);
    DsNFILote = CriaFonte(QStringLiteral("DsNFILote"), QueryNFILote);

    QueryNF->OnNewRecord = {
        this, [this](TDataSet &d) {
            // The amounts start at zero because the before-post adds charges, freight and
            // insurance onto nfvc and nfvodesp in place, and the after-post divides and prorates
            // from these same columns.
            for (const char *c : {"nfvc", "nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub",
                                  "nfvp", "nfvf", "nfvs", "nfvodesp", "nfvodesc", "nfvipi",
                                  "nfvisento", "nfvoutros", "nfpesob", "nfpesol", "nfvol"})
                d.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
            d.FieldByName(QStringLiteral("nfmodelo")).SetAsString(QStringLiteral("55"));
            // A new invoice owes nothing to an earlier failed post. Without this reset, the first
            // post of the new row would subtract the charges and item shares remembered from the
            // previous one.
            notaPendente_ = false;
            rateioAplicado_.clear();
        }};
    // An item takes its company and partner from the header at the moment it is inserted, so the
    // header must have both filled by then. The number and series are not set here: the after-post
    // writes them into the items once the header is posted.
    QueryNFI->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("nfinfempparcod"))
                .SetValue(QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value());
            d.FieldByName(QStringLiteral("nfinfparcod"))
                .SetValue(QueryNF->FieldByName(QStringLiteral("nfparcod")).Value());
            for (const char *c :
                 {"nfivbcicms", "nfialiqicms", "nfivbcicmsret", "nfivret", "nfivisento",
                  "nfivoutros", "nfivdesc", "nfi_frete", "nfi_seguro"})
                d.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
        }};
    // Lots follow the same rule as items: company and partner come from the header now, number and
    // series from the after-post.
    QueryNFILote->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("nfiltnfempparcod"))
                .SetValue(QueryNF->FieldByName(QStringLiteral("nfempparcod")).Value());
            d.FieldByName(QStringLiteral("nfiltnfparcod"))
                .SetValue(QueryNF->FieldByName(QStringLiteral("nfparcod")).Value());
        }};
    QueryNFI->OnCalcFields = {
        this, [this](TDataSet &d) {
            // Each calculation costs a query to the server for one row, so a screen that does not
            // show the description raises the counter TelasSemDescricaoItens to skip it. A row
            // with no product yet is skipped as well, since there is nothing to look up.
            if (TelasSemDescricaoItens > 0 || d.FieldByName(QStringLiteral("nfipprocod")).IsNull())
                return;
            d.FieldByName(QStringLiteral("ProDes"))
                .SetValue(RetornaValorSQL(
                    QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as "
                                   "varchar(254)) as prodes from pro join seg on "
                                   "segcod=prosegcod join marcas on marcascod=promarcascod join "
                                   "sseg on ssegcod=:0 where procod = :1"),
                    VarArrayOf({d.FieldByName(QStringLiteral("nfipuvessegcod")).Value(),
                                d.FieldByName(QStringLiteral("nfipprocod")).Value()})));
        }};
    QueryNF->BeforePost = {this, [this](TDataSet &d) { QueryNFBeforePost(d); }};
    QueryNF->AfterPost = {this, [this](TDataSet &d) { QueryNFAfterPost(d); }};
    // A screen that shows the invoices (subscribed to QueryNF) sees the items and lots of the
    // invoice it is on: both read again after every move (the lots keep their product and
    // packaging parameters, NULL until one is chosen); with none subscribed they stay as the
    // caller opened them.
    QueryNF->AfterScroll = {this, [this](TDataSet &d) {
                                // The test is made on each move, not when the event is hooked,
                                // because screens subscribe and leave while the module lives.
                                // Reopening the items with no screen there would discard the rows
                                // an invoicing routine is filling.
                                if (TelaInscrita(QueryNF))
                                    AbreItensDaNota(d);
                            }};
    // The cancelled invoices' stock reversal: its button only while there is an invoice.
    DsNF->OnStateChange = {
        this, [this](QObject *) {
            // The button is found by its object name on the subscribed screen. A screen without a
            // child of that name, or no screen at all, simply leaves nothing to update.
            if (TForm *tela = TelaInscrita(QueryNF))
                if (auto *estorno = tela->findChild<QWidget *>(QStringLiteral("tbEst")))
                    estorno->setEnabled(QueryNF->Active() && !QueryNF->IsEmpty());
        }};
}

// Moves both detail queries to the invoice of the given row. The key is copied into local values
// first and the same four are then bound to each query.
void TDMVen::AbreItensDaNota(TDataSet &nota)
{
    const Variant chave[] = {nota.FieldByName(QStringLiteral("nfnum")).Value(),
                             nota.FieldByName(QStringLiteral("nfserie")).Value(),
                             nota.FieldByName(QStringLiteral("nfparcod")).Value(),
                             nota.FieldByName(QStringLiteral("nfempparcod")).Value()};
    for (TQuery *q : {QueryNFI, QueryNFILote}) {
        // Each query is closed before its parameters change and opened again after, so its rows
        // are read for the new key instead of staying those of the previous invoice.
        q->Close();
        for (int i = 0; i < 4; ++i)
            q->Params()[i].SetValue(chave[i]);
        // Applies to the lots query alone, whose fifth and sixth parameters choose product and
        // packaging. Values already bound are kept across moves. An unbound one becomes NULL, and
        // as an SQL comparison with NULL is not true, the query then opens with no rows.
        for (int i = 4; i < q->Params().Count(); ++i)
            if (!q->Params()[i].Bound())
                q->Params()[i].Clear();
        q->Open();
    }
}

// Works out the final totals while the row can still be edited. With a charge of 2.50 and a plan
// of 3 terms, 7.50 goes into both nfvc and nfvodesp. If the write then fails, the next post first
// subtracts that 7.50 and computes it again, so the total grows once however often the post is
// tried.
void TDMVen::QueryNFBeforePost(TDataSet &dataSet)
{
    TContextoFaturamento &c = ContextoFaturamento;
    // A post tried again starts from the values the caller gave, not from the last try's.
    if (notaPendente_) {
        SomaCampoNota(dataSet, "nfvc", -acrescimoNfvc_);
        SomaCampoNota(dataSet, "nfvodesp", -acrescimoNfvodesp_);
    }
    // Zeroed as soon as they are taken back: should a later step of a retry raise, the following
    // try finds zeros and does not subtract the same amounts twice.
    acrescimoNfvc_ = 0;
    acrescimoNfvodesp_ = 0;
    TField &desconto = dataSet.FieldByName(QStringLiteral("nfvodesc"));
    if (desconto.IsNull())
        desconto.SetAsFloat(0);
    const int operacao = CampoInteiroNota(dataSet, "nfopnfcod");
    // The operation is read again when its code differs from the loaded one. OpnfAtual then also
    // decides, in the after-post, whether stock moves, whether a title is made and which accounts
    // it uses, so it has to match the header from here on.
    if (operacao != OpnfAtual.Codigo)
        CarregaOpnfAtual(operacao);
    // Each addition goes into nfvc and is remembered for a retry. Only amounts marked as expense
    // also enter nfvodesp, which the after-post divides among the items. Freight and insurance are
    // kept out of it because they have their own columns and are shared out separately, so
    // including them would charge the items twice.
    const auto acrescenta = [&](double valor, bool despesa) {
        SomaCampoNota(dataSet, "nfvc", valor);
        acrescimoNfvc_ += valor;
        if (despesa) {
            SomaCampoNota(dataSet, "nfvodesp", valor);
            acrescimoNfvodesp_ += valor;
        }
    };
    // Terms and client charges matter when the operation makes a receivable. For other operations
    // this is skipped, and PrazosPlanoFaturamento keeps whatever it held before, so it must not be
    // read for them.
    if (OpnfAtual.GeraConta) {
        // The statement starts from a one-row subquery with left joins, so a row comes back even
        // when the client, the plan or the collection type is not found, with NULL in the missing
        // columns. The client's own terms win because the plan's branch is excluded when a clipp
        // row exists.
        const int parceiro = CampoInteiroNota(dataSet, "nfparcod");
        // in one trip: the client's own terms for the plan, else the plan's; the client's
        // charges; the collection type's document and whether invoicing may change it
        const Variant lido = RetornaValorSQLPreparado(
            QStringLiteral(
                "select p.tipo, p.parc, c.clidespbol, c.cliodesp, t.tctdoc, t.tc_per_alt_fat from "
                "(select 1) x left join lateral (select cast(clipptipo as text) as tipo, "
                "cast(clippparc as text) as parc, 0 as ordem from clipp where clippcliparcod = :0 "
                "and clippppcod = :1 union all select cast(pptipo as text), cast(ppparc as "
                "text), 1 from pp where ppcod = :1 and not exists (select 1 from clipp where "
                "clippcliparcod = :0 and clippppcod = :1) order by 3 limit 1) p on true left join "
                "cli c on c.cliparcod = :0 left join tc t on t.tccod = :2"),
            VarArrayOf({parceiro, c.PlanoPagamentoFaturamento, c.TipoCobrancaFaturamento}));
        // Blank or non-numeric text gives type 0, since toInt returns 0 when it cannot convert.
        // GeraTitulosNota later computes the instalments from this type and the terms text.
        PrazosPlanoFaturamento.Tipo = lido[0].AsString().trimmed().toInt();
        PrazosPlanoFaturamento.Prazos = lido[1].AsString();
        // The client's charges are per instalment, so each is multiplied by the number of terms in
        // the plan. A plan with no terms gives 0, and the tests below then add nothing.
        const int n = ContaPrazos(PrazosPlanoFaturamento.Prazos);
        const Variant taxas = VarArrayOf({lido[2], lido[3]});
        // The decision rests on the collection type set before the post. A typed code replaces it
        // when tc_per_alt_fat of that first type is 'S', but the clidespbol charge is still added
        // according to the first type, since nothing is looked up again after the change.
        if (lido[4].AsString().trimmed() == QLatin1String("BO")) {
            const int digitado = TipoCobrancaDigitado(c.EditBol);
            if (digitado > 0 && lido[5].AsString() == QLatin1String("S"))
                c.TipoCobrancaFaturamento = digitado;
            if (taxas[0].AsFloat() * n > 0)
                acrescenta(taxas[0].AsFloat() * n, true);
        }
        // This second charge, cliodesp, does not depend on the collection type's document. With
        // 1.20 and 4 terms it adds 4.80 to the total and to the expenses.
        if (taxas[1].AsFloat() * n > 0)
            acrescenta(taxas[1].AsFloat() * n, true);
    }
    // A freight of zero leaves nfvf as the caller filled it and adds nothing to the total. A
    // positive one is added to nfvc but assigned to nfvf, so a retry has to take back nfvc alone.
    // Insurance below works the same way.
    if (c.FreteFaturamento > 0) {
        acrescenta(c.FreteFaturamento, false);
        dataSet.FieldByName(QStringLiteral("nfvf")).SetAsFloat(c.FreteFaturamento);
    }
    if (c.SeguroFaturamento > 0) {
        acrescenta(c.SeguroFaturamento, false);
        dataSet.FieldByName(QStringLiteral("nfvs")).SetAsFloat(c.SeguroFaturamento);
    }
    // Written last because the collection type may just have been replaced by the typed one. The
    // instalments read the same context value later, so the header and the title agree.
    dataSet.FieldByName(QStringLiteral("nfppcod")).SetAsInteger(c.PlanoPagamentoFaturamento);
    dataSet.FieldByName(QStringLiteral("nftccod")).SetAsInteger(c.TipoCobrancaFaturamento);
    // From here the row holds the additions. The flag stays set until the after-post has run to
    // its end, so a post that fails in between is recognised as a retry.
    notaPendente_ = true;
}

// Runs after the header is posted to the dataset and does the real writing. It collects orders and
// products, takes the locks, writes header, items and lots, and closes with one batch of commands.
// An exception at any step leaves before Confirmar and before the retry state is cleared, so the
// next try knows what to take back from the rows.
void TDMVen::QueryNFAfterPost(TDataSet &dataSet)
{
    const int empresa = CampoInteiroNota(dataSet, "nfempparcod");
    const int parceiro = CampoInteiroNota(dataSet, "nfparcod");
    const int numero = CampoInteiroNota(dataSet, "nfnum");
    const QString serie = CampoTextoNota(dataSet, "nfserie");
    const bool transfere = OpnfAtual.TipoOperacao == QLatin1String("TF");

    // The orders of the items and the products whose stock moves.
    QList<int> pedidos;
    QList<int> produtos;
    int pedidoPrimeiroItem = 0;
    if (QueryNFI->Active()) {
        QueryNFI->DisableControls();
        // One pass gathers the distinct orders and products. Items without an order read as 0 and
        // are passed over, so the order that decides on the remittance is that of the first item
        // having one: orders 0, 12, 7, 12 give 12 as the first and the list 12, 7.
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
            const int pedido = CampoInteiroNota(*QueryNFI, "nfippcod");
            if (pedidoPrimeiroItem == 0)
                pedidoPrimeiroItem = pedido;
            if (pedido > 0 && !pedidos.contains(pedido))
                pedidos << pedido;
            // A transfer moves the stock of whichever company the item carries; other operations
            // move it for the session's company alone. BaixaEstoqueItemNota applies the same test,
            // and the two must stay equal so that the products checked here are the ones moved
            // there.
            const int produto = CampoInteiroNota(*QueryNFI, "nfipprocod");
            if ((transfere ||
                 CampoInteiroNota(*QueryNFI, "nfinfempparcod") == Sessao.CodigoEmpresa) &&
                !produtos.contains(produto))
                produtos << produto;
        }
        QueryNFI->EnableControls();
    }
    // Sorted because two postings that share orders or products must lock them in the same
    // sequence. If one took 7 then 12 and the other 12 then 7, each could end up waiting for the
    // other.
    std::sort(pedidos.begin(), pedidos.end());
    std::sort(produtos.begin(), produtos.end());

    TEscopoTransacao transacao(this);
    // The program's lock order: the orders (code order), the invoice, the remittance's number
    // sequence, the stock rows (product order) — all before anything is written.
    // The orders locked in code order in one statement, which also tells whether the first
    // item's order is followed by a simple remittance.
    auto lista = [](const QList<int> &codigos) {
        QStringList textos;
        for (int c : codigos)
            textos << QString::number(c);
        return QLatin1Char('{') + textos.join(QLatin1Char(',')) + QLatin1Char('}');
    };
    // The codes go as the text of a PostgreSQL array, which the statements cast to integer[].
    // Orders 7 and 12 become {7,12}, and an empty list becomes {}, which matches no row. One
    // parameter therefore serves a list of any length.
    const QString listaPedidos = lista(pedidos);
    // Under the same lock each order's status, charge type and plan (read again when it is
    // marked invoiced) and the transaction's moment (the state history's).
    bool remessa = false;
    QHash<int, Variant> pedidosLidos;
    QDateTime agora;
    if (!pedidos.isEmpty()) {
        const auto travados = AbreConsultaPreparada(
            QStringLiteral("select pvcod, pvsta, pvtccod, pvppcod, pvacompanhamento = 'S', now() "
                           "from pv where pvempparcod = :0 and pvcod = any (cast(:1 as "
                           "integer[])) order by pvcod for update"),
            VarArrayOf({empresa, listaPedidos}));
        for (travados->First(); !travados->Eof(); travados->Next()) {
            const int pedido = travados->Fields(0).AsInteger();
            // Holds status, collection type and plan in that order, which MarcaPedidoFaturado
            // reads by position. NULL becomes an empty text for the status and 0 for the two
            // codes, and that method turns a 0 back into NULL when it writes the history.
            QList<Variant> lido;
            for (int i = 1; i <= 3; ++i)
                lido << (travados->Fields(i).IsNull() ? (i == 1 ? Variant(QString()) : Variant(0))
                                                      : travados->Fields(i).Value());
            pedidosLidos.insert(pedido, VarArrayOf(lido));
            if (pedido == pedidoPrimeiroItem && travados->Fields(4).AsBoolean())
                remessa = true;
            // PostgreSQL's now() stays fixed for the whole transaction, so each row brings the
            // same moment and overwriting it in the loop changes nothing.
            agora = travados->Fields(5).AsDateTime();
        }
    }
    // Reached with no valid moment when the invoice has no orders or the lock found none of them.
    // The server is then asked, so the history still uses its clock and not the workstation's.
    if (!agora.isValid())
        agora = DataHoraServidor();
    // The statements are placed in UsNF, the update object of QueryNF, so they have to be ready
    // before ApplyUpdates uses them. The four columns given for the update are the same ones that
    // identify the row in the query just below.
    MontaInsercaoLinhas(*QueryNF, *UsNF, QStringLiteral("nf"));
    MontaAlteracaoLinhas(*QueryNF, *UsNF, QStringLiteral("nf"),
                         {QStringLiteral("nfempparcod"), QStringLiteral("nfparcod"),
                          QStringLiteral("nfnum"), QStringLiteral("nfserie")});
    dataSet.ApplyUpdates();
    // The database assigns nfcod when the row is inserted, so it is read back by the four key
    // columns. The same statement locks the row. The stock movements, the lots and the final
    // completion all refer to the invoice by this code.
    const int nfcod =
        RetornaValorSQLPreparado(QStringLiteral("select nfcod from nf where nfempparcod = "
                                                ":0 and nfparcod = :1 and nfnum = :2 and "
                                                "nfserie = :3 for update"),
                                 VarArrayOf({empresa, parceiro, numero, serie}))
            .AsInteger();
    // The operation of the remittance depends on that of the sale: 214 leads to 216, and any other
    // to 270. The number and the new invoice must use the same operation, so it is chosen once and
    // passed on.
    const int operacaoRemessa = CampoInteiroNota(dataSet, "nfopnfcod") == 214 ? 216 : 270;
    // The number is reserved here, although it is used at the end, to keep the sequence in its
    // place in the lock order. The result is one text with number and series separated by a
    // semicolon, which GeraNotaSimplesRemessa splits. Without a remittance no number is consumed.
    const QString numeroSerieRemessa =
        remessa ? RetornaValorSQLPreparado(QStringLiteral("select f_elseqserie(:0,:1)"),
                                           VarArrayOf({Sessao.CodigoEmpresa, operacaoRemessa}))
                      .AsString()
                : QString();
    // With any other status the invoice writes no item movements and its own products need no
    // stock check. The orders' products are still locked, because their reservation is recounted
    // in either case.
    const bool moveEstoque = OpnfAtual.Status == QLatin1String("C") ||
                             OpnfAtual.Status == QLatin1String("G") ||
                             OpnfAtual.Status == QLatin1String("GC");
    // The orders leave the reservation once invoiced: the stock rows of their lines' products
    // are locked with the invoice's own, in product order, before anything is written.
    // One list of products found by key (an "or" of the two lists would read every row of est).
    const bool travaEstoque = !pedidos.isEmpty();
    const bool verificaEstoque = moveEstoque && !produtos.isEmpty();
    // One statement is possible when both sets of rows belong to the same company. With invoice
    // products 5 and 9 and order lines for 9 and 12, the union locks 5, 9 and 12 in that order,
    // with 9 taken once. The second subquery then looks for invoice products that have no stock
    // row.
    if (travaEstoque && verificaEstoque && empresa == Sessao.CodigoEmpresa)
        // Then every product that moves has its stock row (refused by the first missing, in
        // product order): those rows are locked already, only a missing one is looked for.
        ExecutaSQLPreparado(
            QStringLiteral("select (select count(*) from (select 1 from est where estempparcod "
                           "= :0 and estprocod in (select unnest(cast(:1 as integer[])) union "
                           "select pviprocod from pvi where pvipvempparcod = :0 and pvipvcod = "
                           "any (cast(:2 as integer[]))) order by estprocod for update) t), "
                           "(select count(f_estoque_travar(:0, p)) from unnest(cast(:1 as "
                           "integer[])) as p where not exists (select 1 from est where "
                           "estempparcod = :0 and estprocod = p))"),
            VarArrayOf({empresa, lista(produtos), listaPedidos}));
    else {
        // The separate path covers invoices without orders, those that move no stock, and those of
        // a company other than the session's. The order rows are locked under the invoice's
        // company, while the check that follows uses the session's. When stock does not move, the
        // invoice's products are left out with an empty array.
        if (travaEstoque)
            ExecutaSQLPreparado(
                QStringLiteral("select 1 from est where estempparcod = :0 and estprocod in "
                               "(select unnest(cast(:1 as integer[])) union select pviprocod "
                               "from pvi where pvipvempparcod = :0 and pvipvcod = any (cast(:2 "
                               "as integer[]))) order by estprocod for update"),
                VarArrayOf(
                    {empresa, moveEstoque ? lista(produtos) : QStringLiteral("{}"), listaPedidos}));
        // Every product that moves has its stock row (refused by the first missing, in
        // product order), all in one statement.
        if (verificaEstoque)
            ExecutaSQLPreparado(
                QStringLiteral("select count(f_estoque_travar(:0, p)) from unnest(cast(:1 as "
                               "integer[])) as p"),
                VarArrayOf({Sessao.CodigoEmpresa, lista(produtos)}));
    }

    GravaHistoricoStatusNF(numero, serie, parceiro, agora, QString(), QStringLiteral("FT"));

    // Items with nothing pending are passed over together with their stock movement, so posting
    // the header again without changed items does not take the stock out a second time.
    if (QueryNFI->Active() && QueryNFI->UpdatesPending()) {
        // The caller's count wins over the number of rows when it is given. It sets how many
        // shares the expenses are cut into, so it must cover the items in the dataset, and the
        // loop below refuses the invoice when they outnumber it.
        const int partes = ContextoFaturamento.QuantidadeItens > 0
                               ? ContextoFaturamento.QuantidadeItens
                               : QueryNFI->RecordCount();
        // the expenses spread over the items as instalments are divided (the total / items
        // cut to cents, the first with the remainder), for any number of items: an invoice
        // holds up to 990, more than an instalment list
        const double despesas = CampoValorNota(dataSet, "nfvodesp");
        // For expenses of 10.00 over 3 items, each share is cut to 3.33. The first then receives
        // 3.33 plus the missing 0.01, which makes 3.34, and the three add up to 10.00 again.
        // Rounding up instead could give the items more than the header holds.
        const double parteDespesa = TruncaDuasCasas(despesas / partes);
        QList<double> rateio(partes, parteDespesa);
        rateio[0] = parteDespesa + (despesas - partes * parteDespesa);
        const double nfvp = CampoValorNota(dataSet, "nfvp");
        const double nfvf = CampoValorNota(dataSet, "nfvf");
        const double nfvs = CampoValorNota(dataSet, "nfvs");
        QList<double> aplicado;
        QueryNFI->DisableControls();
        // DisableControls and EnableControls must stay paired, so the handler turns the controls
        // back on before passing the error along. Otherwise a screen on these items would stop
        // following them after a failed post.
        try {
            int i = 0;
            for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next(), ++i) {
                if (i >= partes)
                    throw Exception(QStringLiteral("A nota tem mais itens (%1) do que partes na "
                                                   "divisão das despesas (%2).")
                                        .arg(QueryNFI->RecordCount())
                                        .arg(partes));
                QueryNFI->Edit();
                QueryNFI->FieldByName(QStringLiteral("nfinfnum")).SetAsInteger(numero);
                QueryNFI->FieldByName(QStringLiteral("nfinfserie")).SetAsString(serie);
                // A retried post takes back the share the last try added.
                const double anterior = i < rateioAplicado_.size() ? rateioAplicado_[i] : 0;
                // Only the difference from the last try is added. If the first try put 3.34 in the
                // item and the retry computes 3.34 again, the item changes by 0. If the expenses
                // rose and the share is now 5.00, it changes by 1.66. What the caller had in
                // nfivdesprat is kept.
                const double parte = rateio[i];
                SomaCampoNota(*QueryNFI, "nfivdesprat", parte - anterior);
                aplicado << parte;
                // Freight and insurance are shared in proportion to the item's nfivt within nfvp:
                // an item of 200 in 1000 takes 10 of a freight of 50. They are assigned and not
                // added, so a retry overwrites them and needs no memory of the last try.
                const double valor = CampoValorNota(*QueryNFI, "nfivt");
                QueryNFI->FieldByName(QStringLiteral("nfi_frete"))
                    .SetAsFloat(RegraDeTres(nfvp, valor, nfvf));
                QueryNFI->FieldByName(QStringLiteral("nfi_seguro"))
                    .SetAsFloat(RegraDeTres(nfvp, valor, nfvs));
                QueryNFI->Post();
            }
        } catch (...) {
            QueryNFI->EnableControls();
            throw;
        }
        QueryNFI->EnableControls();
        // Recorded before the rows are sent, since the shares are already in the dataset whether
        // or not the write succeeds. A failure in ApplyUpdates or later therefore leaves the right
        // amounts for the next try to take back.
        rateioAplicado_ = aplicado;
        MontaInsercaoLinhas(*QueryNFI, *UsNFI, QStringLiteral("nfi"));
        QueryNFI->ApplyUpdates();
        // Called after the items are written and the stock rows are locked. It walks the same
        // dataset, so QueryNFI must still hold this invoice's items.
        if (moveEstoque)
            BaixaEstoqueItemNota(nfcod);
    }

    // The lots' rows written with the invoice's number; their stock goes down with the post's
    // last trip.
    const bool comLotes = QueryNFILote->Active() && !QueryNFILote->IsEmpty();
    if (QueryNFILote->Active()) {
        QueryNFILote->DisableControls();
        try {
            for (QueryNFILote->First(); !QueryNFILote->Eof(); QueryNFILote->Next()) {
                QueryNFILote->Edit();
                // As with the items, number and series are known to be final only now, and they
                // must be in the rows before these are sent to the database.
                QueryNFILote->FieldByName(QStringLiteral("nfiltnfnum")).SetAsInteger(numero);
                QueryNFILote->FieldByName(QStringLiteral("nfiltnfserie")).SetAsString(serie);
                QueryNFILote->Post();
            }
        } catch (...) {
            QueryNFILote->EnableControls();
            throw;
        }
        QueryNFILote->EnableControls();
        MontaInsercaoLinhas(*QueryNFILote, *UsNFILote, QStringLiteral("nfilote"));
        QueryNFILote->ApplyUpdates();
    }

    // The title, the orders marked invoiced, their products' reservation recounted under the
    // locks above (whatever the invoice's packagings, items or stock movement: invoiced orders
    // hold nothing) and the invoice completed for the NF-e: the last trip of the post.
    TCommandBatch gravacao(dbvux());
    // This statement reads the lots back from nfilote by the invoice's code, so it has to come
    // after the lot rows were applied above. It goes first in the batch, ahead of the title and
    // the orders.
    if (comLotes)
        gravacao.Add(SqlBaixaLotesNota, VarArrayOf({Sessao.CodigoUsuario, nfcod}));
    // Receives the batch because it may execute it early: with automatic effectivation, what is
    // queued so far is sent before the first document is created. Commands added before this call
    // must therefore not depend on anything queued after it.
    if (OpnfAtual.GeraConta)
        GeraTitulosNota(gravacao);
    // The default covers an order that the lock query did not return: an empty status and two
    // zeros, in the same positions as a row that was read.
    for (int pedido : pedidos)
        MarcaPedidoFaturado(
            pedido, empresa,
            pedidosLidos.value(pedido, VarArrayOf({Variant(QString()), Variant(0), Variant(0)})),
            gravacao);
    // Queued after the orders are marked, because the recount has to find them already invoiced to
    // release what they reserved. It covers the products of all lines of those orders, including
    // lines that gave no item to this invoice.
    if (!pedidos.isEmpty())
        gravacao.Add(
            QStringLiteral("select f_tratar_reserva(:0, array(select distinct pviprocod "
                           "from pvi where pvipvempparcod = :0 and pvipvcod = any (cast(:1 "
                           "as integer[])) and pviprocod is not null)), f_atualizar_nfidet(:2)"),
            VarArrayOf({empresa, listaPedidos, nfcod}));
    else
        gravacao.Add(QStringLiteral("select f_atualizar_nfidet(:0)"), nfcod);
    gravacao.Execute();
    // The remittance copies the sale's items inside the database, so it waits until they are
    // written. It is an invoice of its own and gets its own completion, with the code the method
    // returns. It runs before the confirmation, so a failure here refuses the sale's invoice too.
    if (remessa)
        ExecutaSQLPreparado(QStringLiteral("select f_atualizar_nfidet(:0)"),
                            GeraNotaSimplesRemessa(operacaoRemessa, numeroSerieRemessa));
    transacao.Confirmar();

    // Reached when the steps above went through. The additions are now part of the saved invoice,
    // and a later post of the same row must not subtract them.
    notaPendente_ = false;
    rateioAplicado_.clear();
    // The caches show the rows as saved only once they are (at once, or when the caller's
    // transaction commits).
    TControleTransacao::AposConfirmar([this] {
        // Active is tested when this runs and not when it is registered, because with a
        // transaction held by the caller that can be later, after the items or lots were closed.
        QueryNF->CommitUpdates();
        if (QueryNFI->Active())
            QueryNFI->CommitUpdates();
        if (QueryNFILote->Active())
            QueryNFILote->CommitUpdates();
    });
}

// Makes two kinds of change from the items. Each item yields one stock movement, all sent in a
// single call. For statuses other than C, items are also summed by order line, and the difference
// between what was attended and what was invoiced goes to the divergent quantity.
void TDMVen::BaixaEstoqueItemNota(int nfcod)
{
    // Per order line (order, product, packaging) the divergent quantity moves once, however
    // many items the line gave (the reservation is recounted when the orders are marked).
    struct TLinha
    {
        int Empresa = 0;
        int Pedido = 0;
        int Produto = 0;
        int Embalagem = 0;
        // Taken from the first item of the line. Later items with the same key add their quantity
        // but do not change it.
        double Multiplicador = 1;
        double Faturado = 0;
    };
    // The map runs in the text order of its keys, where "1/10" comes before "1/2", so the updates
    // below do not follow product order. The lock order is set earlier by the after-post, not by
    // this loop.
    QMap<QString, TLinha> linhas;
    // The movements (in item order, one call for all: f_insert_estmv_lista writes what
    // f_insert_estmv would, item by item) and then the divergence of each line go to the server
    // in one round trip each.
    QList<Variant> empresas, produtos, embalagens, unidades, multiplicadores, quantidades;
    const QString status = OpnfAtual.Status;
    const bool transfere = OpnfAtual.TipoOperacao == QLatin1String("TF");
    QueryNFI->DisableControls();
    try {
        for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
            TDataSet &i = *QueryNFI;
            const int empresa = CampoInteiroNota(i, "nfinfempparcod");
            // Must match the product test in the after-post: an item let through here but not
            // there would move stock that was not checked beforehand.
            if (!transfere && empresa != Sessao.CodigoEmpresa)
                continue;
            // A missing multiplier counts as 1, that is, the quantity is already in stock units.
            // Taking it as 0 would cancel the divergence of the line.
            const double m = i.FieldByName(QStringLiteral("nfipuvemult")).IsNull()
                                 ? 1
                                 : CampoValorNota(i, "nfipuvemult");
            const double q = CampoValorNota(i, "nfiqtde");
            empresas << Variant(empresa);
            produtos << Variant(CampoInteiroNota(i, "nfipprocod"));
            embalagens << i.FieldByName(QStringLiteral("nfipuvessegcod")).Value();
            unidades << i.FieldByName(QStringLiteral("nfipuveun")).Value();
            multiplicadores << Variant(m);
            quantidades << Variant(q);
            // With status C the movement alone is recorded and the map stays empty. Given the
            // statuses the after-post lets in, the divergence is therefore kept for G and GC.
            if (status == QLatin1String("C"))
                continue;
            TLinha l;
            l.Empresa = empresa;
            l.Pedido = CampoInteiroNota(i, "nfippcod");
            l.Produto = CampoInteiroNota(i, "nfipprocod");
            l.Embalagem = CampoInteiroNota(i, "nfipuvessegcod");
            l.Multiplicador = m;
            // The slashes keep the codes apart: without them, order 1 with product 23 and order 12
            // with product 3 would share a key and their quantities would be mixed.
            const QString chave = QStringLiteral("%1/%2/%3/%4")
                                      .arg(l.Empresa)
                                      .arg(l.Pedido)
                                      .arg(l.Produto)
                                      .arg(l.Embalagem);
            // Two items of 4 and 6 from the same line end as one entry with 10 invoiced. Comparing
            // each item separately would subtract from the line's full attended quantity twice and
            // count a divergence that does not exist.
            auto it = linhas.find(chave);
            if (it == linhas.end())
                it = linhas.insert(chave, l);
            it->Faturado += q;
        }
    } catch (...) {
        QueryNFI->EnableControls();
        throw;
    }
    QueryNFI->EnableControls();
    // An invoice whose items all belong to another company leaves the lists empty, and the call is
    // skipped.
    if (!produtos.isEmpty())
        ExecutaSQLPreparado(
            QStringLiteral("select f_insert_estmv_lista(cast(:0 as integer[]), cast(:1 as "
                           "integer[]), cast(:2 as integer[]), null, cast(:3 as text[]), cast(:4 "
                           "as numeric[]), 'S', :5, cast(:6 as numeric[]), 'FATURAMENTO', :7, :8, "
                           ":9, :10, :11, 'NOTA FISCAL')"),
            VarArrayOf(
                {ArrayValoresSQL(empresas), ArrayValoresSQL(produtos), ArrayValoresSQL(embalagens),
                 ArrayValoresSQL(unidades), ArrayValoresSQL(multiplicadores), status,
                 ArrayValoresSQL(quantidades),
                 QStringLiteral("SAIDA POR NOTA FISCAL ") + CampoTextoNota(*QueryNF, "nfnum"),
                 nfcod, Sessao.CodigoUsuario, CampoInteiroNota(*QueryNF, "nfparcod"),
                 OpnfAtual.Codigo}));
    // The line's attended quantity read and the divergence written in one statement, in double
    // precision as the columns hold them: (attended - invoiced) × multiplier. A line invoiced as
    // attended adds nothing: its stock row is left as it is (not written again).
    TCommandBatch divergencias(dbvux());
    // With 12 attended, 10 invoiced and a multiplier of 6, the divergence rises by 12; with the
    // quantities the other way round it falls by 12. A line with no pvi rows counts as 0 attended,
    // so 3 invoiced at multiplier 1 gives -3. A NULL divergence is written even when the
    // difference is 0, which turns it into a number.
    for (const TLinha &l : std::as_const(linhas))
        divergencias.Add(
            QStringLiteral("update est set estqtdediverg = coalesce(estqtdediverg, 0) + d.valor "
                           "from (select ((select coalesce(sum(pviqtdeate), 0) from pvi where "
                           "pvipvempparcod = :0 and pvipvcod = :1 and pviprocod = :2 and "
                           "pviuvessegcod = :3) - cast(:4 as double precision)) * cast(:5 as "
                           "double precision) as valor) d where estprocod = :2 and estempparcod "
                           "= :0 and (d.valor <> 0 or estqtdediverg is null)"),
            VarArrayOf({l.Empresa, l.Pedido, l.Produto, l.Embalagem, l.Faturado, l.Multiplicador}));
    divergencias.Execute();
}

// Builds the receivable from nfvc, which already includes the charges, freight and insurance, and
// from the terms loaded by the before-post, so it depends on that event having run for this
// invoice. Without automatic effectivation it just queues commands. With it, the batch is executed
// here and a document is created for each instalment.
void TDMVen::GeraTitulosNota(TCommandBatch &gravacao)
{
    const TContextoFaturamento &c = ContextoFaturamento;
    TDataSet &nf = *QueryNF;
    const int empresa = CampoInteiroNota(nf, "nfempparcod");
    const int numero = CampoInteiroNota(nf, "nfnum");
    const QString serie = CampoTextoNota(nf, "nfserie");
    const QDate emissao = nf.FieldByName(QStringLiteral("nfdemi")).AsDateTime().date();
    // The due dates count from nfdsai when FaturarDataSaida is set, and from the issue date
    // otherwise. The title itself carries the issue date in both cases.
    const QDate base =
        c.FaturarDataSaida ? nf.FieldByName(QStringLiteral("nfdsai")).AsDateTime().date() : emissao;
    // A debtor given in the context replaces the invoice's partner as the one who owes. The
    // partner is still recorded on the title in its own column.
    const int devedor =
        c.DevedorFaturamento >= 1 ? c.DevedorFaturamento : CampoInteiroNota(nf, "nfparcod");
    const double total = CampoValorNota(nf, "nfvc");

    QList<TParcelaPrazo> parcelas;
    CalculaParcelasPorPrazos(PrazosPlanoFaturamento.Prazos, PrazosPlanoFaturamento.Tipo, parcelas,
                             total, base);
    // A receivable with nothing to collect would be money lost: the whole posting is refused.
    if (parcelas.isEmpty())
        throw Exception(QStringLiteral("O plano de pagamento %1 não gera parcelas para o título "
                                       "da nota fiscal %2.")
                            .arg(c.PlanoPagamentoFaturamento)
                            .arg(numero));
    // Each company numbers its titles from its own sequence: company 3 uses seq_cpr3. The cast to
    // regclass raises an error for a name that does not exist, so it sits inside the case, and the
    // missing sequence is reported with the clearer message below.
    const QString sequencia = QStringLiteral("seq_cpr") + QString::number(empresa);
    // the sequence looked for and, when there, its next value in the same trip
    const Variant sequenciaTitulo = RetornaValorSQLPreparado(
        QStringLiteral("select e.existe, case when e.existe then nextval(cast(cast(:0 as text) as "
                       "regclass)) end from (select exists (select 1 from pg_class where relkind "
                       "= 'S' and relname = :0) as existe) e"),
        sequencia);
    if (!sequenciaTitulo[0].AsBoolean())
        throw Exception(QStringLiteral("Sequência de títulos da empresa %1 não encontrada (%2).")
                            .arg(empresa)
                            .arg(sequencia));
    // PostgreSQL does not give back a sequence value when a transaction is undone, so a refused
    // posting leaves a gap in the title numbers. Code that reads them must not expect them to be
    // consecutive.
    const int titulo = sequenciaTitulo[1].AsInteger();
    // the title and, without automatic effectivation, its instalments go with the post's last
    // trip
    gravacao.Add(
        QStringLiteral("Insert into cpr (cprempparcod,cprcod,cprtipo,cpr_conta_id,cprmodg,"
                       "cprparcod,cprdevparcod,cprdocnum,cprdocserie,cprprev,cprdemi,"
                       "cprdlan,cprvt,cprobs,cprfunparcod,cprrcaparcod,cpr_cart_codigo,"
                       "cpr_notafiscal,cpr_cc_id ) values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,"
                       ":10,:11,:12,:13,:14,:15,:16,:17,:18)"),
        VarArrayOf(
            {empresa, titulo, QStringLiteral("CRC"),
             OpnfAtual.ContaContabil > 0 ? Variant(OpnfAtual.ContaContabil) : Variant::Null(),
             QStringLiteral("FT"), CampoInteiroNota(nf, "nfparcod"), devedor, numero, serie,
             QStringLiteral("N"), emissao, emissao, total,
             QStringLiteral("Referente a saida de Mercadoria"),
             nf.FieldByName(QStringLiteral("nffunparcod")).Value(),
             c.RCAFaturamento > 0 ? Variant(c.RCAFaturamento) : Variant::Null(), 1,
             QString::number(numero),
             OpnfAtual.CentroCusto > 0 ? Variant(OpnfAtual.CentroCusto) : Variant::Null()}));
    // Both switches are needed: the permission and the choice. The result sets the status of the
    // instalments, E or A, and decides whether the documents below are created.
    const bool efetiva = c.EfetivacaoAutomaticaPermitida && c.EfetivarAutomatico;
    int k = 0;
    for (const TParcelaPrazo &p : parcelas) {
        ++k;
        // The extra days are added before the date is moved to a working day. In the opposite
        // order, a due date already moved could be pushed back onto a day off. ParcelaFeriado is
        // passed along to that adjustment.
        QDate vencimento = p.Vencimento.AsDateTime().date().addDays(c.DiasAcrescimoVencimento);
        if (c.ParcelaDiaSemana)
            vencimento = ProximoDiaUtil(c.ParcelaFeriado, vencimento);
        // Instalments are numbered from 1 by k, which with company and title forms the key the
        // document link uses. The same due date goes into cprpgdvenc and cprpgdvenco.
        gravacao.Add(
            QStringLiteral(
                "Insert into cprpg (cprpgcprempparcod,cprpgcprcod,cprpgcod,"
                "cprpgdvenc,cprpgtccod,cprpgv,cprpgsta,cprpg_d_lanc,"
                "cprpg_d_competencia,cprpgdvenco) values (:0,:1,:2,cast(:3 as date),:4,:5,:6,"
                "now(),now(),cast(:3 as date))"),
            VarArrayOf({empresa, titulo, k, vencimento, c.TipoCobrancaFaturamento, p.Valor,
                        efetiva ? QStringLiteral("E") : QStringLiteral("A")}));
        // From here on the instalment gets its document at once. The loop adds to the batch and
        // executes it again on each turn, so it relies on Execute sending what was queued since
        // the last time and not repeating the earlier commands.
        if (!efetiva)
            continue;
        // an instalment's document needs the rows before it written
        gravacao.Execute();
        const int documento =
            RetornaValorSQLPreparado(QStringLiteral("select nextval('seq_doc')")).AsInteger();
        // The document's number joins invoice and instalment, while doc_notafiscal joins invoice
        // and series: for invoice 1234 of series 1, the second instalment gives "1234-2" and
        // "1234-1". The due date is bound once and used for both due columns.
        ExecutaSQLPreparado(
            QStringLiteral(
                "insert into doc ( docempparcod, doccod, doctipo, docsta,docdsta,docfunparcod,"
                "docdlan,docdvenc,docv,doctccod,docdevparcod,docobs,docdvenco,doc_d_competencia,"
                "doc_cart_codigo,docnum,doc_notafiscal,doc_conta_id,docdemi,docrcaparcod,"
                "doc_cc_id ) values ( :0,:1,:2,:3,now(),:4,now(),cast(:5 as date),:6,:7,:8,:9,"
                "cast(:5 as date),now(),1,:10,:11,:12,:13,:14,:15) "),
            VarArrayOf(
                {empresa, documento, QStringLiteral("CRC"), QStringLiteral("LA"),
                 Sessao.CodigoUsuario, vencimento, p.Valor, c.TipoCobrancaFaturamento, devedor,
                 QStringLiteral("Referente a saida de Mercadoria"),
                 QStringLiteral("%1-%2").arg(numero).arg(k),
                 QStringLiteral("%1-%2").arg(numero).arg(serie),
                 OpnfAtual.ContaContabil > 0 ? Variant(OpnfAtual.ContaContabil) : Variant::Null(),
                 emissao, c.RCAFaturamento > 0 ? Variant(c.RCAFaturamento) : Variant::Null(),
                 OpnfAtual.CentroCusto > 0 ? Variant(OpnfAtual.CentroCusto) : Variant::Null()}));
        // Opens the document's state history with 'LA', the status the document was just inserted
        // with, so the two have to change together.
        ExecutaSQLPreparado(
            QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,"
                           "docsd,docsfunparcod) values (:0,:1,'LA',now(),:2)"),
            VarArrayOf({empresa, documento, Sessao.CodigoUsuario}));
        // Ties the document to its instalment by company, title and instalment number. It comes
        // last because both rows it refers to must exist.
        ExecutaSQLPreparado(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,"
                                           "cdecprpgcod,cdedoccod) values (:0,:1,:2,:3)"),
                            VarArrayOf({empresa, titulo, k, documento}));
    }
}

// Queues the status change and its history without executing anything. It works from the values
// read under the lock, so the order is not queried again here.
void TDMVen::MarcaPedidoFaturado(int pedido, int empresa, const Variant &pedidoLido,
                                 TCommandBatch &gravacao)
{
    // The order's row is locked by the posting, its status read under the lock (an order an
    // earlier invoice of the transaction marked reads 'FT').
    const QString anterior = pedidoLido[0].AsString();
    // Several invoices in one transaction may draw on the same order. Once the first has marked
    // it, the others leave it alone, otherwise the history would receive a second 'FT' row.
    if (anterior == QLatin1String("FT"))
        return;
    // the status, the history row that ends and the one that begins
    gravacao.Add(QStringLiteral("update pv set pvsta='FT' where pvcod=:0 and pvempparcod=:1"),
                 VarArrayOf({pedido, empresa}));
    // The open history row is found by the previous status and an empty end date, which is why the
    // status read before the change is passed in. Since now() is fixed within the transaction,
    // this end and the beginning written below are the same moment.
    gravacao.Add(QStringLiteral("update pvs set pvsdhf = now() Where pvspvcod = :0 and pvspvsta = "
                                ":1 and pvsdhf is null and pvspvempparcod = :2"),
                 VarArrayOf({pedido, anterior, empresa}));
    // A collection type or plan of 0 stands for none and is stored as NULL. The row is signed with
    // the session's user.
    gravacao.Add(QStringLiteral("insert into pvs (pvspvempparcod,pvspvcod,pvsparcod,pvspvsta,"
                                "pvsdhi,pvsobs,pvspvtccod,pvspvppcod) Values (:0,:1,:2,'FT',now(),"
                                "'Pedido Faturado pelo sistema.',:3,:4) "),
                 VarArrayOf({empresa, pedido, Sessao.CodigoUsuario,
                             pedidoLido[1].AsInteger() > 0 ? pedidoLido[1] : Variant::Null(),
                             pedidoLido[2].AsInteger() > 0 ? pedidoLido[2] : Variant::Null()}));
}

// Writes a second invoice based on the sale's: the header takes its values from QueryNF in memory,
// the items are copied by SQL from the saved rows. The sale's invoice and items must therefore be
// in the database already. It returns the code of the new invoice so that the caller can complete
// it.
int TDMVen::GeraNotaSimplesRemessa(int operacao, const QString &numeroSerie)
{
    TDataSet &nf = *QueryNF;
    // Operation 216 is accepted only when its opnftopnfcod is 'AC'; another code needs only to
    // exist. A 216 of a different kind is thus reported as not registered, the same as a missing
    // one.
    const Variant op = RetornaValorSQL(
        QStringLiteral("Select opnfcod,opnfgtcode,opnfgtcodi,opnfcfopcode,opnfcfopcodi,"
                       "opnfcfopcodincontricms from opnf where opnfcod=:0 and (opnfcod <> 216 or "
                       "opnftopnfcod='AC')"),
        operacao);
    if (op[0].AsInteger() <= 0)
        throw Exception(
            QStringLiteral("Operação de simples remessa %1 não cadastrada.").arg(operacao));
    // A text such as "1234;1" gives number 1234 and series "1". The series is everything after the
    // first semicolon.
    const int numero = numeroSerie.section(u';', 0, 0).toInt();
    const QString serie = numeroSerie.section(u';', 1);
    const int parceiro = CampoInteiroNota(nf, "nfparcod");
    const QString ufCliente = RetornaValorSQL(QStringLiteral("select munufsigla from cli join "
                                                             "mun on cliparcod=:0 and "
                                                             "climuncodent=muncod"),
                                              parceiro)
                                  .AsString();
    const QString ufEmpresa = RetornaValorSQL(QStringLiteral("Select munufsigla from par join "
                                                             "mun on parcod = :0 and "
                                                             "parmuncod=muncod"),
                                              Sessao.CodigoEmpresa)
                                  .AsString();
    // Same state or not decides both the tax group and the fiscal operation code of the items. The
    // client's state comes from the municipality in climuncodent, the company's from parmuncod.
    const bool mesmoEstado = ufCliente == ufEmpresa;
    const Variant gt =
        RetornaValorSQL(QStringLiteral("select gtcod,gtcst,gtcfopcod from gt where gtcod=:0"),
                        mesmoEstado ? op[1] : op[2]);
    // Three cases: within the state the code is op[3]; outside it, op[4] for a client whose
    // clicontricms is 'S' and op[5] for the others. The client is looked up only when the states
    // differ.
    int cfop = op[3].AsInteger();
    if (!mesmoEstado)
        cfop = RetornaValorSQL(QStringLiteral("select clicontricms from cli where cliparcod=:0"),
                               parceiro)
                           .AsString() == QLatin1String("S")
                   ? op[4].AsInteger()
                   : op[5].AsInteger();
    const QDateTime emissao = nf.FieldByName(QStringLiteral("nfdemi")).AsDateTime();
    const QString texto = QStringLiteral("Nota Fiscal de Simples Remessa Referente a Nota Fiscal "
                                         "Tributada de Venda \r\nNo.: ") +
                          CampoTextoNota(nf, "nfnum") + QStringLiteral(" Data: ") +
                          emissao.toString(QStringLiteral("dd/MM/yyyy"));
    // Products plus freight and insurance less the discount: 1000 + 50 + 10 - 60 gives 1000. It is
    // computed anew because the sale's nfvc also contains the charges kept in nfvodesp, which stay
    // out of this total.
    const double total = CampoValorNota(nf, "nfvp") + CampoValorNota(nf, "nfvf") +
                         CampoValorNota(nf, "nfvs") - CampoValorNota(nf, "nfvodesc");
    const auto v = [&nf](const char *c) { return nf.FieldByName(QString::fromLatin1(c)).Value(); };
    // The total is bound once and used for both nfvc and nfvoutros, while the ICMS base and value
    // are fixed at 0. Issue, departure and entry dates all take the sale's issue moment. The
    // parameters are matched by number, so a new column needs care with both lists.
    const int nfcod =
        RetornaValorSQL(
            QStringLiteral("insert into nf (nfempparcod,nfparcod,nfnum,nfserie,nfsta,nfdemi,"
                           "nfdsai,nfdlan,nfhlan,nfopnfcod,nfvc,nfbcicms,nfvicms,nfbcicmssub,"
                           "nfvicmssub,nfvp,nfvf,nfvs,nfvodesp,nfvipi,nfvisento,nfvoutros,nftf,"
                           "nfpesob,nfpesol,nfvol,nffunparcod,nfvodesc,nfopnfesp,nfpvcarcod,"
                           "nfobs,nfrcaparcod,nfrcaaltparcod,nftranspcod,nf_tipo_venda,"
                           "nfconhecimento,nf_qtde_cestas,nfppcod,nfveicod,nfmotcod,nf_p_form,"
                           "nfsupparcod,nf_av_codigo,nf_cg_codigo,nfhsai,nf_numcontrato,"
                           "nf_trocacar,nfmodelo) values "
                           "(:0,:1,:2,:3,'FT',:4,:4,:4,to_char(cast(:4 as timestamp), "
                           "'HH24:MI:SS'),:5,:6,0,"
                           "0,:7,:8,:9,:10,:11,:12,:13,:14,:6,:15,:16,:17,:18,:19,:20,'NF',"
                           ":21,:22,:23,:24,:25,:26,:27,:28,:29,:30,:31,'S',:32,:33,:34,:35,"
                           ":36,:37,:38) returning nfcod"),
            VarArrayOf({Sessao.CodigoEmpresa,
                        parceiro,
                        numero,
                        serie,
                        emissao,
                        operacao,
                        total,
                        v("nfbcicmssub"),
                        v("nfvicmssub"),
                        v("nfvp"),
                        v("nfvf"),
                        v("nfvs"),
                        v("nfvodesp"),
                        v("nfvipi"),
                        v("nfvisento"),
                        v("nftf"),
                        v("nfpesob"),
                        v("nfpesol"),
                        v("nfvol"),
                        Sessao.CodigoUsuario,
                        v("nfvodesc"),
                        v("nfpvcarcod"),
                        texto,
                        v("nfrcaparcod"),
                        v("nfrcaaltparcod"),
                        v("nftranspcod"),
                        v("nf_tipo_venda"),
                        v("nfconhecimento"),
                        v("nf_qtde_cestas"),
                        v("nfppcod"),
                        v("nfveicod"),
                        v("nfmotcod"),
                        v("nfsupparcod"),
                        v("nf_av_codigo"),
                        v("nf_cg_codigo"),
                        v("nfhsai"),
                        v("nf_numcontrato"),
                        v("nf_trocacar"),
                        v("nfmodelo")}))
            .AsInteger();
    // The items, copied from the sale's as written, without tax.
    static const char *const copiadas[] = {"nfippcod",
                                           "nfipprocod",
                                           "nfiqtde",
                                           "nfivt",
                                           "nfivbcicmsret",
                                           "nfivret",
                                           "nfivipi",
                                           "nfigtpauta",
                                           "nfigtpercrbcicms",
                                           "nfigtpautaret",
                                           "nfigtaliqiva",
                                           "nfigtpercrbcicmsret",
                                           "nfigtaliqicmsret",
                                           "nfigtmodbcicmsret",
                                           "nfimodbcicms",
                                           "nfipis",
                                           "nfipis_cst",
                                           "nfipis_aliqvalor",
                                           "nfipis_percred",
                                           "nficofins",
                                           "nficofins_cst",
                                           "nficofins_aliqvalor",
                                           "nficofins_percred",
                                           "nfivdesprat",
                                           "nfivdespnrat",
                                           "nfipercbonpr",
                                           "nfipercbonfi",
                                           "nfivvsug",
                                           "nfivdescrat",
                                           "nfivdescnrat",
                                           "nfipuvessegcod",
                                           "nfipuveun",
                                           "nfipuvemult",
                                           "nficre",
                                           "nfipvcme",
                                           "nfipvcmf",
                                           "nfipvccb",
                                           "nfipvcfi",
                                           "nfivv",
                                           "nficecod",
                                           "nfipcrcecrcod",
                                           "nfipcrceperccom",
                                           "nfipcrcepercdesc",
                                           "nfipcrcepercded",
                                           "nfipcrcepercinter",
                                           "nfipcrcepercmin",
                                           "nfipcrcecarencia",
                                           "nfipaltcrcecrcod",
                                           "nfipaltcrceperccom",
                                           "nfipaltcrcepercdesc",
                                           "nfipaltcrcepercded",
                                           "nfipaltcrcepercinter",
                                           "nfipaltcrcepercmin",
                                           "nfipaltcrcecarencia",
                                           "nfivdesc",
                                           "nfiitem",
                                           "nfialiqtare",
                                           "nfivodesp",
                                           "nfivendor",
                                           "nfivtab",
                                           "nfi_qtde_bon",
                                           "nfi_val_vendido",
                                           "nfi_cesta_id",
                                           "nfi_lote",
                                           "nfi_frete",
                                           "nfi_seguro",
                                           "nfipcrtcperccom",
                                           "nfipcrtcpercdesc",
                                           "nfipcrtcpercded"};
    // The same list of names is used for the insert's columns and for the select, so the two
    // cannot get out of step. To copy another column, adding it to the array is enough, provided
    // it is not one of those written explicitly below.
    QStringList colunas;
    for (const char *c : copiadas)
        colunas << QString::fromLatin1(c);
    const QString lista = colunas.join(u',');
    // The item's full value goes to nfivoutros with the ICMS columns at 0, and nfiseq is kept, so
    // each item matches the one it came from. The tax group is bound as gt[1] then gt[0], because
    // the column list has the nfigtcst code before nfigtcod. The message is cut to 250 characters.
    ExecutaSQL(
        QStringLiteral("Insert Into nfi (nfinfcod,nfiseq,nfinfempparcod,nfinfparcod,"
                       "nfinfnum,nfinfserie,nfivbcicms,nfialiqicms,nfivisento,nfivoutros,"
                       "nfigtcst,nfigtcod,nfigtcfopcod,nfigtmens,") +
            lista +
            QStringLiteral(") select :0,nfiseq,:1,nfinfparcod,:2,:3,0,0,0,nfivt,:4,:5,:6,"
                           ":7,") +
            lista + QStringLiteral(" from nfi where nfinfcod = :8 order by nfiseq"),
        VarArrayOf({nfcod, Sessao.CodigoEmpresa, numero, serie, gt[1], gt[0], cfop, texto.left(250),
                    RetornaValorSQL(
                        QStringLiteral("select nfcod from nf where "
                                       "nfempparcod = :0 and nfparcod = "
                                       ":1 and nfnum = :2 and nfserie = "
                                       ":3"),
                        VarArrayOf({Sessao.CodigoEmpresa, parceiro, v("nfnum"), v("nfserie")}))}));
    // The new invoice starts its own state history with 'FT', the status its header was inserted
    // with. It is identified by the remittance's number and series, not the sale's.
    GravaHistoricoStatusNF(numero, serie, parceiro, DataHoraServidor(), QString(),
                           QStringLiteral("FT"));
    return nfcod;
}
