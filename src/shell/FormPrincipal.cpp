/*
 * Runs the main window: it builds the controls in code, loads the company's and the session's
 * settings at creation, and opens screens from the menus, the shortcut box, the recent list and
 * the information panels. AtualizaInformacoes drives those panels: the Informa methods queue their
 * counts in one batch, MostraContagens puts the answers on the panels, and ReposicionaPaineis
 * stacks the visible ones. Two timers look for new mail and for this program's session row; they
 * pause while the connection is lost and stop for good once the session has ended. Sessao supplies
 * the user and company that the SQL filters by.
 */
#include "shell/FormPrincipal.h"

#include "core/controls/BaloesHint.h"
#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/rules/Mensagem.h"
#include "core/system/Arquivos.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/IniFile.h"
#include "platform/system/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeView.h"
#include "shell/DMComp.h"
#include "shell/Feriados.h"
#include "shell/FormNovidades.h"
#include "shell/HistoricoAcesso.h"
#include "shell/Inicializacao.h"
#include "shell/Login.h"
#include "shell/MenuArvore.h"
#include "shell/MenuClassico.h"
#include "shell/MenuDados.h"
#include "shell/MenuDispatcher.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"
#include "shell/TelasRecentes.h"

#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that tests it does not meet
// a dangling pointer.
QPointer<TFormPrincipal> FormPrincipal;

namespace {

// Pixel width shared by the information panels; other widths derive from it. With 300, the labels
// inside get 284 (8 off each side), the scroll area asks for 316 and the surrounding group box for
// 344.
constexpr int LarguraPainel = 300;
constexpr int AlturaLinhaTexto = 16;

// The maker's pages the support links open.
const QString EnderecoSite = QStringLiteral("www.orvalek.com.br");
const QString EnderecoManuais = QStringLiteral("www.orvalek.com.br/manuais");
const QString EnderecoChat = QStringLiteral("www.orvalek.com.br/suporte");

TLabel *novoRotulo(QWidget *pai, const QString &nome, const QString &texto)
{
    auto *rotulo = new TLabel(texto, pai);
    rotulo->SetName(nome);
    return rotulo;
}

// Gives a label the look of a link and nothing more: the click does nothing until the constructor
// assigns OnClick.
TLabel *novoLink(QWidget *pai, const QString &nome, const QString &texto)
{
    TLabel *rotulo = novoRotulo(pai, nome, texto);
    rotulo->setCursor(Qt::PointingHandCursor);
    rotulo->Font().SetColor(clBlue);
    rotulo->Font().SetStyle(fsUnderline);
    return rotulo;
}

// Nothing is put between the number and the rest, so the texts passed in start with a space: 3 and
// " pedido(s) pendente(s)." give "Existe(m) 3 pedido(s) pendente(s).".
QString existem(int n, const QString &resto)
{
    return QStringLiteral("Existe(m) ") + QString::number(n) + resto;
}

// Takes a control off the news area at once (it is freed later).
void retiraDaArea(QWidget *w)
{
    w->hide();
    // Dropping the parent takes the control out of the area's children immediately, so
    // topoProximoPainel and areaVazia stop counting it although the object still exists.
    w->setParent(nullptr);
    // Deletion waits for the event loop because a control can be removed from inside its own click
    // handler, as the close button of a news item is.
    w->deleteLater();
}

// The top of the next panel of the news area: below the lowest one.
int topoProximoPainel(QWidget *caixa)
{
    // An empty area gives 10. With one panel at top 10 and height 85 the next goes to 10 + 85 + 10
    // = 105. Hidden controls still count, which is why removed ones have to lose their parent.
    int topo = 10;
    for (QObject *filho : caixa->children())
        if (auto *c = dynamic_cast<TControl *>(filho))
            topo = qMax(topo, c->Top() + c->Height() + 10);
    return topo;
}

// Looks for child widgets only, so a layout or another plain object among the children does not
// make the area count as occupied. A hidden widget does.
bool areaVazia(QWidget *caixa)
{
    for (QObject *filho : caixa->children())
        if (qobject_cast<QWidget *>(filho))
            return false;
    return true;
}

} // namespace

TFormPrincipal::TFormPrincipal(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPrincipal"));
    SetKeyPreview(true);
    SetCaption(QStringLiteral("Orvalek - Sistema Integrado de Gestão"));
    // Must come before the assignments below, which dereference the controls and panels it
    // creates.
    CriaComponentes();

    OnCreate = [this](QObject *s) { FormCreate(s); };
    OnShow = [this](QObject *s) { FormShow(s); };
    OnClose = [this](QObject *s, TCloseAction &a) { FormClose(s, a); };
    OnDeactivate = [this](QObject *s) { FormDeactivate(s); };
    OnPaint = [this](QObject *s) { FormPaint(s); };
    OnResize = [this](QObject *s) { FormResize(s); };
    OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](QObject *s, int &k, TShiftState sh) { FormKeyUp(s, k, sh); };
    TimerCorreio->OnTimer = [this](QObject *s) { TimerCorreioDisparo(s); };
    TimerLogin->OnTimer = [this](QObject *s) { TimerLoginDisparo(s); };
    TreeMenu->OnDblClick = [this](QObject *s) { TreeMenuDblClick(s); };
    TreeMenu->OnKeyPress = [this](QObject *s, QChar &k) { TreeMenuKeyPress(s, k); };
    EditAtalho->OnKeyPress = [this](QObject *s, QChar &k) { EditAtalhoKeyPress(s, k); };
    EditAtalho->OnKeyUp = [this](QObject *s, int &k, TShiftState sh) { EditAtalhoKeyUp(s, k, sh); };
    EditAtalho->OnEnter = [this](QObject *s) { EditAtalhoEnter(s); };
    EditAtalho->OnExit = [this](QObject *s) { EditAtalhoExit(s); };
    EditBusca->OnKeyUp = [this](QObject *s, int &k, TShiftState sh) { EditBuscaKeyUp(s, k, sh); };
    EditBusca->OnEnter = [this](QObject *s) { EditAtalhoEnter(s); };
    EditBusca->OnExit = [this](QObject *s) { EditAtalhoExit(s); };
    EditLimRotinas->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    Image9->OnClick = [this](QObject *s) { Image9Click(s); };
    Image15->OnClick = [this](QObject *s) { Image15Click(s); };
    Label20->OnClick = [this](QObject *s) { Label20Click(s); };
    Label21->OnClick = [this](QObject *s) { Label21Click(s); };
    Label22->OnClick = [this](QObject *s) { Label22Click(s); };
    Label3->OnClick = [this](QObject *s) { Label3Click(s); };
    Label11->OnClick = [this](QObject *s) { Label11Click(s); };
    LabelManuais->OnClick = [](QObject *) {
        AbreLinkExterno(EnderecoManuais, QStringLiteral("H"));
    };
    LabelChat->OnClick = [](QObject *) { AbreLinkExterno(EnderecoChat, QStringLiteral("H")); };
    // The bar above the panels does the same as F5.
    Panel14->OnClick = [this](QObject *) { AtualizaInformacoes(); };

    PainelClientesNovos.Clique->OnClick = [this](QObject *) {
        AbreItemPainel(QStringLiteral("venclicli"));
    };
    PainelClientesSemVenda.Clique->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formrelclientesemvenda"));
    };
    PainelPedidosSeparar.Clique->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formmapped"));
    };
    PainelPedidosPendentes.Clique->OnClick = [this](QObject *) {
        AbreItemPainel(QStringLiteral("venpvpvoa"));
    };
    // Orders on hold open the same menu item as pending ones. The handler is copied by value, so
    // this line has to stay after the assignment it copies from.
    PainelPedidosEspera.Clique->OnClick = PainelPedidosPendentes.Clique->OnClick;
    PainelNotasAtualizar.Clique->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formatuentr"));
    };
    // Clique2 exists because CriaPainel got a second link text for this panel; the other panels
    // are made without one.
    PainelNotasAtualizar.Clique2->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formsugestao_preco"));
    };
    PainelNotasNaoEnviadas.Clique->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("nfe40"));
    };
    LabelFechClique->OnClick = [this](QObject *) { AbreTelaPainel(QStringLiteral("formfechcx")); };
    PainelEstoqueMinimo.Clique->OnClick = [this](QObject *) {
        AbreItemPainel(QStringLiteral("relEst"));
    };
    // The two invoicing screens are shown as they are, without the classic menu's refusals.
    PainelPedidosFaturar.Clique->OnClick = [](QObject *) {
        // The lookup can give an empty action, which tests as false. Calling it anyway would fail,
        // so the user gets the unavailable-screen message instead.
        if (TAcaoItemMenu acao = AcaoItemMenuClassico(QStringLiteral("venfatfatPed")))
            acao();
        else
            MostraMensagem(MensagemTelaIndisponivel, MENS_INFORMACAO);
    };
    PainelCarregamentosFaturar.Clique->OnClick = [](QObject *) {
        if (TAcaoItemMenu acao = AcaoItemMenuClassico(QStringLiteral("venfatfat")))
            acao();
        else
            MostraMensagem(MensagemTelaIndisponivel, MENS_INFORMACAO);
    };
    PainelPedidosEmSeparacao.Clique->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formpv"));
    };
    Label36->OnClick = [this](QObject *) {
        AbreTelaPainel(QStringLiteral("formlistaprecoproduto"));
    };
}

TFormPrincipal::~TFormPrincipal()
{
    // Stopped first, so no tick reaches a form that is being taken apart.
    TimerCorreio->SetEnabled(false);
    TimerLogin->SetEnabled(false);
    // The connection handlers capture this form and would be called on freed memory after it is
    // gone. They are cleared unless the global already points to another main form, whose own
    // handlers must stay.
    if (FormPrincipal == this || !FormPrincipal)
        EventosConexao() = TEventosConexao();
    // The menu module holds this form and a callback into it. Both are withdrawn, but only if they
    // are still this form's.
    if (FormPrincipalMenu() == this)
        DefineFormPrincipalMenu(nullptr, nullptr);
}

// Builds one panel from top to bottom and derives its height from what it holds. Two text lines
// and one link: the text starts at 6 and takes 32, the link goes to 6 + 32 + 4 = 42, the running
// top becomes 60 and the panel is 64 high. A second link adds 18. An empty link text creates no
// label, so a handler may be attached only to a link whose text was passed.
TPainelInformacao TFormPrincipal::CriaPainel(const QString &nome, int linhasTexto,
                                             const QString &clique, const QString &clique2)
{
    TPainelInformacao p;
    p.Painel = new TPanel(ScrollBoxInformacoes->ClientWidget());
    p.Painel->SetName(QStringLiteral("Panel") + nome);
    p.Painel->SetBevelOuter(bvNone);
    p.Painel->SetColor(clWhite);
    p.Painel->SetCaption(QString());
    int topo = 6;
    p.Texto = novoRotulo(p.Painel, QStringLiteral("Label") + nome, QString());
    p.Texto->SetWordWrap(true);
    p.Texto->SetBounds(8, topo, LarguraPainel - 16, linhasTexto * AlturaLinhaTexto);
    topo += linhasTexto * AlturaLinhaTexto + 4;
    if (!clique.isEmpty()) {
        p.Clique =
            novoLink(p.Painel, QStringLiteral("Label") + nome + QStringLiteral("Clique"), clique);
        p.Clique->SetBounds(8, topo, LarguraPainel - 16, AlturaLinhaTexto);
        topo += AlturaLinhaTexto + 2;
    }
    if (!clique2.isEmpty()) {
        p.Clique2 =
            novoLink(p.Painel, QStringLiteral("Label") + nome + QStringLiteral("Clique2"), clique2);
        p.Clique2->SetBounds(8, topo, LarguraPainel - 16, AlturaLinhaTexto);
        topo += AlturaLinhaTexto + 2;
    }
    // The position is provisional: ReposicionaPaineis moves the panel later and keeps the size set
    // here.
    p.Painel->SetBounds(8, 8, LarguraPainel, topo + 4);
    // Hidden until a count above zero comes back, so a panel never shows an empty text before the
    // first refresh.
    p.Painel->SetVisible(false);
    return p;
}

