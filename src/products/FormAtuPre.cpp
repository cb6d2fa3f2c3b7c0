/*
 * Sets the three channel prices of tabelas_preco to the sale price wherever one of them differs.
 * FormShow looks for such a row and, when there is one, fills in the company's description; that
 * text is what enables the update button, so an empty text means there is nothing to do. The
 * update asks for confirmation, runs one statement in a transaction and empties the text again,
 * which disables the button until a later showing finds a difference.
 */
#include "products/FormAtuPre.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormAtuPre> FormAtuPre;

namespace {

// The check and the update share this condition, so the check finds just the rows the update would
// change. A sale price of 10 with channel prices 10, 9 and 10 matches; 10 throughout does not. In
// SQL a comparison with NULL is not true, so a missing price alone does not select a row.
const QString CondicaoPrecosDiferentes =
    QStringLiteral("where (tp_preco_venda <> tp_preco_venda_balcao) or (tp_preco_venda <> "
                   "tp_preco_venda_forca) or (tp_preco_venda <> tp_preco_venda_telem)");

} // namespace

TFormAtuPre::TFormAtuPre(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAtuPre"));
    SetCaption(QStringLiteral("Atualização de Preços"));
    SetBorderStyle(bsToolWindow);
    SetKeyPreview(true);
    resize(420, 200);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Atualização de preços"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbAtualizar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbAtualizar"), QStringLiteral("&Atualizar"),
                      QStringLiteral("Atualiza Valores de Venda (Força de Vendas e "
                                     "Telemarketing)"),
                      2);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    auto *raiz = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    raiz->addWidget(PanelCodigo);
    auto *linha = new QHBoxLayout;
    Label1 = new TLabel(QStringLiteral("Empresa"), Cliente());
    Label1->SetName(QStringLiteral("Label1"));
    EditEmpDes = CriaEditDescricao(Cliente(), QStringLiteral("EditEmpDes"));
    linha->addWidget(Label1);
    linha->addWidget(EditEmpDes, 1);
    raiz->addLayout(linha);
    raiz->addStretch(1);

    tbAtualizar->OnClick = {this, &TFormAtuPre::tbAtualizarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(55); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // The button follows each change of the description, whether filled by FormShow or emptied
    // after an update; the direct call below sets the state for the empty start.
    EditEmpDes->OnChange = {this, [this](QObject *) { AtualizaBotao(); }};
    AtualizaBotao();
}

TFormAtuPre::~TFormAtuPre() = default;

void TFormAtuPre::AtualizaBotao()
{
    tbAtualizar->SetEnabled(!EditEmpDes->Text().isEmpty());
}

void TFormAtuPre::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The company is named only when some channel price differs from the sale price.
    if (ExisteRegistroSQL(QStringLiteral("select tp_lp_codigo,tp_pro_codigo from tabelas_preco ") +
                              CondicaoPrecosDiferentes,
                          Variant()))
        EditEmpDes->SetText(RetornaValorSQL(QStringLiteral("select pardes from par where "
                                                           "parcod=:0"),
                                            Variant(Sessao.CodigoEmpresa))
                                .AsString());
    else
        EditEmpDes->SetText(QString());
    // Called directly as well, because setting a text equal to the present one may raise no change
    // event.
    AtualizaBotao();
}

void TFormAtuPre::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    switch (key) {
    case VK_ESCAPE:
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            Close();
        return;
    case VK_UP:
    case VK_DOWN:
        // The direction is taken from key, so key may be zeroed only afterwards.
        SelectNext(ActiveControl(), key == VK_DOWN);
        key = 0;
        return;
    case VK_F1:
        key = 0;
        AbreAjuda(55);
        return;
    default:
        TFormBase::FormKeyDown(sender, key, shift);
    }
}

void TFormAtuPre::tbAtualizarClick(QObject *)
{
    if (EditEmpDes->Text().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a empresa."), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente atualizar os preços dos produtos?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    MostraAguarde(2);
    // Both buttons go off before processEvents, which delivers waiting clicks: a second click
    // could otherwise start another update or close the form in the middle of this one.
    tbAtualizar->SetEnabled(false);
    tbSair->SetEnabled(false);
    QApplication::processEvents();
    try {
        // One transaction: a failure rolls the whole update back and the shared connection
        // stays usable.
        TEscopoTransacao transacao(this);
        // One statement handles all the rows: sale price 10 with channel prices 10, 9 and 8
        // becomes 10 in all three, and the sale price itself is not touched.
        ExecutaSQL(QStringLiteral("Update tabelas_preco set tp_preco_venda_balcao = "
                                  "tp_preco_venda,tp_preco_venda_forca = "
                                  "tp_preco_venda,tp_preco_venda_telem = tp_preco_venda ") +
                   CondicaoPrecosDiferentes);
        transacao.Confirmar();
    } catch (const Exception &e) {
        // The wait window is closed before the message is shown. The description is still filled,
        // so AtualizaBotao enables the button for another try.
        FechaAguarde();
        tbSair->SetEnabled(true);
        AtualizaBotao();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    FechaAguarde();
    MostraMensagem(QStringLiteral("Preços atualizados!"), MENS_INFORMACAO);
    tbSair->SetEnabled(true);
    PanelCodigo->SetCaption(QStringLiteral(" Código => 00000000 "));
    // Emptying the description disables the update button through OnChange.
    EditEmpDes->SetText(QString());
}
