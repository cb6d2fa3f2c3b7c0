#include "receiving/imports/RegistroTelasImportacao.h"

#include "receiving/imports/FormEntrLote.h"
#include "receiving/imports/FormEstCancNF.h"
#include "receiving/imports/FormManNFEnt.h"
#include "receiving/imports/FormNFDev.h"
#include "receiving/imports/FormNFEntradaAguaEnergiaGas.h"
#include "receiving/imports/FormNFImportacao.h"
#include "receiving/imports/FormNFMF.h"
#include "receiving/imports/FormPropImportacao.h"
#include "receiving/imports/FrmCtrlLote.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasImportacao()
{
    // "Entrada de Importação".
    RegistraTela(QStringLiteral("formnfimport"), FormNFImportacao);
    // "Proposta de Importação".
    RegistraTela(QStringLiteral("formpropimportacao"), FormPropImportacao);
    // "Manutenção de Notas de Entrada".
    RegistraTela(QStringLiteral("formmannf"), FormManNFEnt);
    // "Manutenção de Entrada de Lote".
    RegistraTela(QStringLiteral("formentrlote"), FormEntrLote);
    // "Estorno de Cancelamento de Nota Fiscal".
    RegistraTela(QStringLiteral("formestcancnf"), FormEstCancNF);
    // "Devolução para fornecedor" (menu "codevfor").
    RegistraTela(QStringLiteral("formnfdev"), FormNFDev);
    // "Controle de Lote" (menu "venCtrlLote") and its two sheets.
    RegistraTela(QStringLiteral("frmctrllote"), FrmCtrlLote);
    RegistrarProjetosCtrlLote();
    // "Manutenção de Notas Fiscais Manifesto" (menu "confmf").
    RegistraTela(QStringLiteral("formnfmf"), FormNFMF);
    // "Entrada de Água/Energia Elétrica/Gás".
    RegistraTela(QStringLiteral("formnfentradaaguaenergiagas"), FormNFEntradaAguaEnergiaGas);
}
