/*
 * Turns the instalments ticked in a grid (cprpg rows of an account in cpr) into documents (doc)
 * and stamps the origin row in nf, serv or cte once none of its instalments is open. One path
 * writes a document for each instalment, optionally settled with a cash movement; the other checks
 * that typed documents add up to the instalments and hands them to GravaDocumentosEfetivacao. Both
 * first keep the till, the loading and one server time in members that the helpers read, so a
 * helper must not run before them. Checks come first, then the writes in one transaction, and the
 * grid's filter is undone on either outcome.
 */
#include "finance/receivables/ServicoEfetivacao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/DocumentosEfetivacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include "core/data/Sessao.h"
#include "core/validation/ValidacaoCaixa.h"
#include "documents/core/FisConversao.h"
#include <QLocale>
#include <memory>

namespace {

// Day only, because the closing is compared by day and the time would mislead in the message.
QString Dia(const QDateTime &data)
{
    return data.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Does not return, so the switches that call it in their default branch cannot go on to run an
// empty statement or an empty column name.
[[noreturn]] void TipoDesconhecido()
{
    throw Exception(QStringLiteral("Não foi possível encontrar o tipo de efetivação"));
}

} // namespace

// Both dates travel beside the text, so a handler can use them without parsing the message.
TExcecaoCaixaFechado::TExcecaoCaixaFechado(const QString &mensagem,
                                           const QDateTime &ultimoFechamento,
                                           const QDateTime &dataLancamento)
    : Exception(mensagem), ultimoFechamento_(ultimoFechamento), dataLancamento_(dataLancamento)
{
}

// The last closing comes first and the posting date second. Both have the same type, so swapping
// them still compiles and reverses the message. A closing on 10/03/2024 with a posting on
// 09/03/2024 gives "Ultimo Fechamento:10/03/2024" and then "Data Lançamento  :09/03/2024".
TExcecaoCaixaFechado TExcecaoCaixaFechado::CreateDatas(const QDateTime &ultimoFechamento,
                                                       const QDateTime &dataLancamento)
{
    return TExcecaoCaixaFechado(
        QStringLiteral("Data de Lançamento não permitida. Caixa fechado.\r\nUltimo Fechamento:") +
            Dia(ultimoFechamento) + QStringLiteral("\r\n") + QStringLiteral("Data Lançamento  :") +
            Dia(dataLancamento),
        ultimoFechamento, dataLancamento);
}

// Returns quietly when the day is open for the till and throws otherwise, so callers place it
// ahead of their writes and need no result. The time of day in data plays no part.
void VerificaCaixaFechado(int caixa, const QDateTime &data)
{
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa."));
    // The closing rule and the day it names are core's (one read).
    QDate ultimo;
    // ultimo is an output of this call and is used only when the answer is no.
    if (DataAposFechamentoCaixa(caixa, data.date(), ultimo))
        return;
    // Only the closing's day is known, so it is carried as midnight of that day.
    throw TExcecaoCaixaFechado::CreateDatas(QDateTime(ultimo, QTime(0, 0)), data);
}

// The two lists are paired by position, so a new type must be added at the same place in both. The
// text is put in upper case first, so "nf" matches "NF" and gives NotaFiscal; it is not trimmed
// here.
TTipoEfetivacao RetornaTipoEfetivacao(bool &encontrado, const QString &texto)
{
    return ConverteStrParaEnumerado<TTipoEfetivacao>(
        encontrado, texto.toUpper(),
        {QStringLiteral("NF"), QStringLiteral("SE"), QStringLiteral("CT")},
        {TTipoEfetivacao::NotaFiscal, TTipoEfetivacao::Servico, TTipoEfetivacao::Cte});
}

// Stamps the origin with the session's user and the given date: tipo 0 is a row of nf, 1 of serv,
// 2 of cte. The update has no condition on an earlier stamp, so a second call replaces the user
// and the date; MarcarSeNaoEfetivada is the variant that respects one.
void TServicoMarcarComoEfetivada::Marcar(int tipo, int codigo, const QDateTime &data)
{
    QString sql;
    switch (tipo) {
    case 0:
        sql = QStringLiteral("update nf set nfefetusuparcod = :0, nfefetdt = :1 where nfcod =:2");
        break;
    case 1:
        sql = QStringLiteral("update serv set servefetusuparcod = :0, servefetdt = :1 where "
                             "servcod =:2");
        break;
    case 2:
        sql = QStringLiteral("update cte set cteefetusuparcod = :0, cteefetdt = :1 where "
                             "ctecod =:2");
        break;
    default:
        TipoDesconhecido();
    }
    // One array serves the three statements because each numbers its parameters alike: user, date,
    // code. A new case must keep that order.
    ExecutaSQL(sql, VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(data), Variant(codigo)}));
}

