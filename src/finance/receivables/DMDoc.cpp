/*
 * Settles, reverses, cancels and reactivates documents, keeping the doc row, its status history in
 * docs and its cash movements in cxmv in step. The work is done on one current document, the row
 * open in Q(); the methods take its key and status from there, so a document must be open first.
 * The batch methods lock the documents of a grid, then open and change them one by one inside a
 * single transaction. A settlement retires earlier movements, posts a new one and keeps its code
 * in doccxmvcod; a reversal finds the live movement through MovimentoLancado and posts an "EL"
 * movement against it. Each post adds a history row, which later tells which status to go back to.
 */
#include "finance/receivables/DMDoc.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/ColunasTabela.h"
#include "finance/receivables/DMCx.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

// Adds no trimming of its own, so a caller that compares a status which may be padded trims the
// result itself.
QString Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsString();
}

// The movements of a document (:0 code, :1 company) as "from … where …", alias m with its type
// t: those whose cxmvdoccod names it, never half of a transfer (type "TR" or tied to a
// transferred cheque, a cheque link above 0), whose cxmvdoccod holds the other half's code.
QString MovimentosDoDocumento()
{
    // The text ends inside the where clause, so callers append further conditions with " and ..."
    // and bind code first, company second. The coalesce calls keep rows that a plain comparison
    // would drop: a movement without a type gives a NULL tcxmvsigla, and NULL <> 'TR' is not true
    // in SQL.
    return QStringLiteral("from cxmv m left join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod where "
                          "m.cxmvdoccod = :0 and m.cxmvempparcod = :1 and "
                          "coalesce(m.cxmv_cheq_id_transf, 0) = 0 and coalesce(t.tcxmvsigla, '') "
                          "<> 'TR'");
}

// The codes of the grid's rows.
QList<int> CodigosDaGrade(TDataSet &documentos)
{
    // Walks the dataset itself and leaves it at the end, so a caller that goes on to process the
    // rows must start again with First().
    QList<int> codigos;
    for (documentos.First(); !documentos.Eof(); documentos.Next())
        codigos << documentos.FieldByName(QStringLiteral("doccod")).AsInteger();
    return codigos;
}

// Gives messages the document's number as read from the table, or its code when the number is
// empty.
QString NomeDocumento(const TDMDoc::TSituacaoDocumento &s, int codigo)
{
    return s.Numero.isEmpty() ? QString::number(codigo) : s.Numero;
}

// A document gone from the table since the grid was filled (another station deleted it), named
// by the number the grid shows (`documentos` on its row), else by its code; `acao` "baixado" or
// "estornado".
void VerificaDocumentoExiste(const QHash<int, TDMDoc::TSituacaoDocumento> &situacao,
                             TDataSet *documentos, int codigo, const char *acao)
{
    // `situacao` holds just the rows that TravaDocumentos found and locked, so a missing key means
    // that the document is no longer in doc.
    if (situacao.contains(codigo))
        return;
    // FindField is used because the grid may lack a docnum column; the null result is tested below
    // and the message falls back to the code. A number made of blanks falls back in the same way.
    const TField *numero = documentos ? documentos->FindField(QStringLiteral("docnum")) : nullptr;
    const QString nome = numero && !numero->AsString().trimmed().isEmpty()
                             ? numero->AsString().trimmed()
                             : QString::number(codigo);
    throw Exception(QStringLiteral("O Documento: ") + nome +
                    QStringLiteral(" não existe mais (foi excluído em outra estação) e não pode "
                                   "ser ") +
                    QLatin1String(acao) + u'.');
}

// The limit itself does not count as exceeding: on a value of 200, a part of 20 gives 10.0 and
// passes, while 25 gives 12.5 and exceeds. A negative part never does.
bool Excede10PorCento(double parte, double valor)
{
    // A document of value 0 has no percentage to exceed.
    return valor > 0 && parte * 100.0 / valor > 10.0;
}

} // namespace

// Declares the document query and its columns, then wraps the post handlers that are already in
// place so that this module's steps run beside them.
TDMDoc::TDMDoc(QObject *parent) : TDataModuleBase(parent)
{
    Q().setObjectName(QStringLiteral("Q"));
    // Parameter 0 is the code and parameter 1 the company. The Abrir calls for a document in this
    // file pass the key in that order, and swapping it would open another row or none.
    Q().SQL().SetText(QStringLiteral("select * from doc where doccod = :0 and docempparcod = :1"));
    DeclaraColunasTabela(Q(), US(), QStringLiteral("doc"),
                         {
                             {"doccod", ftInteger, 0},
                             {"docempparcod", ftInteger, 0},
                             {"doctipo", ftString, 3},
                             {"docsta", ftString, 2},
                             {"docdsta", ftDateTime, 0},
                             {"docfunparcod", ftInteger, 0},
                             {"docdlan", ftDateTime, 0},
                             {"docdemi", ftDateTime, 0},
                             {"docdvenc", ftDateTime, 0},
                             {"docdvenco", ftDate, 0},
                             {"docv", ftFloat, 0},
                             {"doctccod", ftInteger, 0},
                             {"docnum", ftString, 18},
                             {"docbancod", ftInteger, 0},
                             {"docag", ftString, 10},
                             {"doccc", ftString, 10},
                             {"docdesc", ftFloat, 0},
                             {"docjuros", ftFloat, 0},
                             {"docdescb", ftFloat, 0},
                             {"docjurosb", ftFloat, 0},
                             {"docdpag", ftDateTime, 0},
                             {"docdbai", ftDateTime, 0},
                             {"docdevparcod", ftInteger, 0},
                             {"doctdvchcod", ftInteger, 0},
                             {"docobs", ftString, 254},
                             {"docrcaparcod", ftInteger, 0},
                             {"docsit", ftString, 1},
                             {"docdsit", ftDateTime, 0},
                             {"docnn", ftString, 20},
                             {"doc_d_competencia", ftDate, 0},
                             {"doc_cart_codigo", ftInteger, 0},
                             {"doc_conta_id", ftInteger, 0},
                             {"doc_cc_id", ftInteger, 0},
                             {"doc_notafiscal", ftString, 20},
                             {"docimpresso", ftString, 1},
                             {"docnominal", ftString, 254},
                             {"doc_orgao_protesto", ftString, 254},
                             {"doc_numcontrato", ftString, 254},
                             {"doc_vale", ftString, 254},
                             {"doc_valor_protesto", ftFloat, 0},
                             {"doc_arq_remessa", ftString, 80},
                             {"docobsbol", ftString, 254},
                             {"doc_bol_carteira", ftString, 3},
                             {"doc_bol_ocorrencia", ftString, 2},
                             {"doc_sispag_tipo_pag", ftString, 2},
                             {"doc_sispag_forma_pag", ftString, 2},
                             {"doc_sispag_ban_fav", ftString, 10},
                             {"doc_sispag_ag_fav", ftString, 10},
                             {"doc_sispag_cc_fav", ftString, 10},
                             {"doc_sispag_dac_fav", ftString, 1},
                             {"doc_sispag_dvcb", ftString, 1},
                             {"doc_sispag_fator_venc", ftInteger, 0},
                             {"doc_sispag_campo_livre", ftString, 25},
                             {"doc_pagdoc_id", ftInteger, 0},
                             {"doccxmvcod", ftInteger, 0},
                             {"doclanccredcli", ftFloat, 0},
                             {"docbaicredcli", ftFloat, 0},
                             {"docbordcod", ftInteger, 0},
                             {"doccedparcod", ftInteger, 0},
                             {"doccedbolagced", ftString, 10},
                             {"doccedbolccced", ftString, 10},
                             {"doccedboldvag", ftInteger, 0},
                             {"doccedboldvcc", ftInteger, 0},
                             {"doc_agrup", ftInteger, 0},
                             {"doc_cx_ef", ftInteger, 0},
                             {"docefetcxcod", ftInteger, 0},
                             {"docefetusuparcod", ftInteger, 0},
                             {"docefetdt", ftDateTime, 0},
                             {"docdonocxcod", ftInteger, 0},
                             {"docdonousuparcod", ftInteger, 0},
                             {"docdonodt", ftDateTime, 0},
                             {"doctaxacartao", ftFloat, 0},
                             {"doccarcod", ftInteger, 0},
                             {"docparc", ftMemo, 0},
                             {"docbolimpresso", ftMemo, 0},
                             {"doctroco", ftFloat, 0},
                             {"docprovisionado", ftString, 1},
                             {"docmultab", ftFloat, 0},
                             {"docantecipusuparcod", ftInteger, 0},
                             {"docrenparcod", ftInteger, 0},
                         },
                         {QStringLiteral("docempparcod"), QStringLiteral("doccod")},
                         {QStringLiteral("docefetcxcod"), QStringLiteral("docefetusuparcod"),
                          QStringLiteral("docefetdt"), QStringLiteral("doccarcod"),
                          QStringLiteral("docparc"), QStringLiteral("docbolimpresso"),
                          QStringLiteral("doctroco")});
    // Runs before the handlers are wrapped below, so that whatever it installs in BeforePost and
    // AfterPost is captured and still called. Wrapping first would let it replace the wrappers.
    DataModuleCreate();
    SetNomeRegistro(QStringLiteral("o Documento "));

    // The earlier handler runs first and QBeforePostDoc last, so the user and status moment set by
    // this module are the ones that remain in the row.
    const TDataSetNotifyEvent antesBase = Q().BeforePost;
    Q().BeforePost = [this, antesBase](TDataSet &d) {
        if (antesBase)
            antesBase(d);
        QBeforePostDoc(d);
    };
    // Here the order is the opposite: the history row is written first, so it already exists when
    // the earlier handler runs.
    const TDataSetNotifyEvent aposBase = Q().AfterPost;
    Q().AfterPost = [this, aposBase](TDataSet &d) {
        QAfterPostDoc(d);
        if (aposBase)
            aposBase(d);
    };
}