// Creates the whole control tree; the parent passed to each control owns it, so nothing here is
// deleted by hand. Order matters in two places: ScrollBoxInformacoes must exist before CriaPainel,
// which puts panels inside it, and every information panel must exist before the closing call to
// ReposicionaPaineis, which dereferences them all.
void TFormPrincipal::CriaComponentes()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);

    // Its menus and items are made when the form shows the classic menu (FormShow).
    MainMenu1 = new TMainMenu(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    raiz->setMenuBar(MainMenu1);

    // header
    auto *cabecalho = new QHBoxLayout;
    Image18 = new TImage(this);
    Image18->SetName(QStringLiteral("Image18"));
    Image18->SetBounds(0, 0, 160, 60);
    Image18->SetProportional(true);
    Image18->SetCenter(true);
    cabecalho->addWidget(Image18);
    auto *textos = new QVBoxLayout;
    LabelEmp = novoRotulo(this, QStringLiteral("LabelEmp"), QStringLiteral("Empresa: "));
    LabelEmp->Font().SetStyle(fsBold);
    LabelEmp->Font().SetSize(12);
    LabelDB = novoRotulo(this, QStringLiteral("LabelDB"), QString());
    LabelRelease = novoRotulo(this, QStringLiteral("LabelRelease"), ReleasePrograma());
    textos->addWidget(LabelEmp);
    textos->addWidget(LabelDB);
    textos->addWidget(LabelRelease);
    cabecalho->addLayout(textos, 1);
    raiz->addLayout(cabecalho);

    auto *corpo = new QHBoxLayout;
    raiz->addLayout(corpo, 1);

    // tree menu
    PanelMenu = new TPanel(this);
    PanelMenu->SetName(QStringLiteral("PanelMenu"));
    PanelMenu->SetBevelOuter(bvNone);
    PanelMenu->SetCaption(QString());
    PanelMenu->SetWidth(300);
    auto *menu = new QVBoxLayout(PanelMenu);
    menu->setContentsMargins(0, 0, 0, 0);
    EditAtalho = new TEdit(PanelMenu);
    EditAtalho->SetName(QStringLiteral("EditAtalho"));
    EditAtalho->SetHint(QStringLiteral("Atalho para a aplicação"));
    EditAtalho->setPlaceholderText(QStringLiteral("Atalho para a aplicação"));
    menu->addWidget(EditAtalho);
    auto *busca = new QHBoxLayout;
    EditBusca = new TEdit(PanelMenu);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    EditBusca->SetHint(QStringLiteral("Nome da aplicação"));
    EditBusca->setPlaceholderText(QStringLiteral("Nome da aplicação"));
    busca->addWidget(EditBusca, 1);
    Image9 = new TImage(PanelMenu);
    Image9->SetName(QStringLiteral("Image9"));
    Image9->SetBounds(0, 0, 22, 22);
    Image9->setCursor(Qt::PointingHandCursor);
    busca->addWidget(Image9);
    menu->addLayout(busca);
    PanelInfoPesquisa = new TPanel(PanelMenu);
    PanelInfoPesquisa->SetName(QStringLiteral("PanelInfoPesquisa"));
    PanelInfoPesquisa->SetBevelOuter(bvNone);
    PanelInfoPesquisa->SetCaption(QString());
    PanelInfoPesquisa->SetHeight(0);
    auto *info = new QVBoxLayout(PanelInfoPesquisa);
    info->setContentsMargins(2, 2, 2, 2);
    Label_texto_da_pesquisa =
        novoRotulo(PanelInfoPesquisa, QStringLiteral("Label_texto_da_pesquisa"), QString());
    Label_texto_erro_pesquisa =
        novoRotulo(PanelInfoPesquisa, QStringLiteral("Label_texto_erro_pesquisa"), QString());
    Label_texto_erro_pesquisa->SetWordWrap(true);
    info->addWidget(Label_texto_da_pesquisa);
    info->addWidget(Label_texto_erro_pesquisa, 1);
    menu->addWidget(PanelInfoPesquisa);
    TreeMenu = new TTreeView(PanelMenu);
    TreeMenu->SetName(QStringLiteral("TreeMenu"));
    menu->addWidget(TreeMenu, 1);
    corpo->addWidget(PanelMenu);

    // centre column: routine hint, recent screens, mail, news, support
    auto *centro = new QVBoxLayout;
    corpo->addLayout(centro, 1);

    PanelInfoRotinas = new TPanel(this);
    PanelInfoRotinas->SetName(QStringLiteral("PanelInfoRotinas"));
    PanelInfoRotinas->SetBevelOuter(bvNone);
    PanelInfoRotinas->SetCaption(QString());
    PanelInfoRotinas->SetColor(clCream);
    auto *rotinas = new QHBoxLayout(PanelInfoRotinas);
    TLabel *textoRotinas =
        novoRotulo(PanelInfoRotinas, QStringLiteral("LabelInfoRotinas"),
                   QStringLiteral("Se você precisa acessar uma rotina que não está disponível no\n"
                                  "menu,  consulte seu gerente para que ele a libere."));
    rotinas->addWidget(textoRotinas, 1);
    Label22 = novoRotulo(PanelInfoRotinas, QStringLiteral("Label22"), QStringLiteral("  X"));
    Label22->setCursor(Qt::PointingHandCursor);
    rotinas->addWidget(Label22, 0, Qt::AlignTop);
    centro->addWidget(PanelInfoRotinas);

    Panel_hist = new TPanel(this);
    Panel_hist->SetName(QStringLiteral("Panel_hist"));
    Panel_hist->SetBevelOuter(bvNone);
    Panel_hist->SetCaption(QString());
    Panel_hist->SetColor(clWhite);
    Panel_hist->SetHeight(40);
    auto *hist = new QVBoxLayout(Panel_hist);
    hist->setContentsMargins(4, 4, 4, 4);
    hist->setSpacing(2);
    auto *histTopo = new QHBoxLayout;
    TLabel *tituloHist = novoRotulo(Panel_hist, QStringLiteral("LabelTelasRecentes"),
                                    QStringLiteral("Acessos recentes"));
    tituloHist->Font().SetStyle(fsBold);
    histTopo->addWidget(tituloHist, 1);
    Image15 = new TImage(Panel_hist);
    Image15->SetName(QStringLiteral("Image15"));
    Image15->SetBounds(0, 0, 16, 16);
    histTopo->addWidget(Image15);
    Label20 = novoLink(Panel_hist, QStringLiteral("Label20"),
                       QStringLiteral("Limpar histórico de acesso"));
    histTopo->addWidget(Label20);
    EditLimRotinas = new TEdit(Panel_hist);
    EditLimRotinas->SetName(QStringLiteral("EditLimRotinas"));
    EditLimRotinas->SetWidth(30);
    histTopo->addWidget(EditLimRotinas);
    Label21 = novoRotulo(Panel_hist, QStringLiteral("Label21"), QStringLiteral("  X"));
    Label21->setCursor(Qt::PointingHandCursor);
    histTopo->addWidget(Label21);
    hist->addLayout(histTopo);
    Panel_hist_acesso = new TScrollBox(Panel_hist);
    Panel_hist_acesso->SetName(QStringLiteral("Panel_hist_acesso"));
    hist->addWidget(Panel_hist_acesso, 1);
    Image_FeldorPequeno = new TImage(Panel_hist);
    Image_FeldorPequeno->SetName(QStringLiteral("Image_FeldorPequeno"));
    Image_FeldorPequeno->SetVisible(false);
    centro->addWidget(Panel_hist);

    auto *correio = new QHBoxLayout;
    ImageCartaHabilitada = new TImage(this);
    ImageCartaHabilitada->SetName(QStringLiteral("ImageCartaHabilitada"));
    ImageCartaHabilitada->SetBounds(0, 0, 24, 24);
    // The two envelopes take turns: this one starts hidden and the other visible, the state for no
    // new mail. TimerCorreioTimer swaps them and sets both each time.
    ImageCartaHabilitada->SetVisible(false);
    ImageCartaDesabilitada = new TImage(this);
    ImageCartaDesabilitada->SetName(QStringLiteral("ImageCartaDesabilitada"));
    ImageCartaDesabilitada->SetBounds(0, 0, 24, 24);
    LabelMensagens = novoRotulo(this, QStringLiteral("LabelMensagens"), QString());
    Label3 = novoLink(this, QStringLiteral("Label3"), QStringLiteral("Acessar Caixa de Entrada"));
    correio->addWidget(ImageCartaHabilitada);
    correio->addWidget(ImageCartaDesabilitada);
    correio->addWidget(LabelMensagens, 1);
    correio->addWidget(Label3);
    centro->addLayout(correio);

    GroupBoxNovidade = new TGroupBox(QStringLiteral("Novidades"), this);
    GroupBoxNovidade->SetName(QStringLiteral("GroupBoxNovidade"));
    auto *novidades = new QVBoxLayout(GroupBoxNovidade);
    ScrollBoxNovidades = new TScrollBox(GroupBoxNovidade);
    ScrollBoxNovidades->SetName(QStringLiteral("ScrollBoxNovidades"));
    novidades->addWidget(ScrollBoxNovidades);
    centro->addWidget(GroupBoxNovidade, 1);

    GroupBox1 = new TGroupBox(QStringLiteral("Informações de Suporte"), this);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    auto *suporte = new QHBoxLayout(GroupBox1);
    Label11 = novoLink(GroupBox1, QStringLiteral("Label11"), QStringLiteral("Site"));
    LabelManuais = novoLink(GroupBox1, QStringLiteral("LabelManuais"), QStringLiteral("Manuais"));
    LabelChat = novoLink(GroupBox1, QStringLiteral("LabelChat"), QStringLiteral("Chat de suporte"));
    suporte->addWidget(Label11);
    suporte->addWidget(LabelManuais);
    suporte->addWidget(LabelChat);
    suporte->addStretch(1);
    centro->addWidget(GroupBox1);
    centro->addStretch(0);

    // information panels
    GroupBoxInformacoes = new TGroupBox(QStringLiteral("Informações Gerais"), this);
    GroupBoxInformacoes->SetName(QStringLiteral("GroupBoxInformacoes"));
    // Wider than a panel by 44, which leaves room for the 8-pixel margins, the frame and the
    // vertical scroll bar.
    GroupBoxInformacoes->SetWidth(LarguraPainel + 44);
    auto *informacoes = new QVBoxLayout(GroupBoxInformacoes);
    Panel14 = new TPanel(GroupBoxInformacoes);
    Panel14->SetName(QStringLiteral("Panel14"));
    Panel14->SetCaption(QStringLiteral("Clique aqui para atualizar as informações(F5)"));
    Panel14->SetHeight(24);
    Panel14->setCursor(Qt::PointingHandCursor);
    informacoes->addWidget(Panel14);
    ScrollBoxInformacoes = new TScrollBox(GroupBoxInformacoes);
    ScrollBoxInformacoes->SetName(QStringLiteral("ScrollBoxInformacoes"));
    informacoes->addWidget(ScrollBoxInformacoes, 1);
    corpo->addWidget(GroupBoxInformacoes);

    const QString clique = QStringLiteral("Clique aqui para visualizar");
    // The order of these calls does not decide the order on screen; the list in ReposicionaPaineis
    // does. The number is the count of text lines reserved, so a text that wraps needs 2.
    PainelClientesNovos = CriaPainel(QStringLiteral("ClientesNovos"), 2, clique);
    PainelClientesSemVenda = CriaPainel(QStringLiteral("ClientesSemVenda"), 2, clique);
    PainelPedidosSeparar = CriaPainel(QStringLiteral("PedidosSeparar"), 2, clique);
    PainelPedidosPendentes = CriaPainel(QStringLiteral("PedidosPendentes"), 1, clique);
    PainelPedidosEspera = CriaPainel(QStringLiteral("PedidosEspera"), 1, clique);
    PainelNotasAtualizar = CriaPainel(QStringLiteral("NotasAtualizar"), 2,
                                      QStringLiteral("Clique aqui para atualizar as entradas"),
                                      QStringLiteral("Clique aqui para acessar Sugestão de Preço"));
    PainelNotasNaoEnviadas = CriaPainel(QStringLiteral("NotasNaoEnviadas"), 2,
                                        QStringLiteral("Clique aqui para enviar"));

    // Built by hand instead of with CriaPainel because its height depends on how many registers
    // are listed; InformaCaixasAbertos sets the bounds of the panel, the memo and the link on each
    // refresh.
    PanelCaixas = new TPanel(ScrollBoxInformacoes->ClientWidget());
    PanelCaixas->SetName(QStringLiteral("PanelCaixas"));
    PanelCaixas->SetBevelOuter(bvNone);
    PanelCaixas->SetColor(clWhite);
    PanelCaixas->SetCaption(QString());
    MemoCx = new TMemo(PanelCaixas);
    MemoCx->SetName(QStringLiteral("MemoCx"));
    MemoCx->setReadOnly(true);
    MemoCx->setFrameShape(QFrame::NoFrame);
    // A fixed-pitch font keeps the columns straight, since InformaCaixasAbertos lines them up by
    // padding the text.
    MemoCx->Font().SetName(QStringLiteral("Courier New"));
    MemoCx->Font().SetSize(8);
    LabelFechClique = novoLink(PanelCaixas, QStringLiteral("LabelFechClique"),
                               QStringLiteral("Clique aqui para fechar os caixas"));
    PanelCaixas->SetVisible(false);

    PanelFatDia = new TPanel(ScrollBoxInformacoes->ClientWidget());
    PanelFatDia->SetName(QStringLiteral("PanelFatDia"));
    PanelFatDia->SetBevelOuter(bvNone);
    PanelFatDia->SetColor(clWhite);
    PanelFatDia->SetCaption(QString());
    PanelFatDia->SetBounds(8, 8, LarguraPainel, 80);
    MemoFatDia = new TMemo(PanelFatDia);
    MemoFatDia->SetName(QStringLiteral("MemoFatDia"));
    MemoFatDia->setReadOnly(true);
    MemoFatDia->setFrameShape(QFrame::NoFrame);
    MemoFatDia->SetBounds(4, 4, LarguraPainel - 8, 72);
    PanelFatDia->SetVisible(false);

    PainelEstoqueMinimo = CriaPainel(QStringLiteral("EstoqueMinimo"), 2, clique);
    PainelPedidosFaturar = CriaPainel(QStringLiteral("PedidosFaturar"), 2, clique);
    PainelCarregamentosFaturar = CriaPainel(QStringLiteral("CarregamentosFaturar"), 2, clique);
    PainelPedidosEmSeparacao = CriaPainel(QStringLiteral("PedidosEmSeparacao"), 1, clique);

    // The one panel of this area that is not hidden at creation: it has no count and no right
    // behind it here, and stays last in the stack.
    PanelCatalogo = new TPanel(ScrollBoxInformacoes->ClientWidget());
    PanelCatalogo->SetName(QStringLiteral("PanelCatalogo"));
    PanelCatalogo->SetBevelOuter(bvNone);
    PanelCatalogo->SetColor(clWhite);
    PanelCatalogo->SetCaption(QString());
    PanelCatalogo->SetBounds(8, 8, LarguraPainel, 28);
    Label36 =
        novoLink(PanelCatalogo, QStringLiteral("Label36"), QStringLiteral("Catalogo de Produtos"));
    Label36->SetBounds(8, 6, LarguraPainel - 16, AlturaLinhaTexto);

    TimerCorreio = new TTimer(this);
    TimerCorreio->SetName(QStringLiteral("TimerCorreio"));
    // 30000 ms, so mail and session are each looked at every half minute, unless the guard in the
    // tick handler puts the check off.
    TimerCorreio->SetInterval(30000);
    TimerLogin = new TTimer(this);
    TimerLogin->SetName(QStringLiteral("TimerLogin"));
    TimerLogin->SetInterval(30000);

    // At this point the catalogue is the only visible panel, so it gets the top position until the
    // first refresh.
    ReposicionaPaineis();
}

