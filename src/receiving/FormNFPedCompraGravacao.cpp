// TFormNFPedCompra: the posting of an entry against a purchase order. "&Gravar" runs the header's
// checks, posts the header into its cache and writes the whole entry in one transaction: the
// locks of the program's order, the header and its details, the items' costs and stock, the
// other documents' and the entry's payables, the status history, the order received, the
// observation and the batches. A failure rolls everything back, says why, and leaves the header
// in insert with everything typed and every cache pending for a new attempt.
#include "receiving/FormNFPedCompra.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Valores.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/ToolBar.h"
#include "products/EventosPreco.h"
#include "products/PoliticaCusto.h"
#include "receiving/TituloPagarEntrada.h"
#include "receiving/TravasEntradaPedido.h"
#include "sales/ParecerDesconto.h"

#include <QHash>

#include <memory>
#include <set>

namespace {

const QString TextoHistoricoLancamento =
    QStringLiteral("Nota Fiscal Lançada na Tela de Entrada de Nota com Pedido de Compra ");

double Valor(const TDataSet &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna)).AsFloat();
}

Variant ValorDe(const TDataSet &q, const char *coluna)
{
    return q.FieldByName(QString::fromLatin1(coluna)).Value();
}

// A packaging code as the tables take it: none (0) is NULL.
Variant Embalagem(int codigo)
{
    return codigo > 0 ? Variant(codigo) : Variant::Null();
}

int ProximoTitulo(int empresa)
{
    return ProximoValorSequencia(QStringLiteral("seq_cpr") + QString::number(empresa)).AsInteger();
}

// The link columns of a detail row set from the header (number, series, supplier, company).
void LigaAoCabecalho(TDataSet &detalhe, const TDataSet &nf, const QString &prefixo)
{
    for (const auto &[sufixo, coluna] : {std::pair{"num", "nfnum"},
                                         {"serie", "nfserie"},
                                         {"parcod", "nfparcod"},
                                         {"empparcod", "nfempparcod"}})
        detalhe.FieldByName(prefixo + QLatin1String(sufixo)).SetValue(ValorDe(nf, coluna));
}

} // namespace

void TFormNFPedCompra::QueryNFAfterPost()
{
    // The batch panel does not follow the datasets while the posting walks them.
    struct TPostando
    {
        bool &flag;
        ~TPostando() { flag = false; }
    } postando{postando_};
    postando_ = true;
    TGravacao &g = gravacao_;
    g = TGravacao();
    for (TQuery *q : {QueryDoc, QueryCDE, QueryDocs})
        if (!q->Active())
            q->Open();
    g.Agora = DataHoraServidor();
    g.Empresa = CampoNF("nfempparcod").AsInteger();
    g.Pedido = EditPed->Text().trimmed().toInt();
    TEscopoTransacao transacao(this);
    pBImportar->SetPosition(0);
    // The program's lock order: the order's row, an adjustment's number, the stock rows.
    std::vector<int> produtos;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        produtos.push_back(CampoItem("nfipprocod").AsInteger());
    const bool ajuste = opnf_.TipoOperacao == QLatin1String("AJ");
    const entrada::TNumeroSerie numero = entrada::TravaEntradaPedido(
        {g.Empresa, g.Pedido, produtos, ajuste ? CampoNF("nfopnfcod").AsInteger() : 0});
    if (ajuste) {
        QueryNF->Edit();
        CampoNF("nfnum").SetAsString(numero.Numero);
        CampoNF("nfserie").SetAsString(numero.Serie);
        QueryNF->Post();
    }
    g.Vendor = SomaTotaisItens().Vendor;
    // The header and its details in one batch (their rows find the header by its key).
    {
        TCommandBatch lote(dbvux());
        QueryNF->AddUpdatesTo(lote);
        GravaDespesas(lote);
        GravaItens(lote);
        if (opnf_.GeraConta && QueryNFPg->Active() && QueryNFPg->UpdatesPending()) {
            for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next()) {
                QueryNFPg->Edit();
                LigaAoCabecalho(*QueryNFPg, *QueryNF, QStringLiteral("nfpgnf"));
                QueryNFPg->Post();
            }
            QueryNFPg->AddUpdatesTo(lote);
        }
        lote.Execute();
    }
    g.Nfcod = RetornaValorSQL(QStringLiteral("select nfcod from nf where nfnum = :0 and nfserie "
                                             "= :1 and nfparcod = :2 and nfempparcod = :3 and "
                                             "nfsta is distinct from 'EX'"),
                              VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                                          CampoNF("nfparcod").Value(), Variant(g.Empresa)}))
                  .AsInteger();
    AvancaProgresso();
    TCommandBatch lote(dbvux());
    g.Lote = &lote;
    struct TFimLote
    {
        TCommandBatch *&lote;
        ~TFimLote() { lote = nullptr; }
    } fimLote{g.Lote};
    AtualizaEstoqueItens();
    LancaContasPagarDespesas();
    GravaPagamentos();
    GravaHistoricoStatusNF(g.Empresa, CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                           CampoNF("nfparcod").AsInteger(), g.Agora, TextoHistoricoLancamento,
                           CampoNF("nfsta").AsString());
    AtualizaPedidoCompra();
    GravaObservacaoNota();
    AvancaProgresso();
    if (controleLote_)
        GravaLotes();
    lote.Add(QStringLiteral("select f_atualizar_nfidet(:0)"), g.Nfcod);
    lote.Execute();
    transacao.Confirmar();
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFPg, QueryNFOD, QueryRateio, QNfiLote, QLote,
                      QueryPCI, QueryDoc, QueryCDE, QueryDocs})
        if (q->Active())
            q->CommitUpdates();
    for (TQuery *q : {QueryDoc, QueryCDE, QueryDocs})
        q->Close();
    observacaoCarregada_ = Mnfobs->Text();
    ArquivaXMLCapturado(CampoNF("nfnfechave").AsString().trimmed());
}

