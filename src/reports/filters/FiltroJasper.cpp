/*
 * Turns each definition item into live controls and, later, into one report parameter.
 * MontarControles reads the item's text properties, converts them to numbers and has the factory
 * create the controls, named by a prefix plus the item's Nome; RetornarParametro then reads those
 * controls back. The controls are held in QPointers, so a parameter can still be asked for before
 * they are built or after they are destroyed: text and date filters then give an empty value, the
 * index filters give -1.
 */
#include "reports/filters/FiltroJasper.h"

#include "core/controls/CompCtrl.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Strings.h"
#include "reports/filters/CriadorComponentes.h"
#include "reports/filters/ItemRelatorioJasper.h"

namespace {

// The input controls sit under their caption.
constexpr int AbaixoDoRotulo = 15;
constexpr int LarguraData = 100;
constexpr int AlturaRadioPadrao = 20;

} // namespace

TFiltroJasper::TFiltroJasper(TCriadorComponentes *criador, const TItemRelatorioJasper *item)
    : criador_(criador), item_(item), nome_(item->Nome())
{
}

int TFiltroJasper::Numero(const QString &texto, int padrao)
{
    bool ok = false;
    // Surrounding spaces are dropped but the rest must be a whole number: " 50 " gives 50, while
    // "50px" or an empty text gives padrao.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : padrao;
}

int TFiltroJasper::X() const
{
    return Numero(item_->PosX());
}

int TFiltroJasper::Y() const
{
    return Numero(item_->PosY());
}

int TFiltroJasper::W() const
{
    return Numero(item_->Largura());
}

TLabel *TFiltroJasper::CriarRotulo()
{
    return criador_->CriarLabel(QStringLiteral("Label") + nome_, item_->Rotulo(), X(), Y());
}

void TFCampoValor::MontarControles()
{
    Label = CriarRotulo();
    Edit = Criador()->CriarEdit(QStringLiteral("Edit") + Nome(), X(), W(), Y() + AbaixoDoRotulo,
                                clWhite);
    // The digits restriction is set on the TCompCtrl made for this edit, so it must follow the
    // edit's creation.
    TCompCtrl *ctrl = TCompCtrl::Cria(Edit);
    if (static_cast<const TItemCampoValor *>(Item())->SomenteNumero() == QStringLiteral("S"))
        ctrl->AceitarNumeros();
}

TFJParamValor TFCampoValor::RetornarParametro() const
{
    return TFJParamValor(Nome(), Edit ? Edit->Text() : QString());
}

void TFCampoData::MontarControles()
{
    Label = CriarRotulo();
    DTP = Criador()->CriarData(QStringLiteral("DTP") + Nome(), X(), LarguraData,
                               Y() + AbaixoDoRotulo, clWhite);
    TCompCtrl::Cria(DTP);
}

TFJParamValor TFCampoData::RetornarParametro() const
{
    return TFJParamValor(Nome(),
                         DTP ? DTP->Date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void TFCampoSelecao::MontarControles()
{
    Label = CriarRotulo();
    const QStringList itens = SplitLines(static_cast<const TItemCampoSelecao *>(Item())->Itens());
    ComboBox = Criador()->CriarComboBox(QStringLiteral("ComboBox") + Nome(), X(), itens, W(),
                                        Y() + AbaixoDoRotulo);
    if (!itens.isEmpty())
        ComboBox->SetItemIndex(0);
    TCompCtrl::Cria(ComboBox);
}

TFJParamValor TFCampoSelecao::RetornarParametro() const
{
    // The position goes to the report, not the text: choosing the third line of "A", "B", "C"
    // sends "2".
    return TFJParamValor(Nome(), QString::number(ComboBox ? ComboBox->ItemIndex() : -1));
}

void TFCampoRadio::MontarControles()
{
    const auto *item = static_cast<const TItemCampoRadio *>(Item());
    // The group carries the caption itself, so it sits at Y directly, without the 15 left for a
    // label.
    Radio = Criador()->CriarRadioGroup(
        QStringLiteral("Radio") + Nome(), X(), SplitLines(item->Itens()), item->Rotulo(),
        Numero(item->QtdeColunas(), 1), Numero(item->Altura(), AlturaRadioPadrao), W(), Y());
    TCompCtrl::Cria(Radio);
}

TFJParamValor TFCampoRadio::RetornarParametro() const
{
    return TFJParamValor(Nome(), QString::number(Radio ? Radio->ItemIndex() : -1));
}

void TFCampoBusca::MontarControles()
{
    const auto *item = static_cast<const TItemCampoBusca *>(Item());
    Label = CriarRotulo();
    const int topo = Y() + AbaixoDoRotulo;
    EditCod = Criador()->CriarEdit(QStringLiteral("EditCod") + Nome(), X(), W(), topo, clWhite);
    // The button is placed from the edit's own Left and Width: an edit at 50 that is 50 wide puts
    // it at 102.
    bb = Criador()->CriarBotao(QStringLiteral("bb") + Nome(),
                               EditCod->Left() + EditCod->Width() + 2, topo);
    bb->SetTabStop(false);
    EditDes = Criador()->CriarEdit(QStringLiteral("EditDes") + Nome(), bb->Left() + bb->Width() + 4,
                                   Numero(item->Largura2()), topo, clInfoBk);
    EditDes->SetTabStop(false);
    // The statements live as long as the code edit, as the lookup does.
    TCriadorSQL *sql = TCriadorSQL::CreatePorSQL(item->SQL(), EditCod);
    TCriadorLookup::Create(EditCod, {EditDes}, bb, sql->Callback())->Ativar();
    TCompCtrl::Cria(EditCod);
}

TFJParamValor TFCampoBusca::RetornarParametro() const
{
    return TFJParamValor(Nome(), EditCod ? EditCod->Text() : QString());
}
