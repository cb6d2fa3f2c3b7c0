#include "registrations/FormCadastroVenda.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/Listagem.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

TFormCadastroVenda::TFormCadastroVenda(const TConfiguracao &configuracao, TQuery *query,
                                       TDataSource *fonte, QWidget *parent)
    : TFormBase(parent), configuracao_(configuracao), query_(query), fonte_(fonte)
{
    setObjectName(configuracao_.Nome);
    SetCaption(configuracao_.Caption);
    SetKeyPreview(true);
    resize(520, 200);

    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                               configuracao_.HintListagem, 7);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelCodigo = CriaPainelTitulo(this, QString(), QStringLiteral("PanelCodigo"));
    AdicionaBarraTopo(PanelCodigo);

    QWidget *p = Cliente();
    grade_ = new QGridLayout(p);
    Label1 = new TLabel(configuracao_.Rotulo, p);
    Label1->SetName(QStringLiteral("Label1"));
    grade_->addWidget(Label1, 0, 0);
    DBEdit1 = new TDBEdit(p);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(fonte_);
    DBEdit1->SetDataField(configuracao_.Campo);
    grade_->addWidget(DBEdit1, 0, 1);
    grade_->setColumnStretch(1, 1);
    grade_->setRowStretch(3, 1);

    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };

    LigaBotoesEdicao(this);
    tbListagem->OnClick = [this](QObject *s) { tbListagemClick(s); };
    LigaBotoesSaida(this);
}

TFormCadastroVenda::~TFormCadastroVenda() = default;

void TFormCadastroVenda::FormCreate(QObject *sender)
{
    CriaTelaCadastro(this, sender, incluir_, alterar_, excluir_);
}

void TFormCadastroVenda::FormShow(QObject *sender)
{
    MostraTelaCadastro(this, sender, fonte_);
}

void TFormCadastroVenda::FormClose(QObject *sender, TCloseAction &action)
{
    FechaTelaCadastro(this, sender, action, query_);
}

void TFormCadastroVenda::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(this, sender, key, shift, fonte_, configuracao_.ContextoAjuda);
}

void TFormCadastroVenda::tbNovoClick(QObject *)
{
    query_->Insert();
}

void TFormCadastroVenda::tbAlterarClick(QObject *)
{
    query_->Edit();
}

void TFormCadastroVenda::tbGravarClick(QObject *)
{
    GravaRegistroTela(query_);
}

bool TFormCadastroVenda::ExclusaoRejeitada(const QString &sql, const QString &mensagem)
{
    if (!ExisteRegistroSQL(sql, query_->Fields(0).Value()))
        return false;
    MostraMensagem(mensagem, MENS_INFORMACAO);
    return true;
}

void TFormCadastroVenda::ExcluiConfirmando(const QString &descricao, const QString &oQue)
{
    ExcluiComConfirmacao(fonte_, descricao, oQue);
}

void TFormCadastroVenda::tbListagemClick(QObject *)
{
    VisualizaListagem(fonte_, configuracao_.TituloListagem, configuracao_.SQLListagem);
}

void TFormCadastroVenda::tbBuscarClick(QObject *)
{
    PesquisaRegistro(configuracao_.SQLBusca, fonte_, query_->FindField(configuracao_.CampoBusca),
                     true);
}

void TFormCadastroVenda::tbAjudaClick(QObject *)
{
    AbreAjuda(configuracao_.ContextoAjuda);
}

void TFormCadastroVenda::tbSairClick(QObject *)
{
    Close();
}
