/*
 * Builds and drives the customer-service screen, where an order and its client can be edited side
 * by side. The constructor creates the datasets, then the controls bound to them, then the lookups
 * and events; FormCreate loads combos and settings, and FormShow puts the screen in its starting
 * state. From there the dataset states rule: DsPVStateChange enables the order's controls and ends
 * in AtualizaEstadoCliente, which does the same for the client's. Editando(), ClienteEditando()
 * and VisitaAtual are the facts most handlers decide by, among them Esc, the client buttons and
 * the choice between saving the attendance or the client alone.
 */
#include "crm/apoio/FrmApoio.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "crm/apoio/ComentariosApoio.h"
#include "crm/apoio/FrmApoioControles.h"
#include "crm/apoio/FrmApoioViewCad.h"
#include "crm/apoio/ImpressaoPedidoApoio.h"
#include "crm/apoio/PedidoApoio.h"
#include "crm/visitas/PainelHistoricoCliente.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ControlesPV.h"
#include "sales/RotinasPedido.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so the test in AbreFrmApoio never
// meets a dangling pointer.
QPointer<TFrmApoio> FrmApoio;

namespace {
namespace tela {

TQuery *Consulta(QObject *dono, const char *nome, const char *sql = nullptr)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(apoio::L(nome));
    if (sql)
        q->SQL().SetText(apoio::L(sql));
    return q;
}

// A cached query of the client ("QueryX") with its update object ("UsX") and data source ("DsX").
TQuery *Cacheada(QObject *dono, const char *nome, const char *sql, TUpdateSQL *&us,
                 TDataSource *&ds)
{
    TQuery *q = Consulta(dono, nome, sql);
    // With cached updates a post stays in memory; the database is written only when the updates
    // are applied, using the statements of the update object set below.
    q->SetCachedUpdates(true);
    // Cuts the five letters of "Query": "QueryCliBan" leaves "CliBan", which names "UsCliBan" and
    // "DsCliBan". A query name without that prefix would give wrong component names.
    const QString tabela = QString::fromLatin1(nome).mid(5);
    us = new TUpdateSQL(dono);
    us->setObjectName(QStringLiteral("Us") + tabela);
    q->SetUpdateObject(us);
    ds = CriaFonteCadastro(dono, QStringLiteral("Ds") + tabela, q);
    return q;
}

TComboBox *Combo(QWidget *pai, const char *nome, std::initializer_list<const char *> itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(apoio::L(nome));
    // A drop-down list takes no typed text, so the item index tells the whole choice and -1 means
    // nothing chosen; tbNovoClick and tbGravarClick rely on that.
    c->SetStyle(csDropDownList);
    for (const char *i : itens)
        c->Items().Add(apoio::L(i));
    return c;
}

TMemo *Memo(QWidget *pai, const char *nome)
{
    auto *m = new TMemo(pai);
    m->SetName(apoio::L(nome));
    return m;
}

TEdit *Exibe(QWidget *pai, const char *nome)
{
    return CriaExibicao(pai, apoio::L(nome));
}

// A caption over a control in a grid of pairs.
void Poe(QGridLayout *g, int linha, int coluna, const char *rotulo, QWidget *w, int colunas = 1)
{
    // Each logical row takes two grid rows, caption above control: row 6 puts the caption on 12
    // and the control on 13. The label takes the control's parent, so the control must already
    // have one. A null caption leaves its grid row empty.
    if (rotulo)
        g->addWidget(new TLabel(apoio::L(rotulo), w->parentWidget()), linha * 2, coluna, 1,
                     colunas);
    g->addWidget(w, linha * 2 + 1, coluna, 1, colunas);
}

// A code edit with its list button and descriptions, in one row widget.
QWidget *LinhaCodigo(QWidget *pai, QWidget *codigo, TBitBtn *&botao, const char *nomeBotao,
                     std::initializer_list<TEdit *> descricoes)
{
    // The code and description edits arrive as children of the page and are moved into this box,
    // so the whole row can be placed in a grid as one widget. The code keeps at most 90 pixels and
    // the descriptions share the remaining width.
    auto *caixa = new QWidget(pai);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    codigo->setParent(caixa);
    codigo->setMaximumWidth(90);
    h->addWidget(codigo);
    botao = CriaBotaoPV(caixa, apoio::L(nomeBotao));
    h->addWidget(botao);
    for (TEdit *d : descricoes) {
        d->setParent(caixa);
        h->addWidget(d, 1);
    }
    return caixa;
}

} // namespace tela
} // namespace

// The statement must return the code first and the description second. Clearing first lets the
// combo be filled again without repeating items.
void apoio::PreencheComboCodigo(TComboBox *c, const QString &sql, int larguraCodigo)
{
    c->Clear();
    // The blank item makes index 0 mean "none", so the first row of the query is index 1. It also
    // gives the user a way to undo a choice.
    c->Items().Add(QStringLiteral(" "));
    TQuery q(&dbvux());
    q.SQL().SetText(sql);
    q.Open();
    for (; !q.Eof(); q.Next())
        c->Items().Add(AlinhaTexto(q.Fields(0).AsString(), larguraCodigo, QLatin1Char('e'), true) +
                       QStringLiteral("  ") +
                       AlinhaTexto(q.Fields(1).AsString(), 60, QLatin1Char('e'), true));
    q.Close();
}

void AbreFrmApoio(const QString &perfil)
{
    // An open form gets the profile through DefinePerfilStatus, which ignores it while an order is
    // in edit, so the combo isn't emptied under the user. A new form only has the field set;
    // FormShow passes it to DefinePerfilStatus.
    if (FrmApoio) {
        FrmApoio->DefinePerfilStatus(perfil);
        MostrarForm(FrmApoio);
        return;
    }
    MostrarForm<TFrmApoio>(FrmApoio, [perfil](TFrmApoio *t) { t->PerfilStatus = perfil; });
}

// ---- Creation ----

TFrmApoio::TFrmApoio(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FrmApoio"), QStringLiteral("Apoio - Feldor Gestão"))
{
    SetPosition(poMainFormCenter);
    resize(1000, 660);
    // The order of these calls matters: MontaTela binds controls to the data sources made by
    // CriaDados, and LigaLookups reads edits, buttons and grid columns made by MontaTela. Swapping
    // them would use pointers not yet set.
    CriaDados();
    MontaTela();
    LigaLookups();
    LigaCliente();
    LigaVisitas();
    LigaItensPedido();
    LigaEventosPedido();
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(0); };
    tbImprimir->OnClick = {this, &TFrmApoio::tbImprimirClick};
    SetWindowState(wsMaximized);
}

// Qt deletes the child objects after this body has run, when the members of TFrmApoio are already
// gone. A handler left on DsPar could then run against a half-destroyed form.
TFrmApoio::~TFrmApoio()
{
    // The client's datasets go with the form: their last state changes update nothing.
    DsPar->OnStateChange = nullptr;
}

TDBEdit *TFrmApoio::Campo(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                          int largura)
{
    return CriaCampoPV(pai, apoio::L(nome), fonte, apoio::L(campo), largura);
}

