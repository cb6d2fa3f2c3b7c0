/*
 * Fills in the base model's table, key, sequence and SQL settings for the app table, leaving the
 * work to the inherited code; a new record gets just the base's own initialisation.
 */
#include "products/ModeloApp.h"

void ModeloApp::NovoRegistro(TDataSet &dataSet)
{
    ModeloBase::NovoRegistro(dataSet);
}

void ModeloApp::Configurar()
{
    SetNomeTabela(QStringLiteral("app"));
    SetNomesChave(QStringLiteral("appcod"));
    SetNomeSequencia(QStringLiteral("seq_app"));
    SetCampoChave(QStringLiteral("appcod"));
    SetCampoDescricao(QStringLiteral("appdes"));
    SetDescricaoRegistro(QStringLiteral("a Aplicação"));
    SetSQLListagem(QStringLiteral("select appcod,appdes from app order by appdes"));
    SetSQLPesquisa(
        QStringLiteral("select appcod,appdes from app where appdes like :0 order by appdes"));
}