// The two handlers hold a pointer to this object. They are cleared while it is still whole, so an
// event raised during the rest of the destruction cannot call into a module that is already partly
// gone.
TDMDoc::~TDMDoc()
{
    Q().BeforePost = nullptr;
    Q().AfterPost = nullptr;
}

// Stamps the row just before it is posted, with the logged user whatever the change was.
void TDMDoc::QBeforePostDoc(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("docfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
    TField &dsta = dataSet.FieldByName(QStringLiteral("docdsta"));
    // Equal old and new values mean that the caller did not set docdsta, so the server's moment
    // goes in. BaixarDocumento and ExcluirDocumento set it themselves and keep their value;
    // EstornarDocumento does not and relies on this line. An edit that leaves the status alone,
    // such as a new observation, therefore also moves docdsta.
    if (dsta.OldValue() == dsta.Value())
        dsta.SetAsDateTime(DataHoraServidor());
}

// Runs after each post, whether or not the status changed, so docs can hold several rows in
// succession with the same status. The lookups that read the history allow for this by filtering
// on the status.
void TDMDoc::QAfterPostDoc(TDataSet &)
{
    GravaHistoricoStatus();
}

// Copies the current row's key, status and status moment into docs, so it must run while Q() is
// still on the posted row and after QBeforePostDoc has filled docdsta.
void TDMDoc::GravaHistoricoStatus()
{
    // The insert names no columns: the values go in by position as company, code, status, moment
    // and user. Reordering the columns of docs would put them in the wrong places.
    ExecutaSQL(QStringLiteral("insert into docs values (:0,:1,:2,:3,:4)"),
               VarArrayOf({Q().FieldByName(QStringLiteral("docempparcod")).Value(),
                           Q().FieldByName(QStringLiteral("doccod")).Value(),
                           Q().FieldByName(QStringLiteral("docsta")).Value(),
                           Q().FieldByName(QStringLiteral("docdsta")).Value(),
                           Variant(Sessao.CodigoUsuario)}));
}

// Finds the newest history status that differs from the current one. With the history LA, BA, EX,
// EX and a current status of EX, both EX rows are skipped and BA is returned. The result depends
// on docsta as it stands in Q(), so it must be read before a new status is assigned.
QString TDMDoc::RetornaStatusAnterior()
{
    const Variant v = RetornaValorSQL(
        QStringLiteral("select docsdocsta from docs where docsdoccod =:0 and docsdocempparcod =:1 "
                       "and docsdocsta <> :2 order by docsd desc limit 1"),
        VarArrayOf({Q().FieldByName(QStringLiteral("doccod")).Value(),
                    Q().FieldByName(QStringLiteral("docempparcod")).Value(),
                    Variant(Q().FieldByName(QStringLiteral("docsta")).AsString())}));
    return v.AsString().trimmed();
}

// Turns a type's short code into its key. If several types share the code the lowest key wins, so
// the choice is stable. A missing type raises an error here, before any movement is built with a
// type of 0, which TDMCxmv::Lanca refuses.
int TDMDoc::TipoMovimentoPelaSigla(const QString &sigla)
{
    const int tipo =
        RetornaValorSQL(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = :0 "
                                       "order by tcxmvcod limit 1"),
                        Variant(sigla))
            .AsInteger();
    if (tipo <= 0)
        throw Exception(QStringLiteral("Não existe um tipo de movimentação com a sigla \"") +
                        sigla + QStringLiteral("\"."));
    return tipo;
}

// Finds the live movement that carries the current document's money, and returns false when there
// is none, leaving the output parameters untouched. Which types qualify depends on docsta, so a
// caller about to change the status must call this first.
bool TDMDoc::MovimentoLancado(int &codigo, QDateTime &dataConciliacao, int &caixa, double &valor)
{
    const Variant chave = VarArrayOf({Q().FieldByName(QStringLiteral("doccod")).Value(),
                                      Q().FieldByName(QStringLiteral("docempparcod")).Value()});
    // The settlement's own movement first; else the document's latest live one. A document in
    // custody has only its custody's movement ("CR", kept in doccxmvcod), an anticipated one only
    // its anticipation's credit ("ANCH", "ANBO" or "ANCR", kept there too), never an older one.
    const QString status = Campo(Q(), "docsta").trimmed();
    const bool custodia = status == QStringLiteral("CS");
    const bool antecipacao = status == QStringLiteral("AN");
    // Follows the link in doccxmvcod and accepts the movement only if it is posted ('B'), not
    // marked as legacy and of a type that fits the status. A link left over from an earlier stage
    // of the document fails the type test.
    const QString proprio =
        QStringLiteral("select 0 as ordem, m.cxmvcod, m.cxmv_d_conc, m.cxmvcxcod, m.cxmvv, "
                       "m.cxmvdoccod, m.cxmvdlanc from doc d join cxmv m on m.cxmvcod = "
                       "d.doccxmvcod join tcxmv t on t.tcxmvcod = m.cxmvtcxmvcod where d.doccod = "
                       ":0 and d.docempparcod = :1 and m.cxmvsta = 'B' and m.cxmv_legado is null "
                       "and t.tcxmvsigla in ") +
        (custodia      ? QStringLiteral("('CR')")
         : antecipacao ? QStringLiteral("('ANCH', 'ANBO', 'ANCR')")
                       : QStringLiteral("('BR', 'BP')"));
    // For the ordinary statuses the linked movement has ordem 0 and the document's other movements
    // ordem 1, so the linked one wins even when another was posted later. Without a link, the
    // newest by cxmvdlanc is taken, and the higher code on a tie. "EL" is left out of the second
    // half so that a reversal is not taken for the money it reversed. Custody and anticipation run
    // the first half alone, with no fallback.
    const std::unique_ptr<TQuery> consulta = AbreConsultaSQL(
        custodia || antecipacao
            ? proprio
            : QStringLiteral("select * from (") + proprio +
                  QStringLiteral(" union all select 1, m.cxmvcod, m.cxmv_d_conc, "
                                 "m.cxmvcxcod, m.cxmvv, m.cxmvdoccod, m.cxmvdlanc ") +
                  MovimentosDoDocumento() +
                  QStringLiteral(" and m.cxmvsta = 'B' and m.cxmv_legado is null and "
                                 "coalesce(t.tcxmvsigla, '') <> 'EL') x order by ordem, "
                                 "cxmvdlanc desc, cxmvcod desc limit 1"),
        chave);
    TQuery &q = *consulta;
    if (q.IsEmpty())
        return false;
    codigo = q.FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    dataConciliacao = q.FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime();
    caixa = q.FieldByName(QStringLiteral("cxmvcxcod")).AsInteger();
    valor = q.FieldByName(QStringLiteral("cxmvv")).AsFloat();
    // A grouped movement has no document code of its own, and its cxmvv covers more than this
    // document. The share is rebuilt from the document: docv 100, docjurosb 5 and docdescb 10 give
    // 95. It therefore needs the interest and discount of the settlement still in the row.
    if (q.FieldByName(QStringLiteral("cxmvdoccod")).AsInteger() !=
        Q().FieldByName(QStringLiteral("doccod")).AsInteger())
        // A movement of a group: this document's share of it.
        valor = Q().FieldByName(QStringLiteral("docv")).AsFloat() +
                Q().FieldByName(QStringLiteral("docjurosb")).AsFloat() -
                Q().FieldByName(QStringLiteral("docdescb")).AsFloat();
    return true;
}