// Tests and stamps in one statement, so no other station can slip in between a check and a write.
// Whether the origin is already stamped is judged by its user column alone, where null and 0 both
// mean not yet; the date column is not looked at.
bool TServicoMarcarComoEfetivada::MarcarSeNaoEfetivada(int tipo, int codigo, const QDateTime &data)
{
    QString sql;
    switch (tipo) {
    case 0:
        sql = QStringLiteral("update nf set nfefetusuparcod = :0, nfefetdt = :1 where nfcod = :2 "
                             "and coalesce(nfefetusuparcod, 0) = 0 returning nfcod");
        break;
    case 1:
        sql = QStringLiteral("update serv set servefetusuparcod = :0, servefetdt = :1 where "
                             "servcod = :2 and coalesce(servefetusuparcod, 0) = 0 returning "
                             "servcod");
        break;
    case 2:
        sql = QStringLiteral("update cte set cteefetusuparcod = :0, cteefetdt = :1 where "
                             "ctecod = :2 and coalesce(cteefetusuparcod, 0) = 0 returning ctecod");
        break;
    default:
        TipoDesconhecido();
    }
    // The "returning" clause yields the code only if a row was updated. An origin that is stamped
    // already gives no row, the comparison with codigo fails and the caller gets false.
    return RetornaValorSQL(
               sql, VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(data), Variant(codigo)}))
               .AsInteger() == codigo;
}

// Goes from one account to its origin, and from there to every account of that origin in the
// company. If invoice 50 has accounts 7 and 8, finishing account 7 while 8 still has one
// instalment in "A" counts 1 and stamps nothing; finishing 8 counts 0 and stamps the invoice. The
// caller must have moved its instalment out of "A" beforehand, or that instalment is counted as
// open. Cancelled instalments do not hold the stamp back.
void TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(int tipo, int conta, int empresa,
                                                          const QDateTime &data)
{
    QString coluna;
    switch (tipo) {
    case 0:
        coluna = QStringLiteral("cprnfcod");
        break;
    case 1:
        coluna = QStringLiteral("cprservcod");
        break;
    case 2:
        coluna = QStringLiteral("cprctecod");
        break;
    default:
        TipoDesconhecido();
    }
    // The column name comes from the switch above, never from input.
    const int codigo =
        RetornaValorSQL(QStringLiteral("select ") + coluna +
                            QStringLiteral(" from cpr where cprcod =:0 and cprempparcod =:1 "),
                        VarArrayOf({Variant(conta), Variant(empresa)}))
            .AsInteger();
    // A null or zero link means the account did not come from an origin of this type, so there is
    // nothing to stamp.
    if (codigo <= 0)
        return;
    // Open instalments of every account of the origin, through the origin-code indexes of cpr.
    const int abertas =
        RetornaValorSQL(QStringLiteral("select count(*) from cpr join cprpg on "
                                       "cprpgcprcod = cprcod and cprpgcprempparcod = "
                                       "cprempparcod where cprpg.cprpgsta = 'A' and cpr.") +
                            coluna + QStringLiteral(" = :0 and cpr.cprempparcod = :1"),
                        VarArrayOf({Variant(codigo), Variant(empresa)}))
            .AsInteger();
    if (abertas == 0)
        Marcar(tipo, codigo, data);
}

// Reads a collection type once and answers later rows with the same code from lidos. The key is
// the code alone, not the statement, so each statement needs its own hash: tiposDoc_ holds the
// single tctdoc and regrasCobranca_ a row of three rules. Sharing one hash would hand a caller a
// value of the wrong shape.
Variant TServicoEfetivacaoComContas::TipoCobrancaDaRodada(const QString &sql, const Variant &codigo,
                                                          QHash<QString, Variant> &lidos)
{
    // A null or empty code gets the empty key, which no number can produce, so it stays apart from
    // code 0.
    const QString chave =
        codigo.IsNull() || codigo.IsEmpty() ? QString() : QString::number(codigo.AsLargeInt());
    const auto it = lidos.constFind(chave);
    // The test is for the key and not for the value, so a type that was read as null is not read
    // again either.
    if (it != lidos.cend())
        return *it;
    const Variant valor = RetornaValorSQL(sql, codigo);
    lidos.insert(chave, valor);
    return valor;
}

// Mode 1 lets the collection type decide whether the new document is settled and whether a cash
// movement is posted.
void TServicoEfetivacaoComContas::EfetivarPorTipoCobranca(int caixa, int carregamento,
                                                          TDataSet &parcelas)
{
    Efetivar(caixa, carregamento, 1, parcelas);
}

// Mode 0 ignores the type's settlement and cash rules, so no document is settled and no movement
// is posted. The type's tccancdoc still applies, so a document can be written as "EX" here too.
void TServicoEfetivacaoComContas::EfetivarSemRegrasCobranca(int caixa, int carregamento,
                                                            TDataSet &parcelas)
{
    Efetivar(caixa, carregamento, 0, parcelas);
}

