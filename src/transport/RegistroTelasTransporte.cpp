/*
 * Ties the transport screens to the names by which the application opens them, and adds one column
 * pair for generated SQL. RegistrarTelasTransporte makes two kinds of entry: RegistraTela pairs a
 * lower-case key with a form, while RegistraItemMenuClassico pairs a menu item's name with a
 * lambda that shows the form when it is called. Many forms have both entries, some have a key
 * alone, and a few are reached here by menu item alone. RegistrarParesColunasTransporte is a
 * separate step that the first function does not call, so start-up has to call both.
 */
#include "transport/RegistroTelasTransporte.h"

#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "transport/blind_check/FormConfCega.h"
#include "transport/blind_check/FormEntrCega.h"
#include "transport/blind_check/FormLancConfCega.h"
#include "transport/cte/FormCTe.h"
#include "transport/effectivation/FormEf.h"
#include "transport/effectivation/FormExped.h"
#include "transport/fleet/FormCategFrota.h"
#include "transport/fleet/FormComissViagem.h"
#include "transport/fleet/FormConferente.h"
#include "transport/fleet/FormMot.h"
#include "transport/fleet/FormServico.h"
#include "transport/fleet/FormTipoServico.h"
#include "transport/fleet/FormVeiculos.h"
#include "transport/fleet/FormZona.h"
#include "transport/fleet/RelacaoPessoalFrota.h"
#include "transport/freight_bills/FormConsultaCFrete.h"
#include "transport/freight_bills/FrmCFrete.h"
#include "transport/freight_bills/FrmCFreteXml.h"
#include "transport/gate/FormPortaria.h"
#include "transport/gate/FormPortariaOcorr.h"
#include "transport/gate/FormServicoDePortaria.h"
#include "transport/loadings/FormAdmCarreg.h"
#include "transport/loadings/FormCar.h"
#include "transport/loadings/FormCarNf.h"
#include "transport/loadings/FormConfirmSepPV.h"
#include "transport/loadings/FormCtrlTranspNF.h"
#include "transport/loadings/FormDivCar.h"
#include "transport/loadings/FormDivPV.h"
#include "transport/loadings/FormLCar.h"
#include "transport/loadings/FormMapPed.h"
#include "transport/loadings/FormReImprMapa.h"
#include "transport/loadings/FormRelFechCarga.h"
#include "transport/loadings/FormRetCar.h"
#include "transport/loadings/FormTrocaItem.h"
#include "transport/loadings/ServicoSeparacaoPedido.h"
#include "transport/volumes/FormManVol.h"
#include "transport/volumes/FormManVolumePedido.h"
#include "transport/volumes/FormTranspPedido.h"

