// The "Cancelamento de Cupom" tab of the fiscal-printer utility screen: the printer's last coupon
// and the invoice it was printed for; the coupon cancelled on the printer, then the invoice and
// its order (TGerenteCancelamentoECF: the invoice cancellation's checks and a 24-hour limit).
#include "pos/CancelamentoECF.h"
#include "pos/FormECFUtil.h"
#include "pos/FormECFUtilControles.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/devices/FisECF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"

#include <QGridLayout>

using namespace ecfutil;

// Builds the tab from read-only boxes, so what they show comes from CarregaUltimoCupom and not
// from typing. Button6Click relies on this when it takes the coupon number and the invoice code
// from them.
void TFormECFUtil::CriaAbaCancelamento()
{
    QWidget *aba = TabCancelamento;
    auto *grade = new QGridLayout(aba);
    EditCancECFNum = CaixaLeitura(aba, "EditCancECFNum");
    EditCancECFSerie = CaixaLeitura(aba, "EditCancECFSerie");
    EditCancNFCod = CaixaLeitura(aba, "EditCancNFCod");
    EditCancNFNum = CaixaLeitura(aba, "EditCancNFNum");
    EditCancNFSerie = CaixaLeitura(aba, "EditCancNFSerie");
    EditCancNFParcod = CaixaLeitura(aba, "EditCancNFParcod");
    EditCancNFParDes = CaixaLeitura(aba, "EditCancNFParDes");
    EditCancNFvl = CaixaLeitura(aba, "EditCancNFvl");
    EditCancNFvl->SetAlignment(taRightJustify);
    Button6 = new TButton(QStringLiteral("Cancelar Cupom"), aba);
    Button6->SetName(QStringLiteral("Button6"));
    Button6->OnClick = {this, &TFormECFUtil::Button6Click};

    grade->addWidget(Rotulo(aba, QStringLiteral("Cupom")), 0, 0);
    grade->addWidget(EditCancECFNum, 0, 1);
    grade->addWidget(Rotulo(aba, QStringLiteral("Nº Série ECF")), 0, 2);
    grade->addWidget(EditCancECFSerie, 0, 3, 1, 3);
    grade->addWidget(Rotulo(aba, QStringLiteral("Cód. NF")), 1, 0);
    grade->addWidget(EditCancNFCod, 1, 1);
    grade->addWidget(Rotulo(aba, QStringLiteral("Nota")), 1, 2);
    grade->addWidget(EditCancNFNum, 1, 3);
    grade->addWidget(Rotulo(aba, QStringLiteral("Série")), 1, 4);
    grade->addWidget(EditCancNFSerie, 1, 5);
    grade->addWidget(Rotulo(aba, QStringLiteral("Parceiro")), 2, 0);
    grade->addWidget(EditCancNFParcod, 2, 1);
    grade->addWidget(EditCancNFParDes, 2, 2, 1, 4);
    grade->addWidget(Rotulo(aba, QStringLiteral("Valor")), 3, 0);
    grade->addWidget(EditCancNFvl, 3, 1);
    grade->addWidget(Button6, 4, 0, 1, 2);
    // The boxes use columns 0 to 5 and rows 0 to 4; the empty column and row after them absorb the
    // spare space.
    grade->setColumnStretch(6, 1);
    grade->setRowStretch(5, 1);
}

// Empties the coupon and the invoice boxes together. With EditCancNFCod empty, Button6Click
// refuses to cancel, so this also disarms the button's action.
void TFormECFUtil::LimpaCancelamento()
{
    for (TEdit *e : {EditCancECFNum, EditCancECFSerie, EditCancNFCod, EditCancNFNum,
                     EditCancNFSerie, EditCancNFParcod, EditCancNFParDes, EditCancNFvl})
        e->SetText(QString());
}

