/*
 * Maintains the program's users: the login row, the screens and actions a user may use and the
 * companies he may enter. QueryUsu holds one user in a cached query, and QueryUsuAfterScroll
 * refills the employee boxes, the rights tree and the two marked grids from that row. The toolbar
 * moves QueryUsu between browse, insert and edit, and AtualizaControles opens or closes the
 * controls by that state. GravaUsuario posts to the cache, writes row, marks, password and tree in
 * one transaction, then reloads the user. Screen rights are keyed by login, action rights and
 * companies by employee code.
 */
#include "shell/FormUsr.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/ImagensBotoes.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "shell/ArvorePrivilegios.h"
#include "shell/FormUsrCopiarPermissoes.h"
#include "shell/Login.h"
#include "shell/MenuArvore.h"
#include "shell/TelasRecentes.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

QPointer<TFormUsr> FormUsr;

namespace {

// The letter that stands for a granted row. QueryAcao and QueryEmp select it or a blank into their
// marcado column, and the title of the actions' first column uses it too.
const QString Marca = QStringLiteral("X");

// Trims before comparing, so padding does not matter: 'X' and 'X ' count as marked, a blank or an
// empty value does not.
bool Marcado(const TField &campo)
{
    return campo.AsString().trimmed() == Marca;
}

// The employee boxes of a login: name, job function and section.
const char *const SQLDescricoesFuncionario =
    "Select (select pardes from par,fun where (parcod=funparcod) and (parcod=usufunparcod)) as "
    "fundes,(select funcdes from fun,func where funparcod = usufunparcod and "
    "funfunccod=funccod) as funcdes,(select secedes from fun,sece where funparcod = "
    "usufunparcod and funsececod=sececod and funsecedepecod=secedepecod) as secedes From usu "
    "where usulogin = :0";

} // namespace

