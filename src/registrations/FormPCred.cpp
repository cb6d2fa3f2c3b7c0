#include "registrations/FormPCred.h"

#include "core/controls/CompCtrl.h"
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
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"

#include <QGridLayout>

QPointer<TFormPCred> FormPCred;

TFormPCred::TFormPCred(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPCred"));
    SetCaption(QStringLiteral("Manutenção de Proteções ao Crédito"));
    SetKeyPreview(true);
    resize(520, 240);

    TDMVen *dm = ObtemDMVen();

    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listar"),
                               QStringLiteral("Listagem de Proteções ao Crédito"), 7);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelCodigo = CriaPainelTitulo(this, QString(), QStringLiteral("PanelCodigo"));
    AdicionaBarraTopo(PanelCodigo);

    QWidget *p = Cliente();
    auto *grade = new QGridLayout(p);
    LabelDes = new TLabel(QStringLiteral("Descrição"), p);
    LabelDes->SetName(QStringLiteral("LabelDes"));
    grade->addWidget(LabelDes, 0, 0);
    DBEdit1 = new TDBEdit(p);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataSource(dm->DsPCred);
    DBEdit1->SetDataField(QStringLiteral("pcreddes"));
    grade->addWidget(DBEdit1, 0, 1);
    DBRadioGroupOrg = new TDBRadioGroup(p);
    DBRadioGroupOrg->SetName(QStringLiteral("DBRadioGroupOrg"));
    DBRadioGroupOrg->SetCaption(QStringLiteral("Órgão"));
    DBRadioGroupOrg->Items().Add(QStringLiteral("Govern."));
    DBRadioGroupOrg->Items().Add(QStringLiteral("Privado"));
    DBRadioGroupOrg->Values().Add(QStringLiteral("GO"));
    DBRadioGroupOrg->Values().Add(QStringLiteral("PR"));
    DBRadioGroupOrg->SetColumns(2);
    DBRadioGroupOrg->SetDataSource(dm->DsPCred);
    DBRadioGroupOrg->SetDataField(QStringLiteral("pcredorg"));
    grade->addWidget(DBRadioGroupOrg, 1, 1, Qt::AlignLeft);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);

    DBEdit1->OnEnter = [](QObject *s) { DestacaControle(s); };
    DBEdit1->OnExit = [](QObject *s) { RestauraCorControle(s); };

    tbNovo->OnClick = [this](QObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](QObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](QObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](QObject *s) { ToolButton1Click(s); };
    tbListagem->OnClick = [this](QObject *s) { tbListagemClick(s); };
    LigaBotoesSaida(this);
}

TFormPCred::~TFormPCred() = default;

void TFormPCred::FormCreate(QObject *sender)
{
    CriaTelaCadastro(this, sender, incluir_, alterar_, excluir_);
}

void TFormPCred::FormShow(QObject *sender)
{
    MostraTelaCadastro(this, sender, DMVen->DsPCred);
}

void TFormPCred::FormClose(QObject *sender, TCloseAction &action)
{
    FechaTelaCadastro(this, sender, action, DMVen ? DMVen->QueryPCred : nullptr);
}

void TFormPCred::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(this, sender, key, shift, DMVen->DsPCred, 51);
}

void TFormPCred::tbNovoClick(QObject *)
{
    DMVen->QueryPCred->Insert();
}

void TFormPCred::tbAlterarClick(QObject *)
{
    DMVen->QueryPCred->Edit();
}

void TFormPCred::tbGravarClick(QObject *)
{
    GravaRegistroTela(DMVen->QueryPCred);
}

void TFormPCred::tbExcluirClick(QObject *)
{
    // Credit-protection bodies are not deleted from this screen.
}

void TFormPCred::tbListagemClick(QObject *)
{
    VisualizaListagem(DMVen->DsPCred, QStringLiteral("Proteção ao Crédito"),
                      QStringLiteral("select pcredcod,pcreddes from pcred order by pcreddes"));
}

void TFormPCred::ToolButton1Click(QObject *)
{
    PesquisaRegistro(
        QStringLiteral("select pcredcod,pcreddes from pcred where pcreddes like :0 order by "
                       "pcreddes"),
        DMVen->DsPCred, DMVen->QueryPCred->FindField(QStringLiteral("pcreddes")), true);
}

void TFormPCred::tbAjudaClick(QObject *)
{
    AbreAjuda(51);
}

void TFormPCred::tbSairClick(QObject *)
{
    Close();
}