namespace {

// A column the grid lacks reads as empty text, so the cheque checks refuse it with the same
// message as a blank cell.
QString TextoGrade(TDataSet &d, const char *nome)
{
    TField *f = d.FindField(QString::fromLatin1(nome));
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

// Works in three stages: the run's state and the till, then the cheque data of every ticked row,
// then the writes. All instalments share one transaction, so a refusal at the last one also undoes
// the documents of the earlier ones. If no row is ticked, the loops do nothing and the call ends
// without an error, unlike EfetivarComRenegociacao, which demands a row.
void TServicoEfetivacaoComContas::Efetivar(int caixa, int carregamento, int modo,
                                           TDataSet &parcelas)
{
    if (caixa < 1)
        throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    caixa_ = caixa;
    carregamento_ = carregamento;
    parcelas_ = &parcelas;
    // What a run reads once: the collection types' rules by code, the "EF" movement type, and
    // the days whose closing was checked inside the transaction (the closing guard on cxmv
    // refuses a movement in a day closed meanwhile all the same).
    tiposDoc_.clear();
    regrasCobranca_.clear();
    tipoMovimentoEfetivacao_ = 0;
    diasAbertos_.clear();
    // Read once, so that all documents, history rows, movements and stamps of the run carry the
    // same instant. It must be set before the till check, which uses it.
    dataEfetivacao_ = DataHoraServidor();
    VerificaCaixaFechado(caixa_, dataEfetivacao_);
    // The invoice is found through the row the grid stands on, before the filter below is applied.
    if (Tipo() == 0 && !parcelas.IsEmpty()) {
        const int nf =
            RetornaValorSQL(
                QStringLiteral("select cprnfcod  from cpr where cprcod =:0 and "
                               "cprempparcod =:1 "),
                VarArrayOf({parcelas.FieldByName(QStringLiteral("cprpgcprcod")).Value(),
                            parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).Value()}))
                .AsInteger();
        if (nf > 0) {
            const double credito =
                RetornaValorSQL(QStringLiteral("select nfvlcreddevol from nf where nfcod = :0 "),
                                Variant(nf))
                    .AsFloat();
            // Any positive return credit stops the run before anything is written. The amount is
            // shown in Brazilian form: 1234.5 appears as 1.234,50.
            if (credito > 0)
                throw Exception(
                    QStringLiteral("É necessário primeiramente fazer o desdobramento da "
                                   "devolução.\r\nValor Dev.:") +
                    QLocale(QLocale::Portuguese, QLocale::Brazil).toString(credito, 'f', 2));
        }
    }
    // From here the dataset shows only the ticked rows, and its controls stay detached while the
    // loops move the cursor. The order of calls matters to the loops: without the filter they
    // would effectivate unticked instalments as well.
    parcelas.DisableControls();
    parcelas.SetFilter(QStringLiteral("check = 'X' "));
    parcelas.SetFiltered(true);
    // Has to run on success and on failure alike, hence the call in the outer catch and the one at
    // the end. Missing either would leave the user's grid filtered and detached.
    const auto desfaz = [&parcelas] {
        parcelas.SetFiltered(false);
        parcelas.EnableControls();
    };
    try {
        // Only types 0 and 2 have their cheque data checked here; type 1 goes straight to the
        // writes.
        if (Tipo() == 0 || Tipo() == 2) {
            for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
                const QString tctdoc =
                    TipoCobrancaDaRodada(QStringLiteral("select tctdoc from tc where tccod = :0"),
                                         parcelas.FieldByName(QStringLiteral("cprpgtccod")).Value(),
                                         tiposDoc_)
                        .AsString()
                        .trimmed();
                if (tctdoc != QStringLiteral("CH"))
                    continue;
                // toInt gives 0 for blank and for non-numeric text, so one test covers both: ""
                // and "abc" are refused, "001" becomes 1 and passes.
                if (TextoGrade(parcelas, "cprpgbancod").toInt() <= 0)
                    throw Exception(QStringLiteral("Informe o Banco."));
                if (TextoGrade(parcelas, "cprpgag").isEmpty())
                    throw Exception(QStringLiteral("Informe a Agência."));
                if (TextoGrade(parcelas, "cprpgcc").isEmpty())
                    throw Exception(QStringLiteral("Informe a Conta Corrente."));
                if (TextoGrade(parcelas, "cprpgnumdoc").isEmpty())
                    throw Exception(QStringLiteral("Informe o número do cheque."));
            }
        }
        // Opened only after the checks above, so their refusals have nothing to roll back and no
        // lock is held while they run.
        TControleTransacao::Iniciar(this);
        try {
            for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
                // Company, account, instalment: the statements below that take this key number
                // their parameters in this order.
                const Variant chave =
                    VarArrayOf({parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).Value(),
                                parcelas.FieldByName(QStringLiteral("cprpgcprcod")).Value(),
                                parcelas.FieldByName(QStringLiteral("cprpgcod")).Value()});
                // The instalment is locked and re-read: a second cashier waits here and is then
                // told the other station effectivated it; a cancelled one is refused.
                const QString status =
                    RetornaValorSQL(QStringLiteral("select cprpgsta from cprpg where "
                                                   "cprpgcprempparcod = :0 and cprpgcprcod = :1 "
                                                   "and cprpgcod = :2 for update"),
                                    chave)
                        .AsString()
                        .trimmed();
                if (status == QStringLiteral("X") || status == QStringLiteral("E"))
                    throw Exception(QStringLiteral("A parcela ") +
                                    parcelas.FieldByName(QStringLiteral("cprpgcod")).AsString() +
                                    QStringLiteral(" da conta ") +
                                    parcelas.FieldByName(QStringLiteral("cprpgcprcod")).AsString() +
                                    (status == QStringLiteral("X")
                                         ? QStringLiteral(" está cancelada.")
                                         : QStringLiteral(" já foi efetivada por outra estação.")));
                // The result is used by position, following the select list: tc[0] is tcbaidoc,
                // tc[1] tccancdoc and tc[2] tclancx. A column added in the middle would shift the
                // rules.
                const Variant tc = TipoCobrancaDaRodada(
                    QStringLiteral("select tcbaidoc, tccancdoc, tclancx from tc where tccod = "
                                   ":0"),
                    parcelas.FieldByName(QStringLiteral("cprpgtccod")).Value(), regrasCobranca_);
                const bool baixa = modo == 1 && tc[0].AsString() == QStringLiteral("S");
                const bool lancaCaixa = modo == 1 && tc[2].AsString() == QStringLiteral("S");
                // Unlike the two rules above, this one does not depend on modo.
                const bool exclui = tc[1].AsString() == QStringLiteral("S");
                // cde links an instalment to its document. When a link exists already, no second
                // document is made and only the instalment's status moves on; no row counts as 0.
                if (RetornaValorSQL(QStringLiteral(" select coalesce(cdecprpgcod,0)  from cde  "
                                                   "where cdecprpgcprempparcod = :0  and "
                                                   "cdecprpgcprcod = :1  and cdecprpgcod = :2 "),
                                    chave)
                        .AsInteger() == 0)
                    GeraDocumentoParcela(exclui, baixa, lancaCaixa);
                // Must come before the call below, which counts the instalments still in "A"
                // within this same transaction.
                ExecutaSQL(QStringLiteral("update cprpg set cprpgsta='E' where "
                                          "cprpgcprempparcod=:0 and cprpgcprcod=:1 and "
                                          "cprpgcod=:2"),
                           chave);
                TServicoMarcarComoEfetivada::MarcarSeTodasEfetivadas(
                    Tipo(), parcelas.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
                    parcelas.FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(),
                    dataEfetivacao_);
            }
            TControleTransacao::Confirmar(this);
        } catch (...) {
            // Rolls back and rethrows; the outer catch then restores the grid, and the caller
            // still receives the original exception.
            TControleTransacao::Cancelar(this);
            throw;
        }
    } catch (...) {
        desfaz();
        throw;
    }
    desfaz();
}