void TFormNFPedCompra::ArquivaXMLCapturado(const QString &chaveGravada)
{
    // The capture is done with whatever happens; a file of another note is not this entry's.
    const TXMLCapturado xml = xmlCapturado_;
    xmlCapturado_ = TXMLCapturado();
    // The header may hold the key with or without the Id's "NFe".
    const auto digitos = [](const QString &chave) {
        return chave.startsWith(QLatin1String("NFe")) ? chave.mid(3) : chave;
    };
    if (xml.Vazio() || digitos(xml.Id) != digitos(chaveGravada))
        return;
    try {
        ArquivaXMLEntrada(xml);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

// The other documents numbered in list order and linked to the header; written with it.
void TFormNFPedCompra::GravaDespesas(TCommandBatch &lote)
{
    if (!QueryNFOD->Active() || !QueryNFOD->UpdatesPending())
        return;
    int seq = 0;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next()) {
        QueryNFOD->Edit();
        QueryNFOD->FieldByName(QStringLiteral("nfodseq")).SetAsInteger(++seq);
        LigaAoCabecalho(*QueryNFOD, *QueryNF, QStringLiteral("nfodnf"));
        QueryNFOD->Post();
    }
    QueryNFOD->AddUpdatesTo(lote);
}

// The items linked to the header and written with it; their costs and stock follow once the
// rows stand (AtualizaEstoqueItens).
void TFormNFPedCompra::GravaItens(TCommandBatch &lote)
{
    if (!QueryNFI->UpdatesPending())
        return;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        QueryNFI->Edit();
        LigaAoCabecalho(*QueryNFI, *QueryNF, QStringLiteral("nfinf"));
        QueryNFI->Post();
    }
    QueryNFI->AddUpdatesTo(lote);
}

