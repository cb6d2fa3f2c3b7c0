/*
 * Moves receivables into custody and back out, together with the cash movements of both steps.
 * Custodiar treats its batch as one unit: it locks and checks the documents, rewrites them, and
 * posts either a movement per document or a single one for the group. EstornaCustodias works the
 * other way, giving each document a scope of its own through EstornaCustodiaDocumento and
 * collecting failures as refusals while it goes on. A reversal takes the status to restore from
 * the document's rows in docs.
 */
#include "finance/documents/ServicoCustodia.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/documents/ServicoDocumento.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

QString Nome(const TDMDoc::TSituacaoDocumento &s, int codigo)
{
    // An empty number falls back to the code, which also covers a document the lock did not find.
    return s.Numero.isEmpty() ? QString::number(codigo) : s.Numero;
}

// A document the run expects in `status`, read under its lock.
void ExigeSituacao(const QHash<int, TDMDoc::TSituacaoDocumento> &situacao, int codigo,
                   const QString &status, bool semBaixa, const QString &acao)
{
    // value() yields a default entry for an unknown code, so contains() is what refuses it. With
    // semBaixa a settled document is refused too, even when its status matches.
    const TDMDoc::TSituacaoDocumento atual = situacao.value(codigo);
    if (!situacao.contains(codigo) || atual.Status != status || (semBaixa && atual.Baixado))
        throw Exception(QStringLiteral("O Documento: ") + Nome(atual, codigo) +
                        QStringLiteral(" está com a situação ") + atual.Status +
                        QStringLiteral(" e não pode ser ") + acao + u'.');
}

Variant DataOuNula(const QDateTime &data)
{
    // An invalid date is stored as NULL.
    return data.isValid() ? Variant(data) : Variant::Null();
}

// A code left unassigned or 0 is written empty.
Variant CodigoOuNulo(const Variant &codigo)
{
    // Emptiness is tested before AsInteger, so the conversion is reached with a real value only. 0
    // and -1 become NULL; 12 passes through unchanged.
    return codigo.IsEmpty() || codigo.IsNull() || codigo.AsInteger() <= 0 ? Variant::Null()
                                                                          : codigo;
}

} // namespace

// Returns a code above 0 or does not return at all. The lowest code wins when several types carry
// the sigla. Custodiar hands this function to the cash posting instead of calling it.
int TServicoCustodia::RetornaTipoMovimentoCustodia()
{
    const int tipo =
        RetornaValorSQL(QStringLiteral("Select tcxmvcod from tcxmv where tcxmvsigla = 'CR' "
                                       "order by tcxmvcod limit 1"))
            .AsInteger();
    if (tipo > 0)
        return tipo;
    MostraMensagem(QStringLiteral("É necessário configurar um tipo de movimentação de caixa com a "
                                  "sigla CR (Custódia de titulos a receber) "),
                   MENS_INFORMACAO);
    // The exception has no text because the user has just been shown the message.
    throw EAbort(QString());
}