// Gathers what MovimentoLancado returns into one structure and adds whether the movement belongs
// to a group. The structure is reset first, so a false result leaves the defaults and no values
// from an earlier call.
bool TDMDoc::MovimentoDaBaixa(TMovimentoBaixa &movimento)
{
    movimento = TMovimentoBaixa{};
    if (!MovimentoLancado(movimento.Codigo, movimento.DataConciliacao, movimento.Caixa,
                          movimento.Valor))
        return false;
    // A grouped movement has a NULL cxmvdoccod, which coalesce turns into 0. For document 812, a
    // movement naming 812 gives false, while NULL becomes 0, differs from 812 and gives true.
    movimento.Agrupado =
        RetornaValorSQL(QStringLiteral("select coalesce(cxmvdoccod, 0) from cxmv where cxmvcod = "
                                       ":0 and cxmvempparcod = :1"),
                        VarArrayOf({Variant(movimento.Codigo),
                                    Q().FieldByName(QStringLiteral("docempparcod")).Value()}))
            .AsInteger() != Q().FieldByName(QStringLiteral("doccod")).AsInteger();
    return true;
}

// Combines what the caller decides (register, nature, amount, dates, account, type) with what the
// open document supplies, and returns the new movement's code. It opens no transaction, so it must
// be called inside the caller's; otherwise the movement could stay while the document's change is
// lost.
int TDMDoc::LancaMovimentoCaixa(int caixa, int empresa, const QString &status,
                                const QString &observacao, const QString &tipo, double valor,
                                const QDateTime &dataConciliacao, const QDateTime &dataLancamento,
                                int conta, int tipoMovimento, const QString &observacaoHistorico)
{
    TDMCxmv::TNovoMovimento m;
    m.Empresa = empresa;
    m.Caixa = caixa;
    m.TipoMovimento = tipoMovimento;
    m.Tipo = tipo;
    m.Status = status;
    m.Valor = valor;
    // The document's fields are read from the edit buffer, not from the table. When
    // BaixarDocumento gets here it has already assigned the number, cost centre and collection
    // type of the settlement, so the movement carries the new values although the document is not
    // saved yet.
    m.NumeroDocumento = Campo(Q(), "docnum");
    m.DataConciliacao = dataConciliacao;
    m.DataLancamento = dataLancamento;
    m.Conta = conta;
    m.CentroCusto = Q().FieldByName(QStringLiteral("doc_cc_id")).Value();
    m.Documento = Q().FieldByName(QStringLiteral("doccod")).Value();
    m.TipoCobranca = Q().FieldByName(QStringLiteral("doctccod")).Value();
    m.Observacao = observacao;
    m.ObservacaoHistorico = observacaoHistorico;
    return TDMCxmv::Lanca(m, this);
}