// Each stored line: its purchase and real costs (the line's totals), the suggested sale value
// from the stock row's price and margin, and the stock row moved by the operation's status,
// all as bound statements of the posting's batch.
void TFormNFPedCompra::AtualizaEstoqueItens()
{
    TGravacao &g = gravacao_;
    auto linhas = AbreConsultaSQL(QStringLiteral("select nf.nfparcod, nfi.* from nfi join nf on "
                                                 "nfcod = nfinfcod where nfinfcod = :0 order by "
                                                 "nfiseq"),
                                  g.Nfcod);
    TDataSource fonte;
    fonte.SetDataSet(linhas.get());
    std::set<int> distintos;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        distintos.insert(linhas->FieldByName(QStringLiteral("nfiprocod")).AsInteger());
    const std::vector<int> produtos(distintos.begin(), distintos.end());
    const TTaxasCustoFornecedor taxas(CampoNF("nfparcod").AsInteger(), produtos);
    QHash<int, QPair<double, double>> precos; // estpp and estmarg by product (estpp set)
    auto est = AbreConsultaSQL(QStringLiteral("select estprocod, estpp, estmarg from est where "
                                              "estempparcod = :0 and estprocod = any(cast(:1 as "
                                              "integer[]))"),
                               VarArrayOf({Variant(g.Empresa), ListaInteirosSQL(produtos)}));
    for (est->First(); !est->Eof(); est->Next())
        if (!est->Fields(1).IsNull())
            precos.insert(est->Fields(0).AsInteger(),
                          {est->Fields(1).AsFloat(), est->Fields(2).AsFloat()});
    const QString status = opnf_.Status, tipo = opnf_.TipoOperacao;
    const bool gerencial = status == QLatin1String("G") || status == QLatin1String("GC");
    const bool ultimaEntrada = tipo != QLatin1String("AJ") && tipo != QLatin1String("PA");
    const QDate hoje = g.Agora.date();
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        AvancaProgresso();
        const int produto = linhas->FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        const int seq = linhas->FieldByName(QStringLiteral("nfiseq")).AsInteger();
        Variant custos;
        CalculaCustoEntradaItem(&fonte, &fonte, g.Nfcod, produto, QChar('T'), 0, custos,
                                linhas->FieldByName(QStringLiteral("nfiuvecod")).AsInteger(),
                                &taxas);
        const double compra = RoundTo(custos[0].AsFloat(), -4);
        const double real = RoundTo(custos[1].AsFloat(), -4);
        const auto preco = precos.constFind(produto);
        const double sugerido =
            preco == precos.cend() ? 0 : RoundTo(preco->first * (1 + preco->second / 100), -4);
        g.Lote->Add(QStringLiteral("update nfi set nficustocompra = :0, nficustoreal = :1, "
                                   "nfivvsug = :2 where nfinfcod = :3 and nfiseq = :4"),
                    VarArrayOf({compra, real, sugerido, g.Nfcod, seq}));
        // The base quantity: packages × units per package.
        const double q = RoundTo(Valor(*linhas, "nfiqtde") * Valor(*linhas, "nfiuvemult"), -4);
        QStringList atribuicoes;
        QList<Variant> valores;
        const auto soma = [&](const char *coluna) {
            atribuicoes << QStringLiteral("%1 = coalesce(%1, 0) + :%2")
                               .arg(QLatin1String(coluna))
                               .arg(valores.size());
            valores << Variant(q);
        };
        const auto atribui = [&](const char *coluna, const Variant &v) {
            atribuicoes
                << QStringLiteral("%1 = :%2").arg(QLatin1String(coluna)).arg(valores.size());
            valores << v;
        };
        if (status == QLatin1String("C"))
            soma("estqtdecont");
        if (gerencial) {
            soma("estqtde");
            if (ultimaEntrada) {
                soma("estqtdebloq");
                atribui("estdue", Variant(hoje));
                atribui("est_uenfnum", CampoNF("nfnum").Value());
                atribui("est_uenfserie", CampoNF("nfserie").Value());
                atribui("estqtdeue", Variant(q));
            }
            if (status == QLatin1String("GC"))
                soma("estqtdecont");
        }
        if (opnf_.CalculaCusto) {
            // The real cost per base unit (the line's total over its base quantity).
            atribuicoes << QStringLiteral("estcustoant = estcre");
            atribui("estcre", Variant(q != 0 ? RoundTo(real / q, -4) : 0.0));
        }
        if (atribuicoes.isEmpty())
            continue;
        const int empresa = valores.size(), prod = valores.size() + 1;
        valores << Variant(g.Empresa) << Variant(produto);
        g.Lote->Add(QStringLiteral("update est set ") + atribuicoes.join(QStringLiteral(", ")) +
                        QStringLiteral(" where estempparcod = :%1 and estprocod = :%2")
                            .arg(empresa)
                            .arg(prod),
                    VarArrayOf(valores));
    }
}

