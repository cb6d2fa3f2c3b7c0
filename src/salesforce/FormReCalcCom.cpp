/*
 * Asks for a start and an end date, sends them with the session's company code to a database
 * function and shows the code and text that come back. The constructor builds the controls and
 * ties the buttons to their handlers; FormShow then fills in the dates, and tbCalcularClick does
 * the work in a fixed order: check the period, ask for confirmation, call and commit inside a
 * transaction, then report. Both dates are read into locals once, so the values checked are the
 * values sent.
 */
#include "salesforce/FormReCalcCom.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormReCalcCom> FormReCalcCom;

TFormReCalcCom::TFormReCalcCom(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormReCalcCom"));
    SetCaption(QStringLiteral("Recalcular Comissões"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    resize(430, 330);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("RECALCULAR COMISSÃO [V14.08.26.01]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbCalcular = AdicionaBotao(ToolBar1, QStringLiteral("tbCalcular"), QStringLiteral("&Calcular"),
                               QStringLiteral("Recalcula as comissões do período"), 1);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    auto *raiz = new QVBoxLayout(Cliente());
    GroupBox1 = new TGroupBox(QStringLiteral("Período"), Cliente());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grade = new QGridLayout(GroupBox1);
    auto *rotuloInicio = new TLabel(QStringLiteral("Data Inicial"), GroupBox1);
    rotuloInicio->SetName(QStringLiteral("Label1"));
    auto *rotuloFim = new TLabel(QStringLiteral("Data Final"), GroupBox1);
    rotuloFim->SetName(QStringLiteral("Label2"));
    Dtinicio = new TDateTimePicker(GroupBox1);
    Dtinicio->setObjectName(QStringLiteral("Dtinicio"));
    Dtfim = new TDateTimePicker(GroupBox1);
    Dtfim->setObjectName(QStringLiteral("Dtfim"));
    grade->addWidget(rotuloInicio, 0, 0);
    grade->addWidget(rotuloFim, 0, 1);
    grade->addWidget(Dtinicio, 1, 0);
    grade->addWidget(Dtfim, 1, 1);
    raiz->addWidget(GroupBox1);

    GroupBox2 = new TGroupBox(QStringLiteral("Retorno"), Cliente());
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *caixa = new QVBoxLayout(GroupBox2);
    MemoRetorno = new TMemo(GroupBox2);
    MemoRetorno->setObjectName(QStringLiteral("MemoRetorno"));
    MemoRetorno->SetReadOnly(true);
    caixa->addWidget(MemoRetorno);
    raiz->addWidget(GroupBox2, 1);

    tbCalcular->OnClick = {this, &TFormReCalcCom::tbCalcularClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

TFormReCalcCom::~TFormReCalcCom() = default;

void TFormReCalcCom::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Both dates start on the same day, taken from DataHoraServidor, so confirming without
    // touching them recalculates a single day.
    const QDate hoje = DataHoraServidor().date();
    Dtinicio->SetDate(hoje);
    Dtfim->SetDate(hoje);
}

void TFormReCalcCom::tbCalcularClick(QObject *)
{
    const QDate inicio = Dtinicio->Date();
    const QDate fim = Dtfim->Date();
    // Equal dates pass as a one-day period: 10 to 10 May goes on, 10 to 9 May stops here.
    if (fim < inicio) {
        MostraMensagem(QStringLiteral("A data final não pode ser anterior à data inicial."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente recalcular o percentual de comissão para "
                                      "todos os pedidos e notas fiscais lançados neste período?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;

    MostraAguarde(2);
    MemoRetorno->Clear();
    // Lets the wait window and the emptied memo paint now, because the database call below holds
    // this thread until it answers.
    QApplication::processEvents();
    // Declared outside the try so the answer outlives the transaction's scope and can be read
    // after the commit.
    Variant retorno;
    try {
        TEscopoTransacao transacao(this);
        // The two selected columns come back as one array, codigo at 0 and mens at 1; the three
        // values fill :0 to :2 in order.
        retorno = RetornaValorSQL(
            QStringLiteral("select codigo,mens from "
                           "f_recalcular_comissao(:0,:1,:2)"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(inicio), Variant(fim)}));
        transacao.Confirmar();
    } catch (const Exception &e) {
        // The wait window is closed on this path too, before the message, and the return keeps the
        // unset answer from being read.
        FechaAguarde();
        MostraTextoExcecao(e);
        return;
    }
    FechaAguarde();
    const int codigo = retorno[0].AsInteger();
    const QString mensagem = retorno[1].AsString();
    if (codigo > 0) {
        MemoRetorno->SetText(mensagem);
        MostraMensagem(QStringLiteral("Comissão recalculada."), MENS_INFORMACAO);
    } else {
        // With codigo 0 and no text, the memo gets the fallback and the warning repeats it, so the
        // user doesn't see a blank message.
        MemoRetorno->SetText(mensagem.isEmpty() ? QStringLiteral("Erro - Sem mensagem de retorno")
                                                : mensagem);
        MostraMensagem(MemoRetorno->Text(), MENS_ADVERTENCIA);
    }
}