// The steps depend on their order. The queries and data sources come first because MontaTela binds
// controls to them, and the handlers come last because they use the buttons, boxes and tree that
// MontaTela creates. The dataset handlers in particular reach AtualizaControles, which touches
// controls on several pages.
TFormUsr::TFormUsr(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormUsr"));
    SetCaption(QStringLiteral("Manutenção de Usuários"));
    // With key preview on, the form's key handlers run before the focused control's, which is why
    // FormKeyPress has to step aside for the password boxes, the login and the tree.
    SetKeyPreview(true);
    resize(760, 560);

    QueryUsu = new TQuery(&dbvux(), this);
    QueryUsu->setObjectName(QStringLiteral("QueryUsu"));
    // Selects by key, so the set holds a single user. Showing another one means binding a new
    // usuid and reopening, as CarregaUsuario does.
    QueryUsu->SQL().SetText(QStringLiteral("select * from usu where usuid = :0"));
    QueryUsu->AddField(QStringLiteral("usuid"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryUsu->AddField(QStringLiteral("usulogin"), ftString, 15)
        .SetDisplayLabel(QStringLiteral("Login"))
        .SetRequired(true);
    // Read-only because the password digest is not edited as a field. GravaUsuario writes a new
    // one with its own update statement, and only when something was typed in the password box.
    QueryUsu->AddField(QStringLiteral("ususenha"), ftMemo).SetReadOnly(true);
    QueryUsu->AddField(QStringLiteral("usufunparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Funcionário"))
        .SetRequired(true);
    QueryUsu->AddField(QStringLiteral("usu_ger_cli"), ftString, 1);
    QueryUsu->AddField(QStringLiteral("usu_pv_esp_sta"), ftString, 1);
    LimitaPercentualDesconto(QueryUsu->AddField(QStringLiteral("usu_ren_ef_desc"), ftFloat)
                                 .SetDisplayLabel(QStringLiteral("Desconto (%)")));
    QueryUsu->AddField(QStringLiteral("usu_ren_ef_juros"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Juros(%)"));
    QueryUsu->AddField(QStringLiteral("usu_usa_sala_diretor"), ftString, 1);
    QueryUsu->AddField(QStringLiteral("usu_perfil"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Perfil"));
    QueryUsu->AddField(QStringLiteral("usu_desconto"), ftFloat);
    // Post and Delete change just the cache. GravaUsuario and QueryUsuAfterDelete send the changes
    // with ApplyUpdates inside a transaction, and call CommitUpdates only after it is confirmed,
    // so a failure still finds the changes pending.
    QueryUsu->SetCachedUpdates(true);
    UsUsu = new TUpdateSQL(this);
    UsUsu->setObjectName(QStringLiteral("UsUsu"));
    // Taken alone, this statement writes no column but the key, and no insert statement is set
    // here. QueryUsuBeforePost calls MontaSQLGravacao for table usu and key usuid before a row is
    // posted.
    UsUsu->ModifySQL().SetText(
        QStringLiteral("update usu set usuid = :usuid where usuid = :OLD_usuid"));
    UsUsu->DeleteSQL().SetText(QStringLiteral("delete from usu where usuid = :OLD_usuid"));
    QueryUsu->SetUpdateObject(UsUsu);
    DsUsu = new TDataSource(this);
    DsUsu->setObjectName(QStringLiteral("DsUsu"));
    // Typing in a bound box does not start an edit by itself; the user goes through tbAlterar or
    // tbNovo, so the tree, the grids and the password boxes open together with the fields.
    DsUsu->SetAutoEdit(false);
    DsUsu->SetDataSet(QueryUsu);

    QueryAcao = new TQuery(&dbvux(), this);
    QueryAcao->setObjectName(QStringLiteral("QueryAcao"));
    // Lists the whole of privacao and computes the mark of each action for the employee code in
    // :0. A right is stored under the action's text, not a code, and both sides are trimmed so
    // that padding cannot hide a match.
    QueryAcao->SQL().SetText(QStringLiteral(
        "select case when exists (select 1 from privesp where privespusucod = :0 and "
        "trim(privespacao) = trim(privacaodes)) then 'X' else ' ' end as marcado, "
        "privacaodes, privacaodefinicao from privacao order by privacaodes"));
    QueryAcao->AddField(QStringLiteral("marcado"), ftString, 1)
        .SetDisplayLabel(QStringLiteral(" "));
    QueryAcao->AddField(QStringLiteral("privacaodes"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Ação"));
    QueryAcao->AddField(QStringLiteral("privacaodefinicao"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Definição"));
    // The marks are edited in the cache and have no update object. GravaUsuario walks the rows and
    // writes privesp itself; UpdatesPending tells it whether a mark was touched.
    QueryAcao->SetCachedUpdates(true);
    DsAcao = new TDataSource(this);
    DsAcao->setObjectName(QStringLiteral("DsAcao"));
    DsAcao->SetDataSet(QueryAcao);

    QueryEmp = new TQuery(&dbvux(), this);
    QueryEmp->setObjectName(QStringLiteral("QueryEmp"));
    // Same scheme as QueryAcao, for the companies: each row of emp with an 'X' when usuemp ties it
    // to the employee code in :0. The mark is a computed column, so it too is saved by
    // GravaUsuario row by row.
    QueryEmp->SQL().SetText(QStringLiteral(
        "select case when exists (select 1 from usuemp where usuempfunparcod = :0 and "
        "usuempempparcod = parcod) then 'X' else ' ' end as marcado, parcod, pardes, parfan "
        "from emp join par on parcod = empparcod order by pardes, parfan"));
    QueryEmp->AddField(QStringLiteral("marcado"), ftString, 1).SetDisplayLabel(QStringLiteral(" "));
    QueryEmp->AddField(QStringLiteral("parcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryEmp->AddField(QStringLiteral("pardes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Razão Social"));
    QueryEmp->AddField(QStringLiteral("parfan"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Fantasia"));
    QueryEmp->SetCachedUpdates(true);
    DsEmp = new TDataSource(this);
    DsEmp->setObjectName(QStringLiteral("DsEmp"));
    DsEmp->SetDataSet(QueryEmp);

    listaMenus_ = new TListaMenus(this);
    listaMenus_->setObjectName(QStringLiteral("ListaMenus"));

    MontaTela();

    tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbExcluir->OnClick = {this, [this](QObject *s) { tbExcluirClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbDuplicar->OnClick = {this, [this](QObject *s) { tbDuplicarClick(s); }};
    tbCopiar->OnClick = {this, [this](QObject *s) { tbCopiarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};
    LabelLimparHist->OnClick = {this, [this](QObject *s) { LabelLimparHistClick(s); }};
    ImageLimparHist->OnClick = {this, [this](QObject *s) { LabelLimparHistClick(s); }};
    LabelExibirHist->OnClick = {this, [this](QObject *s) { LabelExibirHistClick(s); }};
    TreeView1->OnChange = {this, [this](QObject *s, TTreeNode *no) { TreeView1Change(s, no); }};
    TreeView1->OnDblClick = {this, [this](QObject *) { AlternaMarcaNo(TreeView1->Selected()); }};
    // Space toggles the selected node's mark like a double click does. The key is cleared first so
    // the tree does not also act on it.
    TreeView1->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 if (key == u' ') {
                                     key = QChar();
                                     AlternaMarcaNo(TreeView1->Selected());
                                 }
                             }};
    CheckListPriv->OnClick = {this, [this](QObject *s) { CheckListPrivClick(s); }};
    DBGridAcao->OnDblClick = {this, [this](QObject *s) { DBGridAcaoDblClick(s); }};
    DBGridAcao->OnTitleClick = {this, [this](TColumn *c) { DBGridAcaoTitleClick(c); }};
    // MontaTela creates this box through the read-only path, which sets no exit handler, so the
    // colour reset is done here together with the comparison of the two passwords.
    EditConfSenha->OnExit = {this, [this](QObject *s) {
                                 RestauraCorControle(s);
                                 EditConfSenhaExit(s);
                             }};

    DsUsu->OnStateChange = {this, [this](QObject *s) { DsUsuStateChange(s); }};
    QueryUsu->AfterScroll = {this, [this](TDataSet &d) { QueryUsuAfterScroll(d); }};
    QueryUsu->AfterCancel = {this, [this](TDataSet &d) { QueryUsuAfterCancel(d); }};
    QueryUsu->OnNewRecord = {this, [this](TDataSet &d) { QueryUsuNewRecord(d); }};
    QueryUsu->BeforePost = {this, [this](TDataSet &d) { QueryUsuBeforePost(d); }};
    QueryUsu->BeforeDelete = {this, [this](TDataSet &d) { QueryUsuBeforeDelete(d); }};
    QueryUsu->AfterDelete = {this, [this](TDataSet &d) { QueryUsuAfterDelete(d); }};
}

TFormUsr::~TFormUsr() = default;

// Builds the toolbar and the four pages. The data sources and listaMenus_ must already exist,
// since the bound controls and the tree receive them here. Apart from the focus colour handlers of
// the edit boxes, the events are connected afterwards by the constructor.
void TFormUsr::MontaTela()
{
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("Manutenção de Usuários"));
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
    ToolBar1->SetButtonWidth(52);
    ToolBar1->SetButtonHeight(36);
    QFont fonteBotoes = ToolBar1->font();
    fonteBotoes.setPixelSize(10);
    ToolBar1->setFont(fonteBotoes);
    auto botao = [this](const char *nome, const QString &caption, const QString &hint, int imagem) {
        TToolButton *b = ToolBar1->AddButton(QLatin1String(nome), caption, imagem);
        b->SetHint(hint);
        return b;
    };
    tbNovo = botao("tbNovo", QStringLiteral("&Novo"), QStringLiteral("Insere novo usuário"), 0);
    tbAlterar = botao("tbAlterar", QStringLiteral("&Alterar"),
                      QStringLiteral("Altera dados do usuário"), 5);
    tbGravar =
        botao("tbGravar", QStringLiteral("&Gravar"), QStringLiteral("Grava as alterações"), 1);
    tbExcluir =
        botao("tbExcluir", QStringLiteral("&Excluir"), QStringLiteral("Exclui o usuário"), 6);
    ToolBar1->AddSeparator();
    tbBuscar = botao("tbBuscar", QStringLiteral("&Buscar"), QStringLiteral("Busca usuário"), 4);
    ToolBar1->AddSeparator();
    tbDuplicar = botao("tbDuplicar", QStringLiteral("Duplicar"),
                       QStringLiteral("Novo usuário com as permissões deste"), 12);
    tbCopiar = botao("tbCopiar", QStringLiteral("Copiar"),
                     QStringLiteral("Copia as permissões de outro usuário"), 12);
    ToolBar1->AddSeparator();
    tbSair = botao("tbSair", QStringLiteral("&Sair"), QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);

    auto *layoutCliente = new QVBoxLayout(Cliente());
    layoutCliente->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layoutCliente->addWidget(PageControl1);
    TabUsuario = PageControl1->AddPage(QStringLiteral("Usuário"));
    TabUsuario->SetName(QStringLiteral("TabUsuario"));
    TabPermissoes = PageControl1->AddPage(QStringLiteral("Permissões de Telas"));
    TabPermissoes->SetName(QStringLiteral("TabPermissoes"));
    TabAcoes = PageControl1->AddPage(QStringLiteral("Permissões de Ações"));
    TabAcoes->SetName(QStringLiteral("TabAcoes"));
    TabEmpresas = PageControl1->AddPage(QStringLiteral("Empresas"));
    TabEmpresas->SetName(QStringLiteral("TabEmpresas"));

    // Page of the user's data.
    auto *grade = new QGridLayout(TabUsuario);
    auto rotulo = [this](const char *nome, const QString &texto) {
        auto *l = new TLabel(texto, TabUsuario);
        l->SetName(QString::fromLatin1(nome));
        return l;
    };
    // Makes a box bound to a field of QueryUsu that is highlighted while it has the focus.
    auto dbedit = [this](const char *nome, const char *campo) {
        auto *e = new TDBEdit(TabUsuario);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(DsUsu);
        e->SetDataField(QString::fromLatin1(campo));
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        return e;
    };
    // Read-only boxes are meant for display: they are skipped by Tab, painted in the button colour
    // and get no focus highlight. Editable ones get the highlight instead.
    auto edit = [this](const char *nome, bool somenteLeitura) {
        auto *e = new TEdit(TabUsuario);
        e->SetName(QString::fromLatin1(nome));
        e->SetReadOnly(somenteLeitura);
        if (somenteLeitura) {
            e->SetTabStop(false);
            e->SetColor(clBtnFace);
        } else {
            e->OnEnter = [](QObject *s) { DestacaControle(s); };
            e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        }
        return e;
    };

    LabelFunCod = rotulo("LabelFunCod", QStringLiteral("Funcionário"));
    grade->addWidget(LabelFunCod, 0, 0);
    auto *linhaFun = new QHBoxLayout;
    DBEditFunCod = dbedit("DBEditFunCod", "usufunparcod");
    DBEditFunCod->setMaximumWidth(90);
    linhaFun->addWidget(DBEditFunCod);
    bbFun = new TSpeedButton(TabUsuario);
    bbFun->SetName(QStringLiteral("bbFun"));
    bbFun->setText(QStringLiteral("..."));
    bbFun->SetHint(QStringLiteral("Lista de funcionários"));
    linhaFun->addWidget(bbFun);
    EditFunDes = edit("EditFunDes", true);
    linhaFun->addWidget(EditFunDes, 1);
    grade->addLayout(linhaFun, 0, 1);
    grade->addWidget(rotulo("LabelFuncDes", QStringLiteral("Função")), 1, 0);
    EditFuncDes = edit("EditFuncDes", true);
    grade->addWidget(EditFuncDes, 1, 1);
    grade->addWidget(rotulo("LabelSeceDes", QStringLiteral("Seção")), 2, 0);
    EditSeceDes = edit("EditSeceDes", true);
    grade->addWidget(EditSeceDes, 2, 1);

    LabelLogin = rotulo("LabelLogin", QStringLiteral("Login"));
    grade->addWidget(LabelLogin, 3, 0);
    DBEditLogin = dbedit("DBEditLogin", "usulogin");
    DBEditLogin->SetCharCase(ecLowerCase);
    DBEditLogin->setMaximumWidth(160);
    grade->addWidget(DBEditLogin, 3, 1, Qt::AlignLeft);
    LabelSenha = rotulo("LabelSenha", QStringLiteral("Senha"));
    grade->addWidget(LabelSenha, 4, 0);
    // Created read-only because the form opens without an edit in progress; AtualizaControles
    // lifts that in insert and edit. The tab stop the read-only path removed is given back, here
    // and for the confirmation.
    EditSenha = edit("EditSenha", true);
    EditSenha->SetPasswordChar(QLatin1Char('*'));
    EditSenha->SetTabStop(true);
    EditSenha->setMaximumWidth(160);
    grade->addWidget(EditSenha, 4, 1, Qt::AlignLeft);
    LabelConfSenha = rotulo("LabelConfSenha", QStringLiteral("Confirmar Senha"));
    grade->addWidget(LabelConfSenha, 5, 0);
    EditConfSenha = edit("EditConfSenha", true);
    EditConfSenha->SetPasswordChar(QLatin1Char('*'));
    EditConfSenha->SetTabStop(true);
    EditConfSenha->setMaximumWidth(160);
    grade->addWidget(EditConfSenha, 5, 1, Qt::AlignLeft);
    // Undoes the display look that the read-only path gave both password boxes and adds the focus
    // highlight, so they look like the other input boxes.
    for (TEdit *senha : {EditSenha, EditConfSenha}) {
        senha->SetColor(clDefault);
        senha->OnEnter = [](QObject *s) { DestacaControle(s); };
    }
    EditSenha->OnExit = [](QObject *s) { RestauraCorControle(s); };

    LabelPerfil = rotulo("LabelPerfil", QStringLiteral("Perfil"));
    grade->addWidget(LabelPerfil, 6, 0);
    DBComboPerfil = new TDBComboBox(TabUsuario);
    DBComboPerfil->SetName(QStringLiteral("DBComboPerfil"));
    DBComboPerfil->SetDataSource(DsUsu);
    DBComboPerfil->SetDataField(QStringLiteral("usu_perfil"));
    DBComboPerfil->Items().AddStrings(
        {QStringLiteral("DIRETOR"), QStringLiteral("SUPERVISOR"), QStringLiteral("OUTROS")});
    DBComboPerfil->setMaximumWidth(160);
    grade->addWidget(DBComboPerfil, 6, 1, Qt::AlignLeft);
    DBCheckSalaDiretor = new TDBCheckBox(TabUsuario);
    DBCheckSalaDiretor->SetName(QStringLiteral("DBCheckSalaDiretor"));
    DBCheckSalaDiretor->setText(QStringLiteral("Usa Sala do Diretor"));
    DBCheckSalaDiretor->SetDataSource(DsUsu);
    DBCheckSalaDiretor->SetDataField(QStringLiteral("usu_usa_sala_diretor"));
    // The column holds 'S' or 'N', the same letters QueryUsuNewRecord puts in a new row, so the
    // box of a new user starts unchecked.
    DBCheckSalaDiretor->SetValueChecked(QStringLiteral("S"));
    DBCheckSalaDiretor->SetValueUnchecked(QStringLiteral("N"));
    grade->addWidget(DBCheckSalaDiretor, 7, 1);
    DBCheckGerCli = new TDBCheckBox(TabUsuario);
    DBCheckGerCli->SetName(QStringLiteral("DBCheckGerCli"));
    DBCheckGerCli->setText(QStringLiteral("Alterar dados gerenciais dos clientes"));
    DBCheckGerCli->SetDataSource(DsUsu);
    DBCheckGerCli->SetDataField(QStringLiteral("usu_ger_cli"));
    DBCheckGerCli->SetValueChecked(QStringLiteral("S"));
    DBCheckGerCli->SetValueUnchecked(QStringLiteral("N"));
    grade->addWidget(DBCheckGerCli, 8, 1);
    LabelDesconto = rotulo("LabelDesconto", QStringLiteral("Desconto (%)"));
    grade->addWidget(LabelDesconto, 9, 0);
    DBEditDesconto = dbedit("DBEditDesconto", "usu_ren_ef_desc");
    DBEditDesconto->setMaximumWidth(90);
    grade->addWidget(DBEditDesconto, 9, 1, Qt::AlignLeft);
    LabelJuros = rotulo("LabelJuros", QStringLiteral("Juros(%)"));
    grade->addWidget(LabelJuros, 10, 0);
    DBEditJuros = dbedit("DBEditJuros", "usu_ren_ef_juros");
    DBEditJuros->setMaximumWidth(90);
    grade->addWidget(DBEditJuros, 10, 1, Qt::AlignLeft);

    auto *linhaHist = new QHBoxLayout;
    ImageLimparHist = new TImage(TabUsuario);
    ImageLimparHist->SetName(QStringLiteral("ImageLimparHist"));
    ImageLimparHist->SetPicture(
        style()->standardIcon(QStyle::SP_DialogResetButton).pixmap(16, 16).toImage());
    ImageLimparHist->setFixedSize(16, 16);
    linhaHist->addWidget(ImageLimparHist);
    LabelLimparHist = rotulo("LabelLimparHist", QStringLiteral("Limpar histórico de acesso"));
    linhaHist->addWidget(LabelLimparHist);
    linhaHist->addSpacing(24);
    LabelExibirHist = rotulo("LabelExibirHist", QStringLiteral("Exibir histórico de acesso"));
    linhaHist->addWidget(LabelExibirHist);
    linhaHist->addStretch(1);
    for (TLabel *l : {LabelLimparHist, LabelExibirHist}) {
        l->setCursor(Qt::PointingHandCursor);
        l->Font().SetColor(clBlue);
    }
    grade->addLayout(linhaHist, 11, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(12, 1);

    // Page of the screen rights.
    auto *layoutPriv = new QHBoxLayout(TabPermissoes);
    TreeView1 = new TTreeView(TabPermissoes);
    TreeView1->SetName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    layoutPriv->addWidget(TreeView1, 1);
    auto *lado = new QVBoxLayout;
    GroupBoxPriv = new TGroupBox(TabPermissoes);
    GroupBoxPriv->SetName(QStringLiteral("GroupBoxPriv"));
    GroupBoxPriv->setTitle(QStringLiteral("Permissões"));
    auto *layoutGrupo = new QVBoxLayout(GroupBoxPriv);
    CheckListPriv = new TCheckListPrivilegios(GroupBoxPriv);
    CheckListPriv->SetName(QStringLiteral("CheckListPriv"));
    CheckListPriv->setMaximumHeight(72);
    layoutGrupo->addWidget(CheckListPriv);
    // Hidden until a marked node is selected: TreeView1Change and AlternaMarcaNo show it, since
    // the finer privileges make sense only for a granted screen.
    GroupBoxPriv->SetVisible(false);
    lado->addWidget(GroupBoxPriv);
    Panel3 = new TPanel(TabPermissoes);
    Panel3->SetName(QStringLiteral("Panel3"));
    Panel3->SetCaption(QStringLiteral("Espaço ou duplo clique marca ou desmarca o ramo"));
    Panel3->setMinimumWidth(200);
    lado->addWidget(Panel3);
    lado->addStretch(1);
    layoutPriv->addLayout(lado);
    // The list of menu entries must know the check list before both are tied to the tree, because
    // marking nodes and applying privileges to a branch go through these links.
    listaMenus_->CheckList = CheckListPriv;
    DefineListaMenusArvore(TreeView1, listaMenus_);

    // Page of the action rights.
    auto *layoutAcao = new QVBoxLayout(TabAcoes);
    DBGridAcao = new TDBGrid(TabAcoes);
    DBGridAcao->SetName(QStringLiteral("DBGridAcao"));
    DBGridAcao->SetDataSource(DsAcao);
    // Without in-place editing nobody can type into the mark column; it changes through
    // DBGridAcaoDblClick, a click on its title or the copying done by tbDuplicarClick.
    DBGridAcao->SetOptions(DBGridAcao->Options() & ~dgEditing);
    // The order counts: DBGridAcaoTitleClick takes column 0 as the mark column and treats the
    // others as searchable text.
    for (const char *campo : {"marcado", "privacaodes", "privacaodefinicao"}) {
        TColumn *coluna = DBGridAcao->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(campo));
    }
    DBGridAcao->Columns()[0]->SetWidth(24);
    DBGridAcao->Columns()[1]->SetWidth(260);
    DBGridAcao->Columns()[2]->SetWidth(400);
    layoutAcao->addWidget(DBGridAcao);

    // Page of the companies.
    auto *layoutEmp = new QVBoxLayout(TabEmpresas);
    DBGridEmp = new TDBGrid(TabEmpresas);
    DBGridEmp->SetName(QStringLiteral("DBGridEmp"));
    DBGridEmp->SetDataSource(DsEmp);
    DBGridEmp->SetOptions(DBGridEmp->Options() & ~dgEditing);
    for (const char *campo : {"marcado", "parcod", "pardes", "parfan"}) {
        TColumn *coluna = DBGridEmp->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(campo));
    }
    // The check column of the companies.
    DBGridEmp->Columns()[0]->SetMarkColumn(true);
    DBGridEmp->Columns()[0]->SetWidth(24);
    DBGridEmp->Columns()[2]->SetWidth(280);
    DBGridEmp->Columns()[3]->SetWidth(200);
    layoutEmp->addWidget(DBGridEmp);
}

// Gives the lookup its statement for the employee box. Type 1 finds one employee by code and
// returns the name, function and section, in the order of the three display boxes; type 2 lists
// employees by name. Other types leave sql as it came. Both variants share the same filter: active
// people whose employee code is not already used by another login.
void TFormUsr::SQLFuncionario(QObject *, int tipo, QString &sql)
{
    // The row being edited may keep its own employee.
    const int usuid =
        QueryUsu->Active() ? QueryUsu->FieldByName(QStringLiteral("usuid")).AsInteger() : 0;
    // The id goes into the text as a number. Editing user 7 gives "usuid <> 7", so his own row
    // does not rule out his employee. With a new row the id is 0, and an employee with a login of
    // a positive id is left out.
    const QString base =
        QStringLiteral(
            " from fun join par on parcod = funparcod left join func on funccod = funfunccod "
            "left join sece on sececod = funsececod and secedepecod = funsecedepecod "
            "where parsit = 'A' and not exists (select 1 from usu where usufunparcod = "
            "funparcod and usuid <> %1)")
            .arg(usuid);
    if (tipo == 1)
        sql = QStringLiteral("select pardes, funcdes, secedes") + base +
              QStringLiteral(" and funparcod = :0");
    else if (tipo == 2)
        sql = QStringLiteral("select funparcod as Codigo, pardes as Nome, funcdes as Função, "
                             "secedes as Seção") +
              base + QStringLiteral(" and pardes like :0 order by pardes");
}

// Sets up what needs the finished controls: the employee lookup, which is used by code box, button
// and display boxes together, and the three permission flags that AtualizaControles passes on to
// the toolbar. The flag for changed own rights starts cleared.
void TFormUsr::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    lookupFun_ = TCriadorLookup::Create(
        DBEditFunCod, {EditFunDes, EditFuncDes, EditSeceDes}, bbFun,
        [this](QObject *s, int tipo, QString &sql) { SQLFuncionario(s, tipo, sql); });
    LePrivilegiosTela(incluir_, alterar_, excluir_);
    privilegiosProprio_ = false;
    PageControl1->SetActivePageIndex(0);
}

void TFormUsr::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsUsu);
    AtualizaControles();
}

// Empties the tree before releasing the menu entries, the same order used when no user is shown
// and after a deletion. If the session's own user was saved here, the main form's tree menu is
// built again, so the new rights show without another login.
void TFormUsr::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryUsu);
    TreeView1->Items().Clear();
    LiberaListaMenus(*listaMenus_);
    Panel3->SetVisible(false);
    if (privilegiosProprio_) {
        // The main form and its tree are looked up by name and may both be absent; in that case
        // the refresh is skipped.
        if (TForm *principal = FormPrincipalMenu()) {
            if (auto *arvore =
                    qobject_cast<TTreeView *>(principal->FindComponent(QStringLiteral("TreeMenu"))))
                PesquisarMenu(Sessao.Login, arvore, QString());
        }
    }
    TFormBase::FormClose(sender, action);
}

void TFormUsr::FormKeyPress(QObject *sender, QChar &key)
{
    // Passwords and logins are kept as typed: no upper case; Enter stays in the password boxes.
    QWidget *ativo = ActiveControl();
    if (ativo == EditSenha || ativo == EditConfSenha)
        return;
    if (ativo == DBEditLogin) {
        // 13 is the character of Enter. It is cleared and the focus moved by hand, because the
        // base handler, which would otherwise deal with it, is bypassed for the login.
        if (key.unicode() == 13) {
            key = QChar();
            SelectNext(ativo);
        }
        return;
    }
    if (qobject_cast<TTreeView *>(ativo))
        return; // the tree's space and Enter are its own
    TFormBase::FormKeyPress(sender, key);
}

void TFormUsr::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape and F1 are consumed here: the code is kept in a local, key is zeroed and the base
    // handler is not called. For other keys the base handler runs first, and TrataTeclasFormulario
    // receives whatever value it left in key.
    if (key == VK_ESCAPE || key == VK_F1) {
        const int tecla = key;
        key = 0;
        TrataTeclasFormulario(DsUsu, tecla, 54, PageControl1, this);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
    TrataTeclasFormulario(DsUsu, key, 54, PageControl1, this);
}

// True in insert and edit alone. A closed query is in neither state, so callers need no separate
// check for it.
bool TFormUsr::Editando() const
{
    const TDataSetState estado = QueryUsu->State();
    return estado == dsInsert || estado == dsEdit;
}

// Sets the controls from the state of QueryUsu and the permission flags. It runs on each state
// change, and also after a load, because going from one user to another can leave the state at
// browse while the row is different.
void TFormUsr::AtualizaControles()
{
    AtualizaBotoesToolbarPermissoes(DsUsu, this, incluir_, excluir_, alterar_);
    const TDataSetState estado = QueryUsu->State();
    const bool editando = Editando();
    // The login is fixed once the user exists, because the screen rights in priv and the password
    // update find the user by it. A changed login would leave those rights behind under the old
    // name.
    DBEditLogin->SetReadOnly(estado == dsEdit);
    EditSenha->SetReadOnly(!editando);
    EditConfSenha->SetReadOnly(!editando);
    bbFun->SetEnabled(editando);
    GroupBoxPriv->SetEnabled(editando);
    // Duplicating and copying need a user that is already in the database. A new row carries usuid
    // 0 until QueryUsuBeforePost gives it a number, so the test on a positive id keeps such a row
    // out.
    const bool salvo = !editando && QueryUsu->Active() && !QueryUsu->IsEmpty() &&
                       QueryUsu->FieldByName(QStringLiteral("usuid")).AsInteger() > 0;
    tbDuplicar->SetEnabled(salvo);
    tbCopiar->SetEnabled(salvo);
    DBGridAcao->SetReadOnly(!editando);
    DBGridEmp->SetReadOnly(!editando);
}

void TFormUsr::DsUsuStateChange(QObject *)
{
    AtualizaControles();
}

// Empty boxes mean "keep the present password" when an existing user is saved, so they must be
// cleared when the form moves to another user; otherwise a password typed for one could be saved
// for the next.
void TFormUsr::LimpaSenhas()
{
    EditSenha->Clear();
    EditConfSenha->Clear();
}

// Loads the marks of an employee into both grids, dropping marks that were changed but not saved.
// A Null code yields unmarked lists: comparing a column with null is never true in SQL, so the
// exists test fails and each row comes with a blank.
void TFormUsr::ReabreGrades(const Variant &codigoFuncionario)
{
    for (TQuery *query : {QueryAcao, QueryEmp}) {
        if (query->Active() && query->UpdatesPending())
            query->CancelUpdates();
        query->Close();
        query->Params()[0].SetValue(codigoFuncionario);
        query->Open();
    }
}

// Brings the rest of the form in line with the current row of QueryUsu. It runs when a user is
// loaded and is also called by QueryUsuAfterCancel, where it replaces tree and grid marks changed
// during the cancelled edit with the stored ones.
void TFormUsr::QueryUsuAfterScroll(TDataSet &dataSet)
{
    if (dataSet.State() == dsInsert)
        return; // a new user is set up by the button that inserted it
    if (!dataSet.Active() || dataSet.IsEmpty()) {
        // No user shown: nothing to show of rights or companies either.
        TreeView1->Items().Clear();
        LiberaListaMenus(*listaMenus_);
        GroupBoxPriv->SetVisible(false);
        for (TEdit *e : {EditFunDes, EditFuncDes, EditSeceDes})
            e->Clear();
        LimpaSenhas();
        ReabreGrades(Variant::Null());
        AtualizaControles();
        return;
    }
    const QString login = dataSet.FieldByName(QStringLiteral("usulogin")).AsString();
    CarregaControlesSQL(QString::fromUtf8(SQLDescricoesFuncionario), Variant(login),
                        {EditFunDes, EditFuncDes, EditSeceDes});
    MontaArvorePrivilegios(login, TreeView1, *listaMenus_);
    GroupBoxPriv->SetVisible(false);
    // The stored digest is never shown: the boxes are for a new password only.
    LimpaSenhas();
    // The grids are keyed by the employee code, not by usuid or login, so this must be read from
    // the row just loaded.
    ReabreGrades(dataSet.FieldByName(QStringLiteral("usufunparcod")).Value());
    AtualizaControles();
}

// After a failed save the row had already been posted to the cache before it went back to edit.
// Cancelling that edit returns to the posted values, not to those in the database, so the cache
// must be undone as well. For a new user this removes the inserted row.
void TFormUsr::QueryUsuAfterCancel(TDataSet &dataSet)
{
    if (gravacaoFalhou_) {
        // What the failed save left in the cache never reached the database.
        gravacaoFalhou_ = false;
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
    }
    QueryUsuAfterScroll(dataSet);
}

// Gives a new row its starting values. The id 0 is provisional: it marks the row as not yet saved
// for AtualizaControles and SQLFuncionario until QueryUsuBeforePost replaces it.
void TFormUsr::QueryUsuNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("usuid")).SetAsInteger(0);
    for (const char *campo : {"usu_ger_cli", "usu_pv_esp_sta", "usu_usa_sala_diretor"})
        dataSet.FieldByName(QString::fromLatin1(campo)).SetAsString(QStringLiteral("N"));
    dataSet.FieldByName(QStringLiteral("usu_ren_ef_desc")).SetAsFloat(0);
    dataSet.FieldByName(QStringLiteral("usu_ren_ef_juros")).SetAsFloat(0);
}

// Last checks before the row enters the cache. An exception here stops the post, and since
// GravaUsuario posts before it opens its transaction, nothing has been written by then and the row
// stays in insert or edit with what was typed.
void TFormUsr::QueryUsuBeforePost(TDataSet &dataSet)
{
    MontaSQLGravacao(DsUsu, QStringLiteral("usu"), Variant(QStringLiteral("usuid")));
    // A new user whose save failed comes back in edit state, yet its row is still an insertion in
    // the cache. The second test recognises it, so a retry gets the same checks as the first
    // attempt. It also draws another sequence number, so gaps in usuid are normal.
    const bool novo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
    if (novo) {
        if (ExisteRegistroSQL(QStringLiteral("select * from usu where usulogin=:0"),
                              dataSet.FieldByName(QStringLiteral("usulogin")).Value()))
            throw Exception(QStringLiteral("Login já cadastrado. Escolha outro."));
        // A login without a password could be entered by anyone who knows its name.
        if (EditSenha->Text().trimmed().isEmpty())
            throw Exception(QStringLiteral("Informe a senha do usuário."));
        dataSet.FieldByName(QStringLiteral("usuid"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('usu_usuid_seq')")));
    }
    // Compared as typed, spaces included. For an existing user two empty boxes pass and keep the
    // password, "abc" against an empty confirmation is refused, and two boxes of three spaces pass
    // this test but are refused by the next one.
    if (EditSenha->Text() != EditConfSenha->Text())
        throw Exception(QStringLiteral("Senha não confere."));
    if (!EditSenha->Text().isEmpty() && EditSenha->Text().trimmed().isEmpty())
        throw Exception(QStringLiteral("Informe a senha do usuário."));
}

// Tells whether a grid has at least one marked row, stopping at the first. It moves the query's
// current record and does not restore it. The field reference is taken once because it follows the
// current record; record numbers start at 1, hence i + 1.
bool TFormUsr::GradeMarcada(TQuery *query) const
{
    if (!query->Active())
        return false;
    const TField &marca = query->FieldByName(QStringLiteral("marcado"));
    for (int i = 0; i < query->RecordCount(); ++i) {
        query->SetRecNo(i + 1);
        if (Marcado(marca))
            return true;
    }
    return false;
}

// Saves the user in a fixed sequence: checks, post to the cache, database writes, commit of the
// cache, reload. Errors are thrown to tbGravarClick, which shows them.
void TFormUsr::GravaUsuario()
{
    ValidaCodigoExistente(
        DBEditFunCod, [this](QObject *s, int tipo, QString &sql) { SQLFuncionario(s, tipo, sql); });
    // A grid row still being edited is settled into the cache first; otherwise its mark could be
    // missed by the company test below and by the UpdatesPending tests later.
    QueryEmp->CheckBrowseMode();
    QueryAcao->CheckBrowseMode();
    // Tested before the post so that a refusal leaves QueryUsu in insert or edit, on the page
    // where the company has to be marked.
    if (!GradeMarcada(QueryEmp)) {
        PageControl1->SetActivePage(TabEmpresas);
        throw Exception(QStringLiteral("Selecione pelo menos um empresa"));
    }
    QueryUsu->Post();

    // Read after the post because QueryUsuBeforePost assigns the usuid of a new user. The locals
    // also outlive the reload at the end, which closes the query.
    const QString login = QueryUsu->FieldByName(QStringLiteral("usulogin")).AsString();
    const Variant funcionario = QueryUsu->FieldByName(QStringLiteral("usufunparcod")).Value();
    const int usuid = QueryUsu->FieldByName(QStringLiteral("usuid")).AsInteger();
    try {
        // Confirmar is the last statement of the block, so a failure in one of the writes keeps
        // the transaction from being confirmed and the user is not left with half of his rights.
        TEscopoTransacao transacao(this);
        // The row has to be in the table before the password is written, since that is an update
        // by login and would find nothing for a new user.
        QueryUsu->ApplyUpdates();
        // The marks are saved by replacement: the employee's rows are deleted and the marked ones
        // inserted. With 10 actions and 3 marked, that is one delete and three inserts. If no mark
        // was touched the table is left alone.
        if (QueryAcao->UpdatesPending()) {
            ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = :0 "),
                       funcionario);
            const TField &marca = QueryAcao->FieldByName(QStringLiteral("marcado"));
            for (int i = 0; i < QueryAcao->RecordCount(); ++i) {
                QueryAcao->SetRecNo(i + 1);
                if (Marcado(marca))
                    ExecutaSQL(
                        QStringLiteral("insert into privesp values ( :0 , :1 )"),
                        VarArrayOf(
                            {funcionario,
                             QueryAcao->FieldByName(QStringLiteral("privacaodes")).Value()}));
            }
        }
        if (QueryEmp->UpdatesPending()) {
            ExecutaSQL(QStringLiteral("delete from usuemp where usuempfunparcod = :0 "),
                       funcionario);
            const TField &marca = QueryEmp->FieldByName(QStringLiteral("marcado"));
            for (int i = 0; i < QueryEmp->RecordCount(); ++i) {
                QueryEmp->SetRecNo(i + 1);
                if (Marcado(marca))
                    ExecutaSQL(
                        QStringLiteral("insert into usuemp values ( :0 , :1 )"),
                        VarArrayOf({funcionario,
                                    QueryEmp->FieldByName(QStringLiteral("parcod")).Value()}));
            }
        }
        // The digest from ResumoSenha is stored, not the text. An empty box skips the statement
        // and leaves the present password as it is.
        if (!EditSenha->Text().isEmpty())
            ExecutaSQL(QStringLiteral("update usu set ususenha=:0 where usulogin=:1"),
                       VarArrayOf({Variant(ResumoSenha(EditSenha->Text())), Variant(login)}));
        GravaPrivilegiosArvore(login, TreeView1, *listaMenus_);
        transacao.Confirmar();
    } catch (...) {
        // Posted but not written: the row goes back to edit with what was typed, and the
        // marks of the grids and the tree stay for another try.
        if (QueryUsu->State() == dsBrowse && QueryUsu->UpdatesPending()) {
            // Lets QueryUsuAfterCancel know that a later cancel must also undo the cache. It is
            // set before Edit, while the posted row is still pending.
            gravacaoFalhou_ = true;
            QueryUsu->Edit();
        }
        throw;
    }
    gravacaoFalhou_ = false;
    // Clears the pending changes only now that the transaction is confirmed. Done earlier, a
    // failure would find nothing pending and the row would not return to edit.
    QueryUsu->CommitUpdates();
    if (login == Sessao.Login)
        privilegiosProprio_ = true;
    // The row as the database now holds it; loading it rebuilds the tree and the grids.
    CarregaUsuario(usuid);
}

// Shows the user with this id by rebinding and reopening QueryUsu; the rest of the form follows
// through QueryUsuAfterScroll. An id that no longer exists gives an empty set, and the form is
// then cleared. The id is passed by value, so callers may read it from the very query closed here.
void TFormUsr::CarregaUsuario(int usuid)
{
    QueryUsu->Close();
    QueryUsu->Params()[0].SetValue(Variant(usuid));
    QueryUsu->Open();
}

// Starts a new user and does by hand what QueryUsuAfterScroll skips in insert state: empty boxes,
// unmarked grids and a tree built for no login. tbDuplicarClick starts from here as well and then
// fills in the copied rights.
void TFormUsr::tbNovoClick(QObject *)
{
    if (!QueryUsu->Active())
        QueryUsu->Open();
    QueryUsu->Insert();
    for (TEdit *e : {EditFunDes, EditFuncDes, EditSeceDes})
        e->Clear();
    LimpaSenhas();
    ReabreGrades(Variant::Null());
    MontaArvorePrivilegios(QString(), TreeView1, *listaMenus_);
    GroupBoxPriv->SetVisible(false);
    // The page must be in front before the focus is set, as a control on a hidden page cannot take
    // it. When the box still cannot be focused it is at least made the form's active control.
    PageControl1->SetActivePage(TabUsuario);
    if (DBEditFunCod->CanFocus())
        DBEditFunCod->SetFocus();
    else
        SetActiveControl(DBEditFunCod);
}

void TFormUsr::tbAlterarClick(QObject *)
{
    QueryUsu->Edit();
}

void TFormUsr::tbGravarClick(QObject *)
{
    try {
        // EAbort is a silent cancel, so it is caught first and shows nothing; its handler must
        // stay ahead of the general one. Other errors are shown and the form remains open, with
        // the row still editable.
        GravaUsuario();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

void TFormUsr::tbExcluirClick(QObject *)
{
    const QString login = QueryUsu->FieldByName(QStringLiteral("usulogin")).AsString();
    // Case is ignored so that a different spelling of the session's login is still recognised as
    // the user at work.
    if (login.compare(Sessao.Login, Qt::CaseInsensitive) == 0) {
        MostraMensagem(QStringLiteral("Não se pode excluir este usuário porque ele está logado "
                                      "nesta sessão."),
                       MENS_ADVERTENCIA);
        return;
    }
    try {
        ConfirmaExcluiRegistro(DsUsu, login, QStringLiteral("o Usuário"));
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
}

// Keeps the two keys of the user being deleted, because QueryUsu no longer stands on his row when
// QueryUsuAfterDelete needs them.
void TFormUsr::QueryUsuBeforeDelete(TDataSet &dataSet)
{
    loginExcluido_ = dataSet.FieldByName(QStringLiteral("usulogin")).AsString();
    funcionarioExcluido_ = dataSet.FieldByName(QStringLiteral("usufunparcod")).Value();
}

// At this point the row is gone from the cache only. The deletion is applied here together with
// the dependent rows: priv by login, privesp and usuemp by employee code. An error is passed on
// after the row is restored, and tbExcluirClick shows it.
void TFormUsr::QueryUsuAfterDelete(TDataSet &dataSet)
{
    try {
        // The user goes with his rights and companies: a later user of the same login or
        // employee starts without them.
        TEscopoTransacao transacao(this);
        QueryUsu->ApplyUpdates();
        ExecutaSQL(QStringLiteral("delete from priv where privusulogin = :0"),
                   Variant(loginExcluido_));
        ExecutaSQL(QStringLiteral("delete from privesp where privespusucod = :0"),
                   funcionarioExcluido_);
        ExecutaSQL(QStringLiteral("delete from usuemp where usuempfunparcod = :0"),
                   funcionarioExcluido_);
        transacao.Confirmar();
    } catch (...) {
        // Not deleted in the database: the user comes back on the screen.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        AtualizaControles();
        throw;
    }
    // The pending deletion is dropped from the cache once the database has confirmed it; the tree
    // and boxes are then emptied, as they still describe the deleted user.
    QueryUsu->CommitUpdates();
    AtualizaControles();
    TreeView1->Items().Clear();
    LiberaListaMenus(*listaMenus_);
    GroupBoxPriv->SetVisible(false);
    for (TEdit *e : {EditFunDes, EditFuncDes, EditSeceDes})
        e->Clear();
}

// Opens the search over logins, with the typed text bound to :0, and DsUsu as the source to be
// placed on the choice. The login held in LoginSuporte is left out of the list, with both sides in
// upper case so that spelling does not matter.
void TFormUsr::tbBuscarClick(QObject *)
{
    PesquisaRegistro(
        QStringLiteral("select usuid,usulogin,pardes as Descrição,parcnpjcpf as \"CPF\" "
                       "from usu join par on parcod = usufunparcod "
                       "where upper(usulogin) <> '") +
            LoginSuporte.toUpper() + QStringLiteral("' and usulogin like :0 order by pardes"),
        DsUsu, nullptr, true);
}

// Starts a new user with the settings, screen rights and action rights of the one shown. Employee,
// login, password and companies are not carried over, so they have to be filled in before
// GravaUsuario accepts the row.
void TFormUsr::tbDuplicarClick(QObject *)
{
    if (!QueryUsu->Active() || QueryUsu->IsEmpty())
        return;
    // Taken before tbNovoClick, since the insertion makes the new, empty row current and the
    // source values can no longer be read from QueryUsu.
    const QString loginOrigem = QueryUsu->FieldByName(QStringLiteral("usulogin")).AsString();
    const Variant usuidOrigem = QueryUsu->FieldByName(QStringLiteral("usuid")).Value();
    QList<Variant> valores;
    const QStringList campos = {QStringLiteral("usu_ger_cli"), QStringLiteral("usu_pv_esp_sta"),
                                QStringLiteral("usu_ren_ef_juros"),
                                QStringLiteral("usu_ren_ef_desc")};
    for (const QString &campo : campos)
        valores << QueryUsu->FieldByName(campo).Value();

    tbNovoClick(this);
    for (int i = 0; i < campos.size(); ++i)
        QueryUsu->FieldByName(campos[i]).SetValue(valores[i]);
    // Saving grants the new login the same screen rights.
    MontaArvorePrivilegios(loginOrigem, TreeView1, *listaMenus_);
    // The source's employee code is the key of his action rights. It is fetched by usuid because
    // the current row is already the new user's.
    const Variant funcionarioOrigem = RetornaValorSQL(
        QStringLiteral("select usufunparcod from usu where usuid = :0"), usuidOrigem);
    std::unique_ptr<TQuery> acoes = AbreConsultaSQL(
        QStringLiteral("select trim(privespacao) from privesp where privespusucod = :0"),
        funcionarioOrigem);
    // Each right of the source is located in the action list and marked through a normal edit.
    // That makes the marks pending, so GravaUsuario writes them for the new employee. Rights whose
    // action is not in the list are passed over. Controls are disabled so the grid does not follow
    // each step.
    QueryAcao->DisableControls();
    for (acoes->First(); !acoes->Eof(); acoes->Next()) {
        if (QueryAcao->Locate(QStringLiteral("privacaodes"), acoes->Fields(0).Value())) {
            QueryAcao->Edit();
            QueryAcao->FieldByName(QStringLiteral("marcado")).SetAsString(Marca);
            QueryAcao->Post();
        }
    }
    QueryAcao->First();
    QueryAcao->EnableControls();
}

// Lets another user's permissions be copied to the one shown. The target is given as employee code
// and login because the two kinds of rights use different keys. On mrYes the user is loaded again,
// so the tree and grids show what the database now holds.
void TFormUsr::tbCopiarClick(QObject *)
{
    if (!QueryUsu->Active() || QueryUsu->IsEmpty())
        return;
    auto dialogo =
        std::unique_ptr<TFormUsrCopiarPermissoes>(CreateForm<TFormUsrCopiarPermissoes>());
    dialogo->DefineDestino(QueryUsu->FieldByName(QStringLiteral("usufunparcod")).AsInteger(),
                           QueryUsu->FieldByName(QStringLiteral("usulogin")).AsString(),
                           EditFunDes->Text());
    if (dialogo->ShowModal() == mrYes)
        CarregaUsuario(QueryUsu->FieldByName(QStringLiteral("usuid")).AsInteger());
}

void TFormUsr::tbSairClick(QObject *)
{
    Close();
}

void TFormUsr::LabelLimparHistClick(QObject *)
{
    if (!QueryUsu->Active() || QueryUsu->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja esvaziar seu histórico de acesso?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Deletes the history of the user shown on the form, found by employee code, whoever is logged
    // in. The recent screens panel of the main form is then emptied and built again, if that form
    // exists.
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod =:0"),
               QueryUsu->FieldByName(QStringLiteral("usufunparcod")).Value());
    if (FormPrincipalMenu()) {
        LiberarPaineisRecentes();
        MontarTelasRecentes();
    }
}

void TFormUsr::LabelExibirHistClick(QObject *)
{
    if (TForm *principal = FormPrincipalMenu())
        if (TControl *painel = ControlOf(principal->FindComponent(QStringLiteral("Panel_hist"))))
            painel->SetVisible(true);
}

// Toggles a node's right together with its branch, for both double click and Space. It does
// nothing without a node or outside insert and edit. Marking covers the descendants and then the
// ancestors, so a granted screen keeps a granted path above it; unmarking clears the branch first
// and then turns to the ancestors.
void TFormUsr::AlternaMarcaNo(TTreeNode *no)
{
    if (!no || !Editando())
        return;
    if (NoMarcado(no)) {
        GroupBoxPriv->SetVisible(false);
        DesmarcaRamo(no);
        DesmarcaAncestrais(no);
    } else {
        GroupBoxPriv->SetVisible(true);
        MarcaNoEDescendentes(no);
        MarcaAscendentes(no);
    }
    TreeView1->viewport()->update();
}

// Shows the finer privileges of the selected node when it is marked, and loads its three flags
// into the check list. A node without a menu entry leaves the check list as it was.
void TFormUsr::TreeView1Change(QObject *, TTreeNode *no)
{
    GroupBoxPriv->SetVisible(NoMarcado(no));
    if (const NoMenu *entrada = listaMenus_->EntradaDoNo(no))
        CheckListPriv->DefineMarcas(entrada->Priva, entrada->Privi, entrada->Prive);
}

// Applies the check list to the selected node's branch, then returns the focus to the tree so that
// Space goes on marking nodes there.
void TFormUsr::CheckListPrivClick(QObject *)
{
    AplicaPrivilegiosRamo(TreeView1->Selected());
    if (TreeView1->CanFocus())
        TreeView1->SetFocus();
}

// Flips the mark of the current action, 'X' to blank and back. The grid's read-only flag, set by
// AtualizaControles, is what blocks this outside insert and edit. The post reaches the cache only
// and makes QueryAcao pending for GravaUsuario.
void TFormUsr::DBGridAcaoDblClick(QObject *)
{
    if (DBGridAcao->ReadOnly() || !QueryAcao->Active() || QueryAcao->IsEmpty())
        return;
    TField &marca = QueryAcao->FieldByName(QStringLiteral("marcado"));
    QueryAcao->Edit();
    marca.SetAsString(Marcado(marca) ? QStringLiteral(" ") : Marca);
    QueryAcao->Post();
}

// Does two jobs by column: the title of the mark column marks or unmarks all actions, and the
// other titles ask for a text and move to the first row that contains it.
void TFormUsr::DBGridAcaoTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryAcao->Active())
        return;
    if (coluna->Index() == 0) {
        if (DBGridAcao->ReadOnly())
            return;
        // The title itself keeps the state of the last click. A blank title becomes 'X' and the
        // rows are marked; the next click turns it blank and unmarks them.
        const QString titulo =
            coluna->Title().Caption().trimmed() == Marca ? QStringLiteral(" ") : Marca;
        coluna->Title().SetCaption(titulo);
        TField &marca = QueryAcao->FieldByName(QStringLiteral("marcado"));
        QueryAcao->DisableControls();
        for (QueryAcao->First(); !QueryAcao->Eof(); QueryAcao->Next()) {
            // Rows that already have the wanted value are skipped, so they are not turned into
            // pending changes.
            if (marca.AsString() == titulo)
                continue;
            QueryAcao->Edit();
            marca.SetAsString(titulo);
            QueryAcao->Post();
        }
        QueryAcao->First();
        QueryAcao->EnableControls();
        return;
    }
    TField *campo = coluna->Field();
    if (!campo)
        return;
    QString valor;
    if (!InputQuery(QStringLiteral("Busca de Privilégios"),
                    QStringLiteral("Informe (o/a) ") + coluna->Title().Caption() + u'.', valor))
        return;
    // Anywhere in the column's text, case ignored.
    const QString procurado = valor.toUpper();
    const int atual = QueryAcao->RecNo();
    QueryAcao->DisableControls();
    bool achou = false;
    for (QueryAcao->First(); !QueryAcao->Eof(); QueryAcao->Next()) {
        if (campo->AsString().toUpper().contains(procurado)) {
            achou = true;
            break;
        }
    }
    // A failed search ends at the last row, so the previous one is restored; with an empty list
    // there is no position to return to. When a match is found, the loop has stopped on it and the
    // grid shows it once the controls are enabled.
    if (!achou && atual > 0)
        QueryAcao->SetRecNo(atual);
    QueryAcao->EnableControls();
    if (!achou)
        MostraMensagem(QStringLiteral("Privilégios não encontrado."), MENS_INFORMACAO);
}

// Early warning when the two passwords differ, sending the user back to the first box. An empty
// confirmation is let through so that he can move about the form freely; QueryUsuBeforePost
// compares both again when saving.
void TFormUsr::EditConfSenhaExit(QObject *)
{
    if (!Editando() || EditConfSenha->Text().isEmpty() ||
        EditConfSenha->Text() == EditSenha->Text())
        return;
    MostraMensagem(QStringLiteral("Senha não confere."), MENS_ADVERTENCIA);
    if (EditSenha->CanFocus())
        EditSenha->SetFocus();
}
