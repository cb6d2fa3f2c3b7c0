/*
 * Keeps a voucher's instalments, documents and cash movements in step. LancaDocumento creates a
 * document with its "VL" movement and links the two; RetiraDocumentosParcela and Exclui undo that
 * for one instalment or for the whole voucher, both through EstornaMovimentosVale. Each of these
 * three runs in its own transaction scope and confirms last. TravaDocumentos opens no scope, so
 * its caller needs one for the row locks to last.
 */
#include "finance/cash/ServicoVale.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "registrations/MontagemTela.h"
#include "sales/EstornoMovimentoCaixa.h"

#include <memory>

const QString TServicoVale::RecusaAlteracao =
    Txt("Esse Vale possui títulos que já foram baixados.\r\n Não é possível fazer a alteração");
const QString TServicoVale::RecusaExclusao =
    Txt("Exclusão cancelada!\r\nEsta conta possui parcelas que já foram baixadas; primeiro, "
        "deve-se estornar a baixa destas parcelas !");

namespace {

// The text appended to a document's observation; a long observation is cut so that the text
// fits the column's 254 characters whole.
void AcrescentaObservacao(int documento, int empresa, const QString &texto)
{
    // With a text of 54 characters, at most the first 200 of the old observation stay, and 200 +
    // 54 = 254. The coalesce matters because a null observation would make the whole concatenation
    // null and lose the text.
    ExecutaSQL(QStringLiteral("update doc set docobs=left(coalesce(docobs,''), 254 - "
                              "char_length(cast(:0 as varchar)))||cast(:0 as varchar) where "
                              "doccod=:1 and docempparcod=:2"),
               VarArrayOf({Variant(texto), Variant(documento), Variant(empresa)}));
}

// Copies the first column of the result into a list, so the callers can run further statements
// while looping without depending on the open query. An empty result gives an empty list.
QList<int> Inteiros(TQuery &q)
{
    QList<int> r;
    for (q.First(); !q.Eof(); q.Next())
        r << q.Fields(0).AsInteger();
    return r;
}

} // namespace

// Returns the codes of the voucher's linked documents that are not "EX", in ascending order, after
// locking them. One document whose status is in recusados ends the call with mensagem, and nothing
// is returned.
QList<int> TServicoVale::TravaDocumentos(int conta, int empresa, const QStringList &recusados,
                                         const QString &mensagem)
{
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    // The lock order: the voucher's instalments, then its documents.
    AbreConsultaSQL(QStringLiteral("select cprpgcod from cprpg where cprpgcprcod=:0 and "
                                   "cprpgcprempparcod=:1 order by cprpgcod for update"),
                    chave);
    // The distinct keeps a document linked to several instalments from being handled more than
    // once by the caller.
    const std::unique_ptr<TQuery> vinculados = AbreConsultaSQL(
        QStringLiteral("select distinct cdedoccod from cde where cdecprpgcprcod=:0 and "
                       "cdecprpgcprempparcod=:1 order by cdedoccod"),
        chave);
    const QList<int> codigos = Inteiros(*vinculados);
    const QHash<int, TDMDoc::TSituacaoDocumento> situacao = TDMDoc::TravaDocumentos(codigos);
    QList<int> vivos;
    for (const int codigo : codigos) {
        const QString status = situacao.value(codigo).Status;
        if (recusados.contains(status))
            throw Exception(mensagem);
        // A code that TDMDoc::TravaDocumentos did not report has no entry in the map, and value()
        // then yields a default status. The contains test keeps such a code out of the result.
        if (situacao.contains(codigo) && status != QLatin1String("EX"))
            vivos << codigo;
    }
    return vivos;
}

void TServicoVale::EstornaMovimentosVale(int empresa, int documento, const QString &observacao)
{
    // A movement qualifies through either link, its own cxmvdoccod or the document's doccxmvcod,
    // and comes back once even when both match. The "VL" condition leaves the document's other
    // kinds of movement alone.
    const std::unique_ptr<TQuery> movimentos = AbreConsultaSQL(
        QStringLiteral("select cxmvcod from cxmv where cxmvempparcod=:0 and cxmvsta<>'X' and "
                       "cxmvtcxmvcod in (select tcxmvcod from tcxmv where tcxmvsigla='VL') and "
                       "(cxmvdoccod=:1 or cxmvcod=(select doccxmvcod from doc where doccod=:1)) "
                       "order by cxmvcod"),
        VarArrayOf({Variant(empresa), Variant(documento)}));
    for (const int movimento : Inteiros(*movimentos))
        EstornarMovimento(empresa, movimento, observacao, Variant::Null());
}

