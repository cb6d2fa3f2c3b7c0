#include "registrations/DMRCA.h"

#include "core/data/Conexao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QCoreApplication>

QPointer<TDMRCA> DMRCA;

TDMRCA::TDMRCA(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DMRCA"));
    auto cria = [this](const char *nome, const char *fonte, TQuery *&query, TDataSource *&ds) {
        query = new TQuery(&dbvux(), this);
        query->setObjectName(QString::fromLatin1(nome));
        ds = new TDataSource(this);
        ds->setObjectName(QString::fromLatin1(fonte));
        ds->SetDataSet(query);
    };
    cria("QueryCli", "dsCli", QueryCli, dsCli);
    cria("QueryTit", "dsTit", QueryTit, dsTit);
    cria("QueryTitCob", "dsTitCob", QueryTitCob, dsTitCob);
    cria("QueryNFDev", "dsNFDev", QueryNFDev, dsNFDev);
    cria("QueryDevMot", "dsDevMot", QueryDevMot, dsDevMot);
    cria("QueryTroca", "dsTroca", QueryTroca, dsTroca);
    cria("QCart", "DSCart", QCart, DSCart);
    cria("QueryBon", "DsBon", QueryBon, DsBon);
    if (!DMRCA)
        DMRCA = this;
}

TDMRCA::~TDMRCA() = default;

void TDMRCA::FechaRelatorios()
{
    for (TQuery *q :
         {QueryCli, QueryTit, QueryTitCob, QueryNFDev, QueryDevMot, QueryTroca, QCart, QueryBon})
        q->Close();
}

TDMRCA *ObtemDMRCA()
{
    if (!DMRCA)
        new TDMRCA(QCoreApplication::instance());
    return DMRCA;
}
