/*
 * Settles financial documents and posts the cash that goes with them. Both settlement methods lock
 * the documents, check their status, update the rows, write the history and then post. The posting
 * reads its value, payment date and other columns back from doc, so the update must come first. By
 * then the row already says "BA", which is why the earlier status is carried along as an argument.
 * Other operations can reuse the posting through TLancamento, changing its type, side, reference
 * document or group note.
 */
#include "finance/documents/ServicoDocumento.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/StatusDocumento.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

// The codes as an integer[] parameter ("{12,15,16}").
Variant ListaDocumentos(const QList<int> &documentos)
{
    // The caller's order is kept in the text, and the posting query relies on it to find the last
    // document. An empty list gives "{}".
    QStringList codigos;
    for (const int codigo : documentos)
        codigos << QString::number(codigo);
    return Variant(u'{' + codigos.join(u',') + u'}');
}

} // namespace

void TServicoDocumento::RegistraHistoricoDocumento(int documento, const QDateTime &momento)
{
    // The moment is a parameter so that the history row carries the same instant as docdsta.
    // Status and company are copied from doc, so this runs after the update.
    ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, "
                              "docsfunparcod) select docempparcod, doccod, docsta, :0, :1 from "
                              "doc where doccod = :2"),
               VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario), Variant(documento)}));
}

int TServicoDocumento::LancaMovimentoCaixaDocumento(const QList<int> &documentos, int caixa,
                                                    const QDateTime &momento, bool agrupado,
                                                    const QString &statusAnterior)
{
    // A default TLancamento has an empty function, empty texts and reference 0, which selects the
    // settlement's own choice in each case.
    return LancaMovimentoCaixaDocumento(documentos, caixa, momento, agrupado, statusAnterior,
                                        TLancamento{});
}

int TServicoDocumento::LancaMovimentoCaixaDocumento(const QList<int> &documentos, int caixa,
                                                    const QDateTime &momento, bool agrupado,
                                                    const QString &statusAnterior,
                                                    const TLancamento &lancamento)
{
    // Leaves before any query, so doccxmvcod keeps its movement. A cheque in "CS" had its cash
    // handled when it entered custody, and another credit would count it twice.
    if (documentos.isEmpty() || DocStaAntecipadoOuCustodia(statusAnterior.trimmed()))
        return 0;
    // The query numbers codes 12, 15, 16 as 1, 2, 3 and sorts a match with the reference first,
    // then the highest number, so with reference 0 it takes 16. A reference outside the list also
    // falls back to the last. The sum covers the whole list and counts a repeated code once: 100
    // plus 5 interest less 2 discount, and a plain 50, give 153.
    const Variant lista = ListaDocumentos(documentos);
    // The sums of the documents and the columns of the reference (the last one, in the
    // caller's order, unless another is named).
    const std::unique_ptr<TQuery> consulta = AbreConsultaSQL(
        QStringLiteral(
            "select d.docempparcod, d.doctipo, d.docnum, d.doc_conta_id, d.doc_cc_id, "
            "d.doctccod, d.docdpag, coalesce(tc.tclancx, 'N') as tclancx, s.valor from "
            "unnest(cast(:0 as integer[])) with ordinality as l(doccod, ordem) join doc d on "
            "d.doccod = l.doccod left join tc on tc.tccod = d.doctccod cross join (select "
            "sum(coalesce(docv, 0) + coalesce(docjurosb, 0) - coalesce(docdescb, 0)) as valor "
            "from doc where doccod = any(cast(:0 as integer[]))) s order by (l.doccod = :1) desc, "
            "l.ordem desc limit 1"),
        VarArrayOf({lista, Variant(lancamento.Referencia)}));
    TQuery &ultimo = *consulta;
    // The reference's collection type decides for the whole group; a document without a type
    // counts as "N". No row comes back when none of the codes exists.
    if (ultimo.IsEmpty() ||
        ultimo.FieldByName(QStringLiteral("tclancx")).AsString() != QStringLiteral("S"))
        return 0;
    const QDateTime pagamento = ultimo.FieldByName(QStringLiteral("docdpag")).AsDateTime();
    // The register is tested after the decision to post, so documents that bring no cash can be
    // settled without an open register. Launch and payment dates may fall on different days, hence
    // two checks.
    ValidaDataLancamentoCaixaExcecao(caixa, momento);
    ValidaDataLancamentoCaixaExcecao(caixa, pagamento);
    const QString doctipo = ultimo.FieldByName(QStringLiteral("doctipo")).AsString().trimmed();
    const bool receber = doctipo == QStringLiteral("CRC") || doctipo == QStringLiteral("CRO");

    TDMCxmv::TNovoMovimento m;
    m.Empresa = ultimo.FieldByName(QStringLiteral("docempparcod")).AsInteger();
    m.Caixa = caixa;
    // The function is called here, past the early returns, so one that raises when its type is not
    // configured cannot stop a run that posts nothing.
    m.TipoMovimento =
        lancamento.TipoMovimento
            ? lancamento.TipoMovimento()
            : TDMDoc::TipoMovimentoPelaSigla(receber ? QStringLiteral("BR") : QStringLiteral("BP"));
    m.Tipo = !lancamento.Tipo.isEmpty() ? lancamento.Tipo
             : receber                  ? QStringLiteral("C")
                                        : QStringLiteral("D");
    m.Status = QStringLiteral("B");
    m.Valor = ultimo.FieldByName(QStringLiteral("valor")).AsFloat();
    m.NumeroDocumento = ultimo.FieldByName(QStringLiteral("docnum")).AsString();
    m.DataConciliacao = pagamento;
    m.DataLancamento = momento;
    m.Conta = ultimo.FieldByName(QStringLiteral("doc_conta_id")).AsInteger();
    m.CentroCusto = ultimo.FieldByName(QStringLiteral("doc_cc_id")).Value();
    m.TipoCobranca = ultimo.FieldByName(QStringLiteral("doctccod")).Value();
    m.ObservacaoHistorico = QStringLiteral("Movimento referente a Baixa de Títulos.");
    // A group of one is still a group: with `agrupado` set, the movement names no document and its
    // note is "12,".
    if (agrupado || documentos.size() > 1) {
        m.Documento = Variant::Null();
        m.Observacao = lancamento.ObservacaoGrupo;
        // Without a note from the caller, codes 12 and 15 give "12,15,", with the trailing comma
        // kept.
        if (m.Observacao.isEmpty())
            for (const int codigo : documentos)
                m.Observacao += QString::number(codigo) + u',';
    } else {
        m.Documento = Variant(documentos.first());
    }
    const int movimento = TDMCxmv::Lanca(m);
    // Every document in the list gets the same movement code, which is how a grouped document
    // finds its cash, since the movement itself names none.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod = :0 where doccod = any(cast(:1 as "
                              "integer[]))"),
               VarArrayOf({Variant(movimento), lista}));
    return movimento;
}