// Posts the movement that takes back the current document's live one, in the same register. The
// amount is the caller's `valor`, not the one looked up here, because an anticipation may be
// reversed for a different sum. It must run before the document's status changes, since the lookup
// goes by docsta.
bool TDMDoc::LancaEstornoCaixa(int tipoEstorno, bool usaDataMovimento, const QDateTime &data,
                               const QString &natureza, double valor, int *estorno)
{
    // Cleared first, so that a return without a posting reports code 0.
    if (estorno)
        *estorno = 0;
    const QDateTime agora = DataHoraServidor();
    int movimento = 0;
    int caixa = 0;
    double valorMovimento = 0;
    QDateTime dataMovimento;
    // A document with no live movement has no money to give back: nothing is posted, and the
    // result is still true so the caller can go on with the status change.
    if (!MovimentoLancado(movimento, dataMovimento, caixa, valorMovimento))
        return true;
    // The chosen date becomes the reversal's reconciliation date, either that of the original
    // movement or the caller's. The posting moment remains the server's present time in both
    // cases.
    QDateTime dataEstorno = usaDataMovimento ? dataMovimento : data;
    const QString notaFiscal = Campo(Q(), "doc_notafiscal");

    TDMCx cx(this);
    cx.Abrir(Variant(caixa));
    if (cx.Q().IsEmpty())
        throw Exception(QStringLiteral("O código do caixa onde documento: ") + notaFiscal +
                        QStringLiteral(" é :") + QString::number(caixa) + QStringLiteral("\r\n") +
                        QStringLiteral("Mas não foi possível encontrá-lo"));
    // The register must be open on the reversal's own date, which can be earlier than today when
    // the movement's date is used. The test comes before any posting, so a closed day receives no
    // movement.
    if (!TDMCx::CaixaAbertoNaData(caixa, dataEstorno))
        throw Exception(QStringLiteral("Estorno para o documento: ") + notaFiscal +
                        QStringLiteral(" não permitido. ") + QStringLiteral("\r\n") +
                        QStringLiteral("Caixa ") + QString::number(caixa) + QStringLiteral(" - ") +
                        Campo(cx.Q(), "cxdes") + QStringLiteral(" está fechado ") +
                        QStringLiteral("\r\n") + QStringLiteral("Dt. p/ Estorno: ") +
                        dataEstorno.date().toString(QStringLiteral("dd/MM/yyyy")));

    // Any text other than RECEBER is handled as payable. An anticipation may pass an empty text,
    // because its branch below does not look at the nature.
    const bool receber = natureza == QStringLiteral("RECEBER");
    QString sqlConta;
    Variant params;
    QString tipo = QStringLiteral("D");
    QString mensagem;
    // The reversal accounts are found by their exact description and type, with no configured key
    // behind them. Renaming such an account in conta makes the lookup fail and raises the message
    // chosen below.
    const auto contaPorDescricao = [](const char *descricao, const char *tipoConta) {
        return QStringLiteral("select conta_id from conta where conta_descricao = '") +
               QString::fromUtf8(descricao) + QStringLiteral("' and conta_tipo = '") +
               QString::fromLatin1(tipoConta) + QStringLiteral("' limit 1");
    };
    // A reversal runs against the original: taking back a receipt needs an outgoing account ("S")
    // and a debit, taking back a payment an incoming account ("E") and a credit. For a receivable
    // settled at 95, the result is a debit of 95.
    if (tipoEstorno == EstornoBaixa) {
        sqlConta = contaPorDescricao("ESTORNO BAIXA", receber ? "S" : "E");
        tipo = receber ? QStringLiteral("D") : QStringLiteral("C");
        mensagem = receber ? QStringLiteral("É necessário configurar uma conta de saída 'ESTORNO "
                                            "BAIXA'.")
                           : QStringLiteral("É necessário configurar uma conta de Entrada "
                                            "'ESTORNO BAIXA'.");
    } else if (tipoEstorno == EstornoAntecipacao) {
        // The account comes from the company's row in conf, which is why this branch alone fills
        // `params`. The nature keeps its initial "D", as an anticipation's movement is a credit.
        sqlConta =
            QStringLiteral("select confcontaestornoantecip from conf where confempparcod = :0");
        params = Q().FieldByName(QStringLiteral("docempparcod")).Value();
        mensagem = QStringLiteral("É necessário configurar a conta de Estorno de Antecipação.");
    } else if (tipoEstorno == EstornoCustodia) {
        // Follows the same mirror rule as the settlement, with an account description of its own.
        sqlConta = contaPorDescricao("ESTORNO DE CUSTODIA DE CHEQUE", receber ? "S" : "E");
        tipo = receber ? QStringLiteral("D") : QStringLiteral("C");
        mensagem = receber
                       ? QStringLiteral("É necessário configurar uma conta de Saída 'ESTORNO DE "
                                        "CUSTODIA DE CHEQUE'.")
                       : QStringLiteral("É necessário configurar uma conta de Entrada "
                                        "'ESTORNO DE CUSTODIA DE CHEQUE'.");
    } else {
        throw Exception(QStringLiteral("Tipo de estorno inválido: ") +
                        QString::number(tipoEstorno));
    }
    const int conta = RetornaValorSQL(sqlConta, params).AsInteger();
    // The branch above has already chosen the message, so the user is told which account to set
    // up. Without the stop, the movement would be posted with account 0.
    if (conta <= 0)
        throw Exception(mensagem);
    const int tipoMovimento = TipoMovimentoPelaSigla(QStringLiteral("EL"));
    // Written as a negation so that a NaN is refused too, along with zero and negative amounts;
    // the direction of the money is carried by `tipo` and not by a sign.
    if (!(valor > 0))
        throw Exception(QStringLiteral("O valor do Estorno deve ser maior que zero."));
    // A custody's reversal names the movement it takes back.
    const bool custodia = tipoEstorno == EstornoCustodia;
    // Type "EL" is what other steps recognise a reversal by: MovimentoLancado leaves it out of its
    // fallback, and ReativarDocumento annuls it when a cancellation is undone.
    const int codigo = LancaMovimentoCaixa(
        caixa, Q().FieldByName(QStringLiteral("docempparcod")).AsInteger(), QStringLiteral("B"),
        custodia ? QStringLiteral("Lançamento de Estorno referente ao movimento ") +
                       QString::number(movimento)
                 : QStringLiteral("Movimento lançado referente a estorno"),
        tipo, valor, dataEstorno, agora, conta, tipoMovimento,
        custodia ? QStringLiteral("Movimento referente a Estorno no Caixa.") : QString());
    if (estorno)
        *estorno = codigo;
    return true;
}

// Cancels the document without deleting it: the row stays with status EX, after the money it still
// holds in a register has been reversed. The reversal and the status change share one transaction,
// so a closed register or a missing account leaves the document as it was.
bool TDMDoc::ExcluirDocumento()
{
    const QString doctipo = Campo(Q(), "doctipo");
    // These three types are payable and any other type counts as receivable. The choice decides
    // the direction of the reversal.
    const QString natureza = (doctipo == QStringLiteral("CPO") ||
                              doctipo == QStringLiteral("CPF") || doctipo == QStringLiteral("CPC"))
                                 ? QStringLiteral("PAGAR")
                                 : QStringLiteral("RECEBER");
    const QString status = Campo(Q(), "docsta");
    TControleTransacao::Iniciar(this);
    try {
        const QDateTime agora = DataHoraServidor();
        // Zero means that there is no money to reverse, so the Estorno constants used below must
        // not be 0. A document in a status outside the three tested goes straight to the status
        // change.
        int tipoEstorno = 0;
        if (status == QStringLiteral("AN"))
            tipoEstorno = EstornoAntecipacao;
        else if (status == QStringLiteral("CS"))
            tipoEstorno = EstornoCustodia;
        else if (status == QStringLiteral("BA"))
            tipoEstorno = EstornoBaixa;
        if (tipoEstorno != 0) {
            // The money actually posted is reversed (a discount, interest or fee makes it differ
            // from the document's value).
            int movimento = 0;
            int caixa = 0;
            double valor = 0;
            QDateTime dataMovimento;
            // Looks up the posted amount and passes it on as the amount to reverse. This has to
            // come before docsta becomes EX, because MovimentoLancado picks the movement types by
            // the status: under EX a custody's or an anticipation's credit would no longer be
            // found through doccxmvcod.
            if (MovimentoLancado(movimento, dataMovimento, caixa, valor))
                LancaEstornoCaixa(tipoEstorno, false, agora,
                                  tipoEstorno == EstornoAntecipacao ? QString() : natureza, valor);
        }
        Alterar();
        Q().FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("EX"));
        // The same moment serves the reversal and the status, and because it is set here the
        // before-post handler leaves it alone.
        Q().FieldByName(QStringLiteral("docdsta")).SetAsDateTime(agora);
        const bool resultado = Gravar(false);
        TControleTransacao::Confirmar(this);
        return resultado;
    } catch (...) {
        // Undoes the reversal movement together with the document's change, then passes the error
        // on so the caller can show it.
        TControleTransacao::Cancelar(this);
        throw;
    }
}