// Writes the document of the row parcelas_ stands on, so Efetivar must have set the members and
// placed the cursor. The flags have a precedence: excluir beats baixar, and lancaCaixa counts only
// with a settlement. Thus excluir with baixar gives "EX" and no movement, baixar with lancaCaixa
// gives "BA" and a movement, and lancaCaixa alone gives "LA" and none.
void TServicoEfetivacaoComContas::GeraDocumentoParcela(bool excluir, bool baixar, bool lancaCaixa)
{
    TDataSet &p = *parcelas_;
    const int empresa = p.FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger();
    const int conta = p.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger();
    const int parcela = p.FieldByName(QStringLiteral("cprpgcod")).AsInteger();
    // A sequence number is not given back by a rollback, so gaps in the document codes are normal.
    const int documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    // The account's and instalment's stored values; the cheque fields and the payment date are
    // the grid's (typed by the cashier).
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select cpr.*, cprpg.* from cprpg join cpr on cprcod = cprpgcprcod and "
                       "cprempparcod = cprpgcprempparcod where cprpgcprempparcod = :0 and "
                       "cprpgcprcod = :1 and cprpgcod = :2"),
        VarArrayOf({Variant(empresa), Variant(conta), Variant(parcela)}));
    const auto v = [&q](const char *nome) {
        return q->FieldByName(QString::fromLatin1(nome)).Value();
    };
    // The grid's column wins whenever it exists, even when it is null: a cell the cashier cleared
    // stays cleared. The stored value is used only when the grid has no such column.
    const auto grade = [&p, &v](const char *nome) {
        TField *f = p.FindField(QString::fromLatin1(nome));
        return f ? f->Value() : v(nome);
    };
    // Null becomes 0 here, and a bank of 0 or less is written back as null in docbancod.
    const int banco = grade("cprpgbancod").IsNull() ? 0 : grade("cprpgbancod").AsInteger();
    const Variant agora(dataEfetivacao_);
    const Variant usuario(Sessao.CodigoUsuario);
    // The document is written once in its final state ("LA", "EX" or "BA" with its movement),
    // its history keeping every step: rewriting the row left versions that each later check
    // of the documents' foreign keys in this transaction had to read past.
    const bool baixa = !excluir && baixar;
    const bool movimenta = baixa && lancaCaixa;
    QDateTime dataMovimento;
    int movimento = 0;
    if (movimenta) {
        // An empty payment date posts at the effectivation time; a date in a closed day
        // is refused like the run.
        const Variant pagamento = grade("cprpgdpag");
        // A date whose year is 1500 or earlier counts as empty, just like null.
        dataMovimento = pagamento.IsNull() || pagamento.AsDateTime().date().year() <= 1500
                            ? dataEfetivacao_
                            : pagamento.AsDateTime();
        // Days are remembered by Julian day number, so two payments on the same day at different
        // hours cost one check. The run's own day is not in the set at the start, so it is checked
        // once more inside the transaction when first needed.
        if (!diasAbertos_.contains(dataMovimento.date().toJulianDay())) {
            VerificaCaixaFechado(caixa_, dataMovimento);
            diasAbertos_.insert(dataMovimento.date().toJulianDay());
        }
        // Drawn before the document is inserted, because the document stores this number in
        // doccxmvcod, while the movement row itself is written afterwards with the document's
        // code.
        movimento = RetornaValorSQL(QStringLiteral("Select nextval('seq_cxmv')")).AsInteger();
    }
    TDocumentoParcela novo;
    novo.Empresa = empresa;
    novo.Conta = conta;
    novo.Parcela = parcela;
    novo.Documento = documento;
    novo.DataHistorico = agora;
    // The order of this list is free, since InsereDocumentoParcela numbers the parameters itself.
    // docsta, docdbai, docdpag and doccxmvcod follow from the same flags and must change together.
    // Optional codes (till, loading, bank) are stored as null when they are not positive.
    novo.Colunas = {
        {QStringLiteral("doctipo"), v("cprtipo")},
        {QStringLiteral("docsta"), Variant(excluir ? "EX"
                                           : baixa ? "BA"
                                                   : "LA")},
        {QStringLiteral("docdvenc"), v("cprpgdvenc")},
        {QStringLiteral("docv"), v("cprpgv")},
        {QStringLiteral("doctccod"), v("cprpgtccod")},
        {QStringLiteral("docnum"), grade("cprpgnumdoc")},
        {QStringLiteral("docag"), grade("cprpgag")},
        {QStringLiteral("doccc"), grade("cprpgcc")},
        {QStringLiteral("docdlan"), agora},
        {QStringLiteral("docdevparcod"), v("cprdevparcod")},
        {QStringLiteral("docdsta"), agora},
        {QStringLiteral("docdvenco"), v("cprpgdvenco")},
        {QStringLiteral("docfunparcod"), usuario},
        {QStringLiteral("docbancod"), banco > 0 ? Variant(banco) : Variant::Null()},
        {QStringLiteral("docrcaparcod"), v("cprrcaparcod")},
        {QStringLiteral("docnn"), v("cprpgnn")},
        {QStringLiteral("doc_d_competencia"), v("cprdemi")},
        {QStringLiteral("doc_cart_codigo"), v("cpr_cart_codigo")},
        {QStringLiteral("doc_conta_id"), v("cpr_conta_id")},
        {QStringLiteral("doc_cc_id"), v("cpr_cc_id")},
        {QStringLiteral("doc_notafiscal"),
         v("cprdocnum").IsNull() ? Variant::Null() : Variant(v("cprdocnum").AsString())},
        {QStringLiteral("doc_arq_remessa"), v("cprpg_arq_remessa")},
        {QStringLiteral("docdemi"), v("cprdemi")},
        {QStringLiteral("doc_cx_ef"), Variant(caixa_)},
        {QStringLiteral("docefetcxcod"), caixa_ > 0 ? Variant(caixa_) : Variant::Null()},
        {QStringLiteral("docdonocxcod"), caixa_ > 0 ? Variant(caixa_) : Variant::Null()},
        {QStringLiteral("docefetusuparcod"), usuario},
        {QStringLiteral("docdonousuparcod"), usuario},
        {QStringLiteral("docefetdt"), agora},
        {QStringLiteral("docdonodt"), agora},
        {QStringLiteral("doccarcod"), carregamento_ > 0 ? Variant(carregamento_) : Variant::Null()},
        {QStringLiteral("docparc"), v("cprpgparc")},
        {QStringLiteral("docdesc"), v("cprpgdescv")},
        {QStringLiteral("docbolimpresso"), v("cprpgbolimpresso")},
        {QStringLiteral("docdbai"), baixa ? agora : Variant::Null()},
        {QStringLiteral("docdpag"), baixa ? agora : Variant::Null()},
        {QStringLiteral("doccxmvcod"), movimenta ? Variant(movimento) : Variant::Null()}};
    // Called without a batch, so the rows are written at once and the history and movement below
    // can refer to them.
    InsereDocumentoParcela(novo);
    const QString historico =
        QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                       "docsfunparcod) values (:0,:1,:2,:3,:4)");
    // The first history row, "LA", was written by InsereDocumentoParcela. A cancelled or settled
    // document gets its second step here, so a "BA" document has two docs rows, "LA" and "BA", and
    // a plain one has a single row.
    if (excluir || baixa)
        ExecutaSQL(historico, VarArrayOf({Variant(empresa), Variant(documento),
                                          Variant(excluir ? "EX" : "BA"), agora, usuario}));
    // The amount is the stored cprpgv and not what the grid shows, while the number is the grid's.
    // A null number is passed as empty text.
    if (movimenta)
        LancaMovimentoEfetivacao(empresa, movimento, documento, dataMovimento,
                                 v("cprpgv").AsFloat(), QStringLiteral("C"),
                                 grade("cprpgnumdoc").IsNull() ? QString()
                                                               : grade("cprpgnumdoc").AsString(),
                                 v("cpr_cc_id"), v("cpr_conta_id"));
}