void TFrmApoio::CriaDados()
{
    // Comes first because QueryPV, QueryPVI and UsPVI are used just below. Orders with status 'EX'
    // are filtered out, so opening one by its number and company gives an empty dataset.
    CriaDadosPedido(apoio::L("select * from pv where pvcod=:0  and pvempparcod=:1 and pvsta<>'EX'"),
                    QString(),
                    apoio::L("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);
    // With automatic edit off, typing in a bound field can't start an edit. The record enters edit
    // only by an explicit call, such as the Insert in tbNovoClick; the party and client sources
    // below get the same setting.
    DsPV->SetAutoEdit(false);
    CriaCamposItensApoio(*QueryPVI, *UsPVI);
    CriaFonteItensPedido();

    QueryPar =
        tela::Cacheada(this, "QueryPar", "select * from par where parcod = :0", UsPar, DsPar);
    // The format only pads what is shown: code 123 appears as 00000123, while the field still
    // holds the integer 123.
    QueryPar->AddField(QStringLiteral("parcod"), ftInteger)
        .SetDisplayFormat(QStringLiteral("00000000"));
    QueryPar->AddField(QStringLiteral("parcnpjcpf"), ftString, 18)
        .SetDisplayLabel(apoio::L("C.N.P.J./C.P.F."));
    QueryPar->AddField(QStringLiteral("parmuncod"), ftInteger)
        .SetDisplayLabel(apoio::L("Cidade"))
        .SetRequired(true);
    // The mask takes five digits, a hyphen and three digits, and its middle part, 1, keeps the
    // hyphen in the stored text. That is why the field holds 9 characters for 8 digits.
    QueryPar->AddField(QStringLiteral("parcep"), ftString, 9)
        .SetEditMask(QStringLiteral("99999\\-999;1;_"));
    DsPar->SetAutoEdit(false);

    QueryCli =
        tela::Cacheada(this, "QueryCli", "select * from cli where cliparcod = :0", UsCli, DsCli);
    // The memos have their own statements.
    for (const char *memo : {"clirefent", "clirefcob", "clibloqobs", "cliobs"})
        QueryCli->AddField(apoio::L(memo), ftMemo).SetReadOnly(true);
    // Read-only in the dataset, so an edit of the client's row can't assign this column.
    QueryCli->AddField(QStringLiteral("cliusuparcodalterando"), ftInteger).SetReadOnly(true);
    DsCli->SetAutoEdit(false);

    QueryCliR = tela::Cacheada(this, "QueryCliR", "select * from clir where clircliparcod = :0",
                               UsCliR, DsCliR);
    // A reference is identified by the pair clircliparcod and clircod, so the insert must carry
    // both. They need their final values before the cached rows are applied, which for a new
    // client means after the party has its code.
    UsCliR->InsertSQL().SetText(
        apoio::L("insert into clir (clircliparcod,clircod,clirtipo,clircontato,clirfone,clircel,"
                 "cliremail) values (:clircliparcod,:clircod,:clirtipo,:clircontato,:clirfone,"
                 ":clircel,:cliremail)"));
    // The OLD_ parameters carry the values as loaded, so the stored row is still found if a key
    // field changed in memory. The key columns aren't in the set list, so an existing reference
    // keeps its client and number.
    UsCliR->ModifySQL().SetText(
        apoio::L("update clir set clirtipo=:clirtipo,clircontato=:clircontato,clirfone=:clirfone,"
                 "clircel=:clircel,cliremail=:cliremail where clircliparcod=:OLD_clircliparcod and "
                 "clircod=:OLD_clircod"));
    UsCliR->DeleteSQL().SetText(apoio::L(
        "delete from clir where clircliparcod=:OLD_clircliparcod and clircod=:OLD_clircod"));

    QueryCliBan = tela::Cacheada(
        this, "QueryCliBan", "select * from cliban where clibancliparcod = :0", UsCliBan, DsCliBan);
    // Calculated, so it exists only in memory: cliban has no such column and the statements below
    // leave it out. It gives the grid a bank name beside the code.
    QueryCliBan->AddCalcField(QStringLiteral("CliBanDes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Banco"));
    UsCliBan->InsertSQL().SetText(apoio::L(
        "insert into cliban (clibanid,clibancliparcod,clibanbancod,clibanag,clibancc,"
        "clibanfone,clibancontato,clibanobs) values (:clibanid,:clibancliparcod,:clibanbancod,"
        ":clibanag,:clibancc,:clibanfone,:clibancontato,:clibanobs)"));
    // Here clibanid alone identifies the row, unlike clir with its pair. The client's code isn't
    // updated, so an existing bank reference stays with the client it was created for.
    UsCliBan->ModifySQL().SetText(apoio::L(
        "update cliban set clibanbancod=:clibanbancod,clibanag=:clibanag,clibancc=:clibancc,"
        "clibanfone=:clibanfone,clibancontato=:clibancontato,clibanobs=:clibanobs where "
        "clibanid=:OLD_clibanid"));
    UsCliBan->DeleteSQL().SetText(apoio::L("delete from cliban where clibanid=:OLD_clibanid"));

    // The agenda and the prospects' returns (their statements come from the filters).
    QVisitas = CriaLeituraPV(this, "QVisitas", "DsVisitas", QString(), DsVisitas);
    QProspect = CriaLeituraPV(this, "QProspect", "DsProspect", QString(), DsProspect);

    // One document may belong to several parties that differ in their registrations, so this can
    // return more than one row; both registrations are selected to tell them apart.
    Qcpf =
        tela::Consulta(this, "Qcpf",
                       "select parcnpjcpf,parierg,par_inscr_produtor,pardes,parfan,parcod from par "
                       "where parcnpjcpf=:0");
    DsQcpf = new TDataSource(this);
    DsQcpf->setObjectName(QStringLiteral("DsQcpf"));
    DsQcpf->SetDataSet(Qcpf);
}

TDadosClienteApoio TFrmApoio::DadosCliente() const
{
    // The values are matched to the struct by position. The four queries share one type, so a
    // change in the struct's member order would still compile and hand over the wrong datasets;
    // keep both in step.
    return {QueryPar, QueryCli, QueryCliR, QueryCliBan, DsPar, DsCli};
}

void TFrmApoio::MontaTela()
{
    CriaBarraPedido();
    BotoesRegistroPedido();
    ToolButton4 = BotaoBarra("ToolButton4", "Rejeitar");
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar Ped.");
    tbImprimir = BotaoBarra("tbImprimir", "&Pedido");
    tbAjuda = BotaoBarra("tbAjuda", "A&juda");
    tbSair = BotaoBarra("tbSair", "&Sair");

    StatusBar1->Panels()[0].SetWidth(450);
    StatusBar1->Panels()[0].SetText(apoio::L("Qtde Itens: "));
    StatusBar1->Panels()[1].SetWidth(100);
    StatusBar1->Panels()[2].SetWidth(50);
    StatusBar1->Panels()[2].SetText(apoio::L("PESO TOTAL: "));

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    GroupBox1 = new TGroupBox(c);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(apoio::L("Atendimento"));
    v->addWidget(GroupBox1, 1);
    auto *vg = new QVBoxLayout(GroupBox1);
    CriaPaginasPedido(GroupBox1);
    // PageControlPV is a second pointer to the page control that CriaPaginasPedido made, not a new
    // one, so PageControl1 and PageControlPV can be used alike. Only its component name changes.
    PageControlPV = PageControl1;
    PageControlPV->SetName(QStringLiteral("PageControlPV"));
    // The client's page must stay the first created: FormShow and tbNovoClick select it as page
    // index 0.
    TabSheetCli = PaginaPedido("TabSheetCli", "Cliente");
    TabSheetPV = PaginaPedido("TabSheetPV", "Pedido");
    TabSheet1 = PaginaPedido("TabSheet1", "Visitas");
    TabSheet14 = PaginaPedido("TabSheet14", "Prospect - Retorno");
    vg->addWidget(PageControlPV);

    // The client tab: its pages and its side toolbar.
    auto *hc = new QHBoxLayout(TabSheetCli);
    PageControlCLI = new TPageControl(TabSheetCli);
    PageControlCLI->SetName(QStringLiteral("PageControlCLI"));
    auto pagina = [this](const char *nome, const char *titulo) {
        auto *p = new TTabSheet(PageControlCLI);
        p->SetName(apoio::L(nome));
        p->SetCaption(apoio::L(titulo));
        return p;
    };
    // Index 0 again has to be this page, since a new order and each fresh show return to it.
    // MontaHistorico passes the same page control to the history panel, so it runs after these
    // three pages exist.
    TabSheetCadastro = pagina("TabSheetCadastro", "Cadastro");
    TabSheetEnderecos = pagina("TabSheetEnderecos", "Endereços");
    TabSheetReferencias = pagina("TabSheetReferencias", "Referências");
    hc->addWidget(PageControlCLI, 1);
    ToolBar2 = CriaBarraBotoes(TabSheetCli, QStringLiteral("ToolBar2"));
    tbclinovo = AdicionaBotao(ToolBar2, QStringLiteral("tbclinovo"), apoio::L("&Novo"),
                              apoio::L("Novo cliente"), 0);
    tbclialterar = AdicionaBotao(ToolBar2, QStringLiteral("tbclialterar"), apoio::L("&Alterar"),
                                 apoio::L("Alterar o cliente"), 1);
    tbclibuscar = AdicionaBotao(ToolBar2, QStringLiteral("tbclibuscar"), apoio::L("&Buscar"),
                                apoio::L("Buscar cliente"), 4);
    hc->addWidget(ToolBar2);
    MontaCadastro(TabSheetCadastro);
    MontaEnderecos(TabSheetEnderecos);
    MontaReferencias(TabSheetReferencias);
    MontaHistorico();
    MontaPedido(TabSheetPV);
    MontaVisitas();
}

void TFrmApoio::MontaCadastro(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    PanelCodCli = new TPanel(p);
    PanelCodCli->SetName(QStringLiteral("PanelCodCli"));
    PanelCodCli->SetCaption(apoio::L(" Código => "));
    v->addWidget(PanelCodCli);
    auto *g = new QGridLayout;
    v->addLayout(g);
    // The page mixes two datasets: identity, address and phones come from par through DsPar, while
    // birth date, contact, activity and locality come from cli through DsCli. A new field must
    // name the source whose table holds its column.
    DBEditCNPJCPF = Campo(p, "DBEditCNPJCPF", DsPar, "parcnpjcpf", 170);
    DBEditParierg = Campo(p, "DBEditParierg", DsPar, "parierg");
    DBEditProdutor = Campo(p, "DBEditProdutor", DsPar, "par_inscr_produtor");
    tela::Poe(g, 0, 0, "C.N.P.J./C.P.F.", DBEditCNPJCPF);
    tela::Poe(g, 0, 1, "Insc. Estadual", DBEditParierg);
    tela::Poe(g, 0, 2, "Insc. Produtor Rural", DBEditProdutor);
    DBEditDNasc = Campo(p, "DBEditDNasc", DsCli, "clidnasc");
    tela::Poe(g, 0, 3, "Dt. Nascimento", DBEditDNasc);
    DBEditPardes = Campo(p, "DBEditPardes", DsPar, "pardes");
    DBEditParfan = Campo(p, "DBEditParfan", DsPar, "parfan");
    tela::Poe(g, 1, 0, "Razão Social / Nome", DBEditPardes, 2);
    tela::Poe(g, 1, 2, "Fantasia", DBEditParfan, 2);
    DBEditParrua = Campo(p, "DBEditParrua", DsPar, "parrua");
    DBEditParbai = Campo(p, "DBEditParbai", DsPar, "parbai");
    DBEditParcep = Campo(p, "DBEditParcep", DsPar, "parcep");
    tela::Poe(g, 2, 0, "Rua / Fazenda", DBEditParrua, 2);
    tela::Poe(g, 2, 2, "Bairro", DBEditParbai);
    tela::Poe(g, 2, 3, "C.E.P.", DBEditParcep);
    DBEdit8 = Campo(p, "DBEdit8", DsPar, "parmuncod");
    EditMunDes = tela::Exibe(p, "EditMunDes");
    EditMunUF = tela::Exibe(p, "EditMunUF");
    EditMunUF->setMaximumWidth(40);
    tela::Poe(g, 3, 0, "Cidade",
              tela::LinhaCodigo(p, DBEdit8, bbMun, "bbMun", {EditMunDes, EditMunUF}), 2);
    DBEditParfone = Campo(p, "DBEditParfone", DsPar, "parfone");
    DBEditParfax = Campo(p, "DBEditParfax", DsPar, "parfax");
    DBEditParcel = Campo(p, "DBEditParcel", DsPar, "parcel");
    tela::Poe(g, 3, 2, "Fone", DBEditParfone);
    tela::Poe(g, 3, 3, "Fax", DBEditParfax);
    tela::Poe(g, 4, 0, "Celular", DBEditParcel);
    DBEditParemail = Campo(p, "DBEditParemail", DsPar, "paremail");
    DBEditParwww = Campo(p, "DBEditParwww", DsPar, "parwww");
    tela::Poe(g, 4, 1, "e-mail", DBEditParemail);
    tela::Poe(g, 4, 2, "www", DBEditParwww);
    DBEditContato = Campo(p, "DBEditContato", DsCli, "clicontato");
    tela::Poe(g, 4, 3, "Contato", DBEditContato);
    DBEdit2 = Campo(p, "DBEdit2", DsCli, "cliracod");
    EditRADes = tela::Exibe(p, "EditRADes");
    tela::Poe(g, 5, 0, "Ramo de Atividade",
              tela::LinhaCodigo(p, DBEdit2, bbRA, "bbRA", {EditRADes}), 2);
    DBEditOutraAtividade = Campo(p, "DBEditOutraAtividade", DsCli, "cli_outra_atividade");
    tela::Poe(g, 5, 2, "Outra Atividade", DBEditOutraAtividade);
    DBEditHoraEnt = Campo(p, "DBEditHoraEnt", DsCli, "clihoraent");
    tela::Poe(g, 5, 3, "Horário de Entrega", DBEditHoraEnt);
    DBEdit36 = Campo(p, "DBEdit36", DsCli, "cliloccod");
    EditLocDes = tela::Exibe(p, "EditLocDes");
    tela::Poe(g, 6, 0, "Localidade", tela::LinhaCodigo(p, DBEdit36, bbLoc, "bbLoc", {EditLocDes}),
              2);
    DBEditCabecas = Campo(p, "DBEditCabecas", DsCli, "cli_cabecas_gado");
    // Placed by hand instead of through Poe because FormCreate changes the caption by a setting of
    // the company and needs the label's pointer. Grid rows 12 and 13 are what Poe would use for
    // logical row 6.
    Label23 = new TLabel(apoio::L("Qtde. de Funcionarios"), p);
    Label23->SetName(QStringLiteral("Label23"));
    g->addWidget(Label23, 12, 2);
    g->addWidget(DBEditCabecas, 13, 2);
    EditLimDisp = tela::Exibe(p, "EditLimDisp");
    tela::Poe(g, 6, 3, "Limite Disponível", EditLimDisp);
    DBEditArea = Campo(p, "DBEditArea", DsCli, "cli_av_codigo", 60);
    // Sales area and group are display only: both edits are read-only and have no list button,
    // even while the client is in edit.
    DBEditArea->SetReadOnly(true);
    EditAreaDes = tela::Exibe(p, "EditAreaDes");
    DBEditGrupo = Campo(p, "DBEditGrupo", DsCli, "cli_cg_codigo", 60);
    DBEditGrupo->SetReadOnly(true);
    EditGrupoDes = tela::Exibe(p, "EditGrupoDes");
    auto *area = new QWidget(p);
    auto *ha = new QHBoxLayout(area);
    ha->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditArea, EditAreaDes})
        ha->addWidget(w);
    tela::Poe(g, 7, 0, "Área de Venda", area, 2);
    auto *grupo = new QWidget(p);
    auto *hg = new QHBoxLayout(grupo);
    hg->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditGrupo, EditGrupoDes})
        hg->addWidget(w);
    tela::Poe(g, 7, 2, "Grupo", grupo, 2);

    // The attendance's own data at the bottom of the page.
    auto *b = new QGridLayout;
    v->addLayout(b);
    // The order of the fixed items is part of their meaning, because handlers read the index.
    // ComboBen and ComboCA start empty and are filled from their tables in FormCreate.
    ComboAtend = tela::Combo(p, "ComboAtend", {"Ativo", "Passivo"});
    ComboBen = tela::Combo(p, "ComboBen", {});
    ComboStatus = tela::Combo(p, "ComboStatus", {"Reagendar", "Realizada", "Tentativa"});
    Combosatis = tela::Combo(
        p, "Combosatis", {"Muito insatisfeito", "Insatisfeito", "Satisfeito", "Muito satisfeito"});
    EditDiasSemCompra = tela::Exibe(p, "EditDiasSemCompra");
    ComboCA = tela::Combo(p, "ComboCA", {});
    tela::Poe(b, 0, 0, "Tipo de Atendimento", ComboAtend);
    tela::Poe(b, 0, 1, "Benefício Fiscal", ComboBen);
    tela::Poe(b, 0, 2, "Status da Visita", ComboStatus);
    tela::Poe(b, 0, 3, "Nível de satisfação", Combosatis);
    tela::Poe(b, 0, 4, "Dias sem comprar", EditDiasSemCompra);
    tela::Poe(b, 0, 5, "Canal Atendimento", ComboCA);
    PageControlMemos = new TPageControl(p);
    PageControlMemos->SetName(QStringLiteral("PageControlMemos"));
    auto memo = [this](const char *titulo) {
        auto *t = new TTabSheet(PageControlMemos);
        t->SetCaption(apoio::L(titulo));
        return t;
    };
    TTabSheet *tv = memo("Observações desta visita");
    (new QVBoxLayout(tv))->addWidget(MemoObsVisita = tela::Memo(tv, "MemoObsVisita"));
    TTabSheet *to = memo("Observações do Cadastro do Cliente");
    (new QVBoxLayout(to))->addWidget(MemoCliObs = tela::Memo(to, "MemoCliObs"));
    TTabSheet *tc = memo("Comentários desta Visita");
    ComentariosVisita = new TComentariosApoio(
        tc, QStringLiteral("QComentario"), QStringLiteral("MemoComentario"),
        QStringLiteral("MemoResposta"), QStringLiteral("LabelcDe"), QStringLiteral("LabelrDe"));
    // These members are shortcuts to objects that belong to ComentariosVisita. They stay valid as
    // long as it lives and must not be deleted on their own.
    QComentario = ComentariosVisita->Consulta;
    MemoComentario = ComentariosVisita->MemoComentario;
    MemoResposta = ComentariosVisita->MemoResposta;
    LabelcDe = ComentariosVisita->LabelComentario;
    LabelrDe = ComentariosVisita->LabelResposta;
    v->addWidget(PageControlMemos, 1);
}

