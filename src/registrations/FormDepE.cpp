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

TFormDepE::TFormDepE(QWidget *parent) : TFormBase(parent)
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

    tbNovo->OnClick = {this, [this](QObject *) {
                           DBEditDesc->SetFocus();
                           Cadastro()->Novo();
                       }};

    LigaDataModule();
}

TFormDepE::~TFormDepE()
{
    DesligaDataModule();
}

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

void TFormDepE::LigaDataModule()
{
    TQuery *query = Departamentos();
    TDataSource *fonte = FonteDepartamentos();
    stateChangeModulo_ = fonte->OnStateChange;
    afterScrollModulo_ = query->AfterScroll;
    afterCancelModulo_ = query->AfterCancel;
    afterDeleteModulo_ = query->AfterDelete;

    fonte->OnStateChange = {this, [this](QObject *s) {
                                if (stateChangeModulo_)
                                    stateChangeModulo_(s);
                                Cadastro()->AtualizaToolbar();
                            }};
    query->AfterScroll = {this, [this](TDataSet &d) {
                              if (afterScrollModulo_)
                                  afterScrollModulo_(d);
                              QueryDepEAfterScroll(d);
                          }};
    query->AfterCancel = {this, [this](TDataSet &d) {
                              if (afterCancelModulo_)
                                  afterCancelModulo_(d);
                              QueryDepEAfterCancel(d);
                          }};
    query->AfterDelete = {this, [this](TDataSet &d) { QueryDepEAfterDelete(d); }};
    ligado_ = true;
}

void TFormDepE::DesligaDataModule()
{
    if (!ligado_ || !DMComp)
        return;
    ligado_ = false;
    FonteDepartamentos()->OnStateChange = stateChangeModulo_;
    Departamentos()->AfterScroll = afterScrollModulo_;
    Departamentos()->AfterCancel = afterCancelModulo_;
    Departamentos()->AfterDelete = afterDeleteModulo_;
}

void TFormDepE::QueryDepEAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
}

void TFormDepE::QueryDepEAfterCancel(TDataSet &dataSet)
{
    if (Cadastro()->GravacaoFalhou()) {
        Cadastro()->AposCancelar(dataSet);
        if (!dataSet.IsEmpty())
            MostraCodigoPainel(this, &dataSet);
    }
    Cadastro()->AtualizaToolbar();
}

void TFormDepE::QueryDepEAfterDelete(TDataSet &dataSet)
{
    try {
        if (afterDeleteModulo_)
            afterDeleteModulo_(dataSet);
    } catch (...) {
        // The database kept the department: so does the screen.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        Cadastro()->AtualizaToolbar();
        throw;
    }
    Cadastro()->AtualizaToolbar();
}