// ---------------------------------------------------------------------------------------------
// Creation, showing, closing

void TFormPrincipal::FormCreate(QObject *)
{
    // Published first, so code reached from the steps below can already find the main form through
    // the global.
    FormPrincipal = this;
    try {
        LiberaListaForms(ListaFormsAbertos);
        LiberarPaineisRecentes();
        // Lets the menu module start routines through this form without knowing its class. The
        // callback captures this form, which is why the destructor withdraws it.
        DefineFormPrincipalMenu(this, [this](QObject *s) { executaClick(s); });

        const Variant empresa(Sessao.CodigoEmpresa);
        // What the form reads of the company, the session and the holidays, in one round trip.
        TCommandBatch leitura(dbvux());
        // Add returns the position of its query in the batch, and Value takes that position once
        // Read has run. Columns are read by number below: 0 is the cost-centre level, 1 to 5 the
        // flags, 6 the logo's path. Inserting a column in the middle of the select would shift the
        // ones after it.
        const int iConf = leitura.Add(
            QStringLiteral("select conf_nivel_maximo_cc,conf_faturar_end_cad,conf_parcdiasemana,"
                           "conf_parcferiado,confefetivarauto,conffatdsaid,confdirlogoinicial "
                           "from conf where confempparcod=:0"),
            empresa);
        const int iEmpresa =
            leitura.Add(QStringLiteral("select parfan from par where parcod =:0"), empresa);
        const int iEndereco =
            leitura.Add(QStringLiteral("select usuonlineip from usuonline where "
                                       "usuonlineempparcod = :0 and usuonlineusuparcod =:1"),
                        VarArrayOf({empresa, Variant(Sessao.CodigoUsuario)}));
        // The server's year and which of the years around it already have their movable
        // holidays.
        const int iFeriados = leitura.Add(QStringLiteral(
            "select a.ano, (select string_agg(distinct f.fer_ano, ',') from feriados f "
            "where f.fer_fixo = 'N' and f.fer_ano in (cast(a.ano - 1 as varchar), "
            "cast(a.ano as varchar), cast(a.ano + 1 as varchar))) "
            "from (select cast(extract(year from now()) as integer) as ano) a"));
        // No value can be used before this call; every query of the batch has to be added above
        // it.
        leitura.Read();

        const Variant nivel = leitura.Value(iConf, 0);
        // A company without a level set gets 0.
        Sessao.NivelMaximoCentroCusto = nivel.IsNull() ? 0 : nivel.AsInteger();

        // From here on, exceptions handed to the application go through TrataExcecaoAplicacao,
        // including one caught at the end of this method.
        Application().OnException = [this](QObject *s, const Exception &e) {
            TrataExcecaoAplicacao(s, e);
        };
        // The data layer calls these when the connection drops and when it is back: the first
        // stops the timers, the second restores the session row and starts them again.
        EventosConexao().AoPerder = [this] { PausaTimersConexao(); };
        EventosConexao().AoRestaurar = [this] { RestauraSessaoConexao(); };

        const auto sim = [&leitura, iConf](int i) {
            // Only the exact text "S" counts as yes. "N", a lower-case "s", an empty value and
            // null all give false.
            return VarToStr(leitura.Value(iConf, i)) == QLatin1String("S");
        };
        Sessao.FaturarEnderecoCadastro = sim(1);
        Sessao.ParcelaDiaSemana = sim(2);
        Sessao.ParcelaFeriado = sim(3);
        Sessao.EfetivarAutomatico = sim(4);
        Sessao.FaturarDataSaida = sim(5);
        Sessao.EfetivacaoAutomaticaPermitida = true;

        LabelEmp->SetCaption(QStringLiteral("Empresa: ") + VarToStr(leitura.Value(iEmpresa)));
        LabelDB->SetCaption(DescricaoConexaoBanco());

        // The session check watches the row the login wrote, with the address it wrote then:
        // a workstation whose address changes later keeps its session.
        enderecoSessao_ = VarToStr(leitura.Value(iEndereco));
        // With no address in the row, this workstation's own is kept, because
        // RestauraSessaoConexao may have to write the row again and needs one.
        if (enderecoSessao_.isEmpty())
            enderecoSessao_ = RetornaIPLocal();

        // Fills the panels for the first time. It passes a failure on, so an exception here jumps
        // to the catch below and the recent screens, the holidays and the news are left out of
        // this start.
        AtualizaInformacoes();
        MontarTelasRecentes(this, [this](QObject *s) { executaClick(s); });

        const QString logo = VarToStr(leitura.Value(iConf, 6)).trimmed();
        // The path comes from the company's settings and may not exist on this workstation. Then
        // the image is hidden instead of being asked to load a missing file.
        if (logo.isEmpty() || !QFile::exists(logo)) {
            Image18->SetVisible(false);
        } else {
            Image18->SetVisible(true);
            Image18->LoadFromFile(logo);
        }

        // Years whose movable holidays are there are not locked and checked again.
        const int ano = leitura.Value(iFeriados, 0).AsInteger();
        // The second column joins the years found, for example "2029,2030" when the server's year
        // is 2030 and 2031 is still missing. A null, when none is there, becomes an empty list,
        // and then all three years are generated.
        const QStringList comMoveis =
            VarToStr(leitura.Value(iFeriados, 1)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The calls cover a sliding window: with 2030 as the server's year, 2028 is dropped, and
        // 2030, 2029 and 2031 are filled where missing, the current year first.
        ApagaFeriadosAno(dbvux(), ano - 2);
        for (const int cada : {ano, ano - 1, ano + 1})
            if (!comMoveis.contains(QString::number(cada)))
                GeraFeriadosMoveis(dbvux(), cada);

        MostraNovidades();
        CriaBaloesHint(this);
        bloqueiaCliSemVenda();
        // Having the special right means that a row comes back. An empty answer is taken as not
        // having it, and no reminder is written.
        if (!RetornaValorSQL(QStringLiteral("select privespacao from privesp where privespacao = "
                                            "'PERMITIR_RECEBER_MENSAGEM_CONTAS_A_PAGAR' and "
                                            "privespusucod = :0"),
                             Variant(Sessao.CodigoUsuario))
                 .AsString()
                 .isEmpty())
            enviaContasAPagar();
    } catch (...) {
        // The remaining steps are skipped; the start-up goes on.
        Application().HandleException(this);
    }
}

QString TFormPrincipal::TituloPrincipal()
{
    return QStringLiteral("Orvalek - Sistema Integrado de Gestão  -  [") + Sessao.Login.toUpper() +
           QLatin1Char(']');
}

// A plain list of relation names as the SQL spells them, with the schema where the queries use one
// (sd.vw_pv). Nothing ties it to the queries in this class, so a relation added to one of them
// does not appear here by itself.
QStringList TFormPrincipal::RelacoesAbertura()
{
    return {
        QStringLiteral("conf"),       QStringLiteral("par"),       QStringLiteral("usuonline"),
        QStringLiteral("feriados"),   QStringLiteral("mens_para"), QStringLiteral("mensagem"),
        QStringLiteral("priv"),       QStringLiteral("privesp"),   QStringLiteral("rca"),
        QStringLiteral("cli"),        QStringLiteral("clitc"),     QStringLiteral("pv"),
        QStringLiteral("nf"),         QStringLiteral("opnf"),      QStringLiteral("nfe"),
        QStringLiteral("est"),        QStringLiteral("car"),       QStringLiteral("cx"),
        QStringLiteral("cxf"),        QStringLiteral("sd.vw_pv"),  QStringLiteral("hist_acesso"),
        QStringLiteral("menu"),       QStringLiteral("menurel"),   QStringLiteral("news"),
        QStringLiteral("news_visto"), QStringLiteral("doc"),       QStringLiteral("estfech")};
}

// Decides which of the two menus is used: confmenu 1 gives the tree, any other value the classic
// bar. The choice is read when the form shows, and the menu not chosen is hidden without being
// filled.
void TFormPrincipal::FormShow(QObject *)
{
    SetCaption(TituloPrincipal());
    const int confmenu = RetornaValorSQL(QStringLiteral("select confmenu from conf where "
                                                        "confempparcod = :0"),
                                         Variant(Sessao.CodigoEmpresa))
                             .AsInteger();
    const bool arvore = confmenu == 1;
    // Only the menu shown is filled: under the classic menu the tree's search would read the
    // whole menu for nothing (the recent screens and the shortcut box search again themselves),
    // under the tree the menu bar's few hundred items would be made for nothing.
    if (arvore)
        PesquisarMenu(Sessao.Login, TreeMenu, EditBusca->Text());
    else
        PreencheMenuClassico(MainMenu1);
    MainMenu1->setVisible(!arvore);
    PanelMenu->SetVisible(arvore);
}

// Closes in steps that must keep their order: first the open screens, then the timers, then the
// access history and the session row, and last the application.
void TFormPrincipal::FormClose(QObject *, TCloseAction &acao)
{
    // When this gives false the closing is called off: caNone keeps the main window, and since
    // nothing below has run, the timers and the session row are untouched.
    if (!FechaPrimeiroFormAberto(ListaFormsAbertos)) {
        acao = caNone;
        return;
    }
    LiberaListaForms(ListaFormsAbertos);
    // The timers stop before the session row is deleted. A tick in between would find the row
    // missing and tell the user that the session was taken away.
    TimerCorreio->SetEnabled(false);
    TimerLogin->SetEnabled(false);
    try {
        LimparHistoricoAcesso();
        // Only this program's own session row: one another workstation took over stays.
        ExecutaSQL(QStringLiteral("delete from usuonline where usuonlineusuparcod = :0 and "
                                  "usuonlineempparcod = :1 and usuonlineestacao = :2"),
                   VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(Sessao.CodigoEmpresa),
                               Variant(EstacaoSessao())}));
    } catch (...) {
        // A failure here, such as a dead connection, is reported and does not keep the program
        // open: Terminate stands after the try block and is still reached.
        Application().HandleException(this);
    }
    Application().Terminate();
}

