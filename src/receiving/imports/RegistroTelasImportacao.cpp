#include "receiving/imports/RegistroTelasImportacao.h"

#include "receiving/imports/FormNFDev.h"
#include "receiving/imports/FormNFImportacao.h"
#include "receiving/imports/FrmCtrlLote.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasImportacao()
{
    // "Entrada de Importação".
    RegistraTela(QStringLiteral("formnfimport"), FormNFImportacao);
    // "Devolução para fornecedor" (menu "codevfor").
    RegistraTela(QStringLiteral("formnfdev"), FormNFDev);
    // "Controle de Lote" (menu "venCtrlLote") and its two sheets.
    RegistraTela(QStringLiteral("frmctrllote"), FrmCtrlLote);
    RegistrarProjetosCtrlLote();
}