void TFrmApoio::MontaEnderecos(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto grupo = [&](TGroupBox *&gb, const char *nome, const char *titulo) {
        gb = new TGroupBox(p);
        gb->SetName(apoio::L(nome));
        gb->SetCaption(apoio::L(titulo));
        v->addWidget(gb);
        return new QGridLayout(gb);
    };
    // The members are references to the form's own pointers, so creating the edits through this
    // struct fills DBEditRuaEnt, DBEditRuaCob and the others directly. The braces in the two calls
    // below must follow this member order.
    struct Endereco
    {
        TDBEdit *&Rua, *&Bai, *&Cep, *&Mun, *&Fone, *&Fax, *&Cont;
    };
    auto preenche = [&](QGridLayout *g, QWidget *pai, const char *sufixo, const char *nomeMun,
                        Endereco e, TBitBtn *&bbMunX, const char *nomeBb, TEdit *&des, TEdit *&uf,
                        TMemo *&ref, const char *nomeRef, TBitBtn *&copia, const char *nomeCopia,
                        const char *textoCopia) {
        // One suffix yields both names: "Ent" makes the component "DBEditRuaEnt" on column
        // "cliruaent", and "Cob" makes "DBEditRuaCob" on "cliruacob". A new address field needs a
        // column that follows this pattern.
        const QString s = apoio::L(sufixo);
        auto campo = [&](const char *prefixo, const char *coluna) {
            return CriaCampoPV(pai, apoio::L(prefixo) + s, DsCli, apoio::L(coluna) + s.toLower());
        };
        e.Rua = campo("DBEditRua", "clirua");
        e.Bai = campo("DBEditBai", "clibai");
        e.Cep = campo("DBEditCep", "clicep");
        // The city edit gets its component name from the caller because "DBEdit24" and "DBEdit32"
        // don't follow the suffix pattern; its column does, as "climuncodent" and "climuncodcob".
        e.Mun = CriaCampoPV(pai, apoio::L(nomeMun), DsCli, apoio::L("climuncod") + s.toLower());
        e.Fone = campo("DBEditFone", "clifone");
        e.Fax = campo("DBEditFax", "clifax");
        e.Cont = campo("DBEditCont", "clicont");
        des = CriaExibicao(pai, apoio::L("EditMun") + s + apoio::L("Des"));
        uf = CriaExibicao(pai, apoio::L("EditMun") + s + apoio::L("UF"));
        uf->setMaximumWidth(40);
        tela::Poe(g, 0, 0, "Rua", e.Rua, 2);
        tela::Poe(g, 0, 2, "Bairro", e.Bai);
        tela::Poe(g, 0, 3, "C.E.P.", e.Cep);
        tela::Poe(g, 1, 0, "Cidade", tela::LinhaCodigo(pai, e.Mun, bbMunX, nomeBb, {des, uf}), 2);
        tela::Poe(g, 1, 2, "Fone", e.Fone);
        tela::Poe(g, 1, 3, "Fax", e.Fax);
        tela::Poe(g, 2, 0, "Contato", e.Cont);
        ref = tela::Memo(pai, nomeRef);
        ref->setMaximumHeight(60);
        tela::Poe(g, 2, 1, "Referência", ref, 2);
        copia = CriaBotaoPV(pai, apoio::L(nomeCopia), apoio::L(textoCopia));
        // Lifts any maximum width the button was created with, so that its long caption fits.
        copia->setMaximumWidth(QWIDGETSIZE_MAX);
        // Grid row 5 is the control line of logical row 2, so the button stands level with the
        // contact and the reference.
        g->addWidget(copia, 5, 3);
    };
    QGridLayout *ge = grupo(GroupBoxEntrega, "GroupBoxEntrega", "Endereço de Entrega");
    preenche(ge, GroupBoxEntrega, "Ent", "DBEdit24",
             {DBEditRuaEnt, DBEditBaiEnt, DBEditCepEnt, DBEdit24, DBEditFoneEnt, DBEditFaxEnt,
              DBEditContEnt},
             bbMunEnt, "bbMunEnt", EditMunEntDes, EditMunEntUF, MemoRefEnt, "MemoRefEnt",
             bbCopiaCadastro, "bbCopiaCadastro", "Copiar Endereço de Cadastro");
    QGridLayout *gb = grupo(GroupBoxCobranca, "GroupBoxCobranca", "Endereço de Cobrança");
    preenche(gb, GroupBoxCobranca, "Cob", "DBEdit32",
             {DBEditRuaCob, DBEditBaiCob, DBEditCepCob, DBEdit32, DBEditFoneCob, DBEditFaxCob,
              DBEditContCob},
             bbMunCob, "bbMunCob", EditMunCobDes, EditMunCobUF, MemoRefCob, "MemoRefCob",
             bbCopiaEntrega, "bbCopiaEntrega", "Copiar Endereço de Entrega");
    v->addWidget(new TLabel(apoio::L("Observações do Bloqueio"), p));
    MemoBloqObs = tela::Memo(p, "MemoBloqObs");
    // The blocking notes can only be read here. AtualizaEstadoCliente unlocks the other client
    // memos during an edit but leaves this one out, so it stays read-only.
    MemoBloqObs->SetReadOnly(true);
    v->addWidget(MemoBloqObs);
}