void TFormPrincipal::FormDeactivate(QObject *)
{
    TrazFormsAuxiliaresFrente();
}

void TFormPrincipal::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente();
}

void TFormPrincipal::FormResize(QObject *)
{
    // The window's height changes the height of the viewport, and the scroll bar's policy depends
    // on comparing that with the panels.
    AjustaRolagemInformacoes();
}

void TFormPrincipal::FormKeyDown(QObject *, int &key, TShiftState)
{
    // The form sees these keys before the focused control because key preview is on. The flag for
    // Ctrl is shared with other code and is released in FormKeyUp.
    if (key == VK_CONTROL)
        TeclaCtrlPressionada = true;
    else if (key == VK_F5)
        AtualizaInformacoes();
}

void TFormPrincipal::FormKeyUp(QObject *, int &key, TShiftState)
{
    SoltaTeclaCtrl(key);
}

// ---------------------------------------------------------------------------------------------
// Exception handler

QString TFormPrincipal::TextoExcecaoAplicacao(const QString &mensagem, const QString &classe)
{
    // A lost connection is recognised by the driver's English text, so these strings have to match
    // it letter by letter. The original message is kept after the advice.
    if (mensagem.contains(QLatin1String("Could not send Query(connection dead)")) ||
        mensagem.contains(QLatin1String("Could not send Query to backend")))
        return QStringLiteral("A Conexão com o servidor foi perdida.\r\nFeche o programa e tente "
                              "novamente.\r\n") +
               mensagem;
    // The class name is added only when it says more than the base class: message "x" of class
    // "EConvertError" becomes "x", a line break and "EConvertError", while class "Exception" gives
    // just "x".
    if (classe == QLatin1String("Exception"))
        return mensagem;
    return mensagem + QStringLiteral("\r\n") + classe;
}

// Goes from the most specific explanation to the most general: lost connection, refusal by the
// database, known text with a translation, raw message. The first stage that recognises the
// exception ends the handling, so the user sees one message and not several.
void TFormPrincipal::TrataExcecaoAplicacao(QObject *, const Exception &e)
{
    if (TrataPerdaConexao(e))
        return;
    const QString recusa = TextoRecusaBanco(e);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        return;
    }
    // The data layer's own texts (a value the field refuses, an invalid date …) as the shell's
    // handler translates them.
    const TTraducaoExcecao traducao = TraduzExcecao(e.Message());
    if (traducao.Conhecida) {
        MostraMensagem(traducao.Mensagem, traducao.Flag);
        return;
    }
    MostraMensagem(TextoExcecaoAplicacao(e.Message(), e.ClassName()), MENS_ADVERTENCIA);
}

void TFormPrincipal::PausaTimersConexao()
{
    // If both timers are already off there is nothing to pause, and the flag keeps its value. A
    // second call during the same outage therefore leaves it true, and timers stopped because the
    // session ended are not marked for restarting.
    if (!TimerCorreio->Enabled() && !TimerLogin->Enabled())
        return;
    timersPausados_ = true;
    TimerCorreio->SetEnabled(false);
    TimerLogin->SetEnabled(false);
}

// Brings the session back after a reconnect. The insert does nothing when a row for this company
// and user exists: if that row belongs to another workstation it is left alone, and the next
// session check, which also compares usuonlineestacao, tells the user. Support users and a session
// without a user or company code get no row.
void TFormPrincipal::RestauraSessaoConexao()
{
    // Comes first because the statement below already runs on the restored connection.
    AplicaEmpresaSessao(dbvux());
    // A restarted server may have lost the session row: it comes back with the address the
    // login wrote, unless another workstation took the session meanwhile.
    if (!UsuarioSuporte() && Sessao.CodigoUsuario > 0 && Sessao.CodigoEmpresa > 0)
        ExecutaSQL(
            QStringLiteral("insert into usuonline (usuonlineempparcod,usuonlineusuparcod,"
                           "usuonlineip,usuonlinedt,usuonlineestacao) values (:0,:1,:2,:3,:4) "
                           "on conflict (usuonlineempparcod, usuonlineusuparcod) do nothing"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(Sessao.CodigoUsuario),
                        Variant(enderecoSessao_.isEmpty() ? RetornaIPLocal() : enderecoSessao_),
                        Variant(Now()), Variant(EstacaoSessao())}));
    // The timers return only if PausaTimersConexao stopped them and the session has not ended
    // meanwhile. Without the second test a reconnect would revive timers that TimerLoginTimer had
    // stopped for good.
    if (timersPausados_ && !sessaoEncerrada_) {
        TimerCorreio->SetEnabled(true);
        TimerLogin->SetEnabled(true);
    }
    timersPausados_ = false;
}

// ---------------------------------------------------------------------------------------------
// Timers

void TFormPrincipal::TimerCorreioDisparo(QObject *sender)
{
    // Never inside a transaction another screen keeps open: the check waits for the next tick.
    // Nor while the connection is down: the reconnect question is the user's only word on it.
    if (!dbvux().Connected() || dbvux().InTransaction())
        return;
    // The check itself sits in a method of its own because AtualizaInformacoes calls it directly,
    // without the tests above.
    TimerCorreioTimer(sender);
}

void TFormPrincipal::TimerLoginDisparo(QObject *sender)
{
    // Same conditions as for the mail timer. In PostgreSQL a failing statement aborts the
    // transaction it runs in, so a background query must not slip into one that a screen has open.
    if (!dbvux().Connected() || dbvux().InTransaction())
        return;
    TimerLoginTimer(sender);
}

void TFormPrincipal::TimerCorreioTimer(QObject *)
{
    // Counts messages addressed to the user that have neither a received date nor a deleted date.
    // The distinct keeps a message with several rows for the same user from counting more than
    // once.
    const int n = RetornaValorSQL(QStringLiteral("select count(distinct menspara_mens_cod) from "
                                                 "mens_para where menspara_dtreceb is null and "
                                                 "menspara_dtexc is null and menspara_para=:0"),
                                  Variant(Sessao.CodigoUsuario))
                      .AsInteger();
    // Both branches set the text, colour, style and both images, because the label keeps whatever
    // the previous check left on it.
    if (n == 0) {
        LabelMensagens->SetCaption(QStringLiteral("Não há mensagens novas pra você."));
        LabelMensagens->Font().SetColor(clGray);
        LabelMensagens->Font().SetStyle(TFontStyles());
        ImageCartaHabilitada->SetVisible(false);
        ImageCartaDesabilitada->SetVisible(true);
        return;
    }
    // One message has its own singular sentence; 3 gives "Há 3 novas mensagens pra você.".
    LabelMensagens->SetCaption(n == 1 ? QStringLiteral("Há 1 nova mensagem pra você.")
                                      : QStringLiteral("Há ") + QString::number(n) +
                                            QStringLiteral(" novas mensagens pra você."));
    LabelMensagens->Font().SetColor(clBlue);
    LabelMensagens->Font().SetStyle(fsBold);
    ImageCartaHabilitada->SetVisible(true);
    ImageCartaDesabilitada->SetVisible(false);
}

