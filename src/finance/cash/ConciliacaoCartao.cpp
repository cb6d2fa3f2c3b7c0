/*
 * Works out a card fee from the percent, the fee or the net value, and settles documents together
 * with their bank postings. ConciliaDocumentos checks the account, locks the documents and reads
 * their stored rows, then takes the list in order: checks, credit, possible fee debit, update of
 * doc, history row. The commit stands after the loop, so one refused document stops the whole run.
 * StatusConciliaveis gives it the accepted statuses and TaxaPeloValor the rounded amounts to post.
 */
#include "finance/cash/ConciliacaoCartao.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace {

// The percent of the fee in the value; 0 for a value of 0.
double PercentualDaTaxa(double valor, double taxa)
{
    // A fee of 5 on a value of 200 gives 2.5; the test avoids a division by zero.
    return valor == 0 ? 0 : taxa / valor * 100.0;
}

// The value in cents, so sums compare exactly.
double Centavos(double valor)
{
    // The amount stays in the currency's unit with two places: 3.333 becomes 3.33, not 333.
    return ArredondaDuasCasas(valor);
}

} // namespace

TTaxaCartao TaxaPeloPercentual(double valor, double percentual)
{
    TTaxaCartao t;
    t.Percentual = valor == 0 ? 0 : percentual;
    t.Taxa = Centavos(valor * t.Percentual / 100.0);
    // The net comes from the rounded fee, not from the percent, so the two add up to the value:
    // 99.99 at 2.5 percent gives 2.49975, a fee of 2.50 and a net of 97.49.
    t.Liquido = Centavos(valor - t.Taxa);
    return t;
}

TTaxaCartao TaxaPeloValor(double valor, double taxa)
{
    TTaxaCartao t;
    t.Taxa = Centavos(taxa);
    // Taken from the rounded fee and not rounded itself: a fee of 1 on a value of 3 gives 33.33
    // with all its further places.
    t.Percentual = PercentualDaTaxa(valor, t.Taxa);
    t.Liquido = Centavos(valor - t.Taxa);
    return t;
}

TTaxaCartao TaxaPeloLiquido(double valor, double liquido)
{
    TTaxaCartao t;
    t.Liquido = Centavos(liquido);
    // A value of 200 with a net of 195 gives a fee of 5 and 2.5 percent. A net above the value
    // gives a negative fee and percent.
    t.Taxa = Centavos(valor - t.Liquido);
    t.Percentual = PercentualDaTaxa(valor, t.Taxa);
    return t;
}

QStringList StatusConciliaveis()
{
    // Starts from the general settlement list, so a status added or removed there changes the
    // reconciliation as well.
    QStringList status = TDMDoc::StatusBaixaveis();
    status.removeAll(QStringLiteral("DD"));
    return status;
}