// The title of each other document whose operation generates payables.
void TFormNFPedCompra::LancaContasPagarDespesas()
{
    if (!QueryNFOD->Active() || QueryNFOD->IsEmpty() || !QueryNFOD->UpdatesPending())
        return;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next())
        if (RetornaValorSQL(QStringLiteral("Select opnfcpr from opnf where opnfcod = :0"),
                            ValorDe(*QueryNFOD, "nfodopnfcod"))
                .AsString() == QLatin1String("S"))
            LancaContaPagarDespesa();
}

void TFormNFPedCompra::LancaContaPagarDespesa()
{
    TGravacao &g = gravacao_;
    TTituloOutroDocumento titulo = TituloOutroDocumento(*QueryNFOD);
    titulo.Empresa = g.Empresa;
    titulo.Usuario = Sessao.CodigoUsuario;
    titulo.Nota = g.Nfcod;
    titulo.NumeroNota = CampoNF("nfnum").AsString();
    titulo.Lancamento = CampoNF("nfdlan").Value();
    // The entry's emission, not the document's.
    titulo.EmissaoDocumento = CampoNF("nfdemi").Value();
    titulo.Observacao = QStringLiteral("Lancamento automatico ref despesas entrada mercadoria");
    titulo.Horario = g.Agora;
    LancaTituloOutroDocumento(titulo, g.Lote);
}

// A new document of instalment `parcela` of title `titulo`: the columns both kinds share, then
// `colunas`.
void TFormNFPedCompra::InsereDocumento(int titulo, int parcela,
                                       const QList<QPair<QString, Variant>> &colunas)
{
    TGravacao &g = gravacao_;
    TDocumentoParcela doc;
    doc.Empresa = g.Empresa;
    doc.Conta = titulo;
    doc.Parcela = parcela;
    doc.Documento = ProximoValorSequencia(QStringLiteral("seq_doc")).AsInteger();
    doc.DataHistorico = g.Agora;
    doc.Colunas = {{QStringLiteral("doctipo"), Variant("CPF")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), g.Agora},
                   {QStringLiteral("docfunparcod"), Sessao.CodigoUsuario},
                   {QStringLiteral("docdlan"), g.Agora},
                   {QStringLiteral("docdemi"), CampoNF("nfdemi").Value()},
                   {QStringLiteral("docdesc"), 0},
                   {QStringLiteral("docjuros"), 0},
                   {QStringLiteral("doc_d_competencia"), Variant(g.Agora.date())},
                   {QStringLiteral("doc_cart_codigo"), 1}};
    doc.Colunas += colunas;
    InsereDocumentoParcela(doc);
}

// The entry's title: the instalments plus the vendor total V, shared among them (the first
// takes the remainder); with late days each instalment is replaced by a prolonged one.
void TFormNFPedCompra::GravaPagamentos()
{
    TGravacao &g = gravacao_;
    if (!opnf_.GeraConta || !QueryNFPg->Active() || QueryNFPg->IsEmpty() ||
        !QueryNFPg->UpdatesPending())
        return;
    double total = g.Vendor;
    for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next())
        total += Valor(*QueryNFPg, "nfpgv");
    const int titulo = LancaContaPagarNota(RoundTo(total, -2));
    Variant partes;
    DivideValorParcelas(QueryNFPg->RecordCount(), partes, g.Vendor);
    int n = 1, i = 0;
    for (QueryNFPg->First(); !QueryNFPg->Eof(); QueryNFPg->Next(), ++i)
        LancaParcelaContaPagar(titulo, n, partes[i].AsFloat());
    AvancaProgresso();
    if (QueryRateio->Active() && QueryRateio->UpdatesPending()) {
        for (QueryRateio->First(); !QueryRateio->Eof(); QueryRateio->Next()) {
            QueryRateio->Edit();
            auto campo = [this](const char *c) -> TField & {
                return QueryRateio->FieldByName(QString::fromLatin1(c));
            };
            if (campo("rc_cprcod").AsInteger() == 0)
                campo("rc_cprcod").SetAsInteger(titulo);
            campo("rc_cprempparcod").SetAsInteger(g.Empresa);
            if (campo("rc_id").AsInteger() == 0)
                campo("rc_id").SetValue(ProximoValorSequencia(QStringLiteral("seq_rateio_conta")));
            QueryRateio->Post();
        }
        QueryRateio->ApplyUpdates();
    }
    AvancaProgresso();
}

