#include "sales/DMPVBuscaPro.h"
#include "sales/DMPVBalcaoBuscaPro.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "shell/Inicializacao.h"

#include <QCoreApplication>

QPointer<TDMPVBuscaPro> DMPVBuscaPro;

TDMPVBuscaPro::TDMPVBuscaPro(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMPVBuscaPro"));
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    QueryPro->AddField(QStringLiteral("procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPro->AddField(QStringLiteral("prodes"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryPro->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QueryPro->AddField(QStringLiteral("uvecod"), ftInteger);
    QueryPro->AddField(QStringLiteral("uveun"), ftString, 10);
    QueryPro->AddField(QStringLiteral("proembmaster"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Master"));
    QueryPro->AddField(QStringLiteral("estdisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Estoque Loja 1"));
    QueryPro->AddField(QStringLiteral("estqtdecont"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Estoque Loja 2"));
    QueryPro->AddField(QStringLiteral("vlven"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Pr.Venda"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    QueryPro->AddField(QStringLiteral("vlvenunit"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Pr.Unit"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    QueryPro->AddField(QStringLiteral("percdesc"), ftFloat)
        .SetDisplayLabel(QStringLiteral("%Flex"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    QueryPro->AddField(QStringLiteral("promocao"), ftInteger);
    QueryPro->AddField(QStringLiteral("campanha"), ftInteger);
    QueryPro->AddField(QStringLiteral("brinde"), ftInteger);
    QueryPro->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QueryPro->AddField(QStringLiteral("uvecodbar"), ftString, 30)
        .SetDisplayLabel(QStringLiteral("Cod Bar"));
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);
    DMPVBuscaPro = this;
}

TDMPVBuscaPro::~TDMPVBuscaPro() = default;

TDMPVBuscaPro &DMPVBuscaProCompartilhado()
{
    if (!DMPVBuscaPro)
        new TDMPVBuscaPro(QCoreApplication::instance());
    return *DMPVBuscaPro;
}

void RegistrarDataModulesVendas()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMPVBuscaPro"),
                               [](QObject *dono) -> QObject * { return new TDMPVBuscaPro(dono); });
    RegistrarDataModuleInicial(
        QStringLiteral("TDMPVBalcaoBuscaPro"),
        [](QObject *dono) -> QObject * { return new TDMPVBalcaoBuscaPro(dono); });
}
