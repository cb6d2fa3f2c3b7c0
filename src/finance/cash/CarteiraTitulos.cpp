/*
 * Gives the statements of two wallet lookups and moves documents to another wallet. The move tests
 * the wallet before it opens a transaction, then locks the whole list, then updates and records
 * the documents one after another, and commits at the end.
 */
#include "finance/cash/CarteiraTitulos.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/DMDoc.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>

QString SQLCarteiraPorCodigo()
{
    QString sql;
    SQLLookupCarteira(1, sql);
    return sql;
}

QString SQLListagemCarteiras()
{
    QString sql;
    SQLLookupCarteira(2, sql);
    return sql;
}

void MoveDocumentosCarteira(const QList<int> &documentos, int carteira)
{
    if (carteira <= 0)
        throw Exception(QStringLiteral("Informe a carteira."));
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from carteiras where cart_codigo = :0"),
                           Variant(carteira)))
        throw Exception(QStringLiteral("Carteira não cadastrada: ") + QString::number(carteira));
    // An empty list leaves after the wallet checks, so a wrong wallet is refused even with nothing
    // to move.
    if (documentos.isEmpty())
        return;
    TEscopoTransacao transacao(&documentos);
    const QDateTime agora = DataHoraServidor();
    const auto situacao = TDMDoc::TravaDocumentos(documentos);
    for (const int documento : documentos) {
        // By now earlier documents of the list may be updated; throwing before Confirmar is what
        // keeps those changes from being committed.
        if (!situacao.contains(documento))
            throw Exception(QStringLiteral("Documento não encontrado: ") +
                            QString::number(documento));
        ExecutaSQL(QStringLiteral("update doc set doc_cart_codigo = :0 where doccod = :1"),
                   VarArrayOf({Variant(carteira), Variant(documento)}));
        // Company and code come from the doc row itself, and agora was read once, so the history
        // rows of one move share the same moment.
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                  "docsfunparcod) select docempparcod, doccod, :0, :1, :2 from "
                                  "doc where doccod = :3"),
                   VarArrayOf({Variant(situacao.value(documento).Status), Variant(agora),
                               Variant(Sessao.CodigoUsuario), Variant(documento)}));
    }
    transacao.Confirmar();
}