int TFormNFPedCompra::LancaContaPagarNota(double total)
{
    TGravacao &g = gravacao_;
    const int titulo = ProximoTitulo(g.Empresa);
    ExecutaSQL(
        QStringLiteral("Insert into cpr (cprempparcod,cprcod,cprtipo,cpr_conta_id,cpr_cc_id,"
                       "cprmodg,cprparcod,cprdocnum,cprdocserie,cprprev,cprdemi,cprdlan,cprvt,"
                       "cprobs,cprfunparcod,cprdevparcod,cpr_cart_codigo,cpr_notafiscal,cprnfcod,"
                       "cprsta) values (:0,:1,'CPF',:2,:3,'NF',:4,:5,:6,'N',:7,:8,:9,:10,:11,:4,1,"
                       ":12,:13,'A')"),
        VarArrayOf(
            {g.Empresa, titulo, ContaOperacao(), CentroCustoOperacao(), CampoNF("nfparcod").Value(),
             CampoNF("nfnum").Value(), CampoNF("nfserie").Value(), CampoNF("nfdemi").Value(),
             CampoNF("nfdlan").Value(), total, QStringLiteral("Referente a entrada de Mercadoria"),
             Sessao.CodigoUsuario, CampoNF("nfnum").AsString(), g.Nfcod}));
    return titulo;
}

Variant TFormNFPedCompra::ContaOperacao() const
{
    return opnf_.ContaContabil > 0 ? Variant(opnf_.ContaContabil) : Variant::Null();
}

Variant TFormNFPedCompra::CentroCustoOperacao() const
{
    return opnf_.CentroCusto > 0 ? Variant(opnf_.CentroCusto) : Variant::Null();
}

// The current instalment (its vendor share added) as instalment n of the title; with late days
// n is kept as "D" and its prolongation n + 1 ("E", due that many days later) carries the
// document.
void TFormNFPedCompra::LancaParcelaContaPagar(int titulo, int &n, double parteVendor)
{
    TGravacao &g = gravacao_;
    const int dias = CampoNF("nfqtdediasp").AsInteger();
    const Variant vencimento = ValorDe(*QueryNFPg, "nfpgdvenc");
    const double valor = RoundTo(Valor(*QueryNFPg, "nfpgv") + parteVendor, -2);
    const Variant cobranca = ValorDe(*QueryNFPg, "nfpgtccod");
    const QString insere =
        QStringLiteral("Insert into cprpg (cprpgcprempparcod,cprpgcprcod,cprpgcod,cprpgdvenc,"
                       "cprpgv,cprpgsta,cprpgcodo,cprpgtccod,cprpg_d_lanc,cprpg_d_competencia,"
                       "cprpgdvenco) values (:0,:1,:2,:3,:4,:5,:6,:7,now(),now(),:8)");
    Variant prorrogado = vencimento;
    Variant origem = Variant::Null();
    if (dias >= 1) {
        ExecutaSQL(insere, VarArrayOf({g.Empresa, titulo, n, vencimento, valor, Variant("D"),
                                       Variant::Null(), cobranca, vencimento}));
        origem = n;
        ++n;
        prorrogado = Variant(QDateTime(vencimento.AsDateTime().date().addDays(dias), QTime(0, 0)));
    }
    ExecutaSQL(insere, VarArrayOf({g.Empresa, titulo, n, prorrogado, valor, Variant("E"), origem,
                                   cobranca, vencimento}));
    InsereDocumento(
        titulo, n,
        {{QStringLiteral("docdvenc"), vencimento},
         {QStringLiteral("docdvenco"), vencimento},
         {QStringLiteral("docv"), valor},
         {QStringLiteral("doctccod"), cobranca},
         {QStringLiteral("docdevparcod"), CampoNF("nfparcod").Value()},
         {QStringLiteral("docobs"), QStringLiteral("Lancamento automatico ref entrada mercadoria")},
         {QStringLiteral("doc_conta_id"), ContaOperacao()},
         {QStringLiteral("doc_cc_id"), CentroCustoOperacao()},
         {QStringLiteral("doc_notafiscal"),
          CampoNF("nfnum").AsString() + QLatin1Char('-') + QString::number(n)}});
    ++n;
}

