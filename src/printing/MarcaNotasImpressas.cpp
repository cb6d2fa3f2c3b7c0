#include "printing/MarcaNotasImpressas.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/rules/RegrasNegocio.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

void MarcaNotasImpressas(TDataSet &notas, const QString &motivo)
{
    TEscopoSavepoint bloco;
    const QDateTime agora = DataHoraServidor();
    for (notas.First(); !notas.Eof(); notas.Next()) {
        const int empresa = notas.FieldByName(QStringLiteral("nfempparcod")).AsInteger();
        const int parceiro = notas.FieldByName(QStringLiteral("nfparcod")).AsInteger();
        const int numero = notas.FieldByName(QStringLiteral("nfnum")).AsInteger();
        const QString serie = notas.FieldByName(QStringLiteral("nfserie")).AsString();
        GravaHistoricoStatusNF(empresa, numero, serie, parceiro, agora, motivo,
                               QStringLiteral("IM"));
        if (motivo.isEmpty())
            ExecutaSQL(QStringLiteral("update nf set nfsta = 'IM' where nfempparcod = :0 and "
                                      "nfparcod = :1 and nfnum = :2 and nfserie = :3"),
                       VarArrayOf({empresa, parceiro, numero, serie}));
    }
    bloco.Confirmar();
    notas.First();
}

void MarcaNotasImpressas(const TSQLNotasLayout &sql, const QString &motivo)
{
    auto notas = AbreConsultaSQL(sql.Texto, sql.Parametros);
    MarcaNotasImpressas(*notas, motivo);
}
