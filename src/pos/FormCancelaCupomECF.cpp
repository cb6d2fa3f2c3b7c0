/*
 * Reads the number of the last coupon from the workstation's fiscal printer when the screen is
 * created, finds the company's invoice that carries it and shows both in read-only boxes. The
 * cancel button depends on that first reading: the invoice number box is what tells it that an
 * invoice was found, so loading must come before cancelling. Both printer commands pass through
 * ChamadaBiblioteca and TrataRetornoBematech, and a false result ends the operation there. An
 * exception on either path becomes a warning and the form stays open.
 */
#include "pos/FormCancelaCupomECF.h"
#include "pos/FormECFUtilControles.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/ECF.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

QPointer<TFormCancelaCupomECF> FormCancelaCupomECF;

using namespace ecfutil;

TFormCancelaCupomECF::TFormCancelaCupomECF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCancelaCupomECF"));
    SetCaption(QStringLiteral("Cancelameto de Cupom Fiscal"));
    SetKeyPreview(true);

    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Cancelar Cupom"),
                            QStringLiteral("Cancelar o último cupom da impressora"), 0);
    tbGerar->OnClick = {this, &TFormCancelaCupomECF::tbGerarClick};
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbSair = saida.Sair;
    tbSair->OnClick = {this, &TFormCancelaCupomECF::tbSairClick};
    AdicionaBarraTopo(ToolBar1);

    QWidget *c = Cliente();
    auto *grade = new QGridLayout(c);
    Edit_cupom = CaixaLeitura(c, "Edit_cupom");
    edit_nfnum = CaixaLeitura(c, "edit_nfnum");
    edit_nfserie = CaixaLeitura(c, "edit_nfserie");
    Edit_nfvc = CaixaLeitura(c, "Edit_nfvc");
    Edit_nfvc->SetAlignment(taRightJustify);
    edit_nfparcod = CaixaLeitura(c, "edit_nfparcod");
    Edit_pardes = CaixaLeitura(c, "Edit_pardes");
    MemoMotivo = Memo(c, "MemoMotivo");
    grade->addWidget(Rotulo(c, QStringLiteral("Cupom")), 0, 0);
    grade->addWidget(Edit_cupom, 0, 1);
    grade->addWidget(Rotulo(c, QStringLiteral("Nota")), 1, 0);
    grade->addWidget(edit_nfnum, 1, 1);
    grade->addWidget(Rotulo(c, QStringLiteral("Série")), 1, 2);
    grade->addWidget(edit_nfserie, 1, 3);
    grade->addWidget(Rotulo(c, QStringLiteral("Valor")), 1, 4);
    grade->addWidget(Edit_nfvc, 1, 5);
    grade->addWidget(Rotulo(c, QStringLiteral("Cliente")), 2, 0);
    grade->addWidget(edit_nfparcod, 2, 1);
    grade->addWidget(Edit_pardes, 2, 2, 1, 4);
    grade->addWidget(Rotulo(c, QStringLiteral("Motivo")), 3, 0);
    // The memo spans all six grid columns, and row 4 takes the spare height when the form grows.
    grade->addWidget(MemoMotivo, 4, 0, 1, 6);
    grade->setRowStretch(4, 1);
    resize(560, 320);
}

TFormCancelaCupomECF::~TFormCancelaCupomECF() = default;

void TFormCancelaCupomECF::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    try {
        CarregaCupom();
    } catch (const Exception &e) {
        // A printer that cannot be reached, or that answers NAK: the screen stays, empty.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormCancelaCupomECF::CarregaCupom()
{
    FiscalPrinter &ecf = WorkstationFiscalPrinter();
    // The call receives this string by reference and fills it, so it already has six positions.
    // Blanks left in it are trimmed before the conversion below.
    QString cupom(6, QLatin1Char(' '));
    if (!TrataRetornoBematech(ChamadaBiblioteca(ecf, [&] { return ecf.NumeroCupom(cupom); })))
        return;
    RetornaStatusImpressoraMFD(ecf);
    Edit_cupom->SetText(cupom);
    int numero = 0;
    // The search uses the number and not the text, so "000123" looks for 123. Text that is not a
    // number stops here, with the coupon shown and the invoice boxes blank.
    if (!TryStrToInt(cupom.trimmed(), numero))
        return;
    const std::optional<Variant> nf = RetornaLinhaSQL(
        QStringLiteral("select nfnum, nfserie, nfparcod, pardes, nfvc from nf join par on parcod "
                       "= nfparcod where nf_num_cupom = :0 and nfempparcod = :1 limit 1"),
        VarArrayOf({numero, Sessao.CodigoEmpresa}));
    // The join with par is an inner one, so an invoice whose nfparcod has no row there also counts
    // as not found.
    if (!nf)
        return;
    edit_nfnum->SetText((*nf)[0].AsString());
    edit_nfserie->SetText((*nf)[1].AsString());
    // nfvc is the last column of the select, hence index 4 before indexes 2 and 3: the boxes are
    // filled in screen order.
    Edit_nfvc->SetText(FormatFloat(QStringLiteral("#,##0.00"), (*nf)[4].AsFloat()));
    edit_nfparcod->SetText((*nf)[2].AsString());
    Edit_pardes->SetText((*nf)[3].AsString());
}

void TFormCancelaCupomECF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

void TFormCancelaCupomECF::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    // Clearing the global pointer at the destroy event makes it null without waiting for the
    // object itself to be deleted.
    FormCancelaCupomECF = nullptr;
}

void TFormCancelaCupomECF::tbSairClick(QObject *)
{
    Close();
}

void TFormCancelaCupomECF::tbGerarClick(QObject *)
{
    // Blank is how CarregaCupom leaves this box when the printer fails, the coupon is not numeric
    // or no invoice matches; nothing is sent to the printer then.
    if (edit_nfnum->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Esse cupom não está associado a nenhuma nota fiscal"),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja cancelar esse cupom?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    try {
        FiscalPrinter &ecf = WorkstationFiscalPrinter();
        if (!TrataRetornoBematech(ChamadaBiblioteca(ecf, [&] { return ecf.CancelaCupom(); })))
            return;
        QString status;
        // Each status line brings its own line break in front, so an empty list leaves the text
        // empty and no message appears.
        for (const QString &linha : RetornaStatusImpressoraMFD(ecf))
            status += QStringLiteral("\r\n") + linha;
        if (!status.isEmpty())
            MostraMensagem(status, MENS_INFORMACAO);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}