// Posts the movement and its history row, both in status "B". The caller has already drawn codigo
// and checked the closing. The posting time is the run's; the payment date goes only to
// cxmv_d_conc, without its time.
void TServicoEfetivacaoComContas::LancaMovimentoEfetivacao(
    int empresa, int codigo, int documento, const QDateTime &dataConciliacao, double valor,
    const QString &tipo, const QString &numero, const Variant &centroCusto, const Variant &conta)
{
    // Looked up at the first movement and kept for the rest of the run, so a run that posts none
    // does not read it. Zero means not read yet, which is why Efetivar resets it.
    if (tipoMovimentoEfetivacao_ <= 0)
        tipoMovimentoEfetivacao_ = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("EF"));
    const int tipoMovimento = tipoMovimentoEfetivacao_;
    const Variant agora(dataEfetivacao_);
    // The values follow the column list, where cxmv_conta_id stands before cxmv_cc_id, the reverse
    // of this method's parameters. Both are Variants, so a swap would compile and post to the
    // wrong codes.
    ExecutaSQL(QStringLiteral("Insert into cxmv (       cxmvempparcod,cxmvcod,cxmvtcxmvcod,"
                              "cxmvnumdoc,cxmvtipo,       cxmvcxcod,cxmvdlanc,cxmvv,cxmvfunparcod,"
                              "cxmvdsis,cxmvsta,       cxmv_conta_id,cxmv_cc_id,cxmvdoccod,"
                              "cxmv_d_conc,cxmvcarcod ) Values (:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,"
                              ":10,:11,:12,:13,:14,:15)"),
               VarArrayOf({Variant(empresa), Variant(codigo), Variant(tipoMovimento),
                           Variant(numero), Variant(tipo), Variant(caixa_), agora, Variant(valor),
                           Variant(Sessao.CodigoUsuario), agora, Variant("B"), conta, centroCusto,
                           Variant(documento), Variant(dataConciliacao.date()), Variant(0)}));
    ExecutaSQL(QStringLiteral("insert into cxmvs (cxmvscxmvempparcod,cxmvscxmvcod,cxmvscxmvsta,"
                              "cxmvsdhi,cxmvsdhf,cxmvsobs,cxmvsparcod) values (:0,:1,:2,:3,:4,:5,"
                              ":6)"),
               VarArrayOf({Variant(empresa), Variant(codigo), Variant("B"), agora, agora,
                           Variant("Movimento referente a Efetivacao de Titulo."),
                           Variant(Sessao.CodigoUsuario)}));
}

