#include "receiving/RegistroTelasRecebimento.h"

#include "receiving/FormAtuEntr.h"
#include "receiving/FormAutRec.h"
#include "receiving/FormNF.h"
#include "receiving/FormNFPedCompra.h"
#include "receiving/FormNFProd.h"
#include "receiving/FormSugestao_Preco.h"
#include "receiving/ImpressaoEntrada.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasRecebimento()
{
    // "Entrada de Mercadoria": the classic item (the tree key "formnf" runs it).
    RegistraItemMenuClassico(QStringLiteral("confnf"), [] { MostrarForm(FormNF); });
    // "Atualização de Entradas": its form key and its classic item.
    RegistraTela(QStringLiteral("formatuentr"), FormAtuEntr);
    RegistraItemMenuClassico(QStringLiteral("coatuentr"), [] { MostrarForm(FormAtuEntr); });
    // "Entrada de Mercadoria" against a purchase order.
    RegistraTela(QStringLiteral("formnfpedcompra"), FormNFPedCompra);
    RegistraItemMenuClassico(QStringLiteral("ComPedEntPedCompra"),
                             [] { MostrarForm(FormNFPedCompra); });
    // "Autorização de Recebimento de Mercadorias": its form key and its classic item.
    RegistraTela(QStringLiteral("formautrec"), FormAutRec);
    RegistraItemMenuClassico(QStringLiteral("coautrec"), [] { MostrarForm(FormAutRec); });
    // "Sugestão de Preço": its form key and its classic item.
    RegistraTela(QStringLiteral("formsugestao_preco"), FormSugestao_Preco);
    RegistraItemMenuClassico(QStringLiteral("cosug"), [] { MostrarForm(FormSugestao_Preco); });
    // "Entrada de Nota Fiscal de Produtor": its form key and its classic item.
    RegistraTela(QStringLiteral("formnfprod"), FormNFProd);
    RegistraItemMenuClassico(QStringLiteral("CompEntrNfProd"), [] { MostrarForm(FormNFProd); });
    // The entry's page report.
    RegistrarProjetoNotaEntrada();
}