// Undoes a cancellation: the document takes back the status it had before EX, and for a settled
// one its movements are brought back into force. Returns false, having changed nothing, when the
// document is not cancelled.
bool TDMDoc::ReativarDocumento()
{
    const QDateTime agora = DataHoraServidor();
    if (Campo(Q(), "docsta") != QStringLiteral("EX"))
        return false;
    TControleTransacao::Iniciar(this);
    try {
        // Read while docsta is still EX. After the assignment below, the lookup would skip the
        // restored status and return an older one.
        const QString anterior = RetornaStatusAnterior();
        Alterar();
        Q().FieldByName(QStringLiteral("docsta")).SetAsString(anterior);
        Q().FieldByName(QStringLiteral("docdsta")).SetAsDateTime(agora);
        Q().FieldByName(QStringLiteral("docdbai")).SetAsDateTime(agora);
        const bool resultado = Gravar(false);
        if (DocStaBaixado(anterior)) {
            // Takes the document's movements that are neither legacy nor already annulled. Legacy
            // ones belong to earlier settlements and must not come back into force.
            const std::unique_ptr<TQuery> consulta = AbreConsultaSQL(
                QStringLiteral("select m.*, t.tcxmvsigla ") + MovimentosDoDocumento() +
                    QStringLiteral(" and m.cxmv_legado is null and m.cxmvsta <> 'X' order by "
                                   "m.cxmvcod"),
                VarArrayOf({Q().FieldByName(QStringLiteral("doccod")).Value(),
                            Q().FieldByName(QStringLiteral("docempparcod")).Value()}));
            TQuery &q = *consulta;
            // One module serves the whole loop: each pass opens the next movement in it. Saving
            // through it, and not by a direct update, lets its post handlers record the movement's
            // history as well.
            TDMCxmv mv(this);
            for (q.First(); !q.Eof(); q.Next()) {
                const int codigo = q.FieldByName(QStringLiteral("cxmvcod")).AsInteger();
                const int caixa = q.FieldByName(QStringLiteral("cxmvcxcod")).AsInteger();
                const QDateTime conciliacao =
                    q.FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime();
                // Each movement's register must be open on its reconciliation date. The document
                // has already been saved at this point, but the exception rolls the transaction
                // back, so a single closed day undoes the whole reactivation.
                if (!TDMCx::CaixaAbertoNaData(caixa, conciliacao))
                    throw Exception(
                        QStringLiteral("O Movimento: ") + QString::number(codigo) +
                        QStringLiteral(", não pode ser estornado pois ") + QStringLiteral("\r\n") +
                        QStringLiteral(" seu caixa: ") + QString::number(caixa) +
                        QStringLiteral(",  está fechado para a data de conciliação: ") +
                        conciliacao.date().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral("\r\n") +
                        QStringLiteral("Estorno o fechamento (na data de conciliação informada) "
                                       "e tente estornar o cancelamento novamente."));
                // The reversal posted by the cancellation is annulled and the original stands
                // again. With settlement 50 (BR) and its reversal 51 (EL), 50 is written as "B"
                // and 51 as "X", after which just 50 counts as live money.
                const QString status =
                    q.FieldByName(QStringLiteral("tcxmvsigla")).AsString().trimmed() ==
                            QStringLiteral("EL")
                        ? QStringLiteral("X")
                        : QStringLiteral("B");
                mv.Abrir(VarArrayOf(
                    {Variant(codigo), q.FieldByName(QStringLiteral("cxmvempparcod")).Value()}));
                mv.Alterar();
                mv.Q().FieldByName(QStringLiteral("cxmvsta")).SetAsString(status);
                mv.Q()
                    .FieldByName(QStringLiteral("cxmvobs"))
                    .SetAsString(QStringLiteral("Movimento alterado para ") + status +
                                 QStringLiteral(" no estorno de cancelamento do documento."));
                mv.Gravar(false);
            }
        }
        TControleTransacao::Confirmar(this);
        return resultado;
    } catch (...) {
        TControleTransacao::Cancelar(this);
        throw;
    }
}

// Copies one grid row into the values BaixarDocumento works with, so the settlement uses what the
// user sees and edits in the grid rather than what is stored in doc.
TDMDoc::TValoresBaixa TDMDoc::ValoresDaLinha(TDataSet &linha)
{
    const auto campo = [&linha](const char *nome) -> TField & {
        return linha.FieldByName(QString::fromLatin1(nome));
    };
    TValoresBaixa v;
    v.Observacao = campo("docobs").AsString();
    v.NotaFiscal = campo("doc_notafiscal").AsString();
    // Not a column of doc: the grid's query has to supply valor_pag as a derived value, or the row
    // cannot be settled.
    v.ValorPago = campo("valor_pag").AsFloat();
    v.TipoCobranca = campo("doctccod").AsInteger();
    // Kept as a Variant so that a missing cost centre stays NULL in the document and in the
    // movement, instead of turning into a code of 0.
    v.CentroCusto = campo("doc_cc_id").Value();
    v.Conta = campo("doc_conta_id").AsInteger();
    v.Banco = campo("docbancod").AsInteger();
    v.Juros = campo("docjurosb").AsFloat();
    v.Desconto = campo("docdescb").AsFloat();
    v.ContaCorrente = campo("doccc").AsString();
    v.Agencia = campo("docag").AsString();
    v.Numero = campo("docnum").AsString();
    v.DataPagamento = campo("docdpag").AsDateTime();
    return v;
}

// The statuses from which a settlement may start. BA, EX and RN are absent, and
// VerificaSituacaoBaixa refuses them even if a caller's own list contains them.
QStringList TDMDoc::StatusBaixaveis()
{
    return {QStringLiteral("AC"), QStringLiteral("AN"), QStringLiteral("CS"), QStringLiteral("DD"),
            QStringLiteral("DR"), QStringLiteral("EP"), QStringLiteral("LA"), QStringLiteral("NE"),
            QStringLiteral("PT"), QStringLiteral("RE")};
}

// Checks the grid before a settlement and puts the doubtful cases to the user, without writing
// anything. Wrong data raises an exception; a declined question or a register that fails its check
// returns false. No rows are locked here, so BaixarDocumentos tests the statuses again once it
// holds the locks.
bool TDMDoc::ValidarBaixaDocumentos(TDataSet &documentos, int caixa, bool agrupa,
                                    bool permiteTiposDistintos)
{
    const auto descricaoTipo = [](const Variant &tipo) {
        return RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod =:0"), tipo)
            .AsString();
    };
    Variant primeiroTipo;
    for (documentos.First(); !documentos.Eof(); documentos.Next()) {
        TField &tipo = documentos.FieldByName(QStringLiteral("doctccod"));
        // The first row's collection type is the reference with which the later rows of a group
        // are compared.
        if (documentos.RecNo() == 1)
            primeiroTipo = tipo.Value();
        const QString numero = Campo(documentos, "docnum");
        Validar::CampoPreenchidoMaiorQueZero(documentos.FieldByName(QStringLiteral("valor_pag")),
                                             QStringLiteral("Informe o valor pago do documento ") +
                                                 numero + u'.');
        Validar::CampoPreenchidoMaiorQueZero(documentos.FieldByName(QStringLiteral("doc_conta_id")),
                                             QStringLiteral("informe a conta para o documento ") +
                                                 numero + u'.');
        Validar::CampoPreenchido(documentos.FieldByName(QStringLiteral("docdpag")),
                                 QStringLiteral("Informe a data de pagamento do documento ") +
                                     numero);
        const Variant chave =
            VarArrayOf({documentos.FieldByName(QStringLiteral("doccod")).Value(),
                        documentos.FieldByName(QStringLiteral("docempparcod")).Value()});
        // The status is read from the table and not from the grid, since another station may have
        // settled the document after the grid was filled.
        const QString status =
            RetornaValorSQL(QStringLiteral("select docsta from doc where doccod =:0 and "
                                           "docempparcod =:1 "),
                            chave)
                .AsString()
                .trimmed();
        if (status == QStringLiteral("BA"))
            throw Exception(QStringLiteral("O Documento: ") + numero +
                            QStringLiteral(" já foi baixado anteriormente"));
        const double valor = documentos.FieldByName(QStringLiteral("docv")).AsFloat();
        // Asks whether to go on despite a high percentage and is true on a yes alone. It is
        // evaluated after Excede10PorCento in each condition, so the question appears just when
        // the limit is passed: on 200, a discount of 20 passes in silence and one of 25 asks.
        const auto pergunta = [&documentos](const QString &inicio) {
            return MostraMensagem(inicio + Campo(documentos, "doccod") + QStringLiteral(" - ") +
                                      Campo(documentos, "pardes") +
                                      QStringLiteral(" excede a 10%. Deseja continuar?"),
                                  MENS_CONFIRMACAO) == mrYes;
        };
        if (Excede10PorCento(documentos.FieldByName(QStringLiteral("docdescb")).AsFloat(), valor) &&
            !pergunta(QStringLiteral("Valor de descontos informado no documento ")))
            return false;
        // A group is posted as new money, while an anticipated document or one in custody already
        // has its own movement, so neither may join. These errors carry the field concerned.
        if (agrupa) {
            const QString statusLinha = Campo(documentos, "docsta").trimmed();
            TField &campoStatus = documentos.FieldByName(QStringLiteral("docsta"));
            if (statusLinha == QStringLiteral("AN"))
                throw TExcecaoDataSet(
                    QStringLiteral("O agrupamento não deve possuir título antecipado."), true,
                    &campoStatus);
            if (statusLinha == QStringLiteral("CS"))
                throw TExcecaoDataSet(
                    QStringLiteral("O agrupamento não deve possuir título em custódia."), true,
                    &campoStatus);
            // Unless the caller allows mixed types, each row must match the first one. The message
            // shows both descriptions, which are looked up only when the error is raised.
            if (!permiteTiposDistintos && !(tipo.Value() == primeiroTipo))
                throw TExcecaoDataSet(
                    QStringLiteral("Para se Agrupar o lançamento os documentos selecionados "
                                   "devem ser do mesmo Tipo de Cobrança.\r\n") +
                        descricaoTipo(primeiroTipo) + QStringLiteral("\r\n") +
                        descricaoTipo(tipo.Value()),
                    true, &tipo);
        }
        if (Excede10PorCento(documentos.FieldByName(QStringLiteral("docjurosb")).AsFloat(),
                             valor) &&
            !pergunta(QStringLiteral("Valor de juros informado no documento ")))
            return false;
        // Checked per row because each document has its own payment date, which becomes the
        // reconciliation date of its movement.
        if (!TDMCx::ValidaCaixaAbertoNaData(
                caixa, documentos.FieldByName(QStringLiteral("docdpag")).AsDateTime()))
            return false;
    }
    // The movements are also posted at the present moment, so the register must be open today as
    // well as on the payment dates.
    if (!TDMCx::ValidaCaixaAbertoNaData(caixa, DataHoraServidor()))
        return false;
    // Asked last and once for the whole run, after the rows have passed their checks.
    if (agrupa && MostraMensagem(QStringLiteral("Tem certeza que deseja Agrupar os Lançamentos "
                                                "selecionados em um mesmo Movimento de caixa?"),
                                 MENS_CONFIRMACAO) != mrYes)
        return false;
    return true;
}