void TFrmApoio::MontaReferencias(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto grade = [&](const char *titulo, const char *nome, TDataSource *fonte,
                     std::initializer_list<std::pair<const char *, const char *>> colunas) {
        v->addWidget(new TLabel(apoio::L(titulo), p));
        auto *g = new TDBGrid(p);
        g->SetName(apoio::L(nome));
        g->SetDataSource(fonte);
        AdicionaColunas(*g, colunas);
        v->addWidget(g, 1);
        return g;
    };
    DBGridCliR = grade("Comerciais / Pessoais", "DBGridCliR", DsCliR,
                       {{"clirtipo", "Tipo"},
                        {"clircontato", "Contato"},
                        {"clirfone", "Fone"},
                        {"clircel", "Celular"},
                        {"cliremail", "e-mail"}});
    // The bank code must remain the first column, because LigaLookups attaches the bank search to
    // column 0 of this grid.
    DBGridCliBan = grade("Bancárias", "DBGridCliBan", DsCliBan,
                         {{"clibanbancod", "Código"},
                          {"CliBanDes", "Banco"},
                          {"clibanag", "Agência"},
                          {"clibancc", "Conta"},
                          {"clibanfone", "Fone"},
                          {"clibancontato", "Contato"}});
}

void TFrmApoio::MontaPedido(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *topo = new QHBoxLayout;
    v->addLayout(topo);
    PanelCodigo = CriaPainelCodigo(p);
    topo->addWidget(PanelCodigo);
    topo->addWidget(new TLabel(apoio::L("Situação"), p));
    // Left empty here: its items depend on the profile and are set by DefinePerfilStatus.
    ComboSit = tela::Combo(p, "ComboSit", {});
    topo->addWidget(ComboSit);
    PanelLegenda = new TPanel(p);
    PanelLegenda->SetName(QStringLiteral("PanelLegenda"));
    auto *hl = new QHBoxLayout(PanelLegenda);
    hl->addWidget(new TLabel(apoio::L("Status dos Pedidos"), PanelLegenda));
    for (const auto &[texto, cor] :
         std::initializer_list<std::pair<const char *, TColor>>{{"Orçamento", clBlue},
                                                                {"Pendente", clRed},
                                                                {"Crédito Analisado", clBlack},
                                                                {"Aprovado", clGreen}}) {
        auto *painel = new TPanel(PanelLegenda);
        painel->SetCaption(apoio::L(texto));
        painel->SetColor(cor);
        hl->addWidget(painel);
    }
    topo->addWidget(PanelLegenda, 1);

    auto *g = new QGridLayout;
    v->addLayout(g);
    // Makes one row of the order's header: the edit on DsPV, its list button and its description,
    // each stored in the form member passed by reference. LigaLookups later ties the three
    // together.
    auto linha = [&](int l, int col, const char *rotulo, TDBEdit *&e, const char *nome,
                     const char *campo, TBitBtn *&b, const char *nomeB, TEdit *&d,
                     const char *nomeD) {
        e = Campo(p, nome, DsPV, campo);
        d = tela::Exibe(p, nomeD);
        tela::Poe(g, l, col, rotulo, tela::LinhaCodigo(p, e, b, nomeB, {d}));
    };
    linha(0, 0, "R.C.A.", DBEdit46, "DBEdit46", "pvparcod", bbRCA, "bbRCA", EditRCADes,
          "EditRCADes");
    linha(0, 1, "R.C.A. Alternativo", DBEdit53, "DBEdit53", "pvrcaaltparcod", bbRCAAlt, "bbRCAAlt",
          EditRCAAltDes, "EditRCAAltDes");
    linha(1, 0, "Operação", DBEdit48, "DBEdit48", "pvopnfcod", bbOpnf, "bbOpnf", EditOpnfDes,
          "EditOpnfDes");
    linha(1, 1, "Tipo de Cobrança", DBEdit44, "DBEdit44", "pvtccod", bbTC, "bbTC", EditTCDes,
          "EditTCDes");
    linha(2, 0, "Plano de Pagamento", DBEdit43, "DBEdit43", "pvppcod", bbPP, "bbPP", EditPPDes,
          "EditPPDes");

    MontaItensPedido(p, v);
    auto *hb = new QHBoxLayout;
    v->addLayout(hb);
    MemoObsPed = tela::Memo(p, "MemoObsPed");
    MemoObsPed->setMaximumHeight(70);
    hb->addWidget(MemoObsPed, 1);
    Panel16 = new TPanel(p);
    Panel16->SetName(QStringLiteral("Panel16"));
    Panel16->SetVisible(false);
    hb->addWidget(Panel16);
    MemoCortes = tela::Memo(p, "MemoCortes");
    MemoCortes->SetVisible(false);
    v->addWidget(MemoCortes);
}