// Goes from the printer's last coupon to its nfecf row and from there to the invoice. Each step
// that finds nothing returns early, leaving the boxes filled so far and the invoice ones empty.
void TFormECFUtil::CarregaUltimoCupom()
{
    // Cleared before the printer is reached, so a failure there can't leave an earlier coupon's
    // invoice on screen.
    LimpaCancelamento();
    AtivaImpressora();
    const QString cupom = FisECF1->NumCupom().trimmed();
    EditCancECFNum->SetText(cupom);
    EditCancECFSerie->SetText(FisECF1->NumSerie().trimmed());
    int numero = 0;
    // The query needs a number; a reading that isn't one stays visible, but no invoice is looked
    // up.
    if (cupom.isEmpty() || !TryStrToInt(cupom, numero))
        return;
    // The serial as recorded, blanks aside; the latest row should one coupon number repeat.
    const int nota = RetornaValorSQL(QStringLiteral("select nfecfnfcod from nfecf where "
                                                    "nfecfcupom = :0 and trim(nfecfnumserie) = "
                                                    ":1 order by nfecfalthorario desc nulls last "
                                                    "limit 1"),
                                     VarArrayOf({numero, EditCancECFSerie->Text()}))
                         .AsInteger();
    // No invoice code for this coupon and serial: the coupon boxes stay filled for the user to
    // see.
    if (nota <= 0)
        return;
    // The indexes 0 to 5 used below follow the order of the selected columns. The left join still
    // returns an invoice whose partner isn't in par, with an empty name.
    const Variant nf =
        RetornaValorSQL(QStringLiteral("select nfcod, nfnum, nfserie, nfparcod, pardes, nfvl "
                                       "from nf left join par on parcod = nfparcod "
                                       "where nfcod = :0"),
                        nota);
    if (nf[0].AsInteger() <= 0)
        return;
    EditCancNFCod->SetText(nf[0].AsString());
    EditCancNFNum->SetText(nf[1].AsString());
    EditCancNFSerie->SetText(nf[2].AsString());
    EditCancNFParcod->SetText(nf[3].AsString());
    EditCancNFParDes->SetText(nf[4].AsString());
    EditCancNFvl->SetText(FormatFloat(QStringLiteral("#,##0.00"), nf[5].AsFloat()));
}

// Works in two stages: the checks and the printer's cancellation first, then the invoice. The
// printer's step can't be undone here, so whatever may refuse the operation has to run before it.
void TFormECFUtil::Button6Click(QObject *)
{
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja Cancelar o último cupom?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Kept from before the cancellation, to be compared with the number the printer gives
    // afterwards.
    const QString cupom = EditCancECFNum->Text();
    // Declared outside the try because the object validated in the first stage carries out the
    // second.
    std::unique_ptr<TGerenteCancelamentoECF> gerente;
    QString depois;
    try {
        // An empty code means that CarregaUltimoCupom found no invoice; the exception raised is
        // shown by the handler below.
        Validar::EditPreenchidoMaiorQueZero(
            EditCancNFCod,
            QStringLiteral("O último cupom não se refere à uma venda.\r\nNão é possível realizar "
                           "o cancelamento"),
            false);
        gerente = std::make_unique<TGerenteCancelamentoECF>(StrToInt(EditCancNFCod->Text()),
                                                            QStringLiteral("Cancelamento de ECF"));
        // Has to come before CancelaCupom: a refusal at this point leaves both the coupon and the
        // invoice untouched.
        gerente->Validar();
        AtivaImpressora();
        FisECF1->CancelaCupom();
        // A cancellation the printer took is a document of its own: a new number.
        depois = FisECF1->NumCupom().trimmed();
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Erro ao cancelar cupom.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // Both texts are trimmed NumCupom readings. If the box held 000123 and the printer still
    // answers 000123, nothing was cancelled and the invoice is left alone; 000124 lets the second
    // stage run.
    if (depois == cupom) {
        MostraMensagem(QStringLiteral("O cupom não foi cancelado pela impressora."),
                       MENS_ADVERTENCIA);
        return;
    }
    // The coupon is gone from the printer: a failure now leaves the invoice to be cancelled by
    // hand, so the message names both.
    try {
        gerente->Cancelar();
    } catch (const Exception &e) {
        // The boxes aren't cleared on this path, so the invoice's details stay on screen for the
        // manual cancellation.
        MostraMensagem(
            QStringLiteral("Cupom ") + cupom + QStringLiteral(" cancelado na impressora; a nota ") +
                EditCancNFNum->Text() + QStringLiteral(" não foi cancelada: ") + e.Message(),
            MENS_ADVERTENCIA);
        return;
    }
    // The boxes now describe a cancelled coupon; emptying them keeps a second click from acting on
    // it again.
    LimpaCancelamento();
    PageControl1->SetActivePageIndex(0);
}