// Takes one instalment's documents out of use: the money is reversed, the document becomes "EX"
// with a note and a status row in docs, and the links go. The document rows themselves remain.
void TServicoVale::RetiraDocumentosParcela(int empresa, int conta, int parcela,
                                           const QDateTime &data)
{
    // The order here is account, instalment, company, matching :0, :1 and :2 in both statements
    // that use this key. The other methods' key has only account and company.
    const Variant chave = VarArrayOf({Variant(conta), Variant(parcela), Variant(empresa)});
    TEscopoTransacao transacao(&chave);
    // A null status counts as live because of the coalesce. Documents already "EX" are passed
    // over, so they get no second note or docs row.
    const std::unique_ptr<TQuery> documentos = AbreConsultaSQL(
        QStringLiteral("select doccod from cde join doc on doccod=cdedoccod where "
                       "cdecprpgcprcod=:0 and cdecprpgcod=:1 and cdecprpgcprempparcod=:2 and "
                       "coalesce(docsta,'')<>'EX' order by doccod"),
        chave);
    for (const int documento : Inteiros(*documentos)) {
        EstornaMovimentosVale(empresa, documento, Txt("Estorno pela alteração do Vale."));
        ExecutaSQL(QStringLiteral("update doc set docsta='EX' where doccod=:0 and docempparcod=:1"),
                   VarArrayOf({Variant(documento), Variant(empresa)}));
        AcrescentaObservacao(documento, empresa,
                             Txt(" - A Parcela deste documento foi excluída na tela de Conta"));
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                  "docsfunparcod) values (:0,:1,'EX',:2,:3)"),
                   VarArrayOf({Variant(empresa), Variant(documento), Variant(data),
                               Variant(Sessao.CodigoUsuario)}));
    }
    // The links go last because the query above finds the documents through them. This also
    // removes the links of documents that were already "EX".
    ExecutaSQL(QStringLiteral("delete from cde where cdecprpgcprcod=:0 and cdecprpgcod=:1 and "
                              "cdecprpgcprempparcod=:2"),
               chave);
    transacao.Confirmar();
}

// Creates the document and cash movement for the instalment on which p stands, with account and
// cost centre taken from the title in t. Returns the new document's code.
int TServicoVale::LancaDocumento(TDataSet &t, TDataSet &p, const TNovoDocumento &novo)
{
    // This must be the same "VL" type that EstornaMovimentosVale searches for; a movement posted
    // under another type would not be found when the voucher is changed or deleted.
    const int tipoMovimento = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("VL"));
    TDocumentoParcela doc = DocumentoParcelaTitulo(t, p);
    doc.Colunas << qMakePair(QStringLiteral("doc_vale"), Variant(novo.Grupo));
    TEscopoTransacao transacao(&doc);
    InsereDocumentoParcela(doc);
    TDMCxmv::TNovoMovimento mv;
    mv.Empresa = Sessao.CodigoEmpresa;
    mv.Caixa = novo.Caixa;
    mv.TipoMovimento = tipoMovimento;
    mv.Tipo = QStringLiteral("D");
    mv.Status = QStringLiteral("B");
    mv.Valor = p.FieldByName(QStringLiteral("cprpgv")).AsFloat();
    mv.NumeroDocumento = QStringLiteral("0");
    // The reconciliation date arrives without a time and is stored as midnight, while the posting
    // date keeps the value given in DataTrabalho.
    mv.DataConciliacao = QDateTime(novo.Conciliacao, QTime(0, 0));
    mv.DataLancamento = novo.DataTrabalho;
    mv.Conta = t.FieldByName(QStringLiteral("cpr_conta_id")).AsInteger();
    mv.CentroCusto = t.FieldByName(QStringLiteral("cpr_cc_id")).Value();
    mv.Documento = Variant(doc.Documento);
    mv.ObservacaoHistorico = Txt("Movimento referente a lançamento de Vale.");
    const int movimento = TDMCxmv::Lanca(mv);
    // The document has to exist before the movement can name it, and the movement's code is known
    // only after Lanca, so this second link needs a separate update.
    ExecutaSQL(QStringLiteral("update doc set doccxmvcod =:0  where doccod =:1"),
               VarArrayOf({Variant(movimento), Variant(doc.Documento)}));
    transacao.Confirmar();
    return doc.Documento;
}

void TServicoVale::Exclui(int conta, int empresa)
{
    const Variant chave = VarArrayOf({Variant(conta), Variant(empresa)});
    TEscopoTransacao transacao(&chave);
    // Locks and checks before the first change, so a single "BA" document refuses the deletion
    // while the voucher is still untouched.
    const QList<int> vivos =
        TravaDocumentos(conta, empresa, {QStringLiteral("BA")}, RecusaExclusao);
    TDMDoc doc;
    for (const int documento : vivos) {
        // The voucher's own money first, so the document's remaining movement (an
        // anticipation's) is the one its deletion reverses.
        EstornaMovimentosVale(empresa, documento, Txt("Estorno pela exclusão do Vale."));
        // One TDMDoc serves the whole loop and is opened again on each document, since
        // ExcluirDocumento takes no code and works on the one that is open.
        doc.Abrir(VarArrayOf({Variant(documento), Variant(empresa)}));
        doc.ExcluirDocumento();
        AcrescentaObservacao(documento, empresa,
                             Txt(" * Documento excluído pela tela Manutenção de contas"));
    }
    // The rows that carry the voucher's key go before the cpr row itself. The cde links could not
    // go earlier, because TravaDocumentos reads the document list from them. The four statements
    // take account and company in the same order, so one key serves them.
    for (const char *sql : {"delete from cde where cdecprpgcprcod=:0 and cdecprpgcprempparcod=:1",
                            "delete from cprpg where cprpgcprcod=:0 and cprpgcprempparcod=:1",
                            "delete from rateio_conta where rc_cprcod=:0 and rc_cprempparcod=:1",
                            "delete from cpr where cprcod=:0 and cprempparcod=:1"})
        ExecutaSQL(QString::fromLatin1(sql), chave);
    transacao.Confirmar();
}