// Locks the documents and reads their status in the same statement, so what it returns stays true
// until the transaction ends. It must be called inside a transaction; outside one, the locks would
// be gone as soon as each statement finished. Codes not found are simply missing from the result,
// and VerificaDocumentoExiste turns that into an error.
QHash<int, TDMDoc::TSituacaoDocumento> TDMDoc::TravaDocumentos(const QList<int> &codigos)
{
    QStringList lista;
    for (const int codigo : codigos)
        lista << QString::number(codigo);
    // The codes travel as one array literal in one parameter: 3 and 7 become "{3,7}", and an empty
    // list becomes "{}", which matches no row.
    const Variant parametro(u'{' + lista.join(u',') + u'}');
    // The lock order: the instalments of the titles, then their documents, each in key order.
    AbreConsultaSQL(QStringLiteral("select 1 from cprpg p where exists (select 1 from cde where "
                                   "cdedoccod = any(cast(:0 as integer[])) and "
                                   "cdecprpgcprempparcod = p.cprpgcprempparcod and "
                                   "cdecprpgcprcod = p.cprpgcprcod and cdecprpgcod = p.cprpgcod) "
                                   "order by p.cprpgcprempparcod, p.cprpgcprcod, p.cprpgcod for "
                                   "update of p"),
                    parametro);
    // The fixed order matters: two stations with overlapping selections reach the shared rows in
    // the same sequence, so one waits for the other. Locking in grid order could leave each
    // waiting for the other.
    const std::unique_ptr<TQuery> consulta = AbreConsultaSQL(
        QStringLiteral("select doccod, docsta, docnum, docdbai is not null as baixado from doc "
                       "where doccod = any(cast(:0 as integer[])) order by doccod for update"),
        parametro);
    QHash<int, TSituacaoDocumento> situacao;
    for (consulta->First(); !consulta->Eof(); consulta->Next())
        situacao.insert(consulta->FieldByName(QStringLiteral("doccod")).AsInteger(),
                        {Campo(*consulta, "docsta").trimmed(), Campo(*consulta, "docnum"),
                         consulta->FieldByName(QStringLiteral("baixado")).AsBoolean()});
    return situacao;
}

// Decides from the locked state whether a document may be settled, and returns its status if so.
// With no grid at hand, a missing document is named by its code.
QString TDMDoc::VerificaSituacaoBaixa(const QHash<int, TSituacaoDocumento> &situacao, int codigo,
                                      const QStringList &aceitos)
{
    VerificaDocumentoExiste(situacao, nullptr, codigo, "baixado");
    const TSituacaoDocumento atual = situacao.value(codigo);
    const QString nome = NomeDocumento(atual, codigo);
    // Tested ahead of the general refusal so that a document settled meanwhile gets its own
    // message, whatever `aceitos` contains.
    if (atual.Status == QStringLiteral("BA"))
        throw Exception(QStringLiteral("O Documento: ") + nome +
                        QStringLiteral(" já foi baixado anteriormente"));
    if (atual.Status == QStringLiteral("EX") || atual.Status == QStringLiteral("RN") ||
        !aceitos.contains(atual.Status))
        throw Exception(QStringLiteral("O Documento: ") + nome +
                        QStringLiteral(" está com a situação ") + atual.Status +
                        QStringLiteral(" e não pode ser baixado."));
    return atual.Status;
}

// Settles the documents of the grid as one unit: the first failure cancels the ones already done
// and the exception goes on to the caller. The posting moment is taken once, so the whole run
// carries the same one.
bool TDMDoc::BaixarDocumentos(TDataSet &documentos, int caixa, const QString &natureza,
                              bool descontoCheque, bool agrupa, bool semCaixa,
                              const QStringList &aceitos)
{
    const QDateTime agora = DataHoraServidor();
    // What the run looks up once: the collection types' cash flag, the movement types, the
    // posting moment.
    cacheBaixa_ = TCacheBaixa{};
    cacheBaixa_.Ativo = true;
    cacheBaixa_.Agora = agora;
    // Its destructor empties the cache on each way out, including an exception. Values looked up
    // for this run therefore cannot serve a later one, in which the types may have been changed.
    struct TFimRodada
    {
        TCacheBaixa &cache;
        ~TFimRodada() { cache = TCacheBaixa{}; }
    } fimRodada{cacheBaixa_};
    TControleTransacao::Iniciar(this);
    try {
        // Zero means no group, and BaixarDocumento then leaves doc_agrup alone. A number drawn
        // from the sequence is not given back on a rollback, so gaps are normal.
        const int agrupamento =
            agrupa ? RetornaValorSQL(QStringLiteral("select nextval('seq_agrupdoc')")).AsInteger()
                   : 0;
        // The locks cover the whole grid before the first change is made. Collecting the codes
        // moves the grid to its end, hence the First() in the loop.
        const auto situacao = TravaDocumentos(CodigosDaGrade(documentos));
        for (documentos.First(); !documentos.Eof(); documentos.Next()) {
            const int codigo = documentos.FieldByName(QStringLiteral("doccod")).AsInteger();
            // Called here with the grid so that a missing document is named by the number the user
            // sees; the check after it could give just the code.
            VerificaDocumentoExiste(situacao, &documentos, codigo, "baixado");
            VerificaSituacaoBaixa(situacao, codigo, aceitos);
            // Makes this row's document the current one in Q(), on which BaixarDocumento and the
            // methods it calls depend.
            Abrir(VarArrayOf(
                {Variant(codigo), documentos.FieldByName(QStringLiteral("docempparcod")).Value()}));
            BaixarDocumento(ValoresDaLinha(documentos), caixa, agrupamento, natureza, semCaixa,
                            descontoCheque, agora);
        }
        TControleTransacao::Confirmar(this);
        return true;
    } catch (...) {
        TControleTransacao::Cancelar(this);
        throw;
    }
}

