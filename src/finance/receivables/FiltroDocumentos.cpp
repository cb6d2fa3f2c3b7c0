/*
 * Builds a shared filter box and turns what the user enters there into SQL conditions and an order
 * by clause. MontaFiltroDocumentos creates the controls and must run first, as the other methods
 * use their pointers; PreparaFiltroDocumentos then attaches key filters and lookups. When the
 * screen queries, AplicaFiltroDocumentos passes the contents to a TFiltroSelecao under the column
 * names the screen supplies, and OrdemFiltroDocumentos gives the ordering text.
 */
#include "finance/receivables/FiltroDocumentos.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>

void TFiltroDocumentos::MontaFiltroDocumentos(
    QWidget *pai, const std::function<void(TLayoutFiltros &, int linha)> &proprios)
{
    gbFiltro = new TGroupBox(QStringLiteral("Filtro"), pai);
    gbFiltro->SetName(QStringLiteral("gbFiltro"));
    TLayoutFiltros l(gbFiltro, new QGridLayout(gbFiltro));
    ComboData = l.Combo(0, 0, "ComboData", "Data", {"Dt. Lançamento", "Dt. Vencimento"});
    DTPVenc1 = l.Data(0, 2, "DTPVenc1", "De");
    DTPVenc2 = l.Data(0, 4, "DTPVenc2", "Até");
    CheckQData = l.Check(0, 6, "CheckQData", "Qualquer Data");
    l.Codigo(1, 0, "Tipo de Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    EditValorAb = l.Edit(1, 4, "EditValorAb", "Valor");
    EditNF = l.Edit(1, 6, "EditNF", "N.Fiscal");
    l.Codigo(2, 0, "Parceiro", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditDevFan = l.Edit(2, 4, "EditDevFan", "Fantasia");
    EditDevFan->SetReadOnly(true);
    EditDoc = l.Edit(2, 6, "EditDoc", "Doc/Cheque");
    // The callback may be empty. It runs once for row 3 and once for row 4, between the shared
    // controls, because creation order sets the order in which Enter visits them.
    if (proprios)
        proprios(l, 3);
    Editnn = l.Edit(3, 4, "Editnn", "N.Número");
    EditObs = l.Edit(4, 0, "EditObs", "Obs.");
    if (proprios)
        proprios(l, 4);
    // The item positions index TColunas::Ordens, so an item added or moved here needs the same
    // change in the list of every screen.
    CBOrdem = l.Combo(4, 4, "CBOrdem", "Ordenar por",
                      {"D.Vencimento", "Parceiro", "Valor", "N.Fiscal", "Doc/Cheque"});
    CBCresc = l.Check(4, 6, "CBCresc", "Crescente");
    CBCresc->SetChecked(true);
}

bool TFiltroDocumentos::SQLFiltroDocumentos(QObject *sender, int tipo, QString &sql) const
{
    // Kind 1 returns the description columns for one code, and another kind the listing with the
    // code first. For an unknown sender sql is left untouched.
    if (sender == EditDev)
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição,parfan as Fantasia from par "
                                         "where parcod=:0")
                        : QStringLiteral("select parcod as Código,pardes as Descrição,parfan as "
                                         "Fantasia from par where pardes like :0 order by "
                                         "Descrição;");
    else if (sender == EditTCCod)
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod=:0")
                        : QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                         "tcdes");
    else
        return false;
    return true;
}

void TFiltroDocumentos::PreparaFiltroDocumentos()
{
    TCompCtrl::Cria(DTPVenc1);
    TCompCtrl::Cria(DTPVenc2);
    TCompCtrl::Cria(EditValorAb)->AceitarDecimal();
    TCompCtrl::Cria(EditNF)->AceitarNumeros();
    TCompCtrl::Cria(Editnn)->AceitarNumeros();
    TCompCtrl::Cria(EditDoc)->AceitarNumeros();
    TCompCtrl::Cria(EditObs)->AceitarLetras();
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        SQLFiltroDocumentos(s, tipo, texto);
    };
    // The target boxes follow the column order of the statement by code: pardes fills EditDevDes
    // and parfan fills EditDevFan.
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditDev, {EditDevDes, EditDevFan}, bbDev, sql);
}

void TFiltroDocumentos::AplicaFiltroDocumentos(TFiltroSelecao &filtro,
                                               const TColunas &colunas) const
{
    // Index 1 is the due date; another index, including -1 for no selection, falls back to the
    // entry date. The calls below need no test for empty boxes, since the filter skips blank text.
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 1 ? colunas.Vencimento : colunas.Lancamento,
                       DTPVenc1->Date(), DTPVenc2->Date());
    filtro.Codigo(colunas.Parceiro, EditDev->Text());
    filtro.Codigo(colunas.Cobranca, EditTCCod->Text());
    filtro.Contem(colunas.Documento, EditDoc->Text());
    filtro.Contem(colunas.NotaFiscal, EditNF->Text());
    filtro.Contem(colunas.NossoNumero, Editnn->Text());
    FiltroValor(filtro, colunas.Valor, EditValorAb->Text());
    filtro.Contem(colunas.Observacao, EditObs->Text().toUpper());
}

void TFiltroDocumentos::FiltroValor(TFiltroSelecao &filtro, const QString &coluna,
                                    const QString &texto) const
{
    filtro.Valor(coluna, texto);
}

QString TFiltroDocumentos::OrdemFiltroDocumentos(const TColunas &colunas,
                                                 const QStringList &desempate) const
{
    // In SQL "desc" applies to a single term, so it goes into the separator and once more at the
    // end: docv with tie-break doccod gives " order by docv desc, doccod desc". With no item
    // selected, qMax turns -1 into the first order.
    const QString sentido = CBCresc->Checked() ? QString() : QStringLiteral(" desc");
    QStringList ordem{colunas.Ordens.value(qMax(0, CBOrdem->ItemIndex()))};
    ordem << desempate;
    return QStringLiteral(" order by ") + ordem.join(sentido + QStringLiteral(", ")) + sentido;
}