// The order received: every line's received quantity (the grid of the first page), the order
// "FT" with the value received, and its stock on order recomputed.
void TFormNFPedCompra::AtualizaPedidoCompra()
{
    TGravacao &g = gravacao_;
    if (g.Pedido == 0 || !QueryPCI->Active())
        return;
    std::vector<entrada::TRecebidoPedido> recebidos;
    for (QueryPCI->First(); !QueryPCI->Eof(); QueryPCI->Next())
        recebidos.push_back({QueryPCI->FieldByName(QStringLiteral("pciprocod")).AsInteger(),
                             QueryPCI->FieldByName(QStringLiteral("pciuvessegcod")).AsInteger(),
                             Valor(*QueryPCI, "pciqtdeent")});
    entrada::MarcaPedidoRecebido(g.Empresa, g.Pedido, Sessao.CodigoUsuario, recebidos);
}

void TFormNFPedCompra::GravaObservacaoNota()
{
    TGravacao &g = gravacao_;
    if (Mnfobs->Text() != observacaoCarregada_)
        g.Lote->Add(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
                    VarArrayOf({Mnfobs->Text(), g.Nfcod}));
    g.Lote->Add(QStringLiteral("update nf set nf_html_importacao = :0 where nfcod = :1"),
                VarArrayOf({RichEditXML->Text(), g.Nfcod}));
}

// Each batch of the entry: a new one registered with what its rows bring, an existing one
// grown by it; then its rows of the entry. The rows are read once, grouped by batch, and the new
// batches' keys drawn in one statement.
void TFormNFPedCompra::GravaLotes()
{
    TGravacao &g = gravacao_;
    if (!QLote->Active() || !QNfiLote->Active())
        return;
    // Every row, whatever the panels' filters left in view.
    for (TQuery *q : {QLote, QNfiLote}) {
        q->SetFiltered(true);
        q->SetFiltered(false);
    }
    QHash<QPair<QString, int>, std::vector<TLinhaLoteNota>> linhasPorLote;
    {
        TField &numero = QNfiLote->FieldByName(QStringLiteral("nfiltnumero"));
        TField &produto = QNfiLote->FieldByName(QStringLiteral("nfiltprocod"));
        TField &quantidade = QNfiLote->FieldByName(QStringLiteral("nfiltqtde"));
        TField &multiplo = QNfiLote->FieldByName(QStringLiteral("nfiltuvemult"));
        TField &embalagem = QNfiLote->FieldByName(QStringLiteral("nfiltuvessegcod"));
        TField &classificacao = QNfiLote->FieldByName(QStringLiteral("nfiltclassificacao"));
        TField &validade = QNfiLote->FieldByName(QStringLiteral("nfiltvalidade"));
        for (QNfiLote->First(); !QNfiLote->Eof(); QNfiLote->Next())
            linhasPorLote[{numero.AsString(), produto.AsInteger()}].push_back(
                {quantidade.AsFloat(), multiplo.AsFloat(), embalagem.AsInteger(),
                 classificacao.Value(), validade.Value()});
    }
    TField &campoId = QLote->FieldByName(QStringLiteral("ltid"));
    int novos = 0;
    for (QLote->First(); !QLote->Eof(); QLote->Next())
        novos += campoId.AsInteger() == 0 ? 1 : 0;
    std::unique_ptr<TQuery> ids;
    if (novos > 0)
        ids = AbreConsultaSQL(QStringLiteral("select nextval('seq_lote_id') from "
                                             "generate_series(1, :0) order by 1"),
                              novos);
    const std::vector<TLinhaLoteNota> nenhuma;
    for (QLote->First(); !QLote->Eof(); QLote->Next()) {
        int id = campoId.AsInteger();
        const bool novo = id == 0;
        if (novo) {
            id = ids->Fields(0).AsInteger();
            ids->Next();
        }
        const QString numero = QLote->FieldByName(QStringLiteral("ltnumero")).AsString();
        const int produto = QLote->FieldByName(QStringLiteral("ltprocod")).AsInteger();
        const auto linhas = linhasPorLote.constFind({numero, produto});
        const double total = GravaLotesItemNota(id, numero, produto,
                                                linhas == linhasPorLote.cend() ? nenhuma : *linhas);
        // A new batch starts without stock: its stock moves with its rows, below.
        if (novo)
            g.Lote->Add(
                QStringLiteral("insert into lote (ltid, ltnumero, ltprocod, ltempparcod, "
                               "ltqtdeentrada, ltclassificacao, ltvalidade) values (:0, "
                               ":1, :2, :3, :4, :5, :6)"),
                VarArrayOf({id, numero, produto, g.Empresa, total,
                            ValorDe(*QLote, "ltclassificacao"), ValorDe(*QLote, "ltvalidade")}));
        else
            g.Lote->Add(QStringLiteral("update lote set ltqtdeentrada = coalesce(ltqtdeentrada, "
                                       "0) + :0 where ltid = :1"),
                        VarArrayOf({total, id}), QStringLiteral("Lote não encontrado: ") + numero);
    }
    // The rows of a new batch refer to it: the batch is written before them. Then each row's
    // quantity enters the batch's stock in the company (its movement, the batch's balance).
    std::vector<std::pair<QString, Variant>> linhas;
    linhas.swap(g.LinhasLote);
    for (const auto &[sql, valores] : linhas)
        g.Lote->Add(sql, valores);
    if (!linhas.empty())
        g.Lote->Add(
            QStringLiteral("select f_insert_estlotemv(nfilotenfempparcod, nfiloteprocod, "
                           "nfiloteuvecod, cast(nfiloteuvedes as text), cast(nfiloteuveun as "
                           "text), cast(coalesce(nfiloteuvemult, 1) as numeric), nfilotelotecod, "
                           "cast('E' as text), cast(:0 as text), cast(nfiloteqtde as numeric), "
                           "cast(:1 as text), cast(:2 as text), nfilotenfnum, :3) from nfilote "
                           "where nfilotenfcod = :4 order by nfilotenfiseq, nfilotelotecod"),
            VarArrayOf({opnf_.Status, Caption(), QStringLiteral("LANCAMENTO ENTRADA DE MERCADORIA"),
                        Sessao.CodigoUsuario, g.Nfcod}));
}