// Settles the document open in Q() with the given values. The fields are filled first, then the
// movement is posted from them, and the save comes last. It starts no transaction of its own, so
// the caller has to hold one around it.
bool TDMDoc::BaixarDocumento(const TValoresBaixa &valores, int caixa, int agrupamento,
                             const QString &natureza, bool semCaixa, bool descontoCheque,
                             const QDateTime &agora)
{
    // Kept before docsta is overwritten with BA: both the owner fields and the decision to post a
    // movement depend on the status the document came from.
    const QString anterior = Campo(Q(), "docsta").trimmed();
    // Judged by the collection type chosen for the settlement, which can differ from the one
    // stored in the document until it is assigned below.
    const bool lancaCaixa = LancaCaixa(valores.TipoCobranca);
    // A document already being edited is left as it is, so changes made by the caller are saved
    // together with the settlement.
    if (Q().State() != dsEdit)
        Alterar();
    const auto define = [this](const char *nome, const Variant &valor) {
        Q().FieldByName(QString::fromLatin1(nome)).SetValue(valor);
    };
    define("docdbai", Variant(agora));
    define("docnum", Variant(valores.Numero));
    define("docdescb", Variant(valores.Desconto));
    define("docjurosb", Variant(valores.Juros));
    define("docdpag", Variant(valores.DataPagamento));
    // A bank of 0 means none was given, and the stored bank is kept.
    if (valores.Banco > 0)
        define("docbancod", Variant(valores.Banco));
    define("docag", Variant(valores.Agencia));
    define("doccc", Variant(valores.ContaCorrente));
    define("doc_conta_id", Variant(valores.Conta));
    define("doc_cc_id", valores.CentroCusto);
    define("doctccod", Variant(valores.TipoCobranca));
    define("docdsta", Variant(agora));
    // A document that was anticipated or in custody keeps the register, user and moment already
    // recorded in these fields; for others they are filled by this settlement. Without a register,
    // docdonocxcod becomes NULL and not 0.
    if (!DocStaAntecipadoOuCustodia(anterior)) {
        define("docdonocxcod", caixa > 0 ? Variant(caixa) : Variant::Null());
        define("docdonousuparcod", Variant(Sessao.CodigoUsuario));
        define("docdonodt", Variant(agora));
    }
    define("docsta", Variant(QStringLiteral("BA")));
    if (Campo(Q(), "docobs") != valores.Observacao)
        define("docobs", Variant(valores.Observacao));
    define("doc_cart_codigo", Variant(1));
    // The group number is stored just for documents whose collection type posts to cash, as the
    // others have no movement to group.
    if (lancaCaixa && agrupamento > 0)
        define("doc_agrup", Variant(agrupamento));
    if (descontoCheque) {
        define("docsit", Variant(QStringLiteral("S")));
        define("docdsit", Variant(agora));
    }
    // The movement is posted before the document is saved, so the save keeps it in doccxmvcod
    // (one transaction: the order is not seen outside).
    if (!semCaixa && lancaCaixa) {
        // A result of 0 means that nothing was posted because the money came in with an
        // anticipation or custody. doccxmvcod must then keep its link to that earlier movement.
        const int movimento = LancaMovimentoBaixa(caixa, natureza, valores.ValorPago, anterior,
                                                  valores.DataPagamento);
        if (movimento > 0)
            define("doccxmvcod", Variant(movimento));
    }
    Gravar(false);
    return true;
}

// Tells whether a collection type posts to the cash register, which takes exactly "S" in tclancx.
// During a batch run the answer is kept per type, so a hundred documents of one type cost one
// query; outside a run the table is read each time.
bool TDMDoc::LancaCaixa(int tipoCobranca)
{
    // Tested with contains and not by value, so that a stored "no" counts as an answer too and is
    // not queried again.
    if (cacheBaixa_.Ativo && cacheBaixa_.LancaCaixa.contains(tipoCobranca))
        return cacheBaixa_.LancaCaixa.value(tipoCobranca);
    const bool lanca = RetornaValorSQL(QStringLiteral("Select tclancx from tc where tccod = :0"),
                                       Variant(tipoCobranca))
                           .AsString() == QStringLiteral("S");
    if (cacheBaixa_.Ativo)
        cacheBaixa_.LancaCaixa.insert(tipoCobranca, lanca);
    return lanca;
}

// The same lookup as TipoMovimentoPelaSigla, remembered for the length of a batch run. A missing
// type throws before the insert, so a failure is never stored.
int TDMDoc::TipoMovimentoDaRodada(const QString &sigla)
{
    if (cacheBaixa_.Ativo && cacheBaixa_.TiposMovimento.contains(sigla))
        return cacheBaixa_.TiposMovimento.value(sigla);
    const int tipo = TipoMovimentoPelaSigla(sigla);
    if (cacheBaixa_.Ativo)
        cacheBaixa_.TiposMovimento.insert(sigla, tipo);
    return tipo;
}

// Posts the money of a settlement and returns the movement's code, or 0 when none is due. Earlier
// movements of the document are marked as legacy first, so that the new one is the live movement
// that a later reversal finds.
int TDMDoc::LancaMovimentoBaixa(int caixa, const QString &natureza, double valor,
                                const QString &statusAnterior, const QDateTime &dataPagamento)
{
    // The money of such a document was posted when it was anticipated or placed in custody, and a
    // second movement would count it twice.
    if (DocStaAntecipadoOuCustodia(statusAnterior))
        return 0;
    const Variant chave = VarArrayOf({Q().FieldByName(QStringLiteral("doccod")).Value(),
                                      Q().FieldByName(QStringLiteral("docempparcod")).Value()});
    // Selected before the new movement exists, so that one cannot be marked by mistake. For a
    // document settled (40), reversed (41) and now settled again, 40 and 41 become legacy and 42
    // is the live one. Rows already marked are left out.
    const std::unique_ptr<TQuery> anteriores =
        AbreConsultaSQL(QStringLiteral("select m.cxmvcod ") + MovimentosDoDocumento() +
                            QStringLiteral(" and m.cxmv_legado is null order by m.cxmvcod"),
                        chave);
    TDMCxmv mv(this);
    for (anteriores->First(); !anteriores->Eof(); anteriores->Next()) {
        mv.Abrir(VarArrayOf({anteriores->FieldByName(QStringLiteral("cxmvcod")).Value(),
                             Q().FieldByName(QStringLiteral("docempparcod")).Value()}));
        mv.Alterar();
        mv.Q().FieldByName(QStringLiteral("cxmv_legado")).SetAsString(QStringLiteral("S"));
        mv.Q()
            .FieldByName(QStringLiteral("cxmvobs"))
            .SetAsString(QStringLiteral("Movimento marcado como legado na Baixa de Contas."));
        mv.Gravar(false);
    }
    const bool receber = natureza == QStringLiteral("RECEBER");
    const int tipoMovimento =
        TipoMovimentoDaRodada(receber ? QStringLiteral("BR") : QStringLiteral("BP"));
    // The payment date serves as the reconciliation date, while the posting moment is shared by
    // the batch run or, outside one, taken now. The account comes from the edit buffer, where
    // BaixarDocumento has just put it.
    return LancaMovimentoCaixa(
        caixa, Q().FieldByName(QStringLiteral("docempparcod")).AsInteger(), QStringLiteral("B"),
        QStringLiteral("Movimento lançado referente à baixa"),
        receber ? QStringLiteral("C") : QStringLiteral("D"), valor, dataPagamento,
        cacheBaixa_.Ativo ? cacheBaixa_.Agora : DataHoraServidor(),
        Q().FieldByName(QStringLiteral("doc_conta_id")).AsInteger(), tipoMovimento);
}