void TServicoCustodia::Custodiar(const QList<TDocumentoCustodia> &documentos, int caixa,
                                 bool agrupa, bool permiteCobrancasDistintas)
{
    if (documentos.isEmpty())
        return;
    TEscopoTransacao transacao(&documentos);
    const QDateTime momento = DataHoraServidor();
    QList<int> codigos;
    for (const TDocumentoCustodia &d : documentos)
        codigos << d.Documento;
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    // The whole batch is checked before the first write, under the locks taken above.
    for (const TDocumentoCustodia &d : documentos)
        ExigeSituacao(situacao, d.Documento, QStringLiteral("LA"), true, QStringLiteral("baixado"));

    TServicoDocumento::TLancamento custodia;
    // A function is stored here, not a code, so a missing movement type surfaces from the posting
    // call, and its EAbort leaves before Confirmar.
    custodia.TipoMovimento = &RetornaTipoMovimentoCustodia;
    custodia.Tipo = QStringLiteral("C");
    QList<int> grupo;
    QString notas;
    for (const TDocumentoCustodia &d : documentos) {
        // Checked inside the writing loop, so earlier documents may already be updated; they are
        // undone because the transaction is left unconfirmed.
        if (!d.DataPagamento.isValid())
            throw Exception(QStringLiteral("Informe a data de pagamento do documento ") +
                            (d.Numero.isEmpty() ? QString::number(d.Documento) : d.Numero) + u'.');
        // Besides the status, this replaces collection type, number, bank data, discount,
        // interest, accounts and invoice with what the caller's row holds. Bank, account and cost
        // centre codes of 0 are stored as NULL.
        ExecutaSQL(
            QStringLiteral("update doc set docsta = 'CS', docdsta = :0, docfunparcod = :1, "
                           "doccustoddt = :0, doctccod = :2, docnum = :3, docbancod = :4, docag "
                           "= :5, doccc = :6, docdpag = :7, docdescb = :8, docjurosb = :9, "
                           "doc_conta_id = :10, doc_cc_id = :11, doc_notafiscal = :12 where "
                           "doccod = :13"),
            VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario), Variant(d.TipoCobranca),
                        Variant(d.Numero), CodigoOuNulo(d.Banco), Variant(d.Agencia),
                        Variant(d.ContaCorrente), DataOuNula(d.DataPagamento), Variant(d.Desconto),
                        Variant(d.Juros), CodigoOuNulo(Variant(d.Conta)),
                        CodigoOuNulo(d.CentroCusto), Variant(d.NotaFiscal), Variant(d.Documento)}));
        TServicoDocumento::RegistraHistoricoDocumento(d.Documento, momento);
        // Without grouping the document gets its own movement at once, and the tclancx test below
        // does not apply to it.
        if (!agrupa) {
            TServicoDocumento::LancaMovimentoCaixaDocumento({d.Documento}, caixa, momento, false,
                                                            QStringLiteral("LA"), custodia);
            continue;
        }
        // When different collection types are allowed, a document whose type does not have tclancx
        // "S" is still put in custody but stays out of the group's movement. When they are not,
        // the whole batch enters the group without this test.
        if (permiteCobrancasDistintas &&
            RetornaValorSQL(QStringLiteral("Select tclancx from tc where tccod = :0"),
                            Variant(d.TipoCobranca))
                    .AsString() != QStringLiteral("S"))
            continue;
        grupo << d.Documento;
        notas += d.NotaFiscal + u',';
    }
    // The group can be empty when the tclancx test left out the whole batch; first() and last()
    // need at least one element.
    if (agrupa && !grupo.isEmpty()) {
        // Drops the trailing comma: "101,102," becomes "101,102".
        notas.chop(1);
        custodia.ObservacaoGrupo = notas;
        // For a group of 10, 11 and 12 the reference is 10 when different collection types are
        // allowed, otherwise 12.
        custodia.Referencia = permiteCobrancasDistintas ? grupo.first() : grupo.last();
        TServicoDocumento::LancaMovimentoCaixaDocumento(grupo, caixa, momento, true,
                                                        QStringLiteral("LA"), custodia);
    }
    transacao.Confirmar();
}

QList<TServicoCustodia::TRecusa> TServicoCustodia::EstornaCustodias(const QList<int> &documentos,
                                                                    bool competenciaDoMovimento,
                                                                    const QDateTime &competencia)
{
    QList<TRecusa> recusas;
    if (documentos.isEmpty())
        return recusas;
    // The result is not used. Standing before the loop, an exception raised here ends the whole
    // call instead of being repeated as a refusal for each document.
    TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("EL"));
    for (const int documento : documentos) {
        // One failure does not stop the others: of 5, 6 and 7 with 6 refused, 5 and 7 are reversed
        // and 6 comes back in the list with its reason.
        try {
            EstornaCustodiaDocumento(documento, competenciaDoMovimento, competencia);
        } catch (const Exception &e) {
            TRecusa recusa;
            recusa.Documento = documento;
            // Takes the first that is not blank: invoice, number, code. The read happens after the
            // failed document's scope has been left.
            recusa.Nome = RetornaValorSQL(QStringLiteral("select coalesce(nullif(trim(cast("
                                                         "doc_notafiscal as varchar(254))), ''), "
                                                         "nullif(trim(docnum), ''), "
                                                         "cast(doccod as varchar(20))) from doc "
                                                         "where doccod = :0"),
                                          Variant(documento))
                              .AsString();
            // Reached when the document has no row, since the query would otherwise give at least
            // the code.
            if (recusa.Nome.isEmpty())
                recusa.Nome = QString::number(documento);
            recusa.Motivo = e.Message();
            recusas << recusa;
        }
    }
    return recusas;
}