void RegistrarTelasTransporte()
{
    RegistraTela(QStringLiteral("formcar"), FormCar);
    RegistraTela(QStringLiteral("formcte"), FormCTe);
    // "CT-e - Conhecimento de Transporte Eletrônico": the CT-e is written, sent and followed on
    // its screen (its "CT-e" button opens the authority's dialog); there is no CT-e sender
    // program beside this one.
    RegistraTela(QStringLiteral("cte"), FormCTe);
    RegistraTela(QStringLiteral("formlancconfcega"), FormLancConfCega);
    // The menu name and the screen key are separate entries for the same form, so renaming one
    // does not carry over to the other.
    RegistraItemMenuClassico(QStringLiteral("RelLancConfCega"),
                             [] { MostrarForm(FormLancConfCega); });
    RegistraTela(QStringLiteral("formentrcega"), FormEntrCega);
    RegistraTela(QStringLiteral("formconfcega"), FormConfCega);
    RegistraItemMenuClassico(QStringLiteral("RelAnaConfCega"), [] { MostrarForm(FormConfCega); });
    RegistraTela(QStringLiteral("formcarnf"), FormCarNf);
    RegistraItemMenuClassico(QStringLiteral("vencarcarnotas"), [] { MostrarForm(FormCarNf); });
    RegistraTela(QStringLiteral("formmapped"), FormMapPed);
    // Both keys lead to FormMapPed and neither passes on which one was used, so a change to the
    // form shows under formmapped and formremapped alike.
    RegistraTela(QStringLiteral("formremapped"), FormMapPed);
    RegistraTela(QStringLiteral("formconfirmseppv"), FormConfirmSepPV);
    RegistraTela(QStringLiteral("formlcar"), FormLCar);
    RegistraTela(QStringLiteral("formctrltranspnf"), FormCtrlTranspNF);
    RegistraTela(QStringLiteral("formadmcarreg"), FormAdmCarreg);
    RegistraTela(QStringLiteral("formtrocaitem"), FormTrocaItem);
    RegistraItemMenuClassico(QStringLiteral("VenCarTroca"), [] { MostrarForm(FormTrocaItem); });
    RegistraTela(QStringLiteral("formretpedcar"), FormRetPedCar);
    RegistraItemMenuClassico(QStringLiteral("vencarretcar"), [] { MostrarForm(FormRetPedCar); });
    RegistraTela(QStringLiteral("formretnfcar"), FormRetNFCar);
    RegistraItemMenuClassico(QStringLiteral("VenCarRetNfCar"), [] { MostrarForm(FormRetNFCar); });
    // The screen key of this form is registered further up, apart from its menu item; look for
    // both when the form is replaced or removed.
    RegistraItemMenuClassico(QStringLiteral("venfatctrltranspnf"),
                             [] { MostrarForm(FormCtrlTranspNF); });
    // "Divergências": the order's divergences where the company separates by order, else the
    // loading's.
    RegistraItemMenuClassico(QStringLiteral("vencardiv"), [] {
        // The choice is made each time the item is used, because the lambda reads
        // Sessao.CodigoEmpresa then and not at registration; after a change of company the other
        // form may open. Neither form gets a screen key in this function.
        if (TServicoSeparacaoPedido::SeparaPorPedido(Sessao.CodigoEmpresa))
            MostrarForm(FormDivPV);
        else
            MostrarForm(FormDivCar);
    });
    RegistraItemMenuClassico(QStringLiteral("venfatconfirmseppv"),
                             [] { MostrarForm(FormConfirmSepPV); });
    RegistraTela(QStringLiteral("formef"), FormEf);
    // FormEf answers to two keys and to the two menu items below. The four entries name the same
    // form and hand it no argument, so nothing here tells it which one was chosen.
    RegistraTela(QStringLiteral("formefbl"), FormEf);
    RegistraItemMenuClassico(QStringLiteral("finnrecefCar"), [] { MostrarForm(FormEf); });
    RegistraItemMenuClassico(QStringLiteral("finnrecefBalcao"), [] { MostrarForm(FormEf); });
    // This form has a key alone, while FormImprMapaNF and FormImprMapaColeta below get a menu item
    // as well; the three are separate forms despite their similar names.
    RegistraTela(QStringLiteral("formreimprmapa"), FormReImprMapa);
    RegistraTela(QStringLiteral("formimprmapanf"), FormImprMapaNF);
    RegistraItemMenuClassico(QStringLiteral("I1"), [] { MostrarForm(FormImprMapaNF); });
    RegistraTela(QStringLiteral("formimprmapacoleta"), FormImprMapaColeta);
    RegistraItemMenuClassico(QStringLiteral("venCarMapaColeta"),
                             [] { MostrarForm(FormImprMapaColeta); });
    RegistraTela(QStringLiteral("formrelfechcarga"), FormRelFechCarga);
    RegistraItemMenuClassico(QStringLiteral("RelRelFechCarga"),
                             [] { MostrarForm(FormRelFechCarga); });
    RegistraTela(QStringLiteral("formexped"), FormExped);
    RegistraItemMenuClassico(QStringLiteral("venfatexped"), [] { MostrarForm(FormExped); });
    RegistraTela(QStringLiteral("formcategfrota"), FormCategFrota);
    RegistraTela(QStringLiteral("formcomissregiao"), FormComissRegiao);
    RegistraTela(QStringLiteral("formcomissviagem"), FormComissViagem);
    RegistraTela(QStringLiteral("formzona"), FormZona);
    RegistraTela(QStringLiteral("formvei"), FormVeiculos);
    RegistraItemMenuClassico(QStringLiteral("venvei"), [] { MostrarForm(FormVeiculos); });
    RegistraTela(QStringLiteral("formmot"), FormMot);
    RegistraItemMenuClassico(QStringLiteral("venmot"), [] { MostrarForm(FormMot); });
    // This key and the three after it have no menu item in this function.
    RegistraTela(QStringLiteral("formconferente"), FormConferente);
    RegistraTela(QStringLiteral("formportaria"), FormPortaria);
    RegistraTela(QStringLiteral("formservicodeportaria"), FormServicoDePortaria);
    RegistraTela(QStringLiteral("formportariaocorr"), FormPortariaOcorr);
    RegistraTela(QStringLiteral("formtiposervico"), FormTipoServico);
    RegistraItemMenuClassico(QStringLiteral("FrotasTServ"), [] { MostrarForm(FormTipoServico); });
    RegistraTela(QStringLiteral("formservico"), FormServico);
    RegistraItemMenuClassico(QStringLiteral("FrotasLancServ"), [] { MostrarForm(FormServico); });
    RegistraTela(QStringLiteral("formmanvolumepedido"), FormManVolumePedido);
    RegistraTela(QStringLiteral("formmanvol"), FormManVol);
    RegistraItemMenuClassico(QStringLiteral("venfatctrlvolumes"), [] { MostrarForm(FormManVol); });
    RegistraTela(QStringLiteral("formtransppedido"), FormTranspPedido);
    // Takes neither key nor form from here; it is called in this pass so that its own registration
    // happens along with the screens'.
    RegistrarProjetoRelMotSintetico();
    // One function serves both menu items and its flag tells them apart: false for fincfrete_ent,
    // true for fincfrete_sai. With the flags swapped both items would still open, each with the
    // other's variant.
    RegistraItemMenuClassico(QStringLiteral("fincfrete_ent"), [] { MostraFrmCFrete(false); });
    RegistraItemMenuClassico(QStringLiteral("fincfrete_sai"), [] { MostraFrmCFrete(true); });
    RegistraTela(QStringLiteral("formconsultacfrete"), FormConsultaCFrete);
    RegistraTela(QStringLiteral("frmcfretexml"), FrmCFreteXml);
    RegistraItemMenuClassico(QStringLiteral("utilimportacfrete"),
                             [] { MostrarForm(FrmCFreteXml); });
}

void RegistrarParesColunasTransporte()
{
    // The arguments are the table, the column and its second name, in that order. The entry is
    // made for table `car`; a pair in another table needs a call of its own.
    RegistraParColunas(QStringLiteral("car"), QStringLiteral("cartranspparcod"),
                       QStringLiteral("carparcod"));
}