TCondicoesHistoricoCliente TFrmApoio::CondicoesHistorico()
{
    TCondicoesHistoricoCliente c;
    c.Extrato = TExtratoDocumentos::AtendimentoCliente;
    c.AcumuladoDaEmpresa = true;
    c.LegendaExtrato = apoio::L("Extrato do Cliente");
    c.LegendaNotas = apoio::L("Histórico de Notas");
    return c;
}

void TFrmApoio::MontaHistorico()
{
    // The panel builds its pages inside PageControlCLI, after the three registration pages. The
    // assignments that follow only give the form its own names for the panel's objects; they
    // create nothing.
    Historico = new TPainelHistoricoCliente(CondicoesHistorico(), PageControlCLI, this);
    TabSheetExtrato = Historico->TabSheetExtrato;
    TabSheetGerencial = Historico->TabSheetGerencial;
    TabSheetVisitasCli = Historico->TabSheetVisitas;
    QDados = Historico->QDados;
    QueryExt = Historico->QueryExt;
    DsExt = Historico->DsExt;
    DBGridExt = Historico->DBGridExt;
    QueryNF = Historico->QueryNF;
    DsNF = Historico->DsNF;
    DBGridNF = Historico->DBGridNF;
    QueryNFI = Historico->QueryNFI;
    DsNFI = Historico->DsNFI;
    DBGridNFI = Historico->DBGridNFI;
    QHistPV = Historico->QHistPV;
    QHistPVI = Historico->QHistPVI;
    QiPV = Historico->QiPV;
    QiPVI = Historico->QiPVI;
    QueryCliTC = Historico->QueryCliTC;
    QueryCliRCA = Historico->QueryCliRCA;
    QueryCliPCred = Historico->QueryCliPCred;
    // The client's "Visitas": the performed visits with nature and attempt, the notes of the one
    // scrolled to and its comments.
    QueryVisita = Historico->QVisitasCli;
    QueryVisita->setObjectName(QStringLiteral("QueryVisita"));
    TDBGrid *g = Historico->DBGridVisitas;
    // The panel comes with columns of its own for this grid. AdicionaColunas appends, so without
    // the clear the new columns would follow the old ones.
    g->Columns().Clear();
    AdicionaColunas(*g, {{"visitas_data_realizacao", "Data de Realização"},
                         {"vend_realizou", "Vendedor que Realizou"},
                         {"visitas_cod_pedido", "Pedido"},
                         {"natureza", "Natureza"},
                         {"tentativa", "Tentativa"}});
    memoclivisitaobs = Historico->MemoVisita;
    memoclivisitaobs->SetName(QStringLiteral("memoclivisitaobs"));
    // The thread gets a container of its own because TComentariosApoio installs a grid layout on
    // its parent, and the tab already has a layout; a widget can hold only one.
    auto *comentarios = new QWidget(TabSheetVisitasCli);
    TabSheetVisitasCli->layout()->addWidget(comentarios);
    ComentariosCliente =
        new TComentariosApoio(comentarios, QStringLiteral("QComentarios"),
                              QStringLiteral("MemoComentarios"), QStringLiteral("MemoRespostas"),
                              QStringLiteral("LabelcDeCli"), QStringLiteral("LabelrDeCli"));
    QComentarios = ComentariosCliente->Consulta;
    MemoComentarios = ComentariosCliente->MemoComentario;
    MemoRespostas = ComentariosCliente->MemoResposta;
    // Follows the visit scrolled to in the list. With no visit (0 or less) the thread is closed,
    // which also blanks its memos and labels, so the comments of the previous visit don't linger.
    Historico->VisitaMudou = [this](int visita) {
        if (visita > 0)
            ComentariosCliente->Abre(visita);
        else
            ComentariosCliente->Fecha();
    };
}

