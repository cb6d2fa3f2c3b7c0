/*
 * Builds the screen for one CEST row and saves it inside a transaction. The constructor describes
 * the register to MontaCadastro, then binds three edits to the source that ObtemDataSource hands
 * out. The save button leads to tbGravarClick, where the controller posts and applies the row; the
 * transaction is confirmed only when that returns without an exception.
 */
#include "fiscal/registers/FormCEST.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ControleTransacao.h"
#include "core/forms/ControleCRUD.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "fiscal/registers/DMCest.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

QPointer<TFormCEST> FormCEST;

TFormCEST::TFormCEST(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCEST"));
    SetCaption(QStringLiteral("Manutenção de CEST"));
    SetKeyPreview(true);
    resize(620, 240);

    TConfiguracaoCadastro c;
    c.Botoes = bcEdicao | bcListagem | bcSair;
    c.PainelCodigo = pcNenhum;
    c.CampoChave = QStringLiteral("cestnum");
    c.CampoDescricao = QStringLiteral("cestdes");
    c.ObjetoExclusao = QStringLiteral("a CEST");
    c.SQLBusca = QStringLiteral("select cestnum,cast(cestdes as varchar(50)) as Descricao from "
                                "cest where cestdes like :0 order by cestdes");
    c.CampoFocoBusca = QStringLiteral("cestitem");
    c.TituloListagem = QStringLiteral("CEST");
    c.SQLListagem =
        QStringLiteral("select cestnum,cast(cestdes as varchar(50)) from cest order by cestdes");
    MontaCadastro(*this, c);
    tbSair->setText(QStringLiteral("Sair"));
    // Assigned after MontaCadastro, so that a handler set there cannot take the place of this one
    // and the save runs within the transaction of tbGravarClick.
    tbGravar->OnClick = {this, &TFormCEST::tbGravarClick};

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    auto linha = [this, fonte, grade](int i, TLabel *&label, TDBEdit *&edit, const char *rotulo,
                                      const char *nome, const char *campo, int tamanho) {
        label = new TLabel(QString::fromUtf8(rotulo), Cliente());
        label->SetName(QStringLiteral("Label") + QLatin1String(nome));
        grade->addWidget(label, i, 0);
        edit = new TDBEdit(Cliente());
        edit->SetName(QStringLiteral("DBEdit") + QLatin1String(nome));
        edit->SetDataSource(fonte);
        edit->SetDataField(QLatin1String(campo));
        edit->SetMaxLength(tamanho);
        // Up to 20 characters the edit stays at the left, at most 9 pixels per character plus 20
        // wide: 155 for the number (15) and 110 for the item (10). The description, with 254,
        // fills the column.
        grade->addWidget(edit, i, 1, tamanho > 20 ? Qt::Alignment() : Qt::AlignLeft);
        if (tamanho <= 20)
            edit->setMaximumWidth(9 * tamanho + 20);
    };
    linha(0, LabelNumero, DBEditNumero, "Número", "Numero", "cestnum", 15);
    linha(1, LabelItem, DBEditItem, "Item", "Item", "cestitem", 10);
    linha(2, LabelDescricao, DBEditDescricao, "Descrição", "Descricao", "cestdes", 254);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(3, 1);

    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditNumero)->AceitarNumeros();
    TCompCtrl::Cria(DBEditItem)->AceitarNumeros();
}

TFormCEST::~TFormCEST() = default;

TDataSource *TFormCEST::ObtemDataSource()
{
    // Created on the first call, so it does not matter who asks for the source first. The form is
    // the module's parent and deletes it.
    if (!dmCest_)
        dmCest_ = new TDMCest(this);
    return dmCest_->DsCest;
}

void TFormCEST::tbGravarClick(QObject *)
{
    TEscopoTransacao transacao(this);
    try {
        // Posted and applied; a failure puts the row back in edit with what was typed.
        Controle()->Gravar();
        transacao.Confirmar();
    } catch (const EAbort &) {
        // An abort is caught ahead of the general case because it ends the save without a message.
        transacao.Cancelar();
    } catch (const Exception &e) {
        // Cancelled before the warning is shown, so the transaction is not held open while the
        // user reads it.
        transacao.Cancelar();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}