void ConciliaDocumentos(const QList<TDocumentoConciliacao> &documentos, int caixa)
{
    if (caixa <= 0 || !ExisteRegistroSQL(QStringLiteral("select 1 from cx where cxcod = :0 and "
                                                        "cxtipo = 'BANCO'"),
                                         Variant(caixa)))
        throw Exception(QStringLiteral("Informe o Caixa."));
    // Placed after the account check, so a wrong account is refused even when the list is empty.
    if (documentos.isEmpty())
        return;
    TEscopoTransacao transacao(&documentos);
    const QDateTime agora = DataHoraServidor();
    // The postings carry two dates: this moment as the entry date, checked once here, and the
    // payment date, checked per document in the loop.
    ValidaDataLancamentoCaixaExcecao(caixa, agora);
    const int tipoBR = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("BR"));
    // Read from the first configuration row by code. It is not tested here but at the first fee
    // debit, so a run that posts no separate fee works without this account.
    const int contaTaxa =
        RetornaValorSQL(QStringLiteral("select confcontataxacartao from confconta order by "
                                       "confcontacod limit 1"))
            .AsInteger();

    QList<int> codigos;
    for (const TDocumentoConciliacao &d : documentos)
        codigos << d.Documento;
    // The lock has to come before the read below; otherwise another session could settle a
    // document in between and the checks would work on an old row.
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    // What the documents hold under the lock.
    QStringList lista;
    for (const int codigo : codigos)
        lista << QString::number(codigo);
    // The codes travel as one array parameter: 7 and 12 become {7,12}.
    const std::unique_ptr<TQuery> guardados = AbreConsultaSQL(
        QStringLiteral("select d.doccod, d.docempparcod, d.docsta, d.docdbai, d.docnum, "
                       "d.doc_conta_id, d.doc_cc_id from doc d where d.doccod = any(cast(:0 as "
                       "integer[]))"),
        Variant(u'{' + lista.join(u',') + u'}'));
    struct TGuardado
    {
        int Empresa = 0;
        bool Baixado = false;
        QString Status;
        Variant Conta, CentroCusto;
    };
    QHash<int, TGuardado> guardado;
    for (guardados->First(); !guardados->Eof(); guardados->Next()) {
        TGuardado g;
        g.Empresa = guardados->FieldByName(QStringLiteral("docempparcod")).AsInteger();
        g.Baixado = !guardados->FieldByName(QStringLiteral("docdbai")).IsNull();
        g.Status = guardados->FieldByName(QStringLiteral("docsta")).AsString().trimmed();
        g.Conta = guardados->FieldByName(QStringLiteral("doc_conta_id")).Value();
        g.CentroCusto = guardados->FieldByName(QStringLiteral("doc_cc_id")).Value();
        guardado.insert(guardados->FieldByName(QStringLiteral("doccod")).AsInteger(), g);
    }

    const QStringList aceitos = StatusConciliaveis();
    for (const TDocumentoConciliacao &d : documentos) {
        // Two checks are needed: this one goes by the status, the next refuses a document whose
        // settlement date is filled even if its status still looks open.
        TDMDoc::VerificaSituacaoBaixa(situacao, d.Documento, aceitos);
        const TGuardado g = guardado.value(d.Documento);
        if (g.Baixado)
            throw Exception(QStringLiteral("O Documento: ") +
                            (d.Numero.isEmpty() ? QString::number(d.Documento) : d.Numero) +
                            QStringLiteral(" está com a situação ") + g.Status +
                            QStringLiteral(" e não pode ser baixado."));
        if (!d.DataPagamento.isValid())
            throw Exception(QStringLiteral("Informe a data de pagamento do documento ") +
                            (d.Numero.isEmpty() ? QString::number(d.Documento) : d.Numero) + u'.');
        ValidaDataLancamentoCaixaExcecao(caixa, d.DataPagamento);
        // Uses the collection type given with the item, the same one the update below stores, not
        // the one doc held before.
        const bool lancaLiquido =
            RetornaValorSQL(QStringLiteral("select tclancvlliquido from tc where tclancvlliquido "
                                           "= 'S' and tccod = :0"),
                            Variant(d.TipoCobranca))
                .AsString() == QStringLiteral("S");
        const TTaxaCartao taxa = TaxaPeloValor(d.Valor, d.Taxa);
        // Both the given percent and the rounded fee count: a fee of 0.004 rounds to 0 and is
        // treated as no fee.
        const bool comTaxa = d.Percentual > 0 && taxa.Taxa != 0;

        TDMCxmv::TNovoMovimento m;
        m.Empresa = g.Empresa;
        m.Caixa = caixa;
        m.TipoMovimento = tipoBR;
        m.Tipo = QStringLiteral("C");
        m.Status = QStringLiteral("B");
        // For a value of 100 and a fee of 3, net posting makes one credit of 97; otherwise a
        // credit of 100 is followed by a debit of 3. The account gains 97 either way.
        m.Valor = comTaxa && lancaLiquido ? taxa.Liquido : d.Valor;
        m.NumeroDocumento = d.Numero;
        m.DataConciliacao = QDateTime(d.DataPagamento, QTime(0, 0));
        m.DataLancamento = agora;
        m.Conta = g.Conta.AsInteger();
        m.CentroCusto = g.CentroCusto;
        m.Documento = Variant(d.Documento);
        m.TipoCobranca = Variant(d.TipoCobranca);
        m.ObservacaoHistorico = QStringLiteral("Movimento referente a Conciliação de Cartão.");
        // Kept apart because m is used again for the fee, and doc must point to the credit.
        const int credito = TDMCxmv::Lanca(m);
        if (comTaxa && !lancaLiquido) {
            if (contaTaxa <= 0)
                throw Exception(QStringLiteral("É necessário configurar a conta de Taxa de "
                                               "Cartão."));
            // The debit reuses the credit's record, so company, bank account, cost centre,
            // document and dates stay the same; just the fields set here differ.
            m.Tipo = QStringLiteral("D");
            m.Valor = taxa.Taxa;
            m.Conta = contaTaxa;
            m.ObservacaoHistorico = QStringLiteral("Movimento referente a Conciliação de Títulos.");
            TDMCxmv::Lanca(m);
        }
        // The server moment fills docdsta, docdonodt and docdbai, and the filled docdbai makes a
        // later run refuse the document. An invalid due date or a client of 0 or less is written
        // as null over the stored one.
        ExecutaSQL(
            QStringLiteral("update doc set docsta = 'BA', docdsta = :0, docfunparcod = :1, "
                           "docdonocxcod = :2, docdonousuparcod = :1, docdonodt = :0, "
                           "docdbai = :0, docdpag = :3, doctaxacartao = :4, docdvenc = "
                           ":5, docv = :6, doctccod = :7, docdevparcod = :8, doccxmvcod = "
                           ":9 where doccod = :10"),
            VarArrayOf({Variant(agora), Variant(Sessao.CodigoUsuario), Variant(caixa),
                        Variant(d.DataPagamento), Variant(d.Valor == 0 ? 0.0 : d.Percentual),
                        d.DataVencimento.isValid() ? Variant(d.DataVencimento) : Variant::Null(),
                        Variant(d.Valor), Variant(d.TipoCobranca),
                        d.Cliente > 0 ? Variant(d.Cliente) : Variant::Null(), Variant(credito),
                        Variant(d.Documento)}));
        ExecutaSQL(
            QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                           "docsfunparcod) values (:0,:1,:2,:3,:4)"),
            VarArrayOf({Variant(g.Empresa), Variant(d.Documento), Variant(QStringLiteral("BA")),
                        Variant(agora), Variant(Sessao.CodigoUsuario)}));
    }
    transacao.Confirmar();
}