void TServicoDocumento::BaixarDocumentos(const QList<TBaixa> &baixas, int caixa, bool agrupa,
                                         const QStringList &aceitos)
{
    if (baixas.isEmpty())
        return;
    TEscopoTransacao transacao(&baixas);
    const QDateTime momento = DataHoraServidor();
    QList<int> codigos;
    for (const TBaixa &b : baixas)
        codigos << b.Documento;
    const auto situacao = TDMDoc::TravaDocumentos(codigos);
    // After the loop this holds the status of the last document, the same one that gives a group
    // its number, account and date.
    QString anterior;
    for (const TBaixa &b : baixas) {
        anterior = TDMDoc::VerificaSituacaoBaixa(situacao, b.Documento, aceitos);
        // The date is required because the posting reads it back as the movement's payment date. A
        // refusal here also undoes the documents already updated in this run.
        if (!b.DataPagamento.isValid()) {
            const QString numero = situacao.value(b.Documento).Numero;
            throw Exception(QStringLiteral("Informe a data de pagamento do documento ") +
                            (numero.isEmpty() ? QString::number(b.Documento) : numero) + u'.');
        }
        // Discount and interest must be stored before the posting, whose sum is taken from these
        // columns.
        ExecutaSQL(
            QStringLiteral("update doc set docdbai = :0, docdsta = :0, docsta = 'BA', "
                           "docfunparcod = :1, docdpag = :2, docdescb = :3, docjurosb = :4 "
                           "where doccod = :5"),
            VarArrayOf({Variant(momento), Variant(Sessao.CodigoUsuario), Variant(b.DataPagamento),
                        Variant(b.Desconto), Variant(b.Juros), Variant(b.Documento)}));
        RegistraHistoricoDocumento(b.Documento, momento);
        if (!agrupa)
            LancaMovimentoCaixaDocumento({b.Documento}, caixa, momento, false, anterior);
    }
    // The group waits until every row has its discount and interest, otherwise the sum would miss
    // those of the later documents.
    if (agrupa)
        LancaMovimentoCaixaDocumento(codigos, caixa, momento, true, anterior);
    transacao.Confirmar();
}

bool TServicoDocumento::BaixaAutomatica(int documento, int caixa, const QDateTime &momento)
{
    // Asked before the transaction opens, so a type that does not settle at once takes no lock.
    // The inner join gives no row for a document without a collection type, which therefore is not
    // settled.
    if (RetornaValorSQL(QStringLiteral("select tc.tcbaidoc from doc join tc on tc.tccod = "
                                       "doc.doctccod where doc.doccod = :0"),
                        Variant(documento))
            .AsString() != QStringLiteral("S"))
        return false;
    TEscopoTransacao transacao(&documento);
    const QString anterior = TDMDoc::VerificaSituacaoBaixa(TDMDoc::TravaDocumentos({documento}),
                                                           documento, TDMDoc::StatusBaixaveis());
    // Discount and interest are left as stored, and the posting includes whatever they hold.
    ExecutaSQL(QStringLiteral("update doc set docdbai = :0,docsta = :1,docdsta = :2,docdpag = :3, "
                              "docfunparcod = :4  where doccod =:5 "),
               VarArrayOf({Variant(momento), Variant(QStringLiteral("BA")), Variant(momento),
                           Variant(momento), Variant(Sessao.CodigoUsuario), Variant(documento)}));
    RegistraHistoricoDocumento(documento, momento);
    LancaMovimentoCaixaDocumento({documento}, caixa, momento, false, anterior);
    transacao.Confirmar();
    // True reports the settlement, even when the posting returned 0 because the type brings no
    // cash.
    return true;
}