void TFormPrincipal::TimerLoginTimer(QObject *)
{
    // Stopping the timers is not enough: AtualizaInformacoes also calls this method, so without
    // the flag each F5 after the session ended would show the message again. Support users are not
    // checked.
    if (sessaoEncerrada_ || UsuarioSuporte())
        return;
    try {
        // The session is this program's while its row carries this program's mark: the address
        // alone cannot tell two instances on one machine apart.
        const bool existe = ExisteRegistroSQL(
            QStringLiteral("select usuonlineempparcod,usuonlineusuparcod,usuonlineip,usuonlinedt "
                           "from usuonline where usuonlineempparcod = :0 and "
                           "usuonlineusuparcod =:1 and usuonlineestacao =:2"),
            VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(Sessao.CodigoUsuario),
                        Variant(EstacaoSessao())}));
        if (existe)
            return;
        // Said once; the program goes on, so what is on screen can still be saved (or given
        // up) and the windows closed as usual.
        sessaoEncerrada_ = true;
        // The flag and both timers are dealt with before the message opens. A modal message keeps
        // the event loop running, and a tick during it would start the same check again.
        TimerCorreio->SetEnabled(false);
        TimerLogin->SetEnabled(false);
        MostraMensagem(QStringLiteral("O usuário foi desconectado do banco de dados!\r\nGrave o "
                                      "que estiver fazendo e feche o programa."),
                       MENS_INFORMACAO);
    } catch (const Exception &e) {
        // Errors are shown here and not passed on. A failed query says nothing about the session,
        // so it does not end it, and the panel refresh that called this method can continue.
        MostraTextoExcecao(e);
    } catch (const std::exception &e) {
        MostraMensagem(QString::fromUtf8(e.what()), MENS_ADVERTENCIA);
    }
}

// ---------------------------------------------------------------------------------------------
// Menu navigation

void TFormPrincipal::executaClick(QObject *sender)
{
    // Serves both the entries of the recent list and the callback given to the menu module, so
    // both kinds of click open routines the same way.
    AbrirRotinaRecente(sender, TreeMenu, EditBusca->Text());
}

void TFormPrincipal::TreeMenuDblClick(QObject *)
{
    TTreeNode *no = TreeMenu->Selected();
    // Only nodes with a parent stand for routines. With no selection, or on a root node, nothing
    // opens.
    if (!no || !no->Parent())
        return;
    QString atalho;
    QString descricao;
    // The node's text carries the shortcut and the description together, and this call fills the
    // two variables from it. Mind the order: shortcut first here, description first in
    // AbrirRotinaMenu.
    SeparaTextoRotina(no->Text(), atalho, descricao);
    AbrirRotinaMenu(descricao, atalho);
}

void TFormPrincipal::TreeMenuKeyPress(QObject *sender, QChar &key)
{
    // Enter and space open the selected routine just as a double click does, so the tree can be
    // used without a mouse.
    if (key == QChar(VK_RETURN) || key == QChar(VK_SPACE))
        TreeMenuDblClick(sender);
}

void TFormPrincipal::EditAtalhoKeyPress(QObject *, QChar &key)
{
    // Keys other than Enter go through the numeric filter and stop here; the lookup below runs for
    // Enter alone.
    if (key != QChar(VK_RETURN)) {
        FiltraTeclaNumerica(key);
        return;
    }
    // Clears the key so that the edit does not process the Enter as well.
    key = QChar();
    const QString atalho = EditAtalho->Text().trimmed();
    // The empty filter matters: without this search the shortcut would be looked up in whatever
    // the search box last left in the menu data, and a routine outside that filter would be
    // reported as missing.
    PesquisarMenu(Sessao.Login, TreeMenu, QString());
    // An empty box skips the lookup and falls through to the not-found message.
    if (!atalho.isEmpty() && MenuDados().LocalizaAtalho(atalho)) {
        // The row is copied by value, so clearing the box and opening the routine no longer depend
        // on where MenuDados stands.
        const TLinhaMenu linha = MenuDados().LinhaAtual();
        EditAtalho->Clear();
        AbrirRotinaMenu(linha.Descricao, linha.Atalho);
        return;
    }
    MostraMensagem(QStringLiteral("Não foi possível encontrar a rotina ") + atalho,
                   MENS_INFORMACAO);
}

void TFormPrincipal::EditAtalhoKeyUp(QObject *, int &key, TShiftState)
{
    if (key == VK_DOWN)
        TreeMenu->SetFocus();
}

void TFormPrincipal::EditAtalhoEnter(QObject *sender)
{
    DestacaControle(sender);
}

void TFormPrincipal::EditAtalhoExit(QObject *sender)
{
    RestauraCorControle(sender);
    // Both edits share this handler and lose their text when the focus leaves. A search therefore
    // has to run while the box still has its text; moving to the tree with the down arrow empties
    // the box but does not start a new search.
    if (auto *edit = dynamic_cast<TEdit *>(sender))
        edit->Clear();
}

void TFormPrincipal::EditBuscaKeyUp(QObject *, int &key, TShiftState)
{
    // The search runs on Enter, not on each key typed, since it rebuilds the tree. The down arrow
    // moves to the tree to pick from the result.
    if (key == VK_RETURN)
        PesquisarMenu(Sessao.Login, TreeMenu, EditBusca->Text());
    else if (key == VK_DOWN)
        TreeMenu->SetFocus();
}

void TFormPrincipal::Image9Click(QObject *)
{
    PesquisarMenu(Sessao.Login, TreeMenu, EditBusca->Text());
}

void TFormPrincipal::Image15Click(QObject *sender)
{
    Label20Click(sender);
}

void TFormPrincipal::Label20Click(QObject *)
{
    // 6 is the Yes answer. Any other result, closing the question included, leaves the history as
    // it is.
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja esvaziar seu histórico de acesso?"),
                       MENS_CONFIRMACAO) != 6)
        return;
    // The stored history goes first, then the panels on screen, and then the list is built again.
    // Building it before the history is emptied would bring the old entries back.
    EsvaziarHistoricoAcesso();
    LiberarPaineisRecentes();
    MontarTelasRecentes(this, [this](QObject *s) { executaClick(s); });
}

void TFormPrincipal::Label21Click(QObject *)
{
    // Hides the panel on this form only; nothing about the choice is stored here.
    Panel_hist->SetVisible(false);
}

void TFormPrincipal::Label22Click(QObject *)
{
    PanelInfoRotinas->SetVisible(false);
}

void TFormPrincipal::Label3Click(QObject *)
{
    ExecutaItemMenuClassico(QStringLiteral("UtilMensagem"));
}

void TFormPrincipal::Label11Click(QObject *)
{
    AbreLinkExterno(EnderecoSite, QStringLiteral("H"));
}

void TFormPrincipal::AbreTelaPainel(const QString &chave)
{
    // Opens a screen by its key. This method speaks up for just one result, a key that was not
    // found; for the others it adds no message of its own.
    if (AbreChaveMenu(chave) == TResultadoAbertura::NaoEncontrada)
        MostraMensagem(MensagemTelaIndisponivel, MENS_INFORMACAO);
}

void TFormPrincipal::AbreItemPainel(const QString &item)
{
    // Unlike AbreTelaPainel, this goes through an item of the classic menu, so the item's own
    // action and refusals apply as if the user had chosen it there.
    ExecutaItemMenuClassico(item);
}

// ---------------------------------------------------------------------------------------------
// Information panels

bool TFormPrincipal::DireitoPainel(const QString &chave) const
{
    // Support users pass without a lookup. For the others the answer comes from the set loaded by
    // the last AtualizaInformacoes, so a right granted later counts from the next refresh on. The
    // comparison is exact and case-sensitive: the key must be written as in privmenuform.
    if (UsuarioSuporte())
        return true;
    return direitosPainel_.contains(chave);
}

// Shows a count panel in one of two ways. During a refresh loteContagens_ is set, and the query is
// only queued, to be shown later by MostraContagens; otherwise it runs at once. Callers whose SQL
// needs just the company leave the parameters to the declaration's default, and a query without
// parameters passes an empty Variant.
void TFormPrincipal::MostraPainelContagem(TPainelInformacao &painel, bool direito,
                                          const QString &sql, const QString &texto,
                                          const Variant &parametros)
{
    // Without the right the panel is hidden immediately and no query is sent. This also takes away
    // a panel that an earlier refresh had shown.
    if (!direito) {
        painel.Painel->SetVisible(false);
        return;
    }
    if (!loteContagens_) {
        const int n = RetornaValorSQL(sql, parametros).AsInteger();
        painel.Texto->SetCaption(existem(n, texto));
        // A count of zero hides the panel instead of announcing that there is nothing.
        painel.Painel->SetVisible(n > 0);
        return;
    }
    // The counts go to the server together once every panel has said what it counts.
    contagens_.append({&painel, loteContagens_->Add(sql, parametros), texto});
}