// Writes the three rows that make up an instalment's document: doc, its first history step and the
// cde link. With a batch they are only queued, so nothing can be read back until the caller runs
// it. The doc row goes first because the other two refer to it. The first step is "LA" whatever
// docsta holds; later steps are the caller's to add.
void InsereDocumentoParcela(const TDocumentoParcela &d, TCommandBatch *lote)
{
    const auto executa = [lote](const QString &sql, const Variant &valores) {
        if (lote)
            lote->Add(sql, valores);
        else
            ExecutaSQL(sql, valores);
    };
    QStringList colunas{QStringLiteral("docempparcod"), QStringLiteral("doccod")};
    QStringList parametros{QStringLiteral(":0"), QStringLiteral(":1")};
    QList<Variant> valores{Variant(d.Empresa), Variant(d.Documento)};
    for (const auto &[coluna, valor] : d.Colunas) {
        // The number is the column count before this column is appended. With the two fixed
        // columns at :0 and :1, the first entry of Colunas gets :2, which is also its index in
        // valores. Appending the column first would shift every parameter by one.
        parametros << QLatin1Char(':') + QString::number(colunas.size());
        colunas << coluna;
        valores << valor;
    }
    // Column names are joined into the statement and only the values are bound, so Colunas must
    // hold names fixed in the code. docempparcod and doccod are already listed and must not appear
    // in it again.
    executa(QStringLiteral("insert into doc (") + colunas.join(QStringLiteral(", ")) +
                QStringLiteral(") values (") + parametros.join(QStringLiteral(", ")) +
                QLatin1Char(')'),
            VarArrayOf(valores));
    executa(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                           "docsfunparcod) values (:0,:1,:2,:3,:4)"),
            VarArrayOf({Variant(d.Empresa), Variant(d.Documento), Variant("LA"), d.DataHistorico,
                        Variant(Sessao.CodigoUsuario)}));
    // This link is what Efetivar looks for to avoid giving an instalment a second document.
    executa(QStringLiteral("insert into cde (cdecprpgcprempparcod,cdecprpgcprcod,cdecprpgcod,"
                           "cdedoccod) values (:0,:1,:2,:3)"),
            VarArrayOf(
                {Variant(d.Empresa), Variant(d.Conta), Variant(d.Parcela), Variant(d.Documento)}));
}

