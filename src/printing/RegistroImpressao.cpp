#include "printing/RegistroImpressao.h"

#include "core/forms/PrivilegiosTela.h"
#include "core/printing/DMImpressao.h"
#include "platform/ui/Edit.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/graphic/DMMapa.h"
#include "printing/labels/DMEtiqueta.h"
#include "printing/labels/FrmConfGEtiq.h"
#include "printing/manager/FormGerImpr.h"
#include "printing/manager/RotinasTextoGerImpr.h"
#include "printing/manifest/FormRelFatDia.h"
#include "printing/manifest/RomaneioEntrega.h"
#include "printing/maps/ImprimeMapaSeparacao.h"
#include "printing/maps/MapaSeparacaoPedido.h"
#include "printing/orders/ImpressaoPedidoVenda.h"
#include "printing/requests/FormImprRascNF.h"
#include "printing/requests/FormImprRom.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"
#include "transport/loadings/ImpressoesTransporte.h"

void RegistrarTelasImpressao()
{
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
    RegistrarRascunhos();
    // Separation maps: the text layouts of the dispatcher and the sales screens' map
    RegistrarMapasSeparacao();
    // The print manager's maps of a loading and of orders
    RegistrarMapasGerenciador();
    // Delivery manifest and print-request screens
    RegistrarRotinaTextoGerImpr(QStringLiteral("ROMANEIO"), [](const QString &, const QString &c) {
        ImprimeRomaneioEntrega(c);
    });
    RegistrarRotinaTextoGerImpr(QStringLiteral("PEDIDO_VENDA"), ImprimePedidoVenda);
    RegistraTela(QStringLiteral("formimprrom"), FormImprRom);
    RegistraTela(QStringLiteral("formimprrascnf"), FormImprRascNF);
    RegistraTela(QStringLiteral("formrelfatdia"), FormRelFatDia);
    // Sheet-label layouts
    RegistraTela(QStringLiteral("frmconfgetiq"), FrmConfGEtiq);
    RegistraItemMenuClassico(QStringLiteral("caconfetiq"), [] { MostrarForm(FrmConfGEtiq); });
    // The loading screens' manifest: opened with the loading in its loading edit.
    TImpressoesTransporte transporte;
    transporte.AbreRomaneioCarregamento = [](int carregamento) {
        DefinePrivilegiosGlobais();
        // An open manifest screen is brought to the front with this loading.
        if (TFormImprRom *tela = MostrarForm(FormImprRom))
            tela->EditCar->SetText(QString::number(carregamento));
    };
    transporte.ImprimeMapaSeparacao = ImprimeMapaSeparacao;
    transporte.ImprimeMapaCarregamentoLayout5 = ImprimeMapaNotasCarregamento;
    RegistrarImpressoesTransporte(transporte);
}

void RegistrarDataModulesImpressao()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMMapa"),
                               [](QObject *dono) -> QObject * { return new TDMMapa(dono); });
    RegistrarDataModuleInicial(QStringLiteral("TDMEtiqueta"), [](QObject *dono) -> QObject * {
        DMEtiqueta = new TDMEtiqueta(dono);
        return DMEtiqueta.data();
    });
    // Core's label printing: on the module start-up created, else on one made for the print.
    RegistrarImpressaoEtiquetas(
        [](int layout, const QList<TZebraItem> &itens, int intervalo, const TLogEtiquetas &log) {
            if (DMEtiqueta) {
                DMEtiqueta->ImprimirEtiquetas(layout, itens, intervalo, log);
                return;
            }
            TDMEtiqueta modulo;
            modulo.ImprimirEtiquetas(layout, itens, intervalo, log);
        });
}