// Refreshes everything on the right side of the window. Rights and settings come first, because
// the Informa methods decide by them whether to count at all; then the counts are queued, sent
// together and shown, and at last the panels are stacked. It runs at creation, on F5 and on a
// click on the bar.
void TFormPrincipal::AtualizaInformacoes()
{
    TimerCorreioTimer(this);
    TimerLoginTimer(this);
    // What the panels depend on, in one round trip: the user's rights, the company's picking
    // map setting and whether the user is a representative.
    TCommandBatch leitura(dbvux());
    // string_agg folds the user's rights into one value, so they fit the batch's one-value answers
    // instead of needing a result set.
    const int iDireitos =
        leitura.Add(QStringLiteral("select string_agg(privmenuform, ',') from priv where "
                                   "privusulogin = :0"),
                    Variant(Sessao.Login));
    const int iMapa =
        leitura.Add(QStringLiteral("select confmappv from conf where confempparcod = :0"),
                    Variant(Sessao.CodigoEmpresa));
    const int iRepresentante =
        leitura.Add(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"),
                    Variant(Sessao.CodigoUsuario));
    leitura.Read();
    // "formpv,formnf" becomes a set of two keys. A user without rights gives null, which ends as
    // an empty set because empty parts are skipped.
    const QStringList direitos =
        VarToStr(leitura.Value(iDireitos)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    direitosPainel_ = QSet<QString>(direitos.cbegin(), direitos.cend());
    mapaSeparacao_ = VarToStr(leitura.Value(iMapa)) == QLatin1String("S");
    // A returned row means that the user is a representative. The test for a code above zero keeps
    // a session without a user from passing as one.
    representante_ = Sessao.CodigoUsuario > 0 && !leitura.Value(iRepresentante).IsNull();

    TCommandBatch contagens(dbvux());
    // The member points to a local batch, so it has to be null again on every way out of this
    // method. Otherwise a later MostraPainelContagem would add to a batch that no longer exists.
    loteContagens_ = &contagens;
    contagens_.clear();
    // A failing panel leaves the ones after it as they were; the layout follows what was done.
    try {
        // These calls fill the batch, except InformaCaixasAbertos and InformaFaturamentoDiario,
        // which query on the spot because they build a text from what they read.
        InformaClientesNovos();
        InformaClientesSemVenda();
        InformaPedidosParaSeparar();
        InformaPedidosPendentes();
        InformaNotasParaAtualizar();
        InformaNotasNaoEnviadas();
        InformaCaixasAbertos();
        InformaFaturamentoDiario();
        InformaEstoqueMinimo();
        InformaPedidosParaFaturar();
        InformaCarregamentosParaFaturar();
        InformaPedidosEmSeparacao();
        // Queueing ends here. The batch itself stays alive for Read and for showing the answers.
        loteContagens_ = nullptr;
        try {
            contagens.Read();
        } catch (...) {
            // If the batch breaks off, the counts that did arrive are still shown before the
            // exception goes on to the outer handler.
            MostraContagens(contagens);
            throw;
        }
        MostraContagens(contagens);
    } catch (...) {
        loteContagens_ = nullptr;
        contagens_.clear();
        // Panels may have been shown or hidden before the failure, so they are stacked again even
        // then. The exception is passed on afterwards, and the caller or the application's handler
        // reports it.
        ReposicionaPaineis();
        throw;
    }
    contagens_.clear();
    ReposicionaPaineis();
}

void TFormPrincipal::MostraContagens(const TCommandBatch &lote)
{
    // A count that did not come back (the batch stopped before it) leaves its panel as it was.
    for (const TContagemPainel &contagem : std::as_const(contagens_)) {
        const Variant valor = lote.Value(contagem.Indice);
        // If the batch stops at the third of five counts, the first two panels are updated and the
        // other three keep their text and visibility.
        if (valor.IsNull())
            continue;
        const int n = valor.AsInteger();
        contagem.Painel->Texto->SetCaption(existem(n, contagem.Texto));
        contagem.Painel->Painel->SetVisible(n > 0);
    }
}

void TFormPrincipal::InformaClientesNovos()
{
    // Counts unblocked clients that meet at least one of three conditions: no clitc row, no limit
    // date together with a limit of zero or less, or no payment plan. A client with a clitc row
    // and a limit of 500 but plan 0 still counts, by the last one. The right is an action of the
    // user and not a screen key, and the query takes no parameters because it does not filter by
    // company.
    MostraPainelContagem(
        PainelClientesNovos,
        ModeloPrivAcaoUsuario::PossuiAcao(ModeloPrivAcaoUsuario::AcaoAlterarDadoGerencialCliente),
        QStringLiteral("select count(distinct c.cliparcod) from cli c where c.clibloq = 'N' and "
                       "(not exists (select 1 from clitc where clitccliparcod = c.cliparcod) or "
                       "(c.clilimd is null and coalesce(c.clilim, 0) <= 0) or "
                       "coalesce(c.cli_plano_pagamento, 0) <= 0)"),
        QStringLiteral(" cliente(s) aguardando configuração de Créd./Cob."), Variant());
}

void TFormPrincipal::InformaClientesSemVenda()
{
    // Counts the representative's clients without a sale in the last 30 days; :0 is used twice,
    // for the client's representative and for the invoice's. An invoice issued 29 days ago takes
    // the client out, while one issued exactly 30 days ago does not, because the comparison is
    // strict. A client with no invoice at all counts too, and a null clibloq is read as not
    // blocked.
    MostraPainelContagem(
        PainelClientesSemVenda, representante_,
        QStringLiteral(
            "select count(c.cliparcod) from cli c where coalesce(c.clibloq, 'N') <> 'S' and "
            "coalesce(c.climuncodent, 0) > 0 and c.clircaparcod = :0 and not exists ("
            "select 1 from nf join opnf on opnfcod = nfopnfcod where nfparcod = c.cliparcod "
            "and nfcod > 0 and nfrcaparcod = :0 and nfempparcod = :1 and opnftopnfcod in "
            "('VE','VI','VV') "
            "and coalesce(nfsta, '') <> 'EX' and cast(nfdtemi as date) > current_date - 30)"),
        QStringLiteral(" cliente(s) sem venda a 30 dias ou mais."),
        VarArrayOf({Variant(Sessao.CodigoUsuario), Variant(Sessao.CodigoEmpresa)}));
}

void TFormPrincipal::InformaPedidosParaSeparar()
{
    // Needs both the right and the company's picking map setting. Orders scheduled for a later day
    // wait until their date arrives. A null pvbloq does not equal 'N', so such an order is left
    // out.
    MostraPainelContagem(
        PainelPedidosSeparar, DireitoPainel(QStringLiteral("formmapped")) && mapaSeparacao_,
        QStringLiteral("select count(pvcod) from pv where pvempparcod = :0 and pvsta = 'AA' and "
                       "pvbloq = 'N' and pvsit = 'APROVADO' and "
                       "cast(pvdtprog as date) <= current_date"),
        QStringLiteral(" pedido(s) disponíveis para separação."));
}

void TFormPrincipal::InformaPedidosPendentes()
{
    // One right governs both panels, which differ only in the order status they count: 'AP' for
    // pending and 'EP' for on hold.
    const bool direito = DireitoPainel(QStringLiteral("formpvtl"));
    MostraPainelContagem(
        PainelPedidosPendentes, direito,
        QStringLiteral("select count(pvcod) from pv where pvsta = 'AP' and pvempparcod =:0"),
        QStringLiteral(" pedido(s) pendente(s)."));
    MostraPainelContagem(
        PainelPedidosEspera, direito,
        QStringLiteral("select count(pvcod) from pv where pvsta = 'EP' and pvempparcod =:0"),
        QStringLiteral(" pedido(s) em espera(s)."));
}

void TFormPrincipal::InformaNotasParaAtualizar()
{
    // count(nfnum) skips rows whose number is null, so an incoming invoice without a number is not
    // part of the figure.
    MostraPainelContagem(
        PainelNotasAtualizar, DireitoPainel(QStringLiteral("formatuentr")),
        QStringLiteral("select count(nfnum) from nf join opnf on opnfnat='E' and "
                       "opnftopnfcod<>'AJ' and nfopnfcod=opnfcod and nfempparcod = :0 and "
                       "nfsta = 'NA' "),
        QStringLiteral(" nota(s) para atualizar a entrada."));
}

void TFormPrincipal::InformaNotasNaoEnviadas()
{
    // An invoice counts while all three protocol fields are blank; a value in any one of them
    // takes it off the list. The coalesce treats null and an empty text alike.
    MostraPainelContagem(
        PainelNotasNaoEnviadas, DireitoPainel(QStringLiteral("nfe40")),
        QStringLiteral(
            "select count(nfcod) from nf join nfe on nfenfcod = nfcod "
            "join opnf on opnfcod = nf.nfopnfcod where nf.nfempparcod = :0 and nf.nfcod > 0 and "
            "opnfesp = 'NF' and opnfsta in ('C','GC') and opnftopnfcod <> 'AJ' and "
            "nftipoemissao = 'P' and coalesce(nfsta, '') <> 'EX' and "
            "coalesce(nfe_infprot_nprot, '') = '' and "
            "coalesce(nfe_infinut_nprot, '') = '' and "
            "coalesce(nfe_infdeneg_nprot, '') = ''"),
        QStringLiteral(" nota(s) não enviadas ou não protocoladas."));
}

void TFormPrincipal::InformaCaixasAbertos()
{
    // The right is tested before anything is read, so users without it cost no query here.
    if (!DireitoPainel(QStringLiteral("formfechcx"))) {
        PanelCaixas->SetVisible(false);
        return;
    }
    MemoCx->Lines().Clear();
    const Variant empresa(Sessao.CodigoEmpresa);
    QStringList linhas;
    // Grows with the lines listed and becomes the panel's height. In the query below, the status
    // test sits inside the subquery, so an inactive register gets a null closing and is dropped by
    // the outer filter. If today is the 10th, a last closing on the 8th is listed and one on the
    // 9th is not.
    int altura = 0;
    // Registers whose last closing is older than yesterday.
    auto atrasados = AbreConsultaSQL(
        QStringLiteral("select * from(select cxcod,cxdes,(select cxfdfech from cxf where cxcod = "
                       "cxfcxcod and cxsta = 'A' order by cxfdfech desc limit 1) as fechamento "
                       "from cx where cxempparcod = :0) as t where fechamento is not null and "
                       "fechamento < cast(now() - interval '1 days ' as date) order by cxcod"),
        empresa);
    const int nAtrasados = atrasados->RecordCount();
    if (nAtrasados > 0) {
        linhas << QString::number(nAtrasados) +
                      QStringLiteral(" caixa(s) ainda está(ão) aberto(s).")
               << QString();
        for (atrasados->First(); !atrasados->Eof(); atrasados->Next())
            linhas << QStringLiteral("Últ. fech.: ") +
                          AlinhaTexto(atrasados->FieldByName(QStringLiteral("fechamento"))
                                          .AsDateTime()
                                          .toString(QStringLiteral("dd/MM/yyyy")),
                                      25, QLatin1Char('e'), false) +
                          QStringLiteral(" - ") +
                          AlinhaTexto(atrasados->FieldByName(QStringLiteral("cxdes")).AsString(),
                                      25, QLatin1Char('e'), true);
        // 64 pixels for the heading, the empty line and the link, plus 16 for each register. Three
        // late registers give 112, and two never closed add 96, 208 in all.
        altura += 64 + 16 * nAtrasados;
    }
    // Active registers never closed.
    auto nunca = AbreConsultaSQL(QStringLiteral("select cxcod,cxdes from cx where cxsta = 'A' and "
                                                "cxempparcod = :0 and not exists (select 1 from "
                                                "cxf where cxfcxcod = cxcod) order by cxcod"),
                                 empresa);
    const int nNunca = nunca->RecordCount();
    if (nNunca > 0) {
        // The dashed line separates the two lists, so it is added only when the first one has
        // entries.
        if (nAtrasados > 0)
            linhas << RepeteCaractere(QLatin1Char('-'), 70);
        linhas << QString::number(nNunca) + QStringLiteral(" caixa(s) nunca foi(ram) fechado(s).")
               << QString();
        for (nunca->First(); !nunca->Eof(); nunca->Next())
            linhas << AlinhaTexto(nunca->FieldByName(QStringLiteral("cxdes")).AsString(), 25,
                                  QLatin1Char('e'), true);
        altura += 64 + 16 * nNunca;
    }
    MemoCx->SetText(linhas.join(QStringLiteral("\r\n")));
    const bool mostra = nAtrasados > 0 || nNunca > 0;
    if (mostra) {
        PanelCaixas->SetBounds(8, 8, LarguraPainel, altura);
        // The link takes the lowest 35 pixels and the memo the rest, less its margins. At a height
        // of 208 the memo gets 165 from top 4, and the link starts at 173.
        MemoCx->SetBounds(4, 4, LarguraPainel - 8, altura - 35 - 8);
        LabelFechClique->SetBounds(8, altura - 35, LarguraPainel - 16, 35);
    }
    PanelCaixas->SetVisible(mostra);
}

void TFormPrincipal::InformaFaturamentoDiario()
{
    // This panel also reads at once instead of joining the batch, and it hides itself when the
    // right is missing.
    if (!DireitoPainel(QStringLiteral("formfat"))) {
        PanelFatDia->SetVisible(false);
        return;
    }
    // Both totals are the current company's.
    const Variant empresa(Sessao.CodigoEmpresa);
    // The billing view shares each invoice's total out over its items, the first item taking
    // the rounding remainder, so its values summed over an invoice give back the invoice's
    // total (two decimals): the day's sum reads the invoices alone, without planning the view's
    // thirty joins and lookups on every start-up.
    const double faturado =
        RetornaValorSQL(
            QStringLiteral("select sum(n.nfvl) from nf n join opnf o on o.opnfcod = "
                           "n.nfopnfcod where o.opnftopnfcod = 'VE' and "
                           "coalesce(o.opnfsta, '') <> 'C' and coalesce(n.nfsta, '') "
                           "<> 'EX' and n.nfcod > 0 and n.nfcadhorario between date_trunc('day', "
                           "now()) and now() and n.nfempparcod = :0"),
            empresa)
            .AsFloat();
    // Each order's value is rounded before it is added, so the total equals the sum of the amounts
    // as displayed: 10.004 twice gives 20.00, where rounding only the sum would give 20.01.
    const double naoFaturado =
        RetornaValorSQL(QStringLiteral("select sum(round(pv_vl,2)) from sd.vw_pv where "
                                       "pv_opnf_tipo = 'VE' and coalesce(pv_opnf_sta, '') <> 'C' "
                                       "and pv_sta in ('AA','MP','MT') and "
                                       "cast(pv_dtlan as date) = current_date and pv_emp_cod = :0"),
                        empresa)
            .AsFloat();
    MemoFatDia->SetText(QStringList{QStringLiteral("Informações de Faturamento diário:"), QString(),
                                    QStringLiteral("Total faturado: ") +
                                        FormatFloat(QStringLiteral("#,##0.00"), faturado),
                                    QStringLiteral("Total não faturado: ") +
                                        FormatFloat(QStringLiteral("#,##0.00"), naoFaturado)}
                            .join(QStringLiteral("\r\n")));
    // Shown whenever the user has the right, even when both totals are zero, unlike the count
    // panels.
    PanelFatDia->SetVisible(true);
}

void TFormPrincipal::InformaEstoqueMinimo()
{
    // Either of the two rights is enough. A product with a null quantity or a null minimum does
    // not count, since the comparison then gives null.
    MostraPainelContagem(
        PainelEstoqueMinimo,
        DireitoPainel(QStringLiteral("formnf")) || DireitoPainel(QStringLiteral("formpc")),
        QStringLiteral("select count(estprocod) from est where estqtde<estqtdemin and "
                       "estempparcod =:0"),
        QStringLiteral(" produto(s) com estoque abaixo do estoque mínimo."));
}

void TFormPrincipal::InformaPedidosParaFaturar()
{
    // This overlaps two other panels on purpose of status: an approved 'AA' order due today can
    // appear here and among those to pick, and an 'MP' order here and among those being picked.
    // The figures are therefore not to be added up.
    MostraPainelContagem(
        PainelPedidosFaturar, DireitoPainel(QStringLiteral("formfatped")) && mapaSeparacao_,
        QStringLiteral("select count(pvcod) from pv where pvempparcod = :0 and pvsta in "
                       "('AA','MP') and pvsit = 'APROVADO' and pvbloq = 'N' and "
                       "cast(pvdtprog as date) <= current_date"),
        QStringLiteral(" pedido(s) disponíveis para serem faturados."));
}

void TFormPrincipal::InformaCarregamentosParaFaturar()
{
    // With conf_usa_conf_cega at 'S' a loading also needs car_conf_cega_liberado at 'S'; with any
    // other value, null included, that condition is waived. The company parameter :0 is used
    // twice, for the loading and for the setting.
    MostraPainelContagem(
        PainelCarregamentosFaturar, DireitoPainel(QStringLiteral("formfat")),
        // Only loadings with an order still to bill: one whose orders were all billed is not
        // offered, whatever status it was left in.
        QStringLiteral("select count(carcod) from car where carempparcod = :0 and "
                       "coalesce(carsta, '') not in ('EX','FT') and (coalesce((select "
                       "conf_usa_conf_cega from conf where confempparcod = :0), 'N') <> 'S' or "
                       "car_conf_cega_liberado = 'S') and exists (select 1 from pv where "
                       "pvcarcod = carcod and pvempparcod = carempparcod and coalesce(pvsta, '') "
                       "not in ('FT','EX'))"),
        QStringLiteral(" carregamento(s) disponíveis para serem faturados."));
}

void TFormPrincipal::InformaPedidosEmSeparacao()
{
    // The same filters as for the orders to pick, but for status 'MP' in place of 'AA', so an
    // order leaves one panel and enters the other when its status changes.
    MostraPainelContagem(
        PainelPedidosEmSeparacao, DireitoPainel(QStringLiteral("formmapped")),
        QStringLiteral("select count(pvcod) from pv where pvempparcod = :0 and pvsta = 'MP' and "
                       "pvbloq = 'N' and pvsit = 'APROVADO' and "
                       "cast(pvdtprog as date) <= current_date"),
        QStringLiteral(" pedido(s) em separação."));
}

void TFormPrincipal::ReposicionaPaineis()
{
    // This list is the order on screen. A new information panel has to be added here as well, or
    // it stays at its provisional position and overlaps the first one.
    const QList<TPanel *> ordem = {PainelClientesNovos.Painel,
                                   PainelClientesSemVenda.Painel,
                                   PainelPedidosSeparar.Painel,
                                   PainelPedidosPendentes.Painel,
                                   PainelPedidosEspera.Painel,
                                   PainelNotasAtualizar.Painel,
                                   PainelNotasNaoEnviadas.Painel,
                                   PanelCaixas,
                                   PanelFatDia,
                                   PainelEstoqueMinimo.Painel,
                                   PainelPedidosFaturar.Painel,
                                   PainelCarregamentosFaturar.Painel,
                                   PainelPedidosEmSeparacao.Painel,
                                   PanelCatalogo};
    // Hidden panels take no room. With visible panels 64 and 48 high, the first goes to 8, the
    // second to 80 and the next to 136.
    int topo = 8;
    for (TPanel *painel : ordem) {
        if (!painel->Visible())
            continue;
        painel->move(8, topo);
        topo += painel->Height() + 8;
    }
    // Has to follow the moves, because it measures where the lowest panel ends.
    AjustaRolagemInformacoes();
}

int TFormPrincipal::CalcularAlturaInformacoesGerais() const
{
    // Takes the lowest bottom edge among the visible controls and adds 8 as a margin. With the
    // catalogue alone at top 8 and height 28, the result is 44; with nothing visible it is 8.
    int maior = 0;
    const QObjectList filhos = ScrollBoxInformacoes->ClientWidget()->children();
    for (QObject *filho : filhos) {
        auto *controle = dynamic_cast<TControl *>(filho);
        if (controle && controle->Visible())
            maior = qMax(maior, controle->Top() + controle->Height());
    }
    return maior + 8;
}

void TFormPrincipal::AjustaRolagemInformacoes()
{
    const int altura = CalcularAlturaInformacoesGerais();
    QWidget *cliente = ScrollBoxInformacoes->ClientWidget();
    // The minimum size is what makes the area scroll, since the panels are placed by coordinates
    // and no layout reports their extent. The bar is then switched on only if the viewport is
    // lower than that: 520 needed in a viewport of 400 shows it.
    cliente->setMinimumSize(LarguraPainel + 16, altura);
    ScrollBoxInformacoes->setVerticalScrollBarPolicy(
        ScrollBoxInformacoes->viewport()->height() < altura ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
}

// ---------------------------------------------------------------------------------------------
// Client blocking and the payable-titles reminder

void TFormPrincipal::bloqueiaCliSemVenda()
{
    // The date is kept as text in year-month-day form and compared for equality, so the block runs
    // at most once for each date found in the file.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The mark lives in a file beside the program and not in the database, so it applies to
    // whoever starts this copy of the program.
    TIniFile ini(ProgramFile(QStringLiteral("confclisemvenda.ini")));
    if (ini.ReadString(QStringLiteral("Bloqueio"), QStringLiteral("UltimaExecucao"), QString()) ==
        hoje)
        return;
    const int dias =
        RetornaValorSQL(
            QStringLiteral("select confbloqclisemvenda from conf where confempparcod = :0"),
            Variant(Sessao.CodigoEmpresa))
            .AsInteger();
    // Zero or less switches the blocking off. With 90 days, a client whose cliducomp lies 91 days
    // back is blocked and one at 90 is not. A null date is read as today, giving 0 days, so a
    // client without one is never blocked by this statement.
    if (dias > 0)
        // Only the clients this company sells to: another company's setting never blocks the
        // clients of the others.
        ExecutaSQL(QStringLiteral(
                       "update cli set clibloq = 'S' where ABS(COALESCE(cliducomp, CURRENT_DATE) "
                       "- CURRENT_DATE) > :0 and coalesce(clibloq, 'N') <> 'S' and exists "
                       "(select 1 from nf join opnf on opnfcod = nfopnfcod and opnfnat = 'S' where "
                       "nfcod > 0 and nfparcod = cliparcod and nfempparcod = :1)"),
                   VarArrayOf({Variant(dias), Variant(Sessao.CodigoEmpresa)}));
    // Written even when the setting is off, so a company that turns it on sees the effect from the
    // next day. If the update raises an exception this line is not reached, and the next start
    // tries again.
    ini.WriteString(QStringLiteral("Bloqueio"), QStringLiteral("UltimaExecucao"), hoje);
}

void TFormPrincipal::enviaContasAPagar()
{
    // Keeps the reminder to one a day: a message with this subject written between midnight and
    // the day's last second ends the method. The pattern has to go on matching the subject used
    // further down; changing one alone would write a new reminder at every start.
    if (!RetornaValorSQL(
             QStringLiteral(
                 "select mens_assunto from mensagem join mens_para on mens_cod = "
                 "menspara_mens_cod where mens_assunto ilike '%Boletos em Aberto%' and mens_dtlan "
                 "BETWEEN DATE_TRUNC('DAY', CURRENT_TIMESTAMP) AND DATE_TRUNC('DAY', "
                 "CURRENT_TIMESTAMP) + INTERVAL '1 DAY' - INTERVAL '1 SECOND' limit 1"))
             .AsString()
             .isEmpty())
        return;
    // Two columns come back as one Variant indexed by position: 0 is the number of titles, 1 their
    // total. An aggregate without grouping returns a row even when nothing is due.
    const Variant titulos = RetornaValorSQL(
        QStringLiteral("SELECT count(doccod) as qtde_doc, round(sum(docv),2) as total FROM doc "
                       "WHERE docsta = 'LA' AND doctipo IN ('CPF', 'CPO') AND docempparcod = :0 "
                       "AND CAST(docdvenc AS DATE) = date(now())"),
        Variant(Sessao.CodigoEmpresa));
    const int quantidade = titulos[0].AsInteger();
    // With no titles the sum is null, so leaving here also keeps titulos[1] from being read as a
    // number.
    if (quantidade == 0)
        return;
    // Each arg call replaces the lowest marker left, so the quantity has to be passed before the
    // total.
    const QString texto = QStringLiteral("Existem %1 títulos vencendo hoje no total de R$ %2.")
                              .arg(quantidade)
                              .arg(FormatFloat(QStringLiteral("0.00"), titulos[1].AsFloat()));
    // The message and its recipient are written together or not at all.
    TMensagem mensagem(QStringLiteral("Boletos em Aberto"), 100);
    mensagem.SetTexto(1, texto);
    mensagem.AdicionarDestinatario(Sessao.CodigoUsuario);
    mensagem.Enviar();
}

// ---------------------------------------------------------------------------------------------
// News

TNewsItemArray TFormPrincipal::CarregaNovidades(int codigoUsuario)
{
    // Reads the news this user has not seen: the join looks for a news_visto row and the filter
    // keeps items without one. Inactive items and those older than 60 days are left out. The
    // highest priority comes first, then the newest, and 10 at most, so further items appear after
    // some of these are dismissed and the list is loaded again.
    TNewsItemArray itens;
    auto q = AbreConsultaSQL(
        QStringLiteral("SELECT n.id_news, n.titulo, n.mensagem, n.data_publicacao, n.prioridade "
                       "FROM news n LEFT JOIN news_visto v ON v.id_news = n.id_news AND "
                       "v.cod_usuario = :0 WHERE v.id_news IS NULL   AND n.ativo = TRUE   AND "
                       "n.data_publicacao >= (NOW() - INTERVAL '60 days') ORDER BY n.prioridade "
                       "DESC, n.data_publicacao DESC LIMIT 10"),
        Variant(codigoUsuario));
    for (q->First(); !q->Eof(); q->Next()) {
        TNewsItem item;
        // Columns are read by position and have to follow the order of the select.
        item.Id = q->Fields(0).AsInteger();
        item.Title = q->Fields(1).AsString();
        item.Message = q->Fields(2).AsString();
        item.Publication = q->Fields(3).AsDateTime();
        item.Priority = q->Fields(4).AsInteger();
        itens << item;
    }
    return itens;
}

void TFormPrincipal::LimpaPainelNovidades()
{
    // Works on a copy of the list, because retiraDaArea changes the area's own list of children
    // while the loop runs.
    const QObjectList filhos = ScrollBoxNovidades->ClientWidget()->children();
    for (QObject *filho : filhos)
        if (auto *w = qobject_cast<QWidget *>(filho))
            retiraDaArea(w);
}

void TFormPrincipal::MostraNovidades()
{
    // Both lists are read before the area is cleared, so an exception from either query leaves the
    // panels that were there.
    const TNewsItemArray itens = CarregaNovidades(Sessao.CodigoUsuario);
    const QList<int> notas = CarregaNovidadesSistema(Sessao.CodigoUsuario);
    LimpaPainelNovidades();
    if (itens.isEmpty() && notas.isEmpty()) {
        GroupBoxNovidade->SetVisible(false);
        return;
    }
    GroupBoxNovidade->SetVisible(true);
    // Each new panel goes below the lowest one, so creating the system notes first puts them above
    // the news items.
    for (int codigo : notas)
        CriaPainelNovidadeSistema(codigo);
    for (const TNewsItem &item : itens)
        CriaPainelNovidade(item);
}

// Here a row means pending, so the note goes away when its row is deleted. This is the reverse of
// news_visto, where a row means already seen.
QList<int> TFormPrincipal::CarregaNovidadesSistema(int codigoUsuario)
{
    QList<int> codigos;
    auto q = AbreConsultaSQL(QStringLiteral("select novusunovcod from novusu where "
                                            "novusuusuparcod = :0 order by novusunovcod"),
                             Variant(codigoUsuario));
    for (q->First(); !q->Eof(); q->Next())
        codigos << q->Fields(0).AsInteger();
    return codigos;
}

void TFormPrincipal::CriaPainelNovidadeSistema(int codigo)
{
    QWidget *caixa = ScrollBoxNovidades->ClientWidget();
    const int topo = topoProximoPainel(caixa);
    auto *painel = new TPanel(caixa);
    // The name is how abreNovidadeClick finds the panel again after the dialog. Its prefix differs
    // from that of the news items, so equal numbers from the two tables do not clash.
    painel->SetName(QStringLiteral("panel_nov_") + QString::number(codigo));
    // The hint carries the note's code to the click handler, which reads it back as a number.
    painel->SetHint(QString::number(codigo));
    painel->SetBevelOuter(bvNone);
    painel->SetColor(clInfoBk);
    painel->SetCaption(QStringLiteral("Novidade no sistema: clique para ler."));
    painel->Font().SetStyle(fsBold);
    painel->SetBounds(15, topo, 980, 30);
    painel->setCursor(Qt::PointingHandCursor);
    painel->OnClick = [this](QObject *s) { abreNovidadeClick(s); };
    // Panels end at 15 + 980 = 995, inside the 1000 asked for. The height follows the panel just
    // added: a first one at top 10 gives 50.
    caixa->setMinimumSize(1000, topo + 30 + 10);
}

void TFormPrincipal::abreNovidadeClick(QObject *sender)
{
    auto *controle = dynamic_cast<TControl *>(sender);
    if (!controle)
        return;
    const int codigo = controle->Hint().toInt();
    {
        // The modal call runs an event loop in which the dialog could be destroyed. The QPointer
        // would then be null, and deleting null does nothing.
        QPointer<TFormNovidades> novidades = new TFormNovidades(this);
        novidades->CodigoNovidade = codigo;
        novidades->ShowModal();
        delete novidades.data();
    }
    // The table is asked instead of the dialog: as long as the row is there the note is still
    // pending and its panel stays, however the dialog was closed.
    if (ExisteRegistroSQL(QStringLiteral("select novusunovcod from novusu where novusunovcod =:0 "
                                         "and novusuusuparcod =:1"),
                          VarArrayOf({Variant(codigo), Variant(Sessao.CodigoUsuario)})))
        return;
    QWidget *caixa = ScrollBoxNovidades->ClientWidget();
    if (auto *painel = caixa->findChild<TPanel *>(
            QStringLiteral("panel_nov_") + QString::number(codigo), Qt::FindDirectChildrenOnly))
        retiraDaArea(painel);
    // When the last panel goes, the whole group is hidden, as MostraNovidades does when there is
    // nothing to show.
    if (areaVazia(caixa))
        GroupBoxNovidade->SetVisible(false);
}

void TFormPrincipal::CriaPainelNovidade(const TNewsItem &item)
{
    QWidget *caixa = ScrollBoxNovidades->ClientWidget();
    const int topo = topoProximoPainel(caixa);

    auto *painel = new TPanel(caixa);
    painel->SetName(QStringLiteral("PanelNews_") + QString::number(item.Id));
    // The panel and its close button carry the same tag, and FechaNovidadeClick uses it to get
    // from the button to the panel.
    painel->SetTag(item.Id);
    painel->SetBevelOuter(bvNone);
    painel->SetCaption(QString());
    painel->SetColor(clWhite);
    painel->SetBounds(15, topo, 980, 85);

    // The starting colour serves every priority other than 0, 1 and 2, which have a colour of
    // their own for the bar at the left edge.
    TColor cor = TColor(10526880);
    switch (item.Priority) {
    case 0:
        cor = TColor(0x804000);
        break;
    case 1:
        cor = TColor(42495);
        break;
    case 2:
        cor = TColor(4539903);
        break;
    default:
        break;
    }
    auto *barra = new TPanel(painel);
    barra->SetBevelOuter(bvNone);
    barra->SetCaption(QString());
    barra->SetColor(cor);
    barra->SetBounds(0, 0, 4, 85);

    auto *data =
        new TLabel(FormatDateTime(QStringLiteral("dd \"de\" mmm"), item.Publication), painel);
    data->SetBounds(900, 8, 60, 16);
    data->SetAlignment(taRightJustify);
    data->Font().SetSize(8);
    data->Font().SetColor(clGray);

    auto *titulo = new TLabel(item.Title, painel);
    // Ends at 885, short of the date that starts at 900, so a long title does not run into it.
    titulo->SetBounds(15, 5, 870, 20);
    titulo->Font().SetSize(9);
    titulo->Font().SetStyle(fsBold);
    titulo->Font().SetColor(TColor(0x404040));

    // The text is shown without its markup. It has 45 pixels below the title, within the fixed
    // height of 85, so a long message does not enlarge the panel.
    auto *mensagem = new TLabel(LimpaTextoNovidade(item.Message), painel);
    mensagem->SetBounds(15, 32, 870, 45);
    mensagem->SetWordWrap(true);
    mensagem->Font().SetSize(9);
    mensagem->Font().SetColor(clGray);

    auto *fechar = new TSpeedButton(painel);
    fechar->SetName(QStringLiteral("ButtonNews_") + QString::number(item.Id));
    fechar->SetCaption(QStringLiteral("×"));
    fechar->SetFlat(true);
    fechar->SetBounds(955, 5, 20, 20);
    fechar->Font().SetSize(12);
    fechar->Font().SetColor(clGray);
    fechar->SetTag(item.Id);
    fechar->OnClick = [this](QObject *s) { FechaNovidadeClick(s); };

    caixa->setMinimumSize(1000, topo + 85 + 10);
}

void TFormPrincipal::FechaNovidadeClick(QObject *sender)
{
    auto *botao = dynamic_cast<TSpeedButton *>(sender);
    if (!botao)
        return;
    // The id is taken before the button leaves the panel; everything after this works from the
    // number.
    const qint64 id = botao->Tag();
    // The button goes first, so a second click cannot come while the insert runs. Since this is
    // the button's own click handler, it may be released only later, which retiraDaArea takes care
    // of.
    retiraDaArea(botao);
    try {
        // The same item can already be marked as seen, for instance from another workstation. The
        // conflict clause turns that into no change instead of an error.
        ExecutaSQL(QStringLiteral("insert into news_visto (id_news, cod_usuario) values (:0, :1) "
                                  "on conflict (id_news, cod_usuario) do nothing"),
                   VarArrayOf({Variant(int(id)), Variant(Sessao.CodigoUsuario)}));
    } catch (...) {
        // The item simply comes back at the next start.
    }
    QWidget *caixa = ScrollBoxNovidades->ClientWidget();
    const QObjectList filhos = caixa->children();
    for (qsizetype i = filhos.size() - 1; i >= 0; --i) {
        auto *painel = dynamic_cast<TPanel *>(filhos[i]);
        // Only direct children of the area are compared, so the coloured bar inside a panel is not
        // considered. The search ends at the first match, as one panel is made for each item.
        if (painel && painel->Tag() == id) {
            retiraDaArea(painel);
            break;
        }
    }
    if (areaVazia(caixa))
        GroupBoxNovidade->SetVisible(false);
}

// Turns a stored message into plain text by cutting out everything from a "<" to the next ">",
// both included: "<b>Oi</b>" becomes "Oi". The text in between is not examined, so it need not be
// a known tag.
QString TFormPrincipal::LimpaTextoNovidade(const QString &texto)
{
    QString s = texto;
    for (;;) {
        const qsizetype inicio = s.indexOf(QLatin1Char('<'));
        if (inicio < 0)
            break;
        const qsizetype fim = s.indexOf(QLatin1Char('>'), inicio);
        // A "<" with no ">" after it ends the loop and stays in the text. Without this exit the
        // same position would be found forever; in the other passes the text gets shorter each
        // time.
        if (fim < 0)
            break;
        s.remove(inicio, fim - inicio + 1);
    }
    // An empty line between paragraphs shrinks to a plain line break. Each replacement passes over
    // the text once, so four line feeds in a row become two, not one. The two calls handle the two
    // line-end styles separately.
    s.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return s.trimmed();
}
