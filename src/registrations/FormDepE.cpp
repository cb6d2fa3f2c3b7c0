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

    MontaTela();

    LigaBotoesEdicao(this);
    tbListagem->OnClick = [this](QObject *s) { tbListagemClick(s); };
    LigaBotoesSaida(this);

    LigaDataModule();
}

TFormDepE::~TFormDepE()
{
    DesligaDataModule();
}

void TFormDepE::MontaTela()
{
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("Departamentos da Empresa"));
    AdicionaBarraTopo(PanelTitulo);

    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                               QStringLiteral("Listagem de Departamentos da Empresa"), 7);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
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

    fonte->OnStateChange = [this](QObject *s) {
        if (stateChangeModulo_)
            stateChangeModulo_(s);
        AtualizaBotoes();
    };
    query->AfterScroll = [this](TDataSet &d) {
        if (afterScrollModulo_)
            afterScrollModulo_(d);
        QueryDepEAfterScroll(d);
    };
    query->AfterCancel = [this](TDataSet &d) {
        if (afterCancelModulo_)
            afterCancelModulo_(d);
        QueryDepEAfterCancel(d);
    };
    query->AfterDelete = [this](TDataSet &d) { QueryDepEAfterDelete(d); };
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

void TFormDepE::FormCreate(QObject *sender)
{
    CriaTelaCadastro(this, sender, incluir_, alterar_, excluir_);
}

void TFormDepE::FormShow(QObject *sender)
{
    MostraTelaCadastro(this, sender, FonteDepartamentos());
    AtualizaBotoes();
}

void TFormDepE::FormClose(QObject *sender, TCloseAction &action)
{
    FechaTelaCadastro(this, sender, action, Departamentos());
}

void TFormDepE::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc and F1 are the screen's own (give-up question while editing, help 25).
    TrataTeclasCadastro(this, sender, key, shift, FonteDepartamentos(), AjudaDepartamentos);
}

void TFormDepE::AtualizaBotoes()
{
    AtualizaBotoesToolbarPermissoes(FonteDepartamentos(), this, incluir_, excluir_, alterar_);
}

void TFormDepE::QueryDepEAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
}

void TFormDepE::QueryDepEAfterCancel(TDataSet &dataSet)
{
    if (gravacaoFalhou_) {
        gravacaoFalhou_ = false;
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        if (!dataSet.IsEmpty())
            MostraCodigoPainel(this, &dataSet);
    }
    AtualizaBotoes();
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
        AtualizaBotoes();
        throw;
    }
    AtualizaBotoes();
}

void TFormDepE::tbNovoClick(QObject *)
{
    DBEditDesc->SetFocus();
    Departamentos()->Insert();
}

void TFormDepE::tbAlterarClick(QObject *)
{
    Departamentos()->Edit();
}

void TFormDepE::tbGravarClick(QObject *)
{
    PostaVoltandoAEditar(Departamentos(), &gravacaoFalhou_);
    gravacaoFalhou_ = false;
}

void TFormDepE::tbExcluirClick(QObject *)
{
    TQuery *query = Departamentos();
    if (ExisteRegistroSQL(QStringLiteral("select secedepecod from sece where secedepecod= :0 "
                                         "limit 1"),
                          query->FieldByName(QStringLiteral("depecod")).Value())) {
        MostraMensagem(QStringLiteral("Exclusão Rejeitada. Departamento está sendo utilizado em "
                                      "Seções da Empresa!"),
                       MENS_INFORMACAO);
        return;
    }
    ConfirmaExcluiRegistro(FonteDepartamentos(),
                           query->FieldByName(QStringLiteral("depedes")).AsString(),
                           QStringLiteral("o Departamento da Empresa"));
}

void TFormDepE::tbListagemClick(QObject *)
{
    VisualizaListagem(FonteDepartamentos(), QStringLiteral("Departamentos de Empresas"),
                      QStringLiteral("select depecod,depedes from depe order by depedes"));
}

void TFormDepE::tbBuscarClick(QObject *)
{
    TQuery *query = Departamentos();
    PesquisaRegistro(
        QStringLiteral("select depecod,depedes from depe where depedes like :0 order by depedes"),
        FonteDepartamentos(), query->FindField(QStringLiteral("depedes")), false);
}

void TFormDepE::tbAjudaClick(QObject *)
{
    AbreAjuda(AjudaDepartamentos);
}

void TFormDepE::tbSairClick(QObject *)
{
    Close();
}