void TFrmApoio::MontaVisitas()
{
    auto data = [](QWidget *p, const char *nome) {
        auto *d = new TDateTimePicker(p);
        d->SetName(apoio::L(nome));
        return d;
    };
    auto codigo = [](QWidget *p, const char *nome) {
        auto *e = new TEdit(p);
        e->SetName(apoio::L(nome));
        return e;
    };
    // The period (columns 4 and 5 of the first row) and a city with its name and state.
    auto periodo = [&data](QWidget *p, QGridLayout *g, TDateTimePicker *&de, const char *nomeDe,
                           TDateTimePicker *&ate, const char *nomeAte) {
        de = data(p, nomeDe);
        ate = data(p, nomeAte);
        tela::Poe(g, 0, 4, "Período", de);
        tela::Poe(g, 0, 5, "até", ate);
    };
    auto cidade = [&codigo](QWidget *p, QGridLayout *g, int linha, int coluna, TEdit *&cod,
                            TEdit *&des, TEdit *&uf, TBitBtn *&botao, const char *nome,
                            const char *nomeBotao) {
        // The other two names are built from the code's: "Edit15" gives "Edit15Des" and
        // "Edit15UF".
        const QByteArray n(nome);
        cod = codigo(p, nome);
        des = tela::Exibe(p, (n + "Des").constData());
        uf = tela::Exibe(p, (n + "UF").constData());
        tela::Poe(g, linha, coluna, "Cidade",
                  tela::LinhaCodigo(p, cod, botao, nomeBotao, {des, uf}), 3);
    };
    // A tab: the box "Filtro" (its grid returned), the list and its status bar.
    auto pagina = [this](TTabSheet *aba, TDBGrid *&grade, const char *nomeGrade, TDataSource *fonte,
                         TStatusBar *&barra, const char *nomeBarra) {
        auto *v = new QVBoxLayout(aba);
        auto *filtro = new TGroupBox(aba);
        filtro->SetCaption(apoio::L("Filtro"));
        v->addWidget(filtro);
        grade = CriaGradeLeitura(aba, apoio::L(nomeGrade), fonte);
        v->addWidget(grade, 1);
        barra = new TStatusBar(aba);
        barra->SetName(apoio::L(nomeBarra));
        barra->SetSimplePanel(true);
        v->addWidget(barra);
        auto *g = new QGridLayout(filtro);
        // The empty column 8 takes all spare width, which keeps the filters together on the left
        // when the window is maximized.
        g->setColumnStretch(8, 1);
        return std::pair<QWidget *, QGridLayout *>{filtro, g};
    };

    // The returned pair is the filter box and its grid: new filter controls must be children of
    // the box, not of the tab. The list and status bar go straight into the members passed by
    // reference.
    auto [fv, g] =
        pagina(TabSheet1, DBGridVisitas, "DBGridVisitas", DsVisitas, stVisita, "stVisita");
    ComboSitV = tela::Combo(fv, "ComboSitV", {"Pendentes", "Realizadas"});
    ComboSitV->SetItemIndex(0);
    tela::Poe(g, 0, 0, "Situação", ComboSitV);
    cidade(fv, g, 0, 1, Edit15, Edit15Des, Edit15UF, bbCid, "Edit15", "bbCid");
    periodo(fv, g, Dti, "Dti", Dtf, "Dtf");
    EditFAVCod = codigo(fv, "EditFAVCod");
    EditFAVDes = tela::Exibe(fv, "EditFAVDes");
    tela::Poe(g, 1, 0, "Área de Venda",
              tela::LinhaCodigo(fv, EditFAVCod, bbFAV, "bbFAV", {EditFAVDes}), 2);
    EditFCGCod = codigo(fv, "EditFCGCod");
    EditFCGDes = tela::Exibe(fv, "EditFCGDes");
    tela::Poe(g, 1, 2, "Grupo de Cliente",
              tela::LinhaCodigo(fv, EditFCGCod, bbFCG, "bbFCG", {EditFCGDes}), 2);
    bbSelecionar = CriaBotaoPV(fv, QStringLiteral("bbSelecionar"), apoio::L("&Selecionar"));
    // Grid row 3 is the control line of logical row 1, and column 5 stands under the end of the
    // period.
    g->addWidget(bbSelecionar, 3, 5);
    AdicionaColunas(*DBGridVisitas, {{"visitas_data_agendamento", "Dt. Agendamento"},
                                     {"cliente", "Cliente"},
                                     {"razao", "Razão Social"},
                                     {"visitas_nat", "Natureza"},
                                     {"tipo", "Tipo"},
                                     {"visitas_dlan", "Dt. Lançamento"},
                                     {"visitas_data_realizacao", "Dt. Realização"},
                                     {"pardes", "Vendedor Realizou"},
                                     {"visitas_cod_pedido", "Pedido"},
                                     {"obs", "Observação"},
                                     {"tentativa", "Tentativa"}});

    auto [fp, gp] = pagina(TabSheet14, DBGrid9, "DBGrid9", DsProspect, stProspect, "stProspect");
    ComboVendedor = tela::Combo(fp, "ComboVendedor", {});
    tela::Poe(gp, 0, 0, "Vendedor", ComboVendedor, 2);
    ComboSitV2 = tela::Combo(fp, "ComboSitV2", {"Pendentes", "Realizadas"});
    ComboSitV2->SetItemIndex(0);
    tela::Poe(gp, 0, 2, "Situação", ComboSitV2);
    ComboData =
        tela::Combo(fp, "ComboData", {"Dt. Lançamento", "Dt. Agendamento", "Dt. Realização"});
    // Index 1 makes the scheduling date the one picked at first; inserting an item before it would
    // change that default.
    ComboData->SetItemIndex(1);
    tela::Poe(gp, 0, 3, "Data", ComboData);
    periodo(fp, gp, DateTimePicker1, "DateTimePicker1", DateTimePicker2, "DateTimePicker2");
    cidade(fp, gp, 1, 0, Edit12, Edit12Des, Edit12UF, bbCid2, "Edit12", "bbCid2");
    bbselecionar2 = CriaBotaoPV(fp, QStringLiteral("bbselecionar2"), apoio::L("&Selecionar"));
    gp->addWidget(bbselecionar2, 3, 5);
    AdicionaColunas(*DBGrid9, {{"visitas_dlan", "Dt. Lançamento"},
                               {"visitas_data_agendamento", "Dt. Agendamento"},
                               {"visitas_nat", "Natureza"},
                               {"tipo", "Tipo"},
                               {"cliente", "Cliente"},
                               {"razao", "Razão Social"},
                               {"qtdev", "Visitas Realizadas"},
                               {"vendedor", "Vendedor Agendou"},
                               {"visitas_data_realizacao", "Dt. Realização"},
                               {"realizou", "Vendedor Realizou"},
                               {"obs", "Observação"},
                               {"tentativa", "Tentativa"}});
    for (TBitBtn *b : {bbSelecionar, bbselecionar2})
        b->setMaximumWidth(QWIDGETSIZE_MAX);
    // The names and notes would take the whole width.
    for (TDBGrid *grade : {DBGridVisitas, DBGrid9})
        for (int i = 0; i < grade->Columns().Count(); ++i) {
            TColumn *c = grade->Columns().Items(i);
            const QString campo = c->FieldName();
            c->SetWidth(campo == QLatin1String("razao") || campo == QLatin1String("obs") ? 220
                                                                                         : 100);
        }

    // Both lists share one menu and one item, so the item alone doesn't tell which list was
    // clicked.
    PopupVisitas = new TPopupMenu(this);
    PopupVisitas->setObjectName(QStringLiteral("PopupVisitas"));
    RealizarVisita1 = new TMenuItem(apoio::L("Realizar Visita"), PopupVisitas);
    RealizarVisita1->setObjectName(QStringLiteral("RealizarVisita1"));
    PopupVisitas->Items()->Add(RealizarVisita1);
    for (TDBGrid *grade : {DBGridVisitas, DBGrid9})
        grade->SetPopupMenu(PopupVisitas);
}

// ---- Lookups ----

TContextoLookupApoio TFrmApoio::ContextoLookup() const
{
    // Built anew for each search, so a lookup follows the client, price book and lines as they are
    // at that moment. Nothing here may be kept between searches.
    TContextoLookupApoio c;
    c.Cliente = ClienteAtual();
    c.Livro = LivroCliente;
    c.Representante = AgenteRepresentante;
    const bool temItens = QueryPVI->Active() && !QueryPVI->IsEmpty();
    // The client is set before this call because it is one of the inputs; the call fills the
    // status list in the context. Whether the order already has lines also counts, and the query's
    // Active state is tested before IsEmpty.
    MontaListaOpnfStaPV(StatusOperacao, CanalPreco, temItens, c.StatusOperacao, c.Cliente);
    return c;
}

QString TFrmApoio::MontaSQLBusca(TLookupApoio lookup, int tipo) const
{
    return SQLBuscaApoio(lookup, tipo, ContextoLookup());
}

TCriadorLookup *TFrmApoio::Lookup(QWidget *codigo) const
{
    // Returns null for a widget that has no lookup, so callers must test the result.
    return lookups_.value(codigo);
}

void TFrmApoio::LigaLookups()
{
    // Each entry ties a code edit to its description edits, its list button and the kind of
    // search. The order of the descriptions matters where there are two: the city's name, then its
    // state.
    const std::initializer_list<std::tuple<QWidget *, QList<QWidget *>, QWidget *, TLookupApoio>>
        lista = {
            {DBEdit46, {EditRCADes}, bbRCA, TLookupApoio::RCA},
            {DBEdit53, {EditRCAAltDes}, bbRCAAlt, TLookupApoio::RCA},
            {DBEdit8, {EditMunDes, EditMunUF}, bbMun, TLookupApoio::Municipio},
            {DBEdit24, {EditMunEntDes, EditMunEntUF}, bbMunEnt, TLookupApoio::Municipio},
            {DBEdit32, {EditMunCobDes, EditMunCobUF}, bbMunCob, TLookupApoio::Municipio},
            {DBEdit2, {EditRADes}, bbRA, TLookupApoio::RamoAtividade},
            {DBEdit36, {EditLocDes}, bbLoc, TLookupApoio::Localidade},
            {EditFAVCod, {EditFAVDes}, bbFAV, TLookupApoio::AreaVenda},
            {EditFCGCod, {EditFCGDes}, bbFCG, TLookupApoio::GrupoCliente},
            {DBEdit48, {EditOpnfDes}, bbOpnf, TLookupApoio::Operacao},
            {DBEdit44, {EditTCDes}, bbTC, TLookupApoio::TipoCobranca},
            {DBEdit43, {EditPPDes}, bbPP, TLookupApoio::Plano},
        };
    for (const auto &[codigo, descricoes, botao, lookup] : lista) {
        // A copy is needed because a lambda can't portably capture a structured binding in C++17.
        // The lambda holds only the kind, and the statement is built when a search is made.
        const TLookupApoio qual = lookup;
        TCriadorLookup *l = TCriadorLookup::Create(
            codigo, descricoes, botao,
            [this, qual](QObject *, int tipo, QString &sql) { sql = MontaSQLBusca(qual, tipo); });
        lookups_.insert(codigo, l);
    }
    // The bank code of the bank references; Enter moves on to the next column in both grids.
    TCriadorLookupGrid::Create(DBGridCliBan)
        ->AdicionarColuna(DBGridCliBan->Columns()[0], {},
                          [this](QObject *, int, int tipo, QString &sql) {
                              sql = MontaSQLBusca(TLookupApoio::Banco, tipo);
                          });
    DBGridCliR->OnKeyPress = [this](QObject *, QChar &k) { AvancaColunaGrid(DBGridCliR, k); };
    // The agenda's city filters come from their list buttons only.
    for (const auto &[codigo, des, uf, botao] :
         std::initializer_list<std::tuple<TEdit *, TEdit *, TEdit *, TBitBtn *>>{
             {Edit15, Edit15Des, Edit15UF, bbCid}, {Edit12, Edit12Des, Edit12UF, bbCid2}}) {
        // Typing is blocked, so the code, name and state in these filters change together through
        // the list.
        codigo->SetReadOnly(true);
        TCriadorLookup *l = TCriadorLookup::Create(
            codigo, {des, uf}, botao, [this](QObject *, int tipo, QString &sql) {
                sql = MontaSQLBusca(TLookupApoio::Municipio, tipo);
            });
        lookups_.insert(codigo, l);
    }
}

