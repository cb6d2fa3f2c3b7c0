#include "sales/DMPVBalcaoBuscaPro.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>

#include <initializer_list>
#include <tuple>

QPointer<TDMPVBalcaoBuscaPro> DMPVBalcaoBuscaPro;

TDMPVBalcaoBuscaPro::TDMPVBalcaoBuscaPro(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMPVBalcaoBuscaPro"));
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    // The seventeen fields, in their order.
    for (const auto &[campo, tipo, tamanho, rotulo] :
         std::initializer_list<std::tuple<const char *, TFieldType, int, const char *>>{
             {"procod", ftInteger, 0, "Código"},
             {"proref", ftString, 60, "Referência"},
             {"prodes", ftString, 100, "Produto"},
             {"uvedes", ftString, 60, "Embalagem"},
             {"uveun", ftString, 10, "Un"},
             {"uvecod", ftInteger, 0, "Embalagem"},
             {"uvecodbar", ftString, 30, "Cod. Barras"},
             {"proembmaster", ftInteger, 0, "Master"},
             {"estdisp", ftFloat, 0, "Estoq.Lj 1"},
             {"estqtdecont", ftFloat, 0, "Estoq.Lj 2"},
             {"vlven", ftFloat, 0, "Pr.Venda"},
             {"vlvenunit", ftFloat, 0, "Pr.Unit"},
             {"percdesc", ftFloat, 0, "%Flex"},
             {"promocao", ftInteger, 0, "Promoção"},
             {"campanha", ftInteger, 0, "Campanha"},
             {"brinde", ftInteger, 0, "Brinde"},
             {"proarqfoto", ftString, 120, "Foto"}})
        QueryPro->AddField(QString::fromLatin1(campo), tipo, tamanho)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    for (const char *dinheiro : {"vlven", "vlvenunit", "percdesc"})
        QueryPro->FieldByName(QString::fromLatin1(dinheiro))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);
    DMPVBalcaoBuscaPro = this;
}

TDMPVBalcaoBuscaPro::~TDMPVBalcaoBuscaPro() = default;

TDMPVBalcaoBuscaPro &DMPVBalcaoBuscaProCompartilhado()
{
    if (!DMPVBalcaoBuscaPro)
        new TDMPVBalcaoBuscaPro(QCoreApplication::instance());
    return *DMPVBalcaoBuscaPro;
}
