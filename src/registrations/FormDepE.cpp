/*
 * Builds the maintenance screen for the rows of depe on a query and source that belong to DMComp,
 * not to the form. The constructor fills one TConfiguracaoCadastro, hands it to a new
 * TControladorCadastro, lays out the controls in MontaTela and finally joins the form to the
 * module's dataset with LigaDataModule. DMComp has to exist before any of this, because the
 * settings already read DsDepE through it; without it the constructor throws.
 */
#include "registrations/FormDepE.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "shell/DMComp.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormDepE> FormDepE;

namespace {

constexpr int AjudaDepartamentos = 25;

TQuery *Departamentos()
{
    return DMComp->QueryDepE;
}

TDataSource *FonteDepartamentos()
{
    return DMComp->DsDepE;
}

} // namespace

TFormDepE::TFormDepE(QWidget *parent) : TFormCadastroDMComp(parent)
{
    // The screen edits the main data module's datasets; the program creates that module
    // before any screen.
    if (!DMComp)
        throw Exception(QStringLiteral("Módulo de dados principal não criado."));

    setObjectName(QStringLiteral("FormDepE"));
    SetCaption(QStringLiteral("Manutenção de Departamentos de Empresas"));
    SetKeyPreview(true);
    resize(520, 200);

    // The module writes the rows; the screen hooks its toolbar and code panel onto the module's
    // events below.
    TConfiguracaoCadastro c;
    c.Fonte = FonteDepartamentos();
    c.Titulo = QStringLiteral("Departamentos da Empresa");
    c.DicaListagem = QStringLiteral("Listagem de Departamentos da Empresa");
    c.ContextoAjuda = AjudaDepartamentos;
    c.LigaEstado = false;
    c.LigaCodigo = false;
    c.Gravacao = gvAplicacao;
    c.CampoChave = QStringLiteral("depecod");
    c.CampoDescricao = QStringLiteral("depedes");
    c.ObjetoExclusao = QStringLiteral("o Departamento da Empresa");
    // A row returned by the query refuses the delete with the text beside it. For department 7, a
    // single sece row with secedepecod 7 is enough, so limit 1 stops the search there.
    c.VerificacoesExclusao = {
        {QStringLiteral("select secedepecod from sece where secedepecod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Departamento está sendo utilizado em Seções da "
                        "Empresa!")}};
    c.ExclusaoMostraFalha = false;
    c.SQLBusca =
        QStringLiteral("select depecod,depedes from depe where depedes like :0 order by depedes");
    c.CampoFocoBusca = QStringLiteral("depedes");
    c.LimitarBusca = false;
    c.TituloListagem = QStringLiteral("Departamentos de Empresas");
    c.SQLListagem = QStringLiteral("select depecod,depedes from depe order by depedes");
    new TControladorCadastro(this, c);

    MontaTela();

    // Assigning OnClick replaces the handler the button held. Focus goes to the description first,
    // and then the controller starts the new record.
    tbNovo->OnClick = {this, [this](QObject *) {
                           DBEditDesc->SetFocus();
                           Cadastro()->Novo();
                       }};

    LigaDataModule(Departamentos(), FonteDepartamentos());
}

// PanelCodigo is inherited and only gets its place here, so it must already exist when this runs.
// The closing stretch takes the spare height and keeps the rows at the top.
void TFormDepE::MontaTela()
{
    auto *coluna = new QVBoxLayout(Cliente());
    coluna->addWidget(PanelCodigo);

    auto *linha = new QHBoxLayout;
    LabelDesc = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelDesc->SetName(QStringLiteral("LabelDesc"));
    DBEditDesc = new TDBEdit(Cliente());
    DBEditDesc->SetName(QStringLiteral("DBEditDesc"));
    DBEditDesc->SetDataSource(FonteDepartamentos());
    DBEditDesc->SetDataField(QStringLiteral("depedes"));
    DBEditDesc->SetMaxLength(40);
    linha->addWidget(LabelDesc);
    linha->addWidget(DBEditDesc, 1);
    coluna->addLayout(linha);
    coluna->addStretch(1);

    TCompCtrl::Cria(DBEditDesc);
}