// ---- Opening and closing ----

void TFrmApoio::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // Reads the user's rights before any state is shown; DsPVStateChange and AtualizaEstadoCliente
    // combine them with the edit state to enable the buttons.
    LePrivilegiosTela(DireitoIncluir, DireitoAlterar, DireitoExcluir);
    // The time is taken from the server, so a station with a wrong clock still opens on the right
    // day. One reading serves the four pickers and they start equal.
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {Dti, Dtf, DateTimePicker1, DateTimePicker2})
        d->SetDateTime(agora);
    apoio::PreencheComboCodigo(
        ComboBen, apoio::L("select ben_id,ben_des from beneficios order by ben_id"), 4);
    apoio::PreencheComboCodigo(
        ComboCA,
        apoio::L(
            "select ca_cod,ca_des from canal_atendimento where ca_ativo = 'S' order by ca_cod"),
        4);
    // An inactive party ('I') is left out, and so is one whose parsit is null, since in SQL the
    // comparison with null isn't true.
    apoio::PreencheComboCodigo(
        ComboVendedor,
        apoio::L("Select rcaparcod,pardes from rca join par on rcaparcod=parcod and "
                 "parsit<>'I' order by pardes"),
        10);
    // Selects the blank item, so no seller is chosen at the start; FormShow moves to the user's
    // own entry when he has a row in rca.
    ComboVendedor->SetItemIndex(0);
    VisitaAtual = 0;
    const int usuario = Sessao.CodigoUsuario;
    const int empresa = Sessao.CodigoEmpresa;
    // No rca row for the agent: no category discount.
    DescontoCategoriaAgente =
        RetornaValorSQL(
            apoio::L("select crdesc from cr join rca on crcod=rcacrcod where rcaparcod=:0"),
            usuario)
            .AsFloat();
    Label23->SetCaption(
        RetornaValorSQL(
            apoio::L("select conf_usa_clicabecas_gado from conf where confempparcod =:0"), empresa)
                    .AsString() == QLatin1String("S")
            ? apoio::L("Qtde. de animais")
            : apoio::L("Qtde. de Funcionarios"));
    // Until this is set, QueryPVAfterScroll leaves ComboSit alone.
    MostraStatusPedido = true;
    LayoutListaProdutos =
        RetornaValorSQL(apoio::L("select conf_lay_col_disp_pvi from conf where confempparcod=:0"),
                        empresa)
            .AsInteger();
    FormataQtdeGradePV(*DBGrid7);
    DefineUsuarioBuscaApoio(usuario);
}

void TFrmApoio::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The form can be shown again with an order still in edit. Returning here keeps that work,
    // since the steps below reset the form, the pages and the profile.
    if (Editando())
        return;
    IniciaFormulario(this, DsPV);
    // The first show, and a show after FormClose has closed the queries, opens client 0, that is,
    // no client. If the party is still open its scroll handler is run by hand to refresh what
    // depends on it.
    if (!QueryPar->Active())
        AbreCliente(0);
    else
        QueryParAfterScroll(*QueryPar);
    DefinePerfilStatus(PerfilStatus);
    // Both are reset before the lookup, so a user without a row in rca ends with false and 0
    // instead of values from an earlier show.
    AgenteRepresentante = false;
    GrupoCriterioAgente = 0;
    const Variant rca = RetornaValorSQL(
        apoio::L("select rcaparcod,rca_cva_id from rca where rcaparcod=:0"), Sessao.CodigoUsuario);
    // Two columns come back as an array, so the code is element 0. A result that isn't an array is
    // read as a single value, and a code of 0 or less leaves the user treated as no
    // representative.
    const int codigoRCA = rca.IsArray() ? rca[0].AsInteger() : rca.AsInteger();
    if (codigoRCA > 0) {
        AgenteRepresentante = true;
        GrupoCriterioAgente = rca.IsArray() ? rca[1].AsInteger() : 0;
        apoio::PosicionaCodigo(ComboVendedor, codigoRCA);
    }
    for (TPageControl *p : {PageControlPV, PageControlCLI, PageControlMemos})
        p->SetActivePageIndex(0);
    // Called directly because showing the form changes no dataset state, and the controls must
    // still be enabled to match the current one.
    DsPVStateChange(DsPV);
}

// Each text starts with the status code and a blank, and QueryPVAfterScroll finds the item by that
// prefix, so new entries must keep the form. An unknown profile gives an empty list, and then no
// status can be chosen.
QStringList TFrmApoio::StatusDoPerfil(const QString &perfil)
{
    if (perfil == QLatin1String("OR"))
        return {apoio::L("NC - Orçamento"), apoio::L("AP - Aceito Pendente")};
    if (perfil == QLatin1String("AC"))
        return {apoio::L("AP - Aceito Pendente"), apoio::L("CA - Crédito Analisado")};
    if (perfil == QLatin1String("AP"))
        return {apoio::L("CA - Crédito Analisado"), apoio::L("AA - Aceito Aprovado")};
    return {};
}

void TFrmApoio::DefinePerfilStatus(const QString &perfil)
{
    // Refilling the combo would lose the status chosen for the order in edit, so the new profile
    // isn't even stored.
    if (Editando())
        return;
    PerfilStatus = perfil;
    ComboSit->Clear();
    for (const QString &s : StatusDoPerfil(perfil))
        ComboSit->Items().Add(s);
}

void TFrmApoio::FormPaint(QObject *sender)
{
    TFormBase::FormPaint(sender);
    TrazFormsAuxiliaresFrente(this);
}

void TFrmApoio::FormClose(QObject *sender, TCloseAction &action)
{
    // The order's editing mark is released first, while QueryPV is still open and the order's code
    // can be read from the screen.
    MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), CodigoPedidoTela(),
                          Sessao.CodigoUsuario);
    FechaFormularioDataSet(this, QueryPV);
    // A client left in edit is cancelled before the queries are closed, so the close doesn't meet
    // a pending edit.
    if (ClienteEditando())
        QueryPar->Cancel();
    // Closing QueryPar is also what makes the next FormShow start from client 0.
    for (TQuery *q : {QueryPVI, QueryPar, QueryCli, QueryCliR, QueryCliBan, QVisitas, QProspect})
        q->Close();
    Historico->Fecha();
    ComentariosVisita->Fecha();
    TFormBase::FormClose(sender, action);
}

void TFrmApoio::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
        return;
    }
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    // Esc is consumed here whatever follows, so the base form doesn't act on it too. What it does
    // goes by page and by what is in edit: it leaves one level at a time.
    key = 0;
    const bool pedidoEditando = Editando();
    // Away from the client's page Esc concerns the order only: with none in edit the form closes,
    // otherwise the user is asked before it is cancelled. A client in edit isn't looked at on this
    // path.
    if (PageControlPV->ActivePage() != TabSheetCli) {
        if (!pedidoEditando)
            Close();
        else if (MostraMensagem(apoio::L("DESEJA CANCELAR ALTERAÇÕES NESTE PEDIDO?"),
                                MENS_CONFIRMACAO) == mrYes)
            QueryPV->Cancel();
        return;
    }
    // A reference row in edit keeps Esc for its grid.
    if (PageControlCLI->ActivePage() == TabSheetReferencias &&
        (QueryCliR->EmEdicao() || QueryCliBan->EmEdicao()))
        return;
    if (!ClienteEditando()) {
        if (!pedidoEditando)
            Close();
        else if (MostraMensagem(apoio::L("DESEJA CANCELAR ALTERAÇÕES DESTE ATENDIMENTO?"),
                                MENS_CONFIRMACAO) == mrYes) {
            // Cleared together with the order, otherwise the next attendance would still be bound
            // to this visit and the buttons for a new or another client would stay disabled.
            VisitaAtual = 0;
            QueryPV->Cancel();
        }
        return;
    }
    // Cancels the client's edit and leaves the order as it is. With both in edit, the first Esc
    // asks about the client and the next one, once he is out of edit, about the attendance.
    if (MostraMensagem(apoio::L("DESEJA CANCELAR ALTERAÇÃO DESTE CLIENTE?"), MENS_CONFIRMACAO) ==
        mrYes)
        QueryPar->Cancel();
}