// Takes back a settlement, anticipation or custody of the current document: the money first, then
// the status. It opens no transaction; EstornaLinhas provides one for the batch methods.
bool TDMDoc::EstornarDocumento(int tipoEstorno, bool usaDataMovimento, const QDateTime &data,
                               const QString &natureza, double valor)
{
    // The money the document's movement carried is what goes back, whatever the grid shows;
    // an anticipation's reversal debits the amount the user gave (the credit's, unless changed).
    int movimento = 0;
    int caixa = 0;
    double lancado = valor;
    QDateTime dataMovimento;
    // Without a live movement, as when the settlement did not post to cash, the block is skipped
    // and just the document's own fields change. When there is one it must be reversed before the
    // edits below, because the lookup uses docsta and, for a group, the interest and discount that
    // are zeroed there.
    if (MovimentoLancado(movimento, dataMovimento, caixa, lancado)) {
        LancaEstornoCaixa(tipoEstorno, usaDataMovimento, data, natureza,
                          tipoEstorno == EstornoAntecipacao ? valor : lancado);
        // Uses the same date rule as the main reversal, so the fee and the amount it belongs to go
        // back on the same day.
        if (tipoEstorno == EstornoBaixa)
            EstornaTaxaConciliacao(movimento, usaDataMovimento ? dataMovimento : data);
    }
    // Goes back to the newest history status that is not BA, AN, EX or empty. With LA, AN, BA the
    // result is LA, since the anticipation is skipped as well; with LA, CS, BA it is CS.
    const Variant anterior =
        RetornaValorSQL(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and       "
                                       "docsdocempparcod=:1  and       trim(docsdocsta) not in "
                                       "('BA','AN','EX','') order by docsd  desc limit 1"),
                        VarArrayOf({Q().FieldByName(QStringLiteral("doccod")).Value(),
                                    Q().FieldByName(QStringLiteral("docempparcod")).Value()}));
    // A document whose history offers no usable status returns to LA.
    const QString status = anterior.AsString().trimmed().isEmpty() ? QStringLiteral("LA")
                                                                   : anterior.AsString().trimmed();
    Alterar();
    Q().FieldByName(QStringLiteral("docsta")).SetAsString(status);
    // The settlement moment, interest and discount belong to the settlement just undone. Left in
    // place, docdbai would still mark the document as settled in TravaDocumentos, and the old
    // interest and discount would still enter its amount to pay.
    Q().FieldByName(QStringLiteral("docdbai")).SetValue(Variant::Null());
    Q().FieldByName(QStringLiteral("docjurosb")).SetAsFloat(0);
    Q().FieldByName(QStringLiteral("docdescb")).SetAsFloat(0);
    Gravar(false);
    return true;
}

// Gives back the fee that went with a reversed movement. With a credit of 100 and a fee debit of 3
// posted together, the main reversal debits 100 and this one credits 3, so the register ends where
// it began.
void TDMDoc::EstornaTaxaConciliacao(int movimento, const QDateTime &dataEstorno)
{
    // The fee a card reconciliation debited beside the credit: the same document, register,
    // type and moment, the other nature, still live.
    const std::unique_ptr<TQuery> taxas = AbreConsultaSQL(
        QStringLiteral("select f.cxmvcxcod, f.cxmvtipo, f.cxmvv, f.cxmv_conta_id from cxmv p "
                       "join cxmv f on f.cxmvempparcod = p.cxmvempparcod and f.cxmvdoccod = "
                       "p.cxmvdoccod and f.cxmvcod <> p.cxmvcod and f.cxmvcxcod = p.cxmvcxcod and "
                       "f.cxmvtcxmvcod = p.cxmvtcxmvcod and f.cxmvdlanc = p.cxmvdlanc and "
                       "f.cxmvtipo <> p.cxmvtipo and f.cxmvsta = 'B' and f.cxmv_legado is null "
                       "where p.cxmvcod = :0 and p.cxmvempparcod = :1 order by f.cxmvcod"),
        VarArrayOf({Variant(movimento), Q().FieldByName(QStringLiteral("docempparcod")).Value()}));
    if (taxas->IsEmpty())
        return;
    const int tipoMovimento = TipoMovimentoPelaSigla(QStringLiteral("EL"));
    const QDateTime agora = DataHoraServidor();
    // Each fee is reversed in its own register and account with its nature turned round, a debit
    // becoming a credit and the reverse. The type "EL" marks these rows as reversals like the main
    // one.
    for (taxas->First(); !taxas->Eof(); taxas->Next())
        LancaMovimentoCaixa(
            taxas->FieldByName(QStringLiteral("cxmvcxcod")).AsInteger(),
            Q().FieldByName(QStringLiteral("docempparcod")).AsInteger(), QStringLiteral("B"),
            QStringLiteral("Movimento lançado referente a estorno"),
            Campo(*taxas, "cxmvtipo").trimmed() == QStringLiteral("D") ? QStringLiteral("C")
                                                                       : QStringLiteral("D"),
            taxas->FieldByName(QStringLiteral("cxmvv")).AsFloat(), dataEstorno, agora,
            taxas->FieldByName(QStringLiteral("cxmv_conta_id")).AsInteger(), tipoMovimento);
}

// The frame shared by the batch reversals: one transaction, locks on the whole grid, a status
// check per row, and then `estorna`, called with the document open in Q() and the grid on its row.
// An exception from the callback cancels the rows already reversed.
void TDMDoc::EstornaLinhas(TDataSet &documentos, const QString &status,
                           const std::function<void(TDataSet &)> &estorna)
{
    TControleTransacao::Iniciar(this);
    try {
        const auto situacao = TravaDocumentos(CodigosDaGrade(documentos));
        for (documentos.First(); !documentos.Eof(); documentos.Next()) {
            const int codigo = documentos.FieldByName(QStringLiteral("doccod")).AsInteger();
            VerificaDocumentoExiste(situacao, &documentos, codigo, "estornado");
            const TSituacaoDocumento atual = situacao.value(codigo);
            // Compares with the status read under the lock, so a document that another station has
            // already reversed is refused and not reversed twice.
            if (atual.Status != status)
                throw Exception(QStringLiteral("O Documento: ") + NomeDocumento(atual, codigo) +
                                QStringLiteral(" está com a situação ") + atual.Status +
                                QStringLiteral(" e não pode ser estornado."));
            Abrir(VarArrayOf(
                {Variant(codigo), documentos.FieldByName(QStringLiteral("docempparcod")).Value()}));
            estorna(documentos);
        }
        TControleTransacao::Confirmar(this);
    } catch (...) {
        TControleTransacao::Cancelar(this);
        throw;
    }
}

// Reverses settlements, each on the date in its own grid row, so the grid must supply
// dtconciliacao and valor_pag besides the key. The amount passed serves just as a starting value:
// EstornarDocumento replaces it with that of the movement found.
bool TDMDoc::EstornarBaixas(TDataSet &documentos, const QString &natureza)
{
    EstornaLinhas(documentos, QStringLiteral("BA"), [this, natureza](TDataSet &linha) {
        EstornarDocumento(EstornoBaixa, false,
                          linha.FieldByName(QStringLiteral("dtconciliacao")).AsDateTime(), natureza,
                          linha.FieldByName(QStringLiteral("valor_pag")).AsFloat());
    });
    return true;
}

// Reverses anticipations, dated either by each movement's own reconciliation date or by the one
// given date. Here valor_pag is the amount really debited, so a value changed in the grid takes
// effect. The nature is left empty because an anticipation's reversal does not use it.
bool TDMDoc::EstornarAntecipacoes(TDataSet &documentos, bool usaDataMovimento,
                                  const QDateTime &data)
{
    EstornaLinhas(documentos, QStringLiteral("AN"),
                  [this, usaDataMovimento, data](TDataSet &linha) {
                      EstornarDocumento(EstornoAntecipacao, usaDataMovimento, data, QString(),
                                        linha.FieldByName(QStringLiteral("valor_pag")).AsFloat());
                  });
    return true;
}