void TServicoCustodia::EstornaCustodiaDocumento(int documento, bool competenciaDoMovimento,
                                                const QDateTime &competencia)
{
    TEscopoTransacao transacao(&documento);
    const auto situacao = TDMDoc::TravaDocumentos({documento});
    // Settlement is no ground for refusal here, as the reversal itself clears docdbai.
    ExigeSituacao(situacao, documento, QStringLiteral("CS"), false, QStringLiteral("estornado"));
    const int empresa =
        RetornaValorSQL(QStringLiteral("select docempparcod from doc where doccod = :0"),
                        Variant(documento))
            .AsInteger();
    // Code and company together key the document for TDMDoc and for both statements on docs.
    const Variant chave = VarArrayOf({Variant(documento), Variant(empresa)});
    TDMDoc dm;
    // Opened after the lock, so the values used below are those that the lock protects.
    dm.Abrir(chave);
    TDataSet &doc = dm.Q();

    int estorno = 0;
    TDMDoc::TMovimentoBaixa movimento;
    // Custodiar can leave a document without a movement. When none is found, the closing check and
    // the cash reversal are skipped, estorno stays 0 and the document just gets its earlier status
    // back.
    if (dm.MovimentoDaBaixa(movimento)) {
        // The register of the custody must still be open on the day the reversal counts for.
        const QDate testada = competenciaDoMovimento
                                  ? doc.FieldByName(QStringLiteral("docdpag")).AsDateTime().date()
                                  : competencia.date();
        // Read for the message; the decision belongs to CaixaFechadoNaData.
        const QDate fechamento = RetornaDataFechamentoCaixa(empresa, movimento.Caixa);
        if (CaixaFechadoNaData(empresa, movimento.Caixa, testada))
            throw Exception(QStringLiteral("A Antecipação de custódia de cheque: ") +
                            QString::number(documento) +
                            QStringLiteral("  não pode ser estornada, ") +
                            QStringLiteral("o caixa ") + QString::number(movimento.Caixa) +
                            QStringLiteral(" - ") +
                            RetornaValorSQL(QStringLiteral("select cxdes from cx where cxcod =:0"),
                                            Variant(movimento.Caixa))
                                .AsString() +
                            QStringLiteral(" deste movimento já está fechado.") +
                            QStringLiteral("\r\n") + QStringLiteral("Dt. de competencia : ") +
                            testada.toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral("\r\n") + QStringLiteral("Dt. Útltimo Fechamento : ") +
                            fechamento.toString(QStringLiteral("dd/MM/yyyy")));
        // Value less discount plus interest: 1000.00, 50.00 and 20.00 give 970.00. These come from
        // the dataset opened above, because the final update sets discount and interest to 0.
        const double valor = doc.FieldByName(QStringLiteral("docv")).AsFloat() -
                             doc.FieldByName(QStringLiteral("docdescb")).AsFloat() +
                             doc.FieldByName(QStringLiteral("docjurosb")).AsFloat();
        // Fills estorno with the code that doccxmvcod receives below.
        dm.LancaEstornoCaixa(TDMDoc::EstornoCustodia, competenciaDoMovimento, competencia,
                             QStringLiteral("RECEBER"), valor, &estorno);
    }
    // The latest history status other than settled, in custody or blank is the one to go back to:
    // rows LA, AN and CS in that order give AN.
    const QString anterior =
        RetornaValorSQL(QStringLiteral("select docsdocsta from docs where docsdoccod=:0 and "
                                       "docsdocempparcod=:1  and trim(docsdocsta) not in "
                                       "('BA','CS','') order by docsd  desc limit 1"),
                        chave)
            .AsString()
            .trimmed();
    // Removes the CS rows of the document altogether, not just the latest one.
    ExecutaSQL(QStringLiteral("delete from docs where docsdocsta='CS' and  docsdoccod=:0 and "
                              "docsdocempparcod=:1"),
               chave);
    // With no earlier status found the document returns to "LA". A NULL :1 makes coalesce keep the
    // current doccxmvcod, and the cast gives that NULL a type.
    ExecutaSQL(
        QStringLiteral(
            "update doc set docsta = :0, docdbai = null, docjurosb = 0, "
            "docdescb = 0, doccxmvcod = coalesce(cast(:1 as integer), doccxmvcod) where doccod "
            "= :2 and docempparcod = :3"),
        VarArrayOf({Variant(anterior.isEmpty() ? QStringLiteral("LA") : anterior),
                    estorno > 0 ? Variant(estorno) : Variant::Null(), Variant(documento),
                    Variant(empresa)}));
    transacao.Confirmar();
}
