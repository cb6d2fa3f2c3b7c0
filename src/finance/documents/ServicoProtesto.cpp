/*
 * Records the protest of documents, clears it, and returns documents from a protest status to
 * "LA". Two separate marks are involved: the protest columns of doc, where docprotestodt tells
 * whether a document is protested, and the statuses "EP", "PT" and "NE" in docsta with their rows
 * in docs. ProtestaTitulos and EstornaProtestosTitulos work on the columns,
 * EstornaSituacoesProtesto on the statuses. Each of these three locks the whole list first, then
 * checks and writes document by document in one transaction, so one refusal undoes the entire
 * list.
 */
#include "finance/documents/ServicoProtesto.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>

namespace {

using TSituacoes = QHash<int, TDMDoc::TSituacaoDocumento>;

// Takes the situation text separately because some refusals have no stored status to show, such as
// a missing document. The message falls back to the document's code when its number is blank or
// the document is absent from the hash.
[[noreturn]] void RecusaSituacao(const TSituacoes &situacao, int documento, const QString &sit)
{
    const QString numero = situacao.value(documento).Numero.trimmed();
    throw Exception(QStringLiteral("O Documento: ") +
                    (numero.isEmpty() ? QString::number(documento) : numero) +
                    QStringLiteral(" está com a situação ") + sit +
                    QStringLiteral(" e não pode ser alterado."));
}

// The documents locked; each must exist and be open (no settlement date, not "EX", "RN", "BA").
TSituacoes TravaAbertos(const QList<int> &documentos)
{
    // The whole list is locked and checked before the caller writes its first change. The
    // contains() test comes before the status test because a missing code would otherwise be
    // judged by a default entry.
    const TSituacoes situacao = TDMDoc::TravaDocumentos(documentos);
    for (const int documento : documentos) {
        const TDMDoc::TSituacaoDocumento atual = situacao.value(documento);
        if (!situacao.contains(documento))
            RecusaSituacao(situacao, documento, QStringLiteral("EXCLUÍDO"));
        if (atual.Baixado || atual.Status == QStringLiteral("EX") ||
            atual.Status == QStringLiteral("RN") || atual.Status == QStringLiteral("BA"))
            RecusaSituacao(situacao, documento, atual.Status);
    }
    return situacao;
}

// Reads the table at the moment of the call, so it also sees changes made earlier in the same
// transaction. Callers hold the document's lock, which keeps the answer valid until they write.
bool Protestado(int documento)
{
    return ExisteRegistroSQL(
        QStringLiteral("select 1 from doc where doccod = :0 and docprotestodt is not null"),
        Variant(documento));
}

Variant DataOuNulo(const QDateTime &data)
{
    return data.isValid() ? Variant(data) : Variant::Null();
}

// A value left empty is written as NULL.
Variant OuNulo(const Variant &valor)
{
    return valor.IsEmpty() ? Variant::Null() : valor;
}

} // namespace

void ProtestaTitulos(const QList<TTituloProtesto> &titulos, int usuario)
{
    if (titulos.isEmpty())
        return;
    // An empty list returns above without opening a transaction.
    QList<int> documentos;
    for (const TTituloProtesto &t : titulos)
        documentos << t.Documento;
    TEscopoTransacao transacao(&titulos);
    const TSituacoes situacao = TravaAbertos(documentos);
    for (const TTituloProtesto &t : titulos) {
        // Checked inside the loop, after the updates of earlier entries: a document listed twice
        // with a valid date finds itself already protested the second time, and the whole list is
        // refused.
        if (Protestado(t.Documento))
            RecusaSituacao(situacao, t.Documento, QStringLiteral("Protestado"));
        ExecutaSQL(QStringLiteral("update doc set doc_valor_protesto = :0, doc_orgao_protesto = "
                                  ":1, docprotestodt = :2, docprotestousuparcod = :3, "
                                  "doc_cart_codigo = :4 where doccod = :5"),
                   VarArrayOf({OuNulo(t.Valor),
                               t.Orgao.trimmed().isEmpty() ? Variant::Null() : Variant(t.Orgao),
                               DataOuNulo(t.Data), Variant(usuario), OuNulo(t.Carteira),
                               Variant(t.Documento)}));
    }
    transacao.Confirmar();
}