// Builds a document in "LA" from the current row of the account (t) and of the instalment (p), and
// inserts nothing: the caller positions both datasets and passes the result to
// InsereDocumentoParcela. It does draw the document's number, so each call uses one up even if the
// result is dropped.
TDocumentoParcela DocumentoParcelaTitulo(TDataSet &t, TDataSet &p)
{
    const auto cpr = [&t](const char *nome) {
        return t.FieldByName(QString::fromLatin1(nome)).Value();
    };
    const auto parcela = [&p](const char *nome) {
        return p.FieldByName(QString::fromLatin1(nome)).Value();
    };
    // A null number stays null instead of turning into empty text; any other value is stored as
    // text.
    const Variant numero =
        cpr("cprdocnum").IsNull() ? Variant::Null() : Variant(cpr("cprdocnum").AsString());
    TDocumentoParcela doc;
    doc.Empresa = cpr("cprempparcod").AsInteger();
    doc.Conta = cpr("cprcod").AsInteger();
    doc.Parcela = parcela("cprpgcod").AsInteger();
    doc.Documento = RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
    // The history and status dates are the account's cprdlan and not the current time, unlike a
    // document written by GeraDocumentoParcela.
    doc.DataHistorico = cpr("cprdlan");
    doc.Colunas = {{QStringLiteral("doctipo"), cpr("cprtipo")},
                   {QStringLiteral("docsta"), Variant("LA")},
                   {QStringLiteral("docdsta"), cpr("cprdlan")},
                   {QStringLiteral("docfunparcod"), Variant(Sessao.CodigoUsuario)},
                   {QStringLiteral("docdlan"), cpr("cprdlan")},
                   {QStringLiteral("docdvenc"), parcela("cprpgdvenc")},
                   {QStringLiteral("docv"), parcela("cprpgv")},
                   {QStringLiteral("doctccod"), parcela("cprpgtccod")},
                   {QStringLiteral("docdesc"), parcela("cprpgdescv")},
                   {QStringLiteral("docjuros"), parcela("cprpgmoradiav")},
                   {QStringLiteral("docdevparcod"), cpr("cprparcod")},
                   {QStringLiteral("docobs"), cpr("cprobs")},
                   {QStringLiteral("docdvenco"), parcela("cprpgdvenco")},
                   {QStringLiteral("doc_d_competencia"), parcela("cprpg_d_competencia")},
                   {QStringLiteral("doc_cart_codigo"), cpr("cpr_cart_codigo")},
                   {QStringLiteral("doc_notafiscal"), numero},
                   {QStringLiteral("doc_conta_id"), cpr("cpr_conta_id")},
                   {QStringLiteral("doc_cc_id"), cpr("cpr_cc_id")},
                   {QStringLiteral("docdemi"), cpr("cprdemi")}};
    return doc;
}

namespace {

// A column the grid lacks reads as null, so the checks below treat a missing column and an empty
// cell alike.
Variant ValorGrade(TDataSet &d, const char *nome)
{
    TField *f = d.FindField(QString::fromLatin1(nome));
    return f ? f->Value() : Variant::Null();
}

// Null and empty count as 0. That lets optional amounts drop out of a sum, and lets a single "<=
// 0" test catch a code that was not filled in.
double NumeroGrade(TDataSet &d, const char *nome)
{
    const Variant v = ValorGrade(d, nome);
    return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsFloat();
}

} // namespace