// The entry's rows of one batch (by number and product); returns their base quantity, each
// row's packages × units per package taken as a whole number.
double TFormNFPedCompra::GravaLotesItemNota(int id, const QString &numero, int produto,
                                            const std::vector<TLinhaLoteNota> &linhas)
{
    TGravacao &g = gravacao_;
    double total = 0;
    for (const TLinhaLoteNota &l : linhas) {
        const double multiplo = l.Multiplo != 0 ? l.Multiplo : 1.0;
        total += std::round(l.Quantidade * multiplo);
        g.LinhasLote.emplace_back(
            QStringLiteral("insert into nfilote (nfiltnfnum, nfiltnfserie, nfiltnfparcod, "
                           "nfiltnfempparcod, nfiltprocod, nfiltuvessegcod, nfiltuvemult, "
                           "nfiltid, nfiltnumero, nfiltqtde, nfiltclassificacao, nfiltvalidade) "
                           "values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, :10, :11)"),
            VarArrayOf({CampoNF("nfnum").Value(), CampoNF("nfserie").Value(),
                        CampoNF("nfparcod").Value(), Variant(g.Empresa), Variant(produto),
                        Embalagem(l.Embalagem), Variant(multiplo), Variant(id), Variant(numero),
                        Variant(l.Quantidade), l.Classificacao, l.Validade}));
    }
    return total;
}

// After a failed posting: the header back in insert with what was typed (its cached row
// dropped, the values put back), the details' caches left pending.
void TFormNFPedCompra::RestauraCabecalho(const QList<QPair<QString, Variant>> &valores)
{
    const auto aoRolar = QueryNF->AfterScroll;
    const auto aoCriar = QueryNF->OnNewRecord;
    QueryNF->AfterScroll = nullptr;
    QueryNF->OnNewRecord = nullptr;
    struct TEventos
    {
        TQuery *q;
        TDataSetNotifyEvent rolar, criar;
        ~TEventos()
        {
            q->AfterScroll = rolar;
            q->OnNewRecord = criar;
        }
    } eventos{QueryNF, aoRolar, aoCriar};
    if (QueryNF->State() != dsInsert) {
        QueryNF->CancelUpdates();
        QueryNF->Append();
    }
    for (const auto &[nome, valor] : valores)
        QueryNF->FieldByName(nome).SetValue(valor);
}