void EstornaProtestosTitulos(const QList<int> &documentos)
{
    if (documentos.isEmpty())
        return;
    TEscopoTransacao transacao(&documentos);
    // Uses the plain lock instead of TravaAbertos, so the protest of a settled or otherwise closed
    // document can still be cleared. The only conditions are that the document exists and has a
    // protest date; a second occurrence in the list fails the latter and refuses everything.
    const TSituacoes situacao = TDMDoc::TravaDocumentos(documentos);
    for (const int documento : documentos) {
        if (!situacao.contains(documento) || !Protestado(documento))
            RecusaSituacao(situacao, documento, QStringLiteral("Não Protestado"));
        ExecutaSQL(QStringLiteral("update doc set docprotestodt = null, docprotestousuparcod = "
                                  "null, doc_valor_protesto = null, doc_orgao_protesto = null "
                                  "where doccod = :0"),
                   Variant(documento));
    }
    transacao.Confirmar();
}

// Opens no transaction of its own, so it joins the caller's when there is one. Rows with other
// statuses stay, among them the "LA" rows that EstornaSituacoesProtesto reads.
void ExcluiHistoricoProtesto(int documento, int empresa)
{
    ExecutaSQL(QStringLiteral("delete from docs where docsdocsta in ('EP','PT','NE') and "
                              "docsdoccod = :0 and docsdocempparcod = :1"),
               VarArrayOf({Variant(documento), Variant(empresa)}));
}

void EstornaSituacoesProtesto(const QList<TEstornoSituacaoProtesto> &documentos)
{
    if (documentos.isEmpty())
        return;
    QList<int> codigos;
    for (const TEstornoSituacaoProtesto &d : documentos)
        codigos << d.Documento;
    TEscopoTransacao transacao(&documentos);
    const TSituacoes situacao = TravaAbertos(codigos);
    // The reversal applies only to documents now in one of these statuses, the same three whose
    // history ExcluiHistoricoProtesto deletes; the two lists must stay equal.
    static const QStringList protestos{QStringLiteral("EP"), QStringLiteral("PT"),
                                       QStringLiteral("NE")};
    for (const TEstornoSituacaoProtesto &d : documentos) {
        // This is the status read when the lock was taken, not reread after each update.
        const QString atual = situacao.value(d.Documento).Status;
        if (!protestos.contains(atual))
            RecusaSituacao(situacao, d.Documento, atual);
        // The latest "LA" row gives the date and employee; without one the document keeps its
        // launch date and its employee.
        ExecutaSQL(
            QStringLiteral(
                "update doc set docsta = 'LA', docdsta = coalesce((select cast(cast(docsd as "
                "date) as timestamp) from docs where docsdocsta = 'LA' and docsdoccod = doccod "
                "and docsdocempparcod = docempparcod order by docsd desc limit 1), "
                "cast(cast(docdlan as date) as timestamp)), docfunparcod = coalesce((select "
                "docsfunparcod from docs where docsdocsta = 'LA' and docsdoccod = doccod and "
                "docsdocempparcod = docempparcod order by docsd desc limit 1), docfunparcod) "
                "where doccod = :0 and docempparcod = :1"),
            VarArrayOf({Variant(d.Documento), Variant(d.Empresa)}));
        // Without the edited flag the stored protest value and office stay untouched. With it, a
        // field left blank is written as NULL and so erases what was stored.
        if (d.ProtestoEditado)
            ExecutaSQL(QStringLiteral("update doc set doc_valor_protesto = :0, "
                                      "doc_orgao_protesto = :1 where doccod = :2 and "
                                      "docempparcod = :3"),
                       VarArrayOf({OuNulo(d.Valor),
                                   d.Orgao.trimmed().isEmpty() ? Variant::Null() : Variant(d.Orgao),
                                   Variant(d.Documento), Variant(d.Empresa)}));
        // Deleted per document in the same transaction, so the status and its history change
        // together or not at all.
        ExcluiHistoricoProtesto(d.Documento, d.Empresa);
    }
    transacao.Confirmar();
}