// Replaces the ticked instalments by the documents typed in the second grid. The totals are
// compared first, then each document is checked, and only then does the transaction open, so a
// refusal by a check writes nothing to the database. Both grids must have rows.
void TServicoEfetivacaoComContas::EfetivarComRenegociacao(int caixa, int carregamento,
                                                          TDataSet &parcelas, TDataSet &documentos)
{
    if (caixa <= 0)
        throw Exception(QStringLiteral("Informe o Caixa para Efetivação"));
    // Loading 0 is "no loading": every caller without a loading passes it.
    if (carregamento < 0)
        throw Exception(QStringLiteral("Informe o Carregamento da Efetivação"));
    caixa_ = caixa;
    carregamento_ = carregamento;
    parcelas_ = &parcelas;
    dataEfetivacao_ = DataHoraServidor();
    // A row still being edited is not yet part of the dataset's records. Without this Post its
    // amount would be missing from the total and it would not be written.
    if (documentos.State() == dsEdit || documentos.State() == dsInsert)
        documentos.Post();
    VerificaCaixaFechado(caixa_, dataEfetivacao_);
    // The instalment the grid stands on gives the documents their title (the callers show
    // one invoice's instalments at a time).
    const QList<Variant> atual = {ValorGrade(parcelas, "cprpgcprempparcod"),
                                  ValorGrade(parcelas, "cprpgcprcod"),
                                  ValorGrade(parcelas, "cprpgcod")};
    parcelas.DisableControls();
    documentos.DisableControls();
    parcelas.SetFilter(QStringLiteral("check = 'X' "));
    parcelas.SetFiltered(true);
    // Restores both grids and runs on success and on failure. The typed documents themselves are
    // not touched by it.
    const auto desfaz = [&parcelas, &documentos] {
        parcelas.SetFiltered(false);
        parcelas.EnableControls();
        documentos.EnableControls();
    };
    try {
        // Relies on the filter set above: the test sees only ticked rows, so a grid with rows but
        // no tick is refused.
        Validar::DataSetComRegistros(
            parcelas, QStringLiteral("Selecione pelo menos uma parcela para efetivar"));
        Validar::DataSetComRegistros(
            documentos, QStringLiteral("Informe pelo menos uma parcela para Renegociação"));
        TEfetivacaoDocumentos e;
        e.Caixa = caixa_;
        e.Carregamento = carregamento_;
        e.Data = dataEfetivacao_;
        e.TipoOrigem = Tipo();
        // True for type 0 only; the other origins leave the return credit alone.
        e.BaixaCreditoDevolucao = Tipo() == 0;
        double totalParcelas = 0;
        for (parcelas.First(); !parcelas.Eof(); parcelas.Next()) {
            // Each instalment is rounded to cents before it is added: two of 10.004 give 20.00,
            // where the raw sum 20.008 would show as 20.01.
            totalParcelas += SimpleRoundTo(NumeroGrade(parcelas, "cprpgv"), -2);
            const TParcelaPaga p{ValorGrade(parcelas, "cprpgcprempparcod").AsInteger(),
                                 ValorGrade(parcelas, "cprpgcprcod").AsInteger(),
                                 ValorGrade(parcelas, "cprpgcod").AsInteger()};
            // Puts the instalment the grid stood on at the head of the list and keeps the others
            // in grid order: with 1, 2 and 3 ticked and the grid on 2, the list is 2, 1, 3. If
            // that row is not ticked, the first ticked one leads.
            if (p.Empresa == atual[0].AsInteger() && p.Conta == atual[1].AsInteger() &&
                p.Parcela == atual[2].AsInteger())
                e.Parcelas.prepend(p);
            else
                e.Parcelas.append(p);
        }
        double totalDocumentos = 0;
        // Value plus docdesc, minus doctroco and doclanccredcli, plus docbaicredcli. A document of
        // 100 with docdesc 5, doctroco 10 and docbaicredcli 5 covers 100 of the instalments. The
        // amounts are not rounded one by one here.
        for (documentos.First(); !documentos.Eof(); documentos.Next())
            totalDocumentos +=
                NumeroGrade(documentos, "docv") + NumeroGrade(documentos, "docdesc") -
                NumeroGrade(documentos, "doctroco") - NumeroGrade(documentos, "doclanccredcli") +
                NumeroGrade(documentos, "docbaicredcli");
        const QString formato = QStringLiteral("#,##0.00");
        // Compared as text with two decimals, so the tiny differences of binary sums do not refuse
        // a match: 0.1 + 0.2 equals 0.3 here. It also means the totals are judged exactly as the
        // message prints them.
        if (FormatFloat(formato, totalParcelas) != FormatFloat(formato, totalDocumentos))
            throw Exception(QStringLiteral("Soma total das parcelas não confere com a soma total "
                                           "dos documentos.Soma Títulos a Efetivar: ") +
                            FormatFloat(formato, totalParcelas) + QStringLiteral("\r\n") +
                            QStringLiteral("Soma Documentos        : ") +
                            FormatFloat(formato, totalDocumentos));
        // Stops at the first document that fails. The cursor is not moved afterwards, so the grid
        // is left on the refused row.
        for (documentos.First(); !documentos.Eof(); documentos.Next()) {
            const auto texto = [&documentos](const char *nome) {
                const Variant v = ValorGrade(documentos, nome);
                return v.IsNull() || v.IsEmpty() ? QString() : v.AsString().trimmed();
            };
            // Throws on each call, so the checks need no else and the first failing one decides
            // the message.
            const auto recusa = [](const char *mensagem) {
                throw Exception(QString::fromUtf8(mensagem));
            };
            if (ValorGrade(documentos, "docdvenc").IsNull())
                recusa("Informe a data de vencimento");
            if (NumeroGrade(documentos, "doctccod") <= 0)
                recusa("Informe o Tipo de Cobrança");
            // The number, bank, branch and account are demanded only for a type whose tctdoc is
            // "CH"; the account and cost centre codes below are required for every document.
            if (TipoCobrancaDaRodada(QStringLiteral("select tctdoc from tc where tccod = :0"),
                                     ValorGrade(documentos, "doctccod"), tiposDoc_)
                    .AsString()
                    .trimmed() == QLatin1String("CH")) {
                if (texto("docnum").isEmpty())
                    recusa("Informe o Documento");
                if (NumeroGrade(documentos, "docbancod") <= 0)
                    recusa("Informe o Banco");
                if (texto("docag").isEmpty())
                    recusa("Informe a Agência");
                if (texto("doccc").isEmpty())
                    recusa("Informe a Conta Corrente");
            }
            if (NumeroGrade(documentos, "doc_conta_id") <= 0)
                recusa("Informe a Conta");
            if (NumeroGrade(documentos, "doc_cc_id") <= 0)
                recusa("Informe o Centro de Custos");
        }
        TControleTransacao::Iniciar(this);
        try {
            // Receives the origin, the till, the time and the ordered instalments in e. It runs
            // inside the transaction opened here, so an exception from it undoes all it wrote.
            GravaDocumentosEfetivacao(e, documentos);
            TControleTransacao::Confirmar(this);
        } catch (...) {
            TControleTransacao::Cancelar(this);
            throw;
        }
        // The typed rows are written: their cache is cleared only now, so a refusal keeps them.
        if (documentos.UpdatesPending())
            documentos.CommitUpdates();
    } catch (...) {
        // Also reached after a rollback, so the grids come back with the ticks and typed rows
        // available for another try.
        desfaz();
        throw;
    }
    desfaz();
}
