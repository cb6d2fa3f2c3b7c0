#include "registrations/FormCBO.h"

#include "core/CompCtrl.h"
#include "core/ControleCRUD.h"
#include "core/FormMens.h"
#include "core/ImagensBotoes.h"
#include "core/Listagem.h"
#include "core/Listagens.h"
#include "core/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMCBO.h"

#include <QGridLayout>

QPointer<TFormCBO> FormCBO;

TFormCBO::TFormCBO(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormCBO"));
    SetCaption(QStringLiteral("Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações"));
    SetKeyPreview(true);
    resize(560, 220);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("Código Brasileiro de Ocupações"));
    PanelTitulo->setMinimumHeight(28);
    QFont fonteTitulo = PanelTitulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(12);
    PanelTitulo->setFont(fonteTitulo);
    AdicionaBarraTopo(PanelTitulo);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetFlat(true);
    ToolBar1->SetImages(ImagensBotoes());
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(48);
    ToolBar1->SetButtonHeight(36);
    QFont fonteBotoes = ToolBar1->font();
    fonteBotoes.setPixelSize(10);
    ToolBar1->setFont(fonteBotoes);
    auto botao = [this](const char *nome, const QString &caption, const QString &hint, int imagem) {
        TToolButton *b = ToolBar1->AddButton(QLatin1String(nome), caption, imagem);
        b->SetHint(hint);
        return b;
    };
    tbNovo = botao("tbNovo", QStringLiteral("&Novo"), QStringLiteral("Insere novo registro"), 0);
    tbAlterar = botao("tbAlterar", QStringLiteral("&Alterar"),
                      QStringLiteral("Altera dados do registro"), 5);
    tbGravar =
        botao("tbGravar", QStringLiteral("&Gravar"), QStringLiteral("Grava as alterações"), 1);
    tbExcluir =
        botao("tbExcluir", QStringLiteral("&Excluir"), QStringLiteral("Exclui registro"), 6);
    ToolBar1->AddSeparator();
    tbBuscar = botao("tbBuscar", QStringLiteral("&Buscar"), QStringLiteral("Busca registro"), 4);
    ToolBar1->AddSeparator();
    tbListagem = botao("tbListagem", QStringLiteral("&Listar"),
                       QStringLiteral("Listagem de Códigos Brasileiros de Ocupações"), 7);
    ToolBar1->AddSeparator();
    tbAjuda = botao("tbAjuda", QStringLiteral("A&juda"), QStringLiteral("Conteúdo de Ajudas"), 2);
    ToolBar1->AddSeparator();
    tbSair = botao("tbSair", QStringLiteral("&Sair"), QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);

    TDataSource *fonte = ObtemDataSource();
    auto *grade = new QGridLayout(Cliente());
    LabelCBOCod = new TLabel(QStringLiteral("C.B.O."), Cliente());
    LabelCBOCod->SetName(QStringLiteral("LabelCBOCod"));
    grade->addWidget(LabelCBOCod, 0, 0);
    DBEditCBOCod = new TDBEdit(Cliente());
    DBEditCBOCod->SetName(QStringLiteral("DBEditCBOCod"));
    DBEditCBOCod->SetDataSource(fonte);
    DBEditCBOCod->SetDataField(QStringLiteral("cbocod"));
    DBEditCBOCod->SetMaxLength(6);
    DBEditCBOCod->setMaximumWidth(80);
    grade->addWidget(DBEditCBOCod, 0, 1, Qt::AlignLeft);
    LabelCBODes = new TLabel(QStringLiteral("Descrição"), Cliente());
    LabelCBODes->SetName(QStringLiteral("LabelCBODes"));
    grade->addWidget(LabelCBODes, 1, 0);
    DBEditCBODes = new TDBEdit(Cliente());
    DBEditCBODes->SetName(QStringLiteral("DBEditCBODes"));
    DBEditCBODes->SetDataSource(fonte);
    DBEditCBODes->SetDataField(QStringLiteral("cbodes"));
    DBEditCBODes->SetMaxLength(200);
    grade->addWidget(DBEditCBODes, 1, 1);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);
    TCompCtrl::Cria(DBEditCBOCod)->AceitarNumeros();
    TCompCtrl::Cria(DBEditCBODes);

    tbNovo->OnClick = [this](QObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](QObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](QObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](QObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](QObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](QObject *s) { tbAjudaClick(s); };
    tbSair->OnClick = [this](QObject *s) { tbSairClick(s); };
}

TFormCBO::~TFormCBO() = default;

TDataSource *TFormCBO::ObtemDataSource()
{
    if (!dmCBO_)
        dmCBO_ = new TDMCBO(this);
    return dmCBO_->DsCBO;
}

void TFormCBO::tbNovoClick(QObject *)
{
    Controle()->Incluir();
}

void TFormCBO::tbAlterarClick(QObject *)
{
    Controle()->Alterar();
}

void TFormCBO::tbGravarClick(QObject *)
{
    try {
        Controle()->Gravar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormCBO::tbExcluirClick(QObject *)
{
    ExcluiComConfirmacao(dmCBO_->DsCBO, dmCBO_->QCBO->FieldByName(QStringLiteral("cbodes")).AsString(),
                         QStringLiteral("o C.B.O."));
}

void TFormCBO::tbBuscarClick(QObject *)
{
    PesquisaRegistro(
        QStringLiteral("select cbocod,cbodes from cbo where cbodes like :0 order by cbodes"),
        dmCBO_->DsCBO, dmCBO_->QCBO->FindField(QStringLiteral("cbocod")), true);
}

void TFormCBO::tbListagemClick(QObject *)
{
    VisualizaListagem(dmCBO_->DsCBO, QStringLiteral("Códigos Brasileiros de Ocupações"),
                      QStringLiteral("select cbocod,cbodes from cbo order by cbodes"));
}
