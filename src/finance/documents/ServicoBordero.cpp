/*
 * Ties documents to a bordereau and frees them again through the column docbordcod. Linking
 * applies the test of SQLSemBordero twice, first to refuse with a readable message and then inside
 * the update itself. It relies on the caller's transaction to hold the locks and to undo a batch
 * that stops halfway, whereas deletion opens and confirms its own scope.
 */
#include "finance/documents/ServicoBordero.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>

QString SQLSemBordero(const QString &alias)
{
    // The alias "d" gives "coalesce(d.docbordcod, 0) = 0"; without one the column stands bare.
    return QStringLiteral("coalesce(") + (alias.isEmpty() ? QString() : alias + u'.') +
           QStringLiteral("docbordcod, 0) = 0");
}

void VinculaDocumentosBordero(int bordero, QList<int> documentos, int empresa)
{
    // std::unique drops adjacent repeats, so the sort must come first: 8, 3, 8 becomes 3, 8. A
    // repeat left in the list would be refused as already linked, by its own first pass.
    std::sort(documentos.begin(), documentos.end());
    documentos.erase(std::unique(documentos.begin(), documentos.end()), documentos.end());
    if (documentos.isEmpty())
        return;
    const auto situacao = TDMDoc::TravaDocumentos(documentos);
    for (const int documento : documentos) {
        if (!situacao.contains(documento))
            throw Exception(QStringLiteral("Documento não encontrado: ") +
                            QString::number(documento));
        // Under the lock the column is the one another station committed.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from doc where doccod = :0 and ") +
                                   SQLSemBordero(),
                               Variant(documento))) {
            const QString numero = situacao.value(documento).Numero.trimmed();
            throw Exception(QStringLiteral("O documento ") +
                            (numero.isEmpty() ? QString::number(documento) : numero) +
                            QStringLiteral(" já pertence a outro borderô."));
        }
        ExecutaSQL(QStringLiteral("update doc set docbordcod = :0 where doccod = :1 and "
                                  "docempparcod = :2 and ") +
                       SQLSemBordero(),
                   VarArrayOf({Variant(bordero), Variant(documento), Variant(empresa)}));
    }
}

void ExcluiBordero(int bordero, int empresa, int usuario)
{
    TEscopoTransacao transacao(&bordero);
    const QDateTime agora = DataHoraServidor();
    // Frees with 0 and not NULL; SQLSemBordero accepts both, so the documents can join another
    // bordereau.
    ExecutaSQL(QStringLiteral("update doc set docbordcod = 0 where docbordcod = :0 and "
                              "docempparcod = :1"),
               VarArrayOf({Variant(bordero), Variant(empresa)}));
    ExecutaSQL(QStringLiteral("update bordero set bordsta = 'EX', bordaltusuparcod = :0, "
                              "bordalthorario = :1 where bordcod = :2"),
               VarArrayOf({Variant(usuario), Variant(agora), Variant(bordero)}));
    transacao.Confirmar();
}
