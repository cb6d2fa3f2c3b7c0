/*
 * Supplies two small registers, fleet categories and commission regions, with their table, key,
 * sequence, in-use query, refusal text and written columns, and leaves the life of a record to
 * TDMRegistroFrota. The base constructor first builds the query, update commands and data source
 * from that definition; the constructors here then add the fields. Only the region register has a
 * check of its own, which the base calls while a row is being posted.
 */
#include "transport/fleet/DMCategFrota.h"

#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

TDMCategFrota::TDMCategFrota(QObject *owner)
    : TDMRegistroFrota(
          {QStringLiteral("categoriafrota"),
           QStringLiteral("categfrotacod"),
           QStringLiteral("categoriafrota_categfrotacod_seq"),
           QStringLiteral(
               "select comissviagcod from comissaoviagem where comissviagcategfrotacod = :0"),
           QStringLiteral("Nãó é possível excluir a Categoria de Frota pois está sendo "
                          "utilizada na comissão por viagem"),
           {QStringLiteral("categfrotacod"), QStringLiteral("categfrotades"),
            QStringLiteral("categfrotacapacidade")}},
          owner)
{
    // These are the base's own objects under a second name, so a change made through QCategFrota
    // is seen through Q; they are not separate copies to open or free.
    QCategFrota = Q;
    DsCategFrota = Ds;
    Q->setObjectName(QStringLiteral("QCategFrota"));
    Ds->setObjectName(QStringLiteral("DsCategFrota"));
    Q->AddField(QStringLiteral("categfrotacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    Q->AddField(QStringLiteral("categfrotades"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    Q->AddField(QStringLiteral("categfrotacapacidade"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Capacidade"));
}

TDMComissRegiao::TDMComissRegiao(QObject *owner)
    : TDMRegistroFrota(
          {QStringLiteral("comissaoregiao"),
           QStringLiteral("comissregcod"),
           QStringLiteral("comissaoregiao_comissregcod_seq"),
           QStringLiteral(
               "select comissviagcod from comissaoviagem where comissviagcomissregcod = :0"),
           QStringLiteral(
               "Nãó é possível excluir a Região pois está sendo utilizada na comissão por viagem"),
           {QStringLiteral("comissregcod"), QStringLiteral("comissregdes"),
            QStringLiteral("comissregkmde"), QStringLiteral("comissregkmate")}},
          owner)
{
    QComissReg = Q;
    DsComissReg = Ds;
    Q->setObjectName(QStringLiteral("QComissReg"));
    Ds->setObjectName(QStringLiteral("DsComissReg"));
    // The key must exist as a field under this exact name: the base looks it up on a new row, on
    // an insert's post and before a delete.
    Q->AddField(QStringLiteral("comissregcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    Q->AddField(QStringLiteral("comissregdes"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    Q->AddField(QStringLiteral("comissregkmde"), ftFloat).SetDisplayLabel(QStringLiteral("De"));
    Q->AddField(QStringLiteral("comissregkmate"), ftFloat).SetDisplayLabel(QStringLiteral("Até"));
}

void TDMComissRegiao::AntesGravar(TDataSet &dataSet)
{
    TField &inicial = dataSet.FieldByName(QStringLiteral("comissregkmde"));
    // A band from 100 to 50 is refused because 50 < 100, while 100 to 100 passes. Throwing here
    // also stops the base before it draws a key from the sequence.
    if (dataSet.FieldByName(QStringLiteral("comissregkmate")).AsFloat() < inicial.AsFloat())
        throw TExcecaoDataSet(QStringLiteral("O Quilômetro inicial deve ser menor que o final"),
                              true, &inicial);
}