void TFrmApoio::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter typed in Edit10 is kept from the base form, whose own handling of the key would
    // otherwise run as well. Every other key, and Enter elsewhere, goes on to it.
    if (key == QChar(13) && QApplication::focusWidget() == Edit10)
        return;
    TFormBase::FormKeyPress(sender, key);
}

// ---- The order (its entry and save are the attendance's) ----

void TFrmApoio::tbNovoClick(QObject *)
{
    IniciaFormulario(this, DsPV);
    MemoObsVisita->Clear();
    // Set before the insert, so the handlers that Insert triggers already see a new order.
    PedidoNovo = true;
    QueryPV->Insert();
    // Back to -1, because tbGravarClick takes any index of 0 or more in ComboAtend or ComboStatus
    // as an attendance begun. A choice left from the previous one would turn a save of the client
    // alone into a save of the attendance.
    for (TComboBox *c : {ComboAtend, ComboStatus, Combosatis})
        c->SetItemIndex(-1);
    PageControlPV->SetActivePageIndex(0);
    PageControlCLI->SetActivePageIndex(0);
    MostraVisitaCadastro();
    DsPVStateChange(DsPV);
}

void TFrmApoio::tbGravarClick(QObject *)
{
    // An attendance begun (an order in edit with lines, or its type or statuses chosen): the
    // whole attendance; otherwise the client alone.
    const bool atendimento =
        (QueryPV->EmEdicao() || PedidoNovo) &&
        ((QueryPVI && QueryPVI->Active() && !QueryPVI->IsEmpty()) || ComboSit->ItemIndex() >= 0 ||
         ComboAtend->ItemIndex() >= 0 || ComboStatus->ItemIndex() >= 0);
    // The attendance goes first when both apply. A new order with no lines and nothing chosen in
    // the three combos, with the client in edit, saves only the client; once "Ativo" is chosen,
    // the whole attendance is saved. When neither applies the click does nothing.
    if (atendimento)
        GravaAtendimento();
    else if (ClienteEditando())
        GravaCliente();
}

void TFrmApoio::tbImprimirClick(QObject *)
{
    // Disabled for the whole print, so a second click can't start another report while this one
    // runs.
    tbImprimir->SetEnabled(false);
    // The destructor enables the button again on every way out: the early return below, the normal
    // end or an exception.
    struct Reabilita
    {
        TToolButton *Botao;
        ~Reabilita() { Botao->SetEnabled(true); }
    } reabilita{tbImprimir};
    const int pedido = CodigoPedidoTela();
    if (pedido <= 0) {
        MostraMensagem(apoio::L("Nestas condições não há o que ser impresso."), MENS_INFORMACAO);
        return;
    }
    const int empresa = EmpresaPedidoTela();
    // The report reads the lines with its own query from the database, so QueryPVI and its grid
    // don't move. DsPVStateChange disables printing during an edit, so lines still being changed
    // aren't what gets printed.
    TQuery itens(&dbvux());
    itens.SQL().SetText(SQLItensPedidoApoio());
    itens.Params().Items(0).SetAsInteger(pedido);
    itens.Params().Items(1).SetAsInteger(empresa);
    itens.Open();
    // The blank item of ComboBen trims to an empty text, so an order without a fiscal benefit
    // passes none.
    const TParametrosPedidoApoio p =
        ParametrosPedidoApoio(pedido, empresa, ComboBen->Text().trimmed());
    TDMImpressao impressao;
    // The names on the left are the data connections the report project looks up, so they must
    // match it exactly. The local query is passed by address and has to stay alive until this call
    // returns.
    impressao.ExecutarProjetoRave(ProjetoPedidoApoio, p.Nomes, p.Valores,
                                  {{QStringLiteral("RvQPV"), QueryPV},
                                   {QStringLiteral("RvQPVI"), &itens},
                                   {QStringLiteral("RvQCli"), QueryCli},
                                   {QStringLiteral("RvQPar"), QueryPar},
                                   {QStringLiteral("RvQCliR"), QueryCliR},
                                   {QStringLiteral("RvQCliBan"), QueryCliBan}});
}

void TFrmApoio::QueryPVAfterScroll(TDataSet &d)
{
    TFormPedidoVenda::QueryPVAfterScroll(d);
    MostraPedidoRolado(d);
    MostraVisitaCadastro();
    // Without an open dataset there is no status field to read, so this test must come before the
    // lines below.
    if (!MostraStatusPedido || !d.Active())
        return;
    const QString status = d.FieldByName(QStringLiteral("pvsta")).AsString();
    // Starts from nothing chosen, so a status outside the profile's list stays unselected: with
    // profile "AC", an order in "AP" selects the first item, while one in "AA" leaves -1.
    ComboSit->SetItemIndex(-1);
    for (int i = 0; i < ComboSit->Items().Count(); ++i)
        if (ComboSit->Items()[i].startsWith(status + QLatin1Char(' ')) && !status.isEmpty())
            ComboSit->SetItemIndex(i);
}

// The state table.
void TFrmApoio::DsPVStateChange(QObject *)
{
    const bool editando = Editando();
    // Kept apart from the edit state because some choices belong to a new order only: the
    // attendance type, the visit status and the representative's button are enabled on insert and
    // locked when an existing order is changed.
    const bool inserindo = QueryPV->State() == dsInsert;
    GroupBox19->setEnabled(editando);
    for (TEdit *e : {Editcodpro, EditQtde, Edit10})
        e->SetColor(editando ? clWindow : clBtnFace);
    for (QWidget *w :
         std::initializer_list<QWidget *>{ComboSit, bbPP, bbOpnf, bbPro, bbTC, bbRCAAlt, ComboCA})
        w->setEnabled(editando);
    for (TMemo *m : {MemoObsPed, MemoObsVisita})
        m->SetReadOnly(!editando);
    for (QWidget *w : std::initializer_list<QWidget *>{ComboAtend, ComboStatus, bbRCA})
        w->setEnabled(inserindo);
    bbSimular->SetEnabled(!editando);
    DBEdit46->SetReadOnly(QueryPV->State() == dsEdit);
    // The common toolbar rules run first and the lines below override them for search, delete and
    // print. Called later, this would undo those exceptions.
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    // The order is searched and deleted while none is edited; the simulation keeps the toolbar.
    const bool mostrado = QueryPV->Active() && CodigoPedidoTela() > 0;
    tbBuscar->SetEnabled(!editando && !SimulacaoAtiva);
    tbExcluir->SetEnabled(!editando && mostrado && DireitoExcluir && !SimulacaoAtiva);
    for (TEdit *e : {EditVunvend, EditDesconto, EditQtde, Edit11, Edit1})
        e->SetReadOnly(!editando);
    tbImprimir->SetEnabled(!editando);
    // Must stay last: it may enable tbGravar for a client edited without an order, after the
    // toolbar rules above have set it from the order alone.
    AtualizaEstadoCliente();
}

void TFrmApoio::AtualizaEstadoCliente()
{
    const bool cliente = ClienteEditando();
    const bool pedido = Editando();
    // A visit taken from the agenda binds the attendance to its client.
    const bool livre = VisitaAtual == 0;
    // A new client needs an order in edit, no other client in edit, no visit binding the
    // attendance, and the right to include.
    tbclinovo->SetEnabled(!cliente && pedido && livre && DireitoIncluir);
    // Changing the client's data is allowed even when a visit binds the attendance, because it
    // doesn't replace him.
    tbclialterar->SetEnabled(!cliente && pedido && ClienteAtual() > 0 && DireitoAlterar);
    // Another client can be picked only while the order has no number yet; once it has one, the
    // client stays.
    tbclibuscar->SetEnabled(!cliente && pedido && livre && CodigoPedidoTela() == 0);
    // The client alone is saved by tbGravar.
    if (cliente && !pedido)
        tbGravar->SetEnabled(true);
    // The two reference grids open and close for typing with the client. Automatic edit is
    // switched along with them, so typing in a cell starts the row's edit without a separate
    // button.
    DBGridCliR->SetReadOnly(!cliente);
    DBGridCliBan->SetReadOnly(!cliente);
    DsCliR->SetAutoEdit(cliente);
    DsCliBan->SetAutoEdit(cliente);
    for (QWidget *w : std::initializer_list<QWidget *>{bbMun, bbMunEnt, bbMunCob, bbRA, bbLoc,
                                                       bbCopiaEntrega, bbCopiaCadastro, ComboBen})
        w->setEnabled(cliente);
    for (TMemo *m : {MemoCliObs, MemoRefEnt, MemoRefCob})
        m->SetReadOnly(!cliente);
    // Follows the state of QueryPar itself and not ClienteEditando() as the controls above do.
    Combosatis->setEnabled(QueryPar->EmEdicao());
}
