/*
 * Runs the service note screen: it searches, shows, edits, saves, bills and cancels a note, and
 * keeps its services, instalments and referenced invoices in grids. CarregaNota brings a saved
 * note to the screen, DadosNota gathers the screen back into a TNotaServico, and tbGravarClick
 * hands that to the validation and saving routines and loads the result again. The grid queries
 * work with cached updates, so lines added or removed while editing stay in memory until the save.
 * Two pieces of state steer the rest: editando_, which the handlers test before changing anything,
 * and codigo_, the note on screen, 0 for a new one. carregada_ holds the note as it was loaded, so
 * values without a field of their own survive a save.
 */
#include "invoicing/service_notes/FormPVServ.h"
#include "invoicing/service_notes/FormPVServSefaz.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "invoicing/service_notes/FormPVServBusca.h"
#include "invoicing/service_notes/FormPVServIncluirNF.h"
#include "invoicing/service_notes/GravacaoNotaServico.h"
#include "invoicing/service_notes/ServicoPVServ.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/CreditoPrazo.h"
#include "sales/FormExc.h"
#include "sales/FormPVLinhas.h"
#include "sales/FormPedidoVenda.h"
#include "sales/GradeParcelasNegociadas.h"
#include "sales/Parcelas.h"
#include "sales/ValorMinimoBoleto.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <vector>

// A QPointer turns null by itself when the form is destroyed, so it can be tested after the window
// is gone.
QPointer<TFormPVServ> FormPVServ;

namespace {

// The companion NFS-e senders: of the Federal District, and of the other states.
const QString EnviadorNFSeDF = QStringLiteral("NFSeDF");
const QString EnviadorNFSe = QStringLiteral("NFSe");
const QString CaptionNFSeDF = QStringLiteral("NFSe DF");

} // namespace

// Tells whether a client may be put on a service note. On true nome holds his name; on false nome
// stays empty and recusa holds the reason. Both are cleared first, so nothing from an earlier call
// is left in them.
bool SelecionaClienteServico(int cliparcod, int empresa, QString &nome, QString &recusa)
{
    nome.clear();
    recusa.clear();
    // RetornaValorSQL answers '' for a missing row: only the row's absence tells an unknown
    // client (or one with no name) apart.
    auto cliente = AbreConsultaSQL(QStringLiteral("select pardes from cli join par on parcod = "
                                                  "cliparcod where cliparcod = :0"),
                                   cliparcod);
    if (cliente->IsEmpty()) {
        recusa = QStringLiteral("Cliente não encontrado.");
        return false;
    }
    // The reason is written by the check straight into recusa. It may come back empty, which is
    // why EditCliCodExit tests it before showing a message.
    if (!VerificaClientePedido(cliparcod, empresa, true, recusa, false,
                               TextosVerificacaoClienteServico()))
        return false;
    nome = cliente->Fields(0).AsString();
    return true;
}

namespace {

TEdit *EditNotaServico(QWidget *pai, const char *nome, bool somenteLeitura = false)
{
    auto *e = new TEdit(pai);
    // The object name has a use beyond identification: MontaTela names a label "lb" plus the name
    // of its edit and later finds the label by it.
    e->SetName(QString::fromLatin1(nome));
    if (somenteLeitura) {
        e->SetReadOnly(true);
        // Without focus a read-only edit is skipped both by Tab and by the mouse.
        e->setFocusPolicy(Qt::NoFocus);
    }
    return e;
}

// The grid's columns: field, title, read-only.
void ColunasNotaServico(
    TDBGrid *g, std::initializer_list<std::tuple<const char *, const char *, bool, int>> colunas)
{
    for (const auto &[campo, titulo, somenteLeitura, largura] : colunas) {
        TColumn *c = g->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        // Titles carry accents and are read as UTF-8, while the field names are plain ASCII, for
        // which Latin-1 is enough.
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetReadOnly(somenteLeitura);
        c->SetWidth(largura);
    }
}

// A list button "..." beside its code edit.
TBitBtn *BotaoLista(QWidget *pai, const char *nome)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("..."));
    b->setMaximumWidth(28);
    // Tab goes from the code straight to the next edit, and the button is left to the mouse.
    b->SetTabStop(false);
    return b;
}

// The code edit and its list button side by side.
QWidget *ComBotao(QWidget *pai, TEdit *codigo, TBitBtn *&botao, const char *nome)
{
    // The edit moves out of its group box into a small box shared with the button, so a grid
    // layout can place the pair as one cell. The button comes back through the reference, and
    // callers store it in the form's member before the listings are hooked to it.
    auto *caixa = new QWidget(pai);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    codigo->setParent(caixa);
    botao = BotaoLista(caixa, nome);
    h->addWidget(codigo, 1);
    h->addWidget(botao);
    return caixa;
}

// The button right after its edit in the edit's row.
void BotaoNaLinha(QHBoxLayout *linha, QWidget *pai, TEdit *codigo, TBitBtn *&botao,
                  const char *nome)
{
    botao = BotaoLista(pai, nome);
    // The edit must already be in the row. indexOf answers -1 for a widget it does not find, and
    // the button would then go to position 0, before the first label.
    linha->insertWidget(linha->indexOf(codigo) + 1, botao);
}

} // namespace

// The order matters. The queries and their data sources come first because MontaTela binds the
// grids to them. Then the window is built, the queries are opened on note 0, and last comes the
// instalment helper, which is handed the finished grid and labels.
TFormPVServ::TFormPVServ(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPVServ"));
    SetCaption(QStringLiteral("Notas de Serviço"));
    SetKeyPreview(true);
    resize(1100, 696);

    QServ = new TQuery(&dbvux(), this);
    QServ->setObjectName(QStringLiteral("QServ"));
    // The company is part of the key, so a code that belongs to another company opens empty and is
    // reported as not found.
    QServ->SQL().SetText(
        QStringLiteral("select * from serv where servcod = :0 and servempparcod = :1"));
    DsServ = CriaFonteCadastro(this, QStringLiteral("DsServ"), QServ);

    QServi = new TQuery(&dbvux(), this);
    QServi->setObjectName(QStringLiteral("QServi"));
    QServi->SQL().SetText(QStringLiteral("select servi.*, proservdes\n"
                                         "from servi\n"
                                         "join proserv on proservcod = serviproservcod\n"
                                         "where serviservcod = :0 and serviservempparcod = :1\n"
                                         "order by serviproservcod"));
    // Edits, appends and deletes stay in memory. DadosNota reads the rows for the save, and
    // closing the query without saving drops them.
    QServi->SetCachedUpdates(true);
    DsServi = CriaFonteCadastro(this, QStringLiteral("DsServi"), QServi);

    QServPlpg = new TQuery(&dbvux(), this);
    QServPlpg->setObjectName(QStringLiteral("QServPlpg"));
    // The left join keeps an instalment that has no collection type. The empty botaoDelete column
    // exists so that the grid's last, narrow column has a field to bind to.
    QServPlpg->SQL().SetText(QStringLiteral("select servplpg.*, tcdes\n"
                                            ",cast('' as varchar(1)) as botaoDelete\n"
                                            "from servplpg\n"
                                            "left join tc on tccod = servplpgtccod\n"
                                            "where servplpgpvcod = :0\n"
                                            "order by servplpgparc"));
    QServPlpg->SetCachedUpdates(true);
    DsServPlpg = CriaFonteCadastro(this, QStringLiteral("DsServPlpg"), QServPlpg);

    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The list shows only invoices whose operation has opnfnat 'S' and that have nftipoemissao
    // 'P'. Links to others are in the database but not in this list, and CarregaNota keeps them
    // apart. The test nfservcod > 0 makes opening on note 0 give an empty list even when rows hold
    // a 0.
    QueryNF->SQL().SetText(
        QStringLiteral("select nf.nfcod,nf.nfnum,nf.nfserie,nf.nfdtemi,nf.nfparcod,pardes,"
                       "nf.nfempparcod,nf.nfvl,nfe_infprot_nprot,nfechave\n"
                       "from nf\n"
                       "join par on parcod = nf.nfparcod\n"
                       "join opnf on opnfcod = nfopnfcod\n"
                       "left join nfe on nfenfcod = nfcod\n"
                       "where opnfnat = 'S' and nftipoemissao = 'P'\n"
                       "  and nfservcod = :0 and nfservcod > 0\n"
                       "order by nf.nfnum"));
    QueryNF->SetCachedUpdates(true); // the list only; the links are written by the save
    DSNF = CriaFonteCadastro(this, QStringLiteral("DSNF"), QueryNF);

    QNFeServ = new TQuery(&dbvux(), this);
    QNFeServ->setObjectName(QStringLiteral("QNFeServ"));
    QNFeServ->SQL().SetText(QStringLiteral("select * from nfeserv where nfeservservcod = :0"));
    DsNFeServ = CriaFonteCadastro(this, QStringLiteral("DsNFeServ"), QNFeServ);

    MontaTela();
    // The form's own close question is hooked here, so that closing while a note is being edited
    // passes through it.
    OnCloseQuery = {this, &TFormPVServ::FormCloseQuery};
    AbreGrades(0);
    // The helper gets functions and not values, so the total, the note's code and the editing
    // state are those of the moment it asks, not those of the moment it was built.
    GradeParcelas = new TGradeParcelasNegociadas(this, {QServPlpg,
                                                        DBGridServPlpg,
                                                        lbTotal,
                                                        lbDiferenca,
                                                        QStringLiteral("servplpg"),
                                                        [this] { return Total(); },
                                                        [this] { return codigo_; },
                                                        [this] { return Editando(); },
                                                        {}});
}

TFormPVServ::~TFormPVServ()
{
    // The loaded copy is a plain owned pointer with no parent to free it. It is released here,
    // when another note is loaded and when a new one is begun.
    delete carregada_;
}

// Builds the window from top to bottom: button bar, top group, pages, hidden edits, and then the
// key filters, exit checks and listings. The listing table near the end copies the pointers of
// edits and buttons, so each of them must have been created by then. Handlers that capture only
// the form may name controls made further down, since they read the members when they fire.
void TFormPVServ::MontaTela()
{
    auto *tela = new QVBoxLayout(Cliente());
    TToolBar *barra = CriaBarraBotoes(this);
    const TBotoesEdicao b = AdicionaBotoesEdicao(barra, true, true, true, true, false);
    tbNovo = b.Novo;
    tbAlterar = b.Alterar;
    tbGravar = b.Gravar;
    tbExcluir = b.Excluir;
    tbFaturar = AdicionaBotao(barra, QStringLiteral("tbFaturar"), QStringLiteral("&Faturar"),
                              QStringLiteral("Faturar a nota de serviço"), 0);
    tbBuscar = AdicionaBotao(barra, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar uma nota de serviço"), 0);
    ToolButton5 =
        AdicionaBotao(barra, QStringLiteral("ToolButton5"), QStringLiteral("Impr.Rasc.NF"),
                      QStringLiteral("Imprimir o rascunho da nota"), 0);
    tbEnviar = AdicionaBotao(barra, QStringLiteral("tbEnviar"), QStringLiteral("NFe"),
                             QStringLiteral("Enviar a NF-e da nota de serviço"), 0);
    // The button exists but stays hidden; AtualizaBotoes still sets its enabled state along with
    // the others.
    tbEnviar->SetVisible(false);
    // Outside the Federal District the other states' sender.
    const bool df = RetornaValorSQL(QStringLiteral("select munufsigla from par join mun on "
                                                   "parmuncod = muncod where parcod = :0"),
                                    Sessao.CodigoEmpresa)
                        .AsString()
                        .trimmed() == QLatin1String("DF");
    // The caption is more than text: tbNFseXClick compares it to choose which sender to start.
    // Changing the plain "NFSe" here without changing it there would start the other module.
    tbNFse40 = AdicionaBotao(barra, QStringLiteral("tbNFse40"),
                             df ? CaptionNFSeDF : QStringLiteral("NFSe"),
                             QStringLiteral("Enviar as NFS-e"), 0);
    TToolButton *sair = AdicionaBotoesSaida(barra).Sair;
    tbNovo->OnClick = {this, &TFormPVServ::tbNovoClick};
    tbGravar->OnClick = {this, &TFormPVServ::tbGravarClick};
    tbAlterar->OnClick = {this, &TFormPVServ::tbAlterarClick};
    tbExcluir->OnClick = {this, &TFormPVServ::tbExcluirClick};
    tbFaturar->OnClick = {this, &TFormPVServ::tbFaturarClick};
    tbBuscar->OnClick = {this, &TFormPVServ::tbBuscarClick};
    ToolButton5->OnClick = {this, &TFormPVServ::ToolButton5Click};
    tbEnviar->OnClick = {this, &TFormPVServ::tbEnviarClick};
    tbNFse40->OnClick = {this, &TFormPVServ::tbNFseXClick};
    sair->OnClick = {this, [this](QObject *) { Close(); }};
    AdicionaBarraTopo(barra);
    AdicionaBarraTopo(CriaPainelTitulo(this, QStringLiteral("NOTAS DE SERVIÇO")));

    // The top group: the note's code, its client (copied from "Nota"), status, number, series
    // and dates.
    PanelCodigo = CriaPainelCodigo(Cliente());
    tela->addWidget(PanelCodigo);
    auto *cab = new TGroupBox(QString(), this);
    auto *g = new QGridLayout(cab);
    EditCodigo = EditNotaServico(cab, "EditCodigo");
    DBEdit26 = CriaEditDescricao(cab, QStringLiteral("DBEdit26"));
    EditClides2 = CriaEditDescricao(cab, QStringLiteral("EditClides2"));
    EditFantDes2 = CriaEditDescricao(cab, QStringLiteral("EditFantDes2"));
    EditDtEmi = EditNotaServico(cab, "EditDtEmi");
    EditNFNum = EditNotaServico(cab, "EditNFNum");
    EditNFSerie = EditNotaServico(cab, "EditNFSerie");
    EditNFSerie->SetMaxLength(2);
    DBEdit1 = new TDBEdit(cab);
    DBEdit1->SetName(QStringLiteral("DBEdit1"));
    DBEdit1->SetDataField(QStringLiteral("servsta"));
    DBEdit3 = new TDBEdit(cab);
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    DBEdit3->SetDataField(QStringLiteral("servcadhorario"));
    DBEdit4 = new TDBEdit(cab);
    DBEdit4->SetName(QStringLiteral("DBEdit4"));
    DBEdit4->SetDataField(QStringLiteral("servdtlanc"));
    // These three are bound to QServ, so they follow whatever note that query is open on and need
    // no code in CarregaNota. They go blank when tbNovoClick closes it.
    for (TDBEdit *e : {DBEdit1, DBEdit3, DBEdit4}) {
        e->SetDataSource(DsServ);
        e->SetReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // Each control moves the column on by its own width. Código takes column 0, Cliente 1, the
    // name 2 to 4, Fantasia 5 to 7 and Cadastro 8 and 9, and the five that follow take one column
    // each, up to 14. Labels go in row 0 and controls in row 1.
    int coluna = 0;
    for (const auto &[rotulo, controle, colunas] :
         std::initializer_list<std::tuple<const char *, QWidget *, int>>{
             {"Código", EditCodigo, 1},
             {"Cliente", DBEdit26, 1},
             {"", EditClides2, 3},
             {"Fantasia", EditFantDes2, 3},
             {"Cadastro", DBEdit3, 2},
             {"Status", DBEdit1, 1},
             {"Número", EditNFNum, 1},
             {"Dt. Lanç.", DBEdit4, 1},
             {"Série", EditNFSerie, 1},
             {"Dt. Emissão", EditDtEmi, 1}}) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), cab), 0, coluna);
        g->addWidget(controle, 1, coluna, 1, colunas);
        // the names get the room
        if (controle == EditClides2 || controle == EditFantDes2) {
            // Both names span three columns, and each of these gets a stretch of 2, so the extra
            // width of a larger window goes to them and not to the codes and dates.
            controle->setMinimumWidth(controle == EditClides2 ? 240 : 160);
            for (int c = coluna; c < coluna + colunas; ++c)
                g->setColumnStretch(c, 2);
        }
        if (controle == DBEdit3) // date and time
            controle->setMinimumWidth(130);
        coluna += colunas;
    }
    tela->addWidget(cab);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // The table holds the addresses of the page members, so the loop creates each page and stores
    // it in its member at once. The pages must exist before the layouts below are put on them.
    for (const auto &[pagina, nome, titulo] :
         std::initializer_list<std::tuple<TTabSheet **, const char *, const char *>>{
             {&TabNota, "TabNota", "Nota"},
             {&TabItens, "TabItens", "Itens da Nota"},
             {&TabNotas, "TabNotas", "NFE's Referenciadas"},
             {&TabSefaz, "TabSefaz", "Dados Sefaz"}}) {
        *pagina = PageControl1->AddPage(QString::fromUtf8(titulo));
        (*pagina)->SetName(QString::fromLatin1(nome));
    }
    tela->addWidget(PageControl1, 1);
    // Below the pages the note's total: read only and out of the tab order, but a click reaches
    // it, and Enter there checks the note's NF-e data (FormKeyPress).
    auto *total = new QHBoxLayout;
    DBEditValor = CriaEditDescricao(this, QStringLiteral("DBEditValor"));
    // ClickFocus keeps the total out of the Tab order but lets it become the active control, which
    // FormKeyPress needs to recognise Enter on it.
    DBEditValor->setFocusPolicy(Qt::ClickFocus);
    total->addStretch(1);
    total->addWidget(new TLabel(QStringLiteral("Total"), this));
    total->addWidget(DBEditValor);
    tela->addLayout(total);
    auto *v = new QVBoxLayout(TabNota);

    // "Nota": operation, cost centre, account and the client with his data.
    auto *dados = new TGroupBox(QString(), TabNota);
    auto *gd = new QGridLayout(dados);
    sbCli = new TBitBtn(dados);
    sbCli->SetName(QStringLiteral("sbCli"));
    sbCli->SetCaption(QStringLiteral("+"));
    sbCli->setMaximumWidth(28);
    sbCli->SetTabStop(false);
    sbCli->OnClick = {this, &TFormPVServ::sbCliClick};
    EditOpnfCod = EditNotaServico(dados, "EditOpnfCod");
    EditOpnfDes = CriaEditDescricao(dados, QStringLiteral("EditOpnfDes"));
    EditOPNFSta = CriaEditDescricao(dados, QStringLiteral("EditOPNFSta"));
    EditCentroCustoCod = EditNotaServico(dados, "EditCentroCustoCod");
    EditCentroCustoDes = CriaEditDescricao(dados, QStringLiteral("EditCentroCustoDes"));
    EditContaCod = EditNotaServico(dados, "EditContaCod");
    EditContaDes = CriaEditDescricao(dados, QStringLiteral("EditContaDes"));
    EditCliCod = EditNotaServico(dados, "EditCliCod");
    EditCliDes = CriaEditDescricao(dados, QStringLiteral("EditCliDes"));
    EditFantDes = CriaEditDescricao(dados, QStringLiteral("EditFantDes"));
    EditCNPJCPFDes = CriaEditDescricao(dados, QStringLiteral("EditCNPJCPFDes"));
    EditLimDes = CriaEditDescricao(dados, QStringLiteral("EditLimDes"));
    EditLimDispDes = CriaEditDescricao(dados, QStringLiteral("EditLimDispDes"));
    // the client's code, its list button and "+" together
    QWidget *cliente = ComBotao(dados, EditCliCod, bbCli, "bbCli");
    // The "+" button was made on the group box and moves into the box that already holds the code
    // and its list button, so the three stay together in one grid cell.
    sbCli->setParent(cliente);
    cliente->layout()->addWidget(sbCli);
    // The number of each entry is the row of its labels, and the controls go one row below. Entry
    // 0 fills rows 0 and 1, and entry 2 fills rows 2 and 3. The ComBotao calls inside the table
    // run while it is being built, so the button members are set before the loop starts.
    for (const auto &[linha, controles] :
         std::initializer_list<std::pair<int, std::vector<std::pair<const char *, QWidget *>>>>{
             {0,
              {{"Operação", ComBotao(dados, EditOpnfCod, bbOPNF, "bbOPNF")},
               {"", EditOpnfDes},
               {"Status Op.", EditOPNFSta},
               {"Centro de Custo",
                ComBotao(dados, EditCentroCustoCod, bbCentroCusto, "bbCentroCusto")},
               {"", EditCentroCustoDes},
               {"Conta", ComBotao(dados, EditContaCod, bbConta, "bbConta")},
               {"", EditContaDes}}},
             {2,
              {{"Cliente", cliente},
               {"", EditCliDes},
               {"Fantasia", EditFantDes},
               {"CNPJ/CPF", EditCNPJCPFDes},
               {"Limite", EditLimDes},
               {"Limite Disp.", EditLimDispDes}}}}) {
        coluna = 0;
        for (const auto &[rotulo, w] : controles) {
            // An empty label text marks a description that belongs to the code before it; no label
            // is made for it, but it still takes a column.
            if (*rotulo)
                gd->addWidget(new TLabel(QString::fromUtf8(rotulo), dados), linha, coluna);
            // the names get the room
            if (w == EditCliDes || w == EditOpnfDes) {
                gd->setColumnStretch(coluna, 3);
                w->setMinimumWidth(180);
            }
            gd->addWidget(w, linha + 1, coluna++);
        }
    }
    v->addWidget(dados);
    // the top group repeats the client's name and trade name
    EditCliDes->OnChange = [this](QObject *) { EditClides2->SetText(EditCliDes->Text()); };
    // The top group's client edits are filled by these change handlers alone. Loading a note or
    // choosing a client writes only to the edits on the "Nota" page.
    EditFantDes->OnChange = [this](QObject *) { EditFantDes2->SetText(EditFantDes->Text()); };
    EditCliCod->OnChange = [this](QObject *) { DBEdit26->SetText(EditCliCod->Text()); };

    auto *transporte = new QHBoxLayout;
    DBRadioGroup1 = new TRadioGroup(this);
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Tipo de Frete"));
    DBRadioGroup1->SetColumns(4);
    for (const char *tipo : {"Emitente", "Destinatário", "Terceiros", "Sem Frete"})
        DBRadioGroup1->Items().Add(QString::fromUtf8(tipo));
    // The position in this list stands for a stored code: 0, 1, 2 and 3 are "0", "1", "2" and "9".
    // CarregaNota and DadosNota each hold the same order, so an item added or moved here must be
    // changed in both.
    DBRadioGroup1->SetItemIndex(0);
    transporte->addWidget(DBRadioGroup1, 2);
    auto *outros = new TGroupBox(QStringLiteral("Transporte e Trabalho"), this);
    auto *go = new QGridLayout(outros);
    DBEditTranspCod = EditNotaServico(outros, "DBEditTranspCod");
    EditTranspDes = CriaEditDescricao(outros, QStringLiteral("EditTranspDes"));
    DBEditVeiCod = EditNotaServico(outros, "DBEditVeiCod");
    EditVeiDes = CriaEditDescricao(outros, QStringLiteral("EditVeiDes"));
    DBEdit7 = EditNotaServico(outros, "DBEdit7");
    DBEdit8 = EditNotaServico(outros, "DBEdit8");
    coluna = 0;
    for (const auto &[rotulo, controles] :
         std::initializer_list<std::pair<const char *, std::vector<QWidget *>>>{
             {"Transportadora",
              {ComBotao(outros, DBEditTranspCod, bbTransp, "bbTransp"), EditTranspDes}},
             {"Veículo", {ComBotao(outros, DBEditVeiCod, bbVei, "bbVei"), EditVeiDes}},
             {"Área Trabalhada", {DBEdit7}},
             {"Horas Trabalhadas", {DBEdit8}}}) {
        go->addWidget(new TLabel(QString::fromUtf8(rotulo), outros), 0, coluna);
        for (QWidget *w : controles)
            go->addWidget(w, 1, coluna++);
    }
    transporte->addWidget(outros, 5);
    v->addLayout(transporte);

    auto *itens = new TGroupBox(QStringLiteral("Serviços"), this);
    itens->SetName(QStringLiteral("GroupBox1"));
    // Leaving the services for another part of the note drops a line left half typed.
    itens->OnExit = [this](QObject *) {
        LimpaEntradaServico();
        // Whether the client may still be changed depends on the services on the note, so it is
        // worked out again once the user has finished with them.
        HabilitaClienteSemItens();
    };
    auto *vi = new QVBoxLayout(itens);
    auto *linha = new QHBoxLayout;
    EditServCod = EditNotaServico(itens, "EditServCod");
    EditServDes = CriaEditDescricao(itens, QStringLiteral("EditServDes"));
    EditQtde = EditNotaServico(itens, "EditQtde");
    EditValor = EditNotaServico(itens, "EditValor");
    for (const auto &[rotulo, e] :
         std::initializer_list<std::pair<const char *, TEdit *>>{{"Serviço", EditServCod},
                                                                 {"", EditServDes},
                                                                 {"Qtde", EditQtde},
                                                                 {"Valor Total", EditValor}}) {
        if (*rotulo)
            linha->addWidget(new TLabel(QString::fromUtf8(rotulo), itens));
        // The description gets three parts of the spare width against one for each of the other
        // edits.
        linha->addWidget(e, e == EditServDes ? 3 : 1);
    }
    BotaoNaLinha(linha, itens, EditServCod, bbProServ, "bbProServ");
    vi->addLayout(linha);
    auto *extras = new QHBoxLayout;
    EditVlVendaUnit = EditNotaServico(itens, "EditVlVendaUnit");
    EditServIObs = EditNotaServico(itens, "EditServIObs");
    EditServIObs->SetMaxLength(254);
    EditServIObs->SetCharCase(ecUpperCase);
    EditPrestCod = EditNotaServico(itens, "EditPrestCod");
    EditPrestDes = CriaEditDescricao(itens, QStringLiteral("EditPrestDes"));
    EditDtPrest = EditNotaServico(itens, "EditDtPrest");
    EditArea = EditNotaServico(itens, "EditArea");
    EditCNAECod = EditNotaServico(itens, "EditCNAECod");
    EditCNAECod->SetMaxLength(15);
    EditLCCod = EditNotaServico(itens, "EditLCCod");
    EditLCCod->SetMaxLength(10);
    EditTribMunCod = EditNotaServico(itens, "EditTribMunCod");
    EditTribMunCod->SetMaxLength(10);
    for (const auto &[rotulo, e] : std::initializer_list<std::pair<const char *, TEdit *>>{
             {"Vl.Unit", EditVlVendaUnit},
             {"Observação", EditServIObs},
             {"Prestador", EditPrestCod},
             {"", EditPrestDes},
             {"Data da Prestação", EditDtPrest},
             {"Área", EditArea},
             {"CNAE", EditCNAECod},
             {"Item LC", EditLCCod},
             {"Cod. Tributação Municipal", EditTribMunCod}}) {
        if (*rotulo) {
            auto *l = new TLabel(QString::fromUtf8(rotulo), itens);
            // The label gets a name made from its edit's, such as "lbEditCNAECod", so the loop
            // that hides the Federal District's fields can find it without a member for it.
            l->setObjectName(QStringLiteral("lb") + e->objectName());
            extras->addWidget(l);
        }
        extras->addWidget(e, e == EditServIObs || e == EditPrestDes ? 2 : 1);
    }
    BotaoNaLinha(extras, itens, EditPrestCod, bbPrest, "bbPrest");
    vi->addLayout(extras);
    // The CNAE, list item and municipal code are the Federal District's.
    EditCNAEDes = CriaEditDescricao(itens, QStringLiteral("EditCNAEDes"));
    EditLCDes = CriaEditDescricao(itens, QStringLiteral("EditLCDes"));
    EditTribMunDes = CriaEditDescricao(itens, QStringLiteral("EditTribMunDes"));
    for (const auto &[codigo, botao, nome, descricao] :
         std::initializer_list<std::tuple<TEdit *, TBitBtn **, const char *, TEdit *>>{
             {EditCNAECod, &bbCNAE, "bbCNAE", EditCNAEDes},
             {EditLCCod, &bbLC, "bbLC", EditLCDes},
             {EditTribMunCod, &bbTribMun, "bbTribMun", EditTribMunDes}}) {
        // The button goes right after its code, and the description is then placed after the
        // button. The second step looks up the button's position, so the two cannot be swapped.
        BotaoNaLinha(extras, itens, codigo, *botao, nome);
        extras->insertWidget(extras->indexOf(*botao) + 1, descricao, 1);
        // Elsewhere the fields are hidden and not left out. HabilitaEdicao, LimpaEntradaServico
        // and AdicionaServico use them without asking for the state, so they must exist
        // everywhere.
        if (!df) {
            for (QWidget *w : std::initializer_list<QWidget *>{codigo, *botao, descricao})
                w->setVisible(false);
            // The label is found by name and can be missing, hence the test of the pointer before
            // it is hidden.
            if (auto *l = itens->findChild<QWidget *>(QStringLiteral("lb") + codigo->objectName()))
                l->setVisible(false);
        }
    }
    DBGridServi = new TDBGrid(itens);
    DBGridServi->SetName(QStringLiteral("DBGridServi"));
    DBGridServi->SetDataSource(DsServi);
    // Only the observation can be typed in the grid itself. The other values change through the
    // entry line, where AdicionaServico checks them and refreshes the total.
    ColunasNotaServico(DBGridServi, {{"serviproservcod", "Serviço", true, 70},
                                     {"proservdes", "Descrição", true, 380},
                                     {"serviqtde", "Qtde", true, 70},
                                     {"servivltotal", "Valor Total", true, 100},
                                     {"serviobs", "Observação", false, 300},
                                     {"servdtlanc", "Dt.Lanc", true, 80},
                                     {"serviarea", "Área", true, 60},
                                     {"serviprestcod", "Prestador", true, 70}});
    vi->addWidget(DBGridServi, 1);
    (new QVBoxLayout(TabItens))->addWidget(itens);

    auto *baixo = new QHBoxLayout;
    auto *parcelas = new TGroupBox(QStringLiteral("Parcelas"), this);
    parcelas->SetName(QStringLiteral("gbPlanoNegociado"));
    // the generator's fields serve one generation: left, they are cleared
    parcelas->OnExit = [this](QObject *) {
        // EditCobDes and the other edits are created after this handler is set. That works because
        // the members are read when the group is left, not now.
        for (TEdit *e : {EditNumParc, EditCobCod, EditCobDes, EditIntervalo, EditDtVenc})
            e->Clear();
    };
    auto *vp = new QVBoxLayout(parcelas);
    auto *gerador = new QHBoxLayout;
    EditNumParc = EditNotaServico(parcelas, "EditNumParc");
    EditCobCod = EditNotaServico(parcelas, "EditCobCod");
    EditIntervalo = EditNotaServico(parcelas, "EditIntervalo");
    EditDtVenc = EditNotaServico(parcelas, "EditDtVenc");
    for (const auto &[rotulo, e] :
         std::initializer_list<std::pair<const char *, TEdit *>>{{"Qt. Parcelas", EditNumParc},
                                                                 {"Cobrança", EditCobCod},
                                                                 {"Intervalo", EditIntervalo},
                                                                 {"Dt. Venc.", EditDtVenc}}) {
        gerador->addWidget(new TLabel(QString::fromUtf8(rotulo), parcelas));
        gerador->addWidget(e);
    }
    BotaoNaLinha(gerador, parcelas, EditCobCod, bbCob, "bbCob");
    EditCobDes = CriaEditDescricao(parcelas, QStringLiteral("EditCobDes"));
    // EditCobCod is already in the row and its button was placed by the line above, so the
    // description can be put directly after the button.
    gerador->insertWidget(gerador->indexOf(bbCob) + 1, EditCobDes, 1);
    vp->addLayout(gerador);
    DBGridServPlpg = new TDBGrid(parcelas);
    DBGridServPlpg->SetName(QStringLiteral("DBGridServPlpg"));
    DBGridServPlpg->SetDataSource(DsServPlpg);
    // The number and the collection's description are fixed. The collection code, due date and
    // value can be corrected by hand after the instalments were generated, and DadosNota reads
    // them from the rows as they then stand.
    ColunasNotaServico(DBGridServPlpg, {{"servplpgparc", "Parcela", true, 60},
                                        {"servplpgtccod", "Cód. Cobrança", false, 90},
                                        {"tcdes", "Cobrança", true, 140},
                                        {"servplpgdtvenc", "Dt. Venc.", false, 80},
                                        {"servplpgv", "Valor", false, 80},
                                        {"botaodelete", " ", true, 24}});
    vp->addWidget(DBGridServPlpg, 1);
    auto *totais = new QHBoxLayout;
    lbTotal = new TLabel(QStringLiteral("0,00"), parcelas);
    lbTotal->SetName(QStringLiteral("lbTotal"));
    lbDiferenca = new TLabel(QStringLiteral("0,00"), parcelas);
    lbDiferenca->SetName(QStringLiteral("lbDiferenca"));
    for (TLabel *l : {lbTotal, lbDiferenca})
        l->setMinimumWidth(90);
    totais->addStretch(1);
    totais->addWidget(new TLabel(QStringLiteral("Total Lançado: "), parcelas));
    totais->addWidget(lbTotal);
    totais->addSpacing(24);
    totais->addWidget(new TLabel(QStringLiteral("Diferença:"), parcelas));
    totais->addWidget(lbDiferenca);
    vp->addLayout(totais);
    // The instalments and the observation share the lower half of "Nota".
    PageControl2 = new TPageControl(TabNota);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    TabParcelas = PageControl2->AddPage(QStringLiteral("Parcelas"));
    TabParcelas->SetName(QStringLiteral("TabParcelas"));
    TabObs = PageControl2->AddPage(QStringLiteral("Observação"));
    TabObs->SetName(QStringLiteral("TabObs"));
    (new QVBoxLayout(TabParcelas))->addWidget(parcelas);
    MemoObs = new TMemo(TabObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    (new QVBoxLayout(TabObs))->addWidget(MemoObs);
    // the caption tells a note that has an observation
    MemoObs->OnChange = [this](QObject *) {
        // The text is trimmed for the test, so an observation of blanks or empty lines alone does
        // not change the caption.
        TabObs->SetCaption(MemoObs->Text().trimmed().isEmpty()
                               ? QStringLiteral("Observação")
                               : QStringLiteral("Observação - NOVA OBSERVAÇÃO"));
    };
    baixo->addWidget(PageControl2, 1);

    auto *notas = new TGroupBox(QStringLiteral("NFE's Referenciadas"), this);
    auto *vn = new QVBoxLayout(notas);
    DBGridNotas = new TDBGrid(notas);
    DBGridNotas->SetName(QStringLiteral("DBGridNotas"));
    DBGridNotas->SetDataSource(DSNF);
    DBGridNotas->SetReadOnly(true);
    // Whole rows are selected, since a double click acts on the invoice and not on one of its
    // cells.
    DBGridNotas->SetOptions(DBGridNotas->Options() | dgRowSelect);
    ColunasNotaServico(DBGridNotas, {{"nfnum", "Número", true, 70},
                                     {"nfserie", "Série", true, 40},
                                     {"pardes", "Cliente", true, 160},
                                     {"nfdtemi", "Dt. Emissão", true, 80},
                                     {"nfvl", "Valor", true, 80},
                                     {"nfe_infprot_nprot", "Protocolo", true, 110}});
    DBGridNotas->OnDblClick = {this, &TFormPVServ::DBGridNotasDblClick};
    vn->addWidget(DBGridNotas, 1);
    bbIncluirNotas = new TBitBtn(notas);
    bbIncluirNotas->SetName(QStringLiteral("bbIncluirNotas"));
    bbIncluirNotas->SetCaption(QStringLiteral("Adicionar Notas"));
    bbIncluirNotas->OnClick = {this, &TFormPVServ::bbIncluirNotasClick};
    vn->addWidget(bbIncluirNotas, 0, Qt::AlignRight);
    (new QVBoxLayout(TabNotas))->addWidget(notas);
    v->addLayout(baixo, 1);

    // The note's collection type and plan exist but are not shown.
    DBEditTCCod = EditNotaServico(cab, "DBEditTCCod");
    EditTCDes = CriaEditDescricao(cab, QStringLiteral("EditTCDes"));
    bbTC = BotaoLista(cab, "bbTC");
    DBEditPlPgCod = EditNotaServico(cab, "DBEditPlPgCod");
    EditPlPgDes = CriaEditDescricao(cab, QStringLiteral("EditPlPgDes"));
    bbPlPg = BotaoLista(cab, "bbPlPg");
    // Hidden, but still part of the note. CarregaNota fills them, CarregaCobrancaCliente proposes
    // the client's own values in them, and DadosNota saves what they hold. Removing them would
    // lose the collection type and the plan of each note saved.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditTCCod, EditTCDes, bbTC, DBEditPlPgCod,
                                                       EditPlPgDes, bbPlPg})
        w->setVisible(false);

    // The electronic note's answer, read only.
    auto *sefaz = new QGridLayout(TabSefaz);
    // One row for each field, label in column 0 and edit in column 1. After the loop the counter
    // stands on the first unused row, which takes the spare height and keeps the fields together
    // at the top.
    int linhaSefaz = 0;
    for (const auto &[rotulo, edit, nome, campo] :
         std::initializer_list<std::tuple<const char *, TDBEdit **, const char *, const char *>>{
             {"Chave", &DBEdit28, "DBEdit28", "nfeservchave"},
             {"Nº Protocolo", &DBEditNProt, "DBEditNProt", "nfeserv_infprot_nprot"},
             {"Dt. Recebimento", &DBEditDhRecbto, "DBEditDhRecbto", "nfeserv_infprot_dhrecbto"},
             {"Mensagem", &DBEditMsg, "DBEditMsg", "nfeserv_infprot_msg"},
             {"Tipo Ambiente", &DBEditTpAmb, "DBEditTpAmb", "nfeserv_infprot_tpamb"},
             {"Versão Aplic.", &DBEditVerAplic, "DBEditVerAplic", "nfeserv_infprot_veraplic"},
             {"Dig. Value", &DBEditDigVal, "DBEditDigVal", "nfeserv_infprot_digval"},
             {"Cod. Status", &DBEditCStat, "DBEditCStat", "nfeserv_infprot_cstat"}}) {
        auto *e = new TDBEdit(TabSefaz);
        e->SetName(QString::fromLatin1(nome));
        e->SetDataSource(DsNFeServ);
        e->SetDataField(QString::fromLatin1(campo));
        e->SetReadOnly(true);
        *edit = e;
        sefaz->addWidget(new TLabel(QString::fromUtf8(rotulo), TabSefaz), linhaSefaz, 0);
        sefaz->addWidget(e, linhaSefaz++, 1);
    }
    sefaz->setColumnStretch(1, 1);
    sefaz->setRowStretch(linhaSefaz, 1);

    // The edits here hold whole numbers read with LinhasPV::Inteiro or passed on to the plan
    // reader, so characters that do not fit are stopped at the keyboard. The filter acts on keys
    // only; text put in by code does not pass through it.
    for (TEdit *e :
         {EditCodigo, EditCliCod, EditOpnfCod, EditCentroCustoCod, EditContaCod, EditServCod,
          EditNumParc, EditCobCod, EditIntervalo, EditNFNum, DBEditTranspCod, DBEditVeiCod})
        e->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    EditCodigo->OnExit = {this, &TFormPVServ::EditCodigoExit};
    EditCliCod->OnExit = {this, &TFormPVServ::EditCliCodExit};
    EditOpnfCod->OnExit = {this, &TFormPVServ::EditOpnfCodExit};
    EditServCod->OnExit = {this, &TFormPVServ::EditServCodExit};
    EditPrestCod->OnExit = {this, &TFormPVServ::EditPrestCodExit};
    // a double click on an item while editing takes it to the entry line (the repeated-service
    // question follows)
    DBGridServi->OnDblClick = [this](QObject *) {
        if (!editando_ || !QServi->Active() || QServi->IsEmpty())
            return;
        // The entry line is emptied first, so nothing half typed for another service is mixed with
        // the line taken from the grid.
        LimpaEntradaServico();
        EditServCod->SetText(
            QString::number(QServi->FieldByName(QStringLiteral("serviproservcod")).AsInteger()));
        // Setting the text does not count as leaving the edit, so the exit check is called by
        // hand. It finds the service already on the note and asks what to do with it.
        EditServCodExit(DBGridServi);
    };
    EditPrestCod->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    // a service with no value typed is worth zero until one is
    EditValor->OnExit = [this](QObject *) {
        // Only when a service is on the line. The zero is a visible placeholder, and
        // AdicionaServico refuses a total that is not above zero, so it cannot reach the grid as
        // it is.
        if (editando_ && LinhasPV::Inteiro(EditServCod) > 0 &&
            EditValor->Text().trimmed().isEmpty())
            EditValor->SetText(QStringLiteral("0"));
    };
    // Each handler captures its own edit, because the decimal filter needs the text already typed
    // in that edit to judge the next key.
    for (TEdit *e : {EditVlVendaUnit, EditArea, EditValor, EditQtde})
        e->OnKeyPress = [e](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), false, false);
        };
    // the unit value: proposed from the total on entry, the total from it on exit
    EditVlVendaUnit->OnEnter = [this](QObject *) {
        // The quantity must be above zero, or the division would have no meaning. A total of
        // 150.00 for a quantity of 3 proposes a unit value of 50.00.
        if (!EditValor->Text().trimmed().isEmpty() && LinhasPV::Valor(EditQtde) > 0)
            EditVlVendaUnit->SetText(
                LinhasPV::F("0.00", LinhasPV::Valor(EditValor) / LinhasPV::Valor(EditQtde)));
    };
    EditVlVendaUnit->OnExit = [this](QObject *) {
        // The opposite direction: a quantity of 4 at 12.50 writes 50.00 as the total. A blank unit
        // value leaves the total as typed, so the field can be ignored by those who know only the
        // total.
        if (LinhasPV::Inteiro(EditServCod) > 0 && !EditVlVendaUnit->Text().trimmed().isEmpty())
            EditValor->SetText(
                LinhasPV::F("0.00", LinhasPV::Valor(EditQtde) * LinhasPV::Valor(EditVlVendaUnit)));
    };
    EditDtPrest->OnEnter = [this](QObject *) {
        // Entering the field while editing fills in today's date, which the user may then change;
        // AdicionaServico reads whatever text is left there.
        if (editando_)
            EditDtPrest->SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));
    };
    DBEditTranspCod->OnExit = {this, &TFormPVServ::DBEditTranspCodExit};
    DBEditVeiCod->OnExit = {this, &TFormPVServ::DBEditVeiCodExit};

    // The listings of the code edits; after a row is chosen the code's own checks run.
    auto sql = [this](QObject *s, int tipo, QString &q) { RetornaSQLLookupServ(s, tipo, q); };
    // Each row ties a code edit to its description, its list button and the check to run after a
    // choice. A null check means that the description brought by the listing is all that is
    // needed.
    for (const auto &[codigo, descricao, botao, depois] : std::initializer_list<
             std::tuple<TEdit *, TEdit *, TBitBtn *, void (TFormPVServ::*)(QObject *)>>{
             {EditCliCod, EditCliDes, bbCli, &TFormPVServ::EditCliCodExit},
             {EditOpnfCod, EditOpnfDes, bbOPNF, &TFormPVServ::EditOpnfCodExit},
             {EditCentroCustoCod, EditCentroCustoDes, bbCentroCusto, nullptr},
             {EditContaCod, EditContaDes, bbConta, nullptr},
             {DBEditTranspCod, EditTranspDes, bbTransp, &TFormPVServ::DBEditTranspCodExit},
             {DBEditVeiCod, EditVeiDes, bbVei, &TFormPVServ::DBEditVeiCodExit},
             {EditServCod, EditServDes, bbProServ, &TFormPVServ::ServicoEscolhido},
             {EditPrestCod, EditPrestDes, bbPrest, &TFormPVServ::EditPrestCodExit},
             {EditCobCod, EditCobDes, bbCob, nullptr},
             {EditCNAECod, EditCNAEDes, bbCNAE, nullptr},
             {EditLCCod, EditLCDes, bbLC, nullptr},
             {EditTribMunCod, EditTribMunDes, bbTribMun, nullptr},
             {DBEditTCCod, EditTCDes, bbTC, nullptr},
             {DBEditPlPgCod, EditPlPgDes, bbPlPg, nullptr}}) {
        // The helper can be found again as a child of its code edit. EditCliCodExit, bbTCClick and
        // bbPlPgClick reach it with findChild and keep no pointer to it.
        TCriadorLookup *lookup = TCriadorLookup::Create(codigo, {descricao}, botao, sql);
        // Blocked clients stand out in red in the listing. The column tested here must stay in the
        // client's listing statement in RetornaSQLLookupServ.
        if (codigo == EditCliCod)
            lookup->DefinirDestaque(QStringLiteral("clibloq"), QStringLiteral("S"), clRed);
        TBitBtn *b = botao;
        auto aposEscolha = depois;
        // The handler outlives the loop, so it takes plain copies of the button and of the check
        // made just above. The button is passed as the sender, which lets the exit checks tell a
        // choice from the list apart from an edit being left.
        b->OnClick = [this, lookup, b, aposEscolha](QObject *) {
            if (!editando_)
                return;
            // A listing closed without a choice answers false, and the check is then skipped, so
            // the values on screen stay untouched.
            if (lookup->Executar(b) && aposEscolha)
                (this->*aposEscolha)(b);
        };
    }
    // These two replace the general handler given to the same buttons in the loop above, so they
    // must come after it. They first ask for a client, because the statements behind both listings
    // depend on his code.
    bbTC->OnClick = {this, &TFormPVServ::bbTCClick};
    bbPlPg->OnClick = {this, &TFormPVServ::bbPlPgClick};
    for (TEdit *e : {DBEdit7, DBEdit8})
        e->OnKeyPress = [e](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), false, false);
        };
}

// Puts the grids and the electronic note's data on one note. The services also need the company;
// the other queries go by the note's code alone. Opening reads the rows from the database again,
// so lines not yet saved are dropped. Code 0 is used for a blank screen.
void TFormPVServ::AbreGrades(int servcod)
{
    QServi->Close();
    QServi->Params()[0].SetAsInteger(servcod);
    QServi->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QServi->Open();
    QServPlpg->Close();
    QServPlpg->Params()[0].SetAsInteger(servcod);
    QServPlpg->Open();
    AbreNotasReferenciadas(servcod);
    QNFeServ->Close();
    QNFeServ->Params()[0].SetAsInteger(servcod);
    QNFeServ->Open();
    // The format belongs to the field of the opened query, so it is set after each opening.
    QNFeServ->FieldByName(QStringLiteral("nfeserv_infprot_dhrecbto"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn:ss"));
}

// A separate step because the list has a single parameter and its own number format. The rows read
// here are the saved links; changes made while editing live only in the open query.
void TFormPVServ::AbreNotasReferenciadas(int servcod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(servcod);
    QueryNF->Open();
    QueryNF->FieldByName(QStringLiteral("nfvl")).SetDisplayFormat(QStringLiteral("#,##0.00"));
}

// The one place that switches the whole screen between viewing and editing. The flag is set first,
// because AtualizaBotoes and HabilitaNumeroSerie read it. The list buttons missing below need no
// switch for this, since their handlers leave at once when nothing is being edited.
void TFormPVServ::HabilitaEdicao(bool editando)
{
    editando_ = editando;
    // The code works the other way round from the rest: it can be typed only while viewing, where
    // leaving it loads that note.
    EditCodigo->SetReadOnly(editando);
    AtualizaBotoes();
    for (TEdit *e : {EditCliCod,    EditOpnfCod, EditCentroCustoCod, EditContaCod, EditDtEmi,
                     EditServCod,   EditQtde,    EditValor,          EditNumParc,  EditCobCod,
                     EditIntervalo, EditDtVenc,  EditVlVendaUnit,    EditServIObs, EditPrestCod,
                     EditDtPrest,   EditArea,    EditCNAECod,        EditLCCod,    EditTribMunCod})
        e->SetEnabled(editando);
    MemoObs->SetEnabled(editando);
    bbIncluirNotas->SetEnabled(editando);
    for (TBitBtn *b : {sbCli, bbTC, bbPlPg})
        b->SetEnabled(editando);
    for (QWidget *w : std::initializer_list<QWidget *>{DBRadioGroup1, DBEditTranspCod, DBEditVeiCod,
                                                       DBEdit7, DBEdit8})
        w->setEnabled(editando);
    HabilitaNumeroSerie();
}

// Tells whether the operation on screen has opnfnat "E". It reads the edit and not the saved note,
// so it follows an operation just typed. With no operation it answers false without asking the
// database; otherwise each call runs a query.
bool TFormPVServ::OperacaoEntrada() const
{
    const int operacao = LinhasPV::Inteiro(EditOpnfCod);
    return operacao > 0 &&
           RetornaValorSQL(QStringLiteral("select opnfnat from opnf where opnfcod = :0"), operacao)
                   .AsString()
                   .trimmed() == QLatin1String("E");
}

void TFormPVServ::HabilitaNumeroSerie()
{
    // The flag is tested first, so merely viewing a note costs no query here. Number and series
    // can be typed only for an entry; DadosNota follows the same rule and ignores both edits for
    // any other operation.
    const bool entrada = editando_ && OperacaoEntrada();
    for (TEdit *e : {EditNFNum, EditNFSerie})
        e->SetEnabled(entrada);
}

// Alter only an open note; bill or cancel only a saved one that is not being edited.
void TFormPVServ::AtualizaBotoes()
{
    // The query is closed while a new note is being typed, and reading a field then would fail.
    // The status is an empty text in that case.
    const QString sta = QServ->Active() && !QServ->IsEmpty()
                            ? QServ->FieldByName(QStringLiteral("servsta")).AsString()
                            : QString();
    // A note counts as saved only with a code and outside editing. For a new note codigo_ is 0, so
    // alter, bill and cancel stay off.
    const bool salva = !editando_ && codigo_ > 0;
    tbNovo->SetEnabled(!editando_);
    tbGravar->SetEnabled(editando_);
    tbAlterar->SetEnabled(salva && sta == QLatin1String("AA"));
    // an entry is billed by its save
    tbFaturar->SetEnabled(salva && sta != QLatin1String("EX") && sta != QLatin1String("FT") &&
                          !OperacaoEntrada());
    tbExcluir->SetEnabled(salva && sta != QLatin1String("EX"));
    tbBuscar->SetEnabled(!editando_);
    tbNFse40->SetEnabled(!editando_);
    // The operation's status is asked for only when there is a saved note with an operation, since
    // the conditions are evaluated from left to right. An operation of status "G" leaves the
    // button off.
    tbEnviar->SetEnabled(salva && EditOpnfCod->Text().trimmed().toInt() > 0 &&
                         RetornaValorSQL(QStringLiteral("select opnfsta from opnf where "
                                                        "opnfcod = :0"),
                                         EditOpnfCod->Text().trimmed().toInt())
                                 .AsString() != QLatin1String("G"));
}

void TFormPVServ::EditCodigoExit(QObject *)
{
    const int codigo = LinhasPV::Inteiro(EditCodigo);
    // Leaving the edit with the code already on screen loads nothing, so passing through the field
    // with Tab costs no query.
    if (editando_ || codigo <= 0 || codigo == codigo_)
        return;
    CarregaNota(codigo);
}

// The one way a saved note gets on screen, also used after a save, a billing, a cancellation or an
// abandoned edit. It replaces the loaded copy, fills the edits, opens the grids and ends in
// viewing mode. The code is taken over only after the row was found, so a failed search leaves the
// former note in place.
void TFormPVServ::CarregaNota(int servcod)
{
    QServ->Close();
    QServ->Params()[0].SetAsInteger(servcod);
    QServ->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QServ->Open();
    // QServ already points at the missing code by now, so it is reopened on the former note before
    // the refusal is raised. Only the first parameter is set again; the company is still in the
    // second. With no former note the code is 0 and the edit is left blank.
    if (QServ->IsEmpty()) {
        EditCodigo->SetText(codigo_ > 0 ? QString::number(codigo_) : QString());
        QServ->Close();
        QServ->Params()[0].SetAsInteger(codigo_);
        QServ->Open();
        throw Exception(QStringLiteral("Nota de serviço não encontrada."));
    }
    auto campo = [this](const char *nome) -> const TField & {
        return QServ->FieldByName(QString::fromLatin1(nome));
    };
    // Null is passed on as null and not as 0 or an empty text, so a save can write back the same
    // absence of a value.
    auto valor = [&](const char *nome) {
        const TField &f = campo(nome);
        return f.IsNull() ? Variant::Null() : f.AsVariant();
    };
    codigo_ = servcod;
    // The former copy is released before the new one is made, so the pointer has one owner and one
    // object at a time.
    delete carregada_;
    carregada_ = new TNotaServico;
    // These values start the next save: DadosNota begins with a copy of this object and overwrites
    // what the screen holds. The launch date, the action, and the number and series of a note that
    // is no entry reach the save only this way.
    TNotaServico &n = *carregada_;
    n.Codigo = servcod;
    n.Plano = valor("servplpgcod");
    n.TipoCobranca = valor("servtccod");
    n.Transportadora = valor("servtranspcod");
    n.Veiculo = valor("servveicod");
    n.NFNum = valor("servnfnum");
    n.NFSerie = valor("servnfserie");
    n.DtLanc = valor("servdtlanc");
    n.Area = valor("servareatrabalhada");
    n.Horas = valor("servhoratrabalhada");
    n.Acao = valor("servacao");
    // A null freight type leaves the value the object was created with, as the field is a text and
    // has no null of its own.
    if (!campo("servtipofrete").IsNull())
        n.TipoFrete = campo("servtipofrete").AsString();
    // All the links of the note, without the conditions of the list on screen. The difference
    // between the two is what becomes referenciasOcultas_ further down.
    auto nfs = AbreConsultaSQL(
        QStringLiteral("select nfcod from nf where nfservcod = :0 order by nfcod"), servcod);
    for (nfs->First(); !nfs->Eof(); nfs->Next())
        n.NotasReferenciadas.push_back(nfs->Fields(0).AsInteger());

    EditCodigo->SetText(QString::number(servcod));
    MostraCodigoPainel(this, campo("servcod"));
    // Null and 0 both show as an empty edit, the same thing LinhasPV::Inteiro and the exit checks
    // take for no code.
    auto codigo = [&](TEdit *e, const char *nome) {
        e->SetText(campo(nome).IsNull() || campo(nome).AsInteger() == 0
                       ? QString()
                       : QString::number(campo(nome).AsInteger()));
    };
    codigo(EditCliCod, "servcliparcod");
    codigo(EditOpnfCod, "servopnfcod");
    codigo(EditCentroCustoCod, "serv_cc_id");
    codigo(EditContaCod, "serv_conta_id");
    // The descriptions are read one by one, outside the note's own statement, so a code whose
    // record is gone leaves only its description empty and the note still opens.
    EditCentroCustoDes->SetText(VarToStr(
        RetornaValorSQL(QStringLiteral("select cc_descricao from centro_custo where cc_id = :0"),
                        LinhasPV::Inteiro(EditCentroCustoCod))));
    EditContaDes->SetText(VarToStr(
        RetornaValorSQL(QStringLiteral("select conta_descricao from conta where conta_id = :0"),
                        LinhasPV::Inteiro(EditContaCod))));
    EditCliDes->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                 LinhasPV::Inteiro(EditCliCod))));
    EditOpnfDes->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod = :0"),
                                 LinhasPV::Inteiro(EditOpnfCod))));
    EditOPNFSta->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select opnfsta from opnf where opnfcod = :0"),
                                 LinhasPV::Inteiro(EditOpnfCod))));
    MostraDadosCliente(LinhasPV::Inteiro(EditCliCod));
    const QString frete = campo("servtipofrete").AsString().trimmed();
    // Turns the stored code into a position: "9" gives 3. A blank or unknown code gives -1 from
    // indexOf, and the maximum lifts it to 0, the first option, so the group is not left without a
    // choice.
    DBRadioGroup1->SetItemIndex(
        std::max<int>(0, QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("9")}
                             .indexOf(frete)));
    codigo(DBEditTranspCod, "servtranspcod");
    codigo(DBEditVeiCod, "servveicod");
    codigo(DBEditTCCod, "servtccod");
    codigo(DBEditPlPgCod, "servplpgcod");
    EditTCDes->SetText(VarToStr(RetornaValorSQL(
        QStringLiteral("select tcdes from tc where tccod = :0"), LinhasPV::Inteiro(DBEditTCCod))));
    EditPlPgDes->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select plpgdes from plpg where plpgcod = :0"),
                                 LinhasPV::Inteiro(DBEditPlPgCod))));
    EditTranspDes->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                 LinhasPV::Inteiro(DBEditTranspCod))));
    EditVeiDes->SetText(
        VarToStr(RetornaValorSQL(QStringLiteral("select veides from vei where veicod = :0"),
                                 LinhasPV::Inteiro(DBEditVeiCod))));
    auto numero = [&](TEdit *e, const char *nome) {
        // Null shows as empty while a real 0 shows as 0, and DadosNota makes the same distinction
        // on the way back.
        e->SetText(campo(nome).IsNull() ? QString() : LinhasPV::F("0.##", campo(nome).AsFloat()));
    };
    numero(DBEdit7, "servareatrabalhada");
    numero(DBEdit8, "servhoratrabalhada");
    EditNFNum->SetText(
        campo("servnfnum").IsNull() ? QString() : QString::number(campo("servnfnum").AsInteger()));
    EditNFSerie->SetText(campo("servnfserie").AsString().trimmed());
    EditDtEmi->SetText(campo("servdtemi").IsNull() ? QString()
                                                   : FormatDateTime(QStringLiteral("dd/mm/yyyy"),
                                                                    campo("servdtemi").AsDate()));
    // The text is kept as it came from the database, so DadosNota can tell a changed observation
    // from one that was only displayed.
    observacaoCarregada_ = campo("servobs").AsString();
    MemoObs->SetText(observacaoCarregada_);
    LimpaEntradaServico();
    for (TEdit *e : {EditNumParc, EditCobCod, EditIntervalo, EditDtVenc})
        e->Clear();
    // This has to come before the comparison of links below, which searches the freshly opened
    // invoice list.
    AbreGrades(servcod);
    // Links the list does not show (an invoice of another kind) stay as they are.
    referenciasOcultas_.clear();
    // With links 10, 11 and 12 and a list that shows 10 and 12, only 11 is kept aside. DadosNota
    // puts it back among the references, so a save does not free an invoice the user could not
    // see.
    for (int nfcod : n.NotasReferenciadas)
        if (!QueryNF->Locate(QStringLiteral("nfcod"), nfcod))
            referenciasOcultas_.push_back(nfcod);
    // Locate moved the cursor of the list, so it goes back to the first row before the grid is
    // used.
    QueryNF->First();
    // Done after the edits and queries are filled, because the state of the buttons depends on the
    // note's status, its code and its operation.
    HabilitaEdicao(false);
    AtualizaTotal();
}

void TFormPVServ::tbAlterarClick(QObject *)
{
    if (editando_ || codigo_ <= 0)
        return;
    CarregaNota(codigo_); // what another user changed meanwhile
    // The button was enabled from the status known earlier. After the reload the note may have
    // been billed or cancelled elsewhere, so the status is tested again before editing starts.
    if (QServ->FieldByName(QStringLiteral("servsta")).AsString() != QLatin1String("AA")) {
        MostraMensagem(QStringLiteral("Somente uma nota de serviço em aberto pode ser alterada."),
                       MENS_ADVERTENCIA);
        return;
    }
    // From here the screen is the working copy: the database keeps the former note until
    // tbGravarClick, and DesisteEdicao can go back to it.
    HabilitaEdicao(true);
    EditCliCod->setFocus();
}

void TFormPVServ::tbFaturarClick(QObject *)
{
    if (editando_ || codigo_ <= 0)
        return;
    // The operation comes from the saved note and not from the edit. An entry is billed without a
    // question and without the closing message, since its save brings it here by itself.
    const bool entrada =
        RetornaValorSQL(QStringLiteral("select opnfnat from opnf where opnfcod = :0"),
                        QServ->FieldByName(QStringLiteral("servopnfcod")).AsInteger())
            .AsString() == QLatin1String("E");
    if (!entrada &&
        MostraMensagem(QStringLiteral("Tem certeza que deseja faturar essa nota de serviço ?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    {
        // The inner block limits the life of the transaction. It is confirmed and closed before
        // the note is read again, and an exception in the billing leaves the block without
        // confirming and skips the reload.
        TEscopoTransacao transacao(this);
        TServicoPVServFaturar(codigo_).Executar();
        transacao.Confirmar();
    }
    CarregaNota(codigo_);
    if (!entrada)
        MostraMensagem(QStringLiteral("Serviço Faturado com Sucesso."), MENS_INFORMACAO);
}

void TFormPVServ::tbExcluirClick(QObject *)
{
    if (editando_ || codigo_ <= 0)
        return;
    // The status is read from the database and not from QServ, since the note may have been billed
    // after it was loaded. A billed note gets the warning and goes no further.
    if (RetornaValorSQL(QStringLiteral("select servsta from serv where servcod = :0"), codigo_)
            .AsString() == QLatin1String("FT")) {
        MostraMensagem(QStringLiteral("Pedido já foi Faturado."), MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse pedido?"),
                       MENS_EXCLUSAO) != mrYes)
        return;
    // The dialog works on the note through its data source. The note is loaded again whatever the
    // user answered there, so the screen shows what the database holds.
    MostraExclusaoComMotivo(QStringLiteral("formpvserv"), DsServ);
    CarregaNota(codigo_);
}

void TFormPVServ::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The form appears in viewing mode. Editing starts only with the new or alter button.
    HabilitaEdicao(false);
}

// Gives Enter a meaning of its own in three edits: it adds the service in the total value, checks
// the note's data in the total, and generates instalments in the due date. In each case the key is
// emptied first, so neither the edit nor the base form acts on it as well. The form sees keys
// before its controls because the constructor turns the key preview on.
void TFormPVServ::FormKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r') && ActiveControl() == EditValor) {
        key = QChar();
        // AdicionaServico and GeraParcelas refuse by raising exceptions, so they run inside
        // SafeCall and not bare in the key handler.
        SafeCall(this, [this] { AdicionaServico(); });
        return;
    }
    if (key == QChar(u'\r') && ActiveControl() == DBEditValor) {
        key = QChar();
        if (editando_)
            SafeCall(this, [this] { ValidaDadosNFeTela(); });
        return;
    }
    if (key == QChar(u'\r') && ActiveControl() == EditDtVenc) {
        key = QChar();
        SafeCall(this, [this] { GeraParcelas(); });
        return;
    }
    // In the observation Enter belongs to the text. Leaving here without calling the base form
    // lets the memo receive it as a line break.
    if (ActiveControl() == MemoObs)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormPVServ::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Escape is taken over only while editing. The key is consumed before the question is asked,
    // so it does not act a second time whichever answer is given; in viewing mode the base form
    // handles it.
    if (key == VK_ESCAPE && editando_) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            SafeCall(this, [this] { DesisteEdicao(); });
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPVServ::FormCloseQuery(QObject *, bool &podeFechar)
{
    if (!editando_)
        return;
    // Yes saves and closes only if the save went through. No drops the changes: the flag is
    // cleared and the form is allowed to close. Any other answer keeps the form open with all that
    // was typed.
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        SafeCall(this, [this] { tbGravarClick(tbGravar); });
        // a save that failed said so and kept what was typed
        podeFechar = !editando_;
        break;
    case mrNo:
        editando_ = false;
        break;
    default:
        podeFechar = false;
        break;
    }
}

// Leaves editing without saving. A saved note is read again from the database, which also discards
// the cached lines of the grids. A new note has nothing to return to, so the screen is cleared.
void TFormPVServ::DesisteEdicao()
{
    editando_ = false;
    if (codigo_ > 0) {
        CarregaNota(codigo_);
        return;
    }
    // tbNovoClick clears the screen but ends by starting an edit, so viewing mode must be set
    // after it and not before.
    tbNovoClick(tbNovo);
    HabilitaEdicao(false);
}

void TFormPVServ::MostraPrimeirasPaginas()
{
    // Both levels of pages go back to the first, so the note's head and its instalments are what
    // the user sees after a save or for a new note.
    PageControl1->SetActivePage(TabNota);
    PageControl2->SetActivePage(TabParcelas);
}

void TFormPVServ::HabilitaClienteSemItens()
{
    // The client is fixed once the note has services and can be changed again when the last one is
    // removed. A closed query counts as having none.
    const bool semItens = !QServi->Active() || QServi->IsEmpty();
    EditCliCod->SetEnabled(editando_ && semItens);
    bbCli->SetEnabled(editando_ && semItens);
}

// Starts a blank note. Code 0 and a null loaded copy are what mark it as new: DadosNota then
// begins with an empty object and dates the launch today. Editing is switched on only after the
// edits and grids were emptied.
void TFormPVServ::tbNovoClick(QObject *)
{
    codigo_ = 0;
    delete carregada_;
    // The pointer must be null and not just freed, since DadosNota and the destructor look at it
    // again.
    carregada_ = nullptr;
    // Links kept aside for the former note must not pass to the new one, because DadosNota adds
    // them to whatever is saved.
    referenciasOcultas_.clear();
    QServ->Close();
    observacaoCarregada_.clear();
    DBRadioGroup1->SetItemIndex(0);
    for (TEdit *e :
         {EditCodigo,  EditCliCod,         EditCliDes,    EditOpnfCod,   EditOpnfDes, EditNFNum,
          EditNFSerie, DBEditTranspCod,    EditTranspDes, DBEditVeiCod,  EditVeiDes,  DBEdit7,
          DBEdit8,     EditCentroCustoCod, EditContaCod,  EditServCod,   EditServDes, EditQtde,
          EditValor,   EditNumParc,        EditCobCod,    EditIntervalo, EditDtVenc})
        e->Clear();
    for (TEdit *e : {EditCentroCustoDes, EditContaDes, EditCobDes, DBEditTCCod, EditTCDes,
                     DBEditPlPgCod, EditPlPgDes, EditOPNFSta})
        e->Clear();
    PanelCodigo->SetCaption(QStringLiteral(" Código => "));
    MostraDadosCliente(0);
    StatusBar1->Panels()[1].SetText(QString());
    LimpaEntradaServico();
    EditDtEmi->SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Date()));
    MemoObs->Clear();
    MostraPrimeirasPaginas();
    // Opening on note 0 empties the services, instalments and references of the former note. It
    // comes before AtualizaTotal, which adds up the rows then open.
    AbreGrades(0);
    HabilitaEdicao(true);
    AtualizaTotal();
    EditCliCod->setFocus();
}

// Accepts or refuses the client typed or chosen. The sender tells the two apart: only when the
// edit itself was left can an unchanged code skip the check, while a choice from the list is
// checked even if it is the same client.
void TFormPVServ::EditCliCodExit(QObject *sender)
{
    // The client left unchanged keeps what was shown for him: no second check nor question.
    if (sender == EditCliCod && !EditCliDes->Text().isEmpty())
        if (auto *lookup = EditCliCod->findChild<TCriadorLookup *>();
            lookup && !lookup->CodigoAlterado())
            return;
    EditCliDes->Clear();
    MostraDadosCliente(0);
    const int cliente = LinhasPV::Inteiro(EditCliCod);
    if (!editando_ || cliente <= 0)
        return;
    QString nome, recusa;
    // The collection type and the plan belonged to the former client, so they go before the new
    // one is checked. An accepted client brings his own through CarregaCobrancaCliente.
    for (TEdit *e : {DBEditTCCod, EditTCDes, DBEditPlPgCod, EditPlPgDes})
        e->Clear();
    if (!SelecionaClienteServico(cliente, Sessao.CodigoEmpresa, nome, recusa)) {
        EditCliCod->Clear();
        if (!recusa.isEmpty())
            MostraMensagem(recusa, MENS_ADVERTENCIA);
        EditCliCod->setFocus(); // another client is chosen
        return;
    }
    EditCliDes->SetText(nome);
    // From here on the client is accepted: his data are shown first, and then his usual plan and
    // collection type are proposed.
    MostraDadosCliente(cliente);
    CarregaCobrancaCliente(cliente);
}

// Only operations with opnftopnfcod 'SE' are accepted. The description and status are cleared
// before anything is looked up, so a refused or empty code does not keep those of the former
// operation beside it.
void TFormPVServ::EditOpnfCodExit(QObject *)
{
    EditOpnfDes->Clear();
    EditOPNFSta->Clear();
    const int operacao = LinhasPV::Inteiro(EditOpnfCod);
    if (!editando_ || operacao <= 0)
        return;
    auto op = AbreConsultaSQL(
        QStringLiteral("select opnfdes, opnfsta from opnf where opnfcod = :0 and opnftopnfcod = "
                       "'SE'"),
        operacao);
    if (op->IsEmpty()) {
        EditOpnfCod->Clear();
        MostraMensagem(QStringLiteral("Operação não encontrada ou não é de serviço."),
                       MENS_ADVERTENCIA);
        return;
    }
    EditOpnfDes->SetText(op->Fields(0).AsString());
    EditOPNFSta->SetText(op->Fields(1).AsString());
    // The nature of the operation decides whether number and series can be typed, so they are
    // switched as soon as the new operation is accepted.
    HabilitaNumeroSerie();
    // The operation's cost centre and account, when it has them.
    for (const auto &[sql, codigo, descricao] :
         std::initializer_list<std::tuple<const char *, TEdit *, TEdit *>>{
             {"select cc_id, cc_descricao from opnf join centro_custo on opnf_cc_id = cc_id "
              "where opnfcod = :0",
              EditCentroCustoCod, EditCentroCustoDes},
             {"select conta_id, conta_descricao from opnf join conta on opnf_conta_id = "
              "conta_id where opnfcod = :0",
              EditContaCod, EditContaDes}}) {
        auto q = AbreConsultaSQL(QString::fromLatin1(sql), operacao);
        // The inner join gives no row for an operation without a cost centre or account. What is
        // already on screen then stays, so a value typed by hand is replaced only by one the
        // operation really has.
        if (q->IsEmpty() || q->Fields(0).IsNull())
            continue;
        codigo->SetText(QString::number(q->Fields(0).AsInteger()));
        descricao->SetText(q->Fields(1).AsString());
    }
}

// Checks the service typed and prepares the entry line. The order at the end matters: the
// catalogue's value is proposed first, and if the service is already on the note and the user
// alters it, the value of the existing line then takes its place.
void TFormPVServ::EditServCodExit(QObject *)
{
    EditServDes->Clear();
    const int servico = LinhasPV::Inteiro(EditServCod);
    if (!editando_ || servico <= 0)
        return;
    // A service needs a client first. The code is emptied and the focus goes to the client, so the
    // line cannot go on without one.
    if (LinhasPV::Inteiro(EditCliCod) <= 0) {
        EditServCod->Clear();
        EditCliCod->setFocus();
        MostraMensagem(QStringLiteral("Informe o cliente deste pedido"), MENS_ADVERTENCIA);
        return;
    }
    auto s = AbreConsultaSQL(
        QStringLiteral("select proservdes, proservvl from proserv where proservcod = :0"), servico);
    if (s->IsEmpty()) {
        EditServCod->Clear();
        MostraMensagem(QStringLiteral("Serviço não encontrado."), MENS_ADVERTENCIA);
        return;
    }
    EditServDes->SetText(s->FieldByName(QStringLiteral("proservdes")).AsString());
    CarregaValorServico(servico);
    VerificaItemExistenteServico(servico);
}

void TFormPVServ::ServicoEscolhido(QObject *)
{
    // The listing itself brings the description, so only the value and the quantity remain to be
    // proposed here.
    const int servico = LinhasPV::Inteiro(EditServCod);
    if (editando_ && servico > 0)
        CarregaValorServico(servico);
}

// Checks the data typed so far without saving, and shows the first refusal received. The refusal
// names a column, which the table below translates into the edit to put right.
void TFormPVServ::ValidaDadosNFeTela()
{
    const TRecusaNotaServico recusa = ValidaDadosNFeServico(DadosNota());
    if (recusa.Vazia())
        return;
    for (const auto &[campo, controle] :
         std::initializer_list<std::pair<const char *, TEdit *>>{{"servcliparcod", EditCliCod},
                                                                 {"servopnfcod", EditOpnfCod},
                                                                 {"servnfnum", EditNFNum},
                                                                 {"servnfserie", EditNFSerie}})
        if (recusa.Campo == QLatin1String(campo) && controle->Enabled()) {
            // The page is brought to the front before the focus is set, as an edit on a hidden
            // page cannot take it. An edit that is disabled is passed over and the message alone
            // is shown.
            PageControl1->SetActivePage(TabNota);
            controle->setFocus();
        }
    MostraMensagem(recusa.Mensagem, MENS_ADVERTENCIA);
}

// The exit checks run when an edit loses the focus. A save started with the cursor still in a code
// edit has not passed them, so the code in the active edit is looked up here. Any other active
// control means there is nothing to check.
void TFormPVServ::ValidaCodigoFocado() const
{
    // the note's code edits and the columns they fill
    for (const auto &[edit, campo] :
         std::initializer_list<std::pair<TEdit *, const char *>>{{EditCliCod, "servcliparcod"},
                                                                 {EditOpnfCod, "servopnfcod"},
                                                                 {EditCentroCustoCod, "serv_cc_id"},
                                                                 {EditContaCod, "serv_conta_id"},
                                                                 {DBEditTranspCod, "servtranspcod"},
                                                                 {DBEditVeiCod, "servveicod"}}) {
        if (edit != ActiveControl())
            continue;
        // empty or 0 is no code, as when the edit is left
        const int codigo = LinhasPV::Inteiro(edit);
        QString sql;
        // Type 1 asks for the statement that looks up one code, the same one the edit's listing
        // uses, so both accept the same codes.
        RetornaSQLLookupServ(edit, 1, sql);
        // Leaving the function is enough here: only one control can be active, so the remaining
        // rows of the table cannot match.
        if (codigo <= 0 || sql.trimmed().isEmpty() || ExisteRegistroSQL(sql, Variant(codigo)))
            return;
        throw Exception(QStringLiteral("Código \"") + QString::fromLatin1(campo) +
                        QStringLiteral("\" inexistente!"));
    }
}

void TFormPVServ::CarregaValorServico(int servico)
{
    // Every time the code is left: the value typed meanwhile gives way to the catalogue's.
    EditValor->SetText(LinhasPV::F(
        "0.00", RetornaValorSQL(QStringLiteral("select proservvl from proserv where proservcod "
                                               "= :0"),
                                servico)
                    .AsFloat()));
    // The quantity is proposed only when blank. One already typed survives a change of service,
    // unlike the value.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
}

// Asks what to do when the service typed is already on the note, which holds one line for each
// service. Locate leaves the query on that line, and both the reading and the delete below rely on
// this position. A service not yet on the note passes without a question.
void TFormPVServ::VerificaItemExistenteServico(int servico)
{
    if (!QServi->Active() || !QServi->Locate(QStringLiteral("serviproservcod"), servico))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // To alter, the line's values are copied to the entry edits and the grid is left as it is. The
    // change is written only when Enter in the value runs AdicionaServico, which finds the same
    // line again by its service.
    if (resposta == QLatin1String("mrAlterar")) {
        auto texto = [this](const char *campo) {
            return QServi->FieldByName(QString::fromLatin1(campo)).AsString();
        };
        auto numero = [this](const char *campo) {
            const TField &f = QServi->FieldByName(QString::fromLatin1(campo));
            return f.IsNull() ? QString() : LinhasPV::F("0.##", f.AsFloat());
        };
        EditServDes->SetText(texto("proservdes"));
        EditServIObs->SetText(texto("serviobs"));
        const int prestador = QServi->FieldByName(QStringLiteral("serviprestcod")).AsInteger();
        EditPrestCod->SetText(prestador > 0 ? QString::number(prestador) : QString());
        EditPrestDes->SetText(
            prestador > 0
                ? VarToStr(RetornaValorSQL(
                      QStringLiteral("select pardes from par where parcod = :0"), prestador))
                : QString());
        const TField &data = QServi->FieldByName(QStringLiteral("servdtlanc"));
        EditDtPrest->SetText(data.IsNull()
                                 ? QString()
                                 : FormatDateTime(QStringLiteral("dd/mm/yyyy"), data.AsDate()));
        EditArea->SetText(numero("serviarea"));
        EditCNAECod->SetText(texto("servicnae"));
        EditLCCod->SetText(texto("servicoditemlistaserv"));
        EditTribMunCod->SetText(texto("servicodtribmun"));
        // Replaces the catalogue's value that CarregaValorServico has just proposed, so the user
        // starts from what the note really charges.
        EditValor->SetText(LinhasPV::F(
            "0.00", LinhasPV::Numero(QServi->FieldByName(QStringLiteral("servivltotal")))));
        EditQtde->SetText(numero("serviqtde"));
        EditValor->setFocus();
        // The whole value is selected, so typing replaces it at once and Enter confirms it.
        EditValor->selectAll();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The line leaves only the cached rows. The database follows when the note is saved, and
        // abandoning the edit brings the line back.
        QServi->Delete();
        AtualizaTotal();
        HabilitaClienteSemItens();
    }
    // Reached after a delete and after any answer other than altering, so the service typed does
    // not stay on the entry line.
    LimpaEntradaServico();
}

void TFormPVServ::LimpaEntradaServico()
{
    // The description goes together with the code. AdicionaServico takes an empty description as
    // the sign that no checked service is on the line.
    for (TEdit *e : {EditServCod, EditServDes, EditQtde, EditValor, EditVlVendaUnit, EditServIObs,
                     EditPrestCod, EditPrestDes, EditDtPrest, EditArea, EditCNAECod, EditLCCod,
                     EditTribMunCod})
        e->Clear();
}

void TFormPVServ::EditPrestCodExit(QObject *)
{
    EditPrestDes->Clear();
    const int prestador = LinhasPV::Inteiro(EditPrestCod);
    if (!editando_ || prestador <= 0)
        return;
    // a supplier that is not inactive
    auto p = AbreConsultaSQL(QStringLiteral("select pardes from forn join par on parcod = "
                                            "forparcod where forparcod = :0 and "
                                            "coalesce(parsit, 'A') <> 'I'"),
                             prestador);
    // An unknown code and an inactive supplier look alike here, since the statement leaves out the
    // inactive ones, and both empty the edit.
    if (p->IsEmpty()) {
        EditPrestCod->Clear();
        MostraMensagem(QStringLiteral("Prestador não encontrado."), MENS_ADVERTENCIA);
        return;
    }
    EditPrestDes->SetText(p->Fields(0).AsString());
}

// Puts the entry line into the grid, as a new line or over the one that has the same service.
// Everything typed is checked before the query is touched, so a refusal leaves the services as
// they were. Each refusal first moves the focus to the edit concerned.
void TFormPVServ::AdicionaServico()
{
    const int servico = LinhasPV::Inteiro(EditServCod);
    // The description is written only once the service was found, so a code with no description
    // beside it has not been accepted.
    if (servico <= 0 || EditServDes->Text().isEmpty()) {
        EditServCod->setFocus();
        throw Exception(QStringLiteral("Informe o Serviço."));
    }
    if (LinhasPV::Valor(EditValor) <= 0) {
        EditValor->setFocus();
        throw Exception(QStringLiteral("Informe o valor Total do Serviço."));
    }
    const double qtde = LinhasPV::Valor(EditQtde);
    if (qtde <= 0) {
        EditQtde->setFocus();
        throw Exception(QStringLiteral("A quantidade deve ser maior que zero!"));
    }
    // A unit value typed makes the total.
    if (!EditVlVendaUnit->Text().trimmed().isEmpty())
        EditValor->SetText(LinhasPV::F("0.00", qtde * LinhasPV::Valor(EditVlVendaUnit)));
    // Read again after the unit value had its say. A quantity of 2 at 75.50 gives 151.00, whatever
    // total was typed before.
    const double valor = LinhasPV::Valor(EditValor);
    // The date rendered: empty for none; a text that is no date refuses before anything changes.
    Variant prestacao = Variant::Null();
    if (!EditDtPrest->Text().trimmed().isEmpty()) {
        QDate data;
        if (!TryStrToDate(EditDtPrest->Text().trimmed(), data)) {
            EditDtPrest->setFocus();
            throw Exception(QStringLiteral("Data da Prestação inválida: ") +
                            EditDtPrest->Text().trimmed());
        }
        prestacao = Variant(data);
    }
    // An item of the service already on the note is changed (the user chose to alter it).
    if (QServi->Locate(QStringLiteral("serviproservcod"), servico))
        QServi->Edit();
    else {
        // Only a new line gets the key columns; an existing one keeps its own. On a note not yet
        // saved codigo_ is 0, which does no harm to the save, because DadosNota does not read the
        // note's code from the lines.
        QServi->Append();
        QServi->FieldByName(QStringLiteral("serviservempparcod"))
            .SetAsInteger(Sessao.CodigoEmpresa);
        QServi->FieldByName(QStringLiteral("serviservcod")).SetAsInteger(codigo_);
        QServi->FieldByName(QStringLiteral("serviproservcod")).SetAsInteger(servico);
    }
    // A blank edit clears the column to null, so no empty text is stored as an observation or a
    // code.
    auto texto = [this](const char *campo, TEdit *e) {
        const QString t = e->Text().trimmed();
        TField &f = QServi->FieldByName(QString::fromLatin1(campo));
        if (t.isEmpty())
            f.Clear();
        else
            f.SetAsString(t);
    };
    // The description comes from the joined catalogue table and is set just so the grid can show
    // it. DadosNota does not pass it on.
    QServi->FieldByName(QStringLiteral("proservdes")).SetAsString(EditServDes->Text());
    QServi->FieldByName(QStringLiteral("serviqtde")).SetAsFloat(qtde);
    LinhasPV::DefineMoeda(QServi->FieldByName(QStringLiteral("servivltotal")), valor);
    texto("serviobs", EditServIObs);
    const int prestador = LinhasPV::Inteiro(EditPrestCod);
    if (prestador > 0)
        QServi->FieldByName(QStringLiteral("serviprestcod")).SetAsInteger(prestador);
    else
        QServi->FieldByName(QStringLiteral("serviprestcod")).Clear();
    // Holds either the date checked above or null, so altering a line with the date emptied also
    // removes the date it had.
    QServi->FieldByName(QStringLiteral("servdtlanc")).SetValue(prestacao);
    if (EditArea->Text().trimmed().isEmpty())
        QServi->FieldByName(QStringLiteral("serviarea")).Clear();
    else
        QServi->FieldByName(QStringLiteral("serviarea")).SetAsFloat(LinhasPV::Valor(EditArea));
    texto("servicnae", EditCNAECod);
    texto("servicoditemlistaserv", EditLCCod);
    texto("servicodtribmun", EditTribMunCod);
    // The row must be posted before the count and the total are taken, as both work on the rows of
    // the query.
    QServi->Post();
    StatusBar1->Panels()[2].SetText(QString::number(QServi->RecordCount()));
    LimpaEntradaServico();
    AtualizaTotal();
    HabilitaClienteSemItens();
    // Back to the service code, so several services can be typed one after the other without the
    // mouse.
    EditServCod->setFocus();
}

void TFormPVServ::GeraParcelas()
{
    // The instalments share out the note's total, so there must be something to share. The refusal
    // comes before the typed plan is even read.
    if (Total() <= 0)
        throw Exception(QStringLiteral("O valor do pedido deve ser maior que zero, insira "
                                       "primeiramente os itens do pedido para poder lançar as "
                                       "parcelas."));
    const TPlanoNegociadoDigitado plano = LePlanoNegociado(
        EditNumParc->Text(), EditCobCod->Text(), EditIntervalo->Text(), EditDtVenc->Text());
    // The total is passed along with the plan, so the instalments are made for the services on the
    // note at this moment. Services added later change the difference shown below the grid, not
    // the instalments already there.
    GradeParcelas->Gerar(plano.Quantidade, plano.Cobranca, plano.Intervalo, false,
                         plano.PrimeiroVencimento, Total());
    for (TEdit *e : {EditNumParc, EditCobCod, EditIntervalo, EditDtVenc})
        e->Clear();
}

// Each line is rounded to whole cents before it is added, so no binary fraction piles up. Lines of
// 0.10 and 0.20 become 10 and 20 cents and give exactly 30, and 0.30 is returned, where adding the
// raw values would give slightly more than 0.30.
double TFormPVServ::Total() const
{
    double centavos = 0;
    LinhasPV::LeCadaLinha(*QServi, [&] {
        centavos +=
            std::round(LinhasPV::Numero(QServi->FieldByName(QStringLiteral("servivltotal"))) * 100);
    });
    return centavos / 100;
}

// To be called after each change in the services: it rewrites the note's total and lets the
// instalment helper work out its own total and the difference again. It needs GradeParcelas, which
// the constructor creates last, so nothing that runs before that may call it.
void TFormPVServ::AtualizaTotal()
{
    DBEditValor->SetText(LinhasPV::F("#,##0.00", Total()));
    GradeParcelas->AtualizarTotais();
}

// Turns the screen into the object that is validated and saved. It starts from the copy made on
// loading, so values without an edit keep what they had, and then overwrites all that the user can
// change. It only gathers; refusing is left to the validation routines.
TNotaServico TFormPVServ::DadosNota() const
{
    TNotaServico n = carregada_ ? *carregada_ : TNotaServico();
    n.Codigo = codigo_;
    // The lists are rebuilt from the grids below, so they must start empty and not with what the
    // copy may carry.
    n.Itens.clear();
    n.Parcelas.clear();
    n.Empresa = Sessao.CodigoEmpresa;
    n.Cliente = LinhasPV::Inteiro(EditCliCod);
    n.Operacao = LinhasPV::Inteiro(EditOpnfCod);
    n.CentroCusto = LinhasPV::Inteiro(EditCentroCustoCod);
    n.Conta = LinhasPV::Inteiro(EditContaCod);
    static const char *const fretes[] = {"0", "1", "2", "9"};
    // The reverse of the mapping in CarregaNota: position 3 gives "9". With nothing selected the
    // position is -1, which qBound raises to 0, so the array is not read outside its four entries.
    n.TipoFrete = QString::fromLatin1(fretes[qBound(0, DBRadioGroup1->ItemIndex(), 3)]);
    // A blank or 0 edit becomes null, so a reference to another table is stored as absent and not
    // as code 0.
    auto codigo = [](TEdit *e) {
        const int c = LinhasPV::Inteiro(e);
        return c > 0 ? Variant(c) : Variant::Null();
    };
    n.Transportadora = codigo(DBEditTranspCod);
    n.Veiculo = codigo(DBEditVeiCod);
    n.TipoCobranca = codigo(DBEditTCCod);
    n.Plano = codigo(DBEditPlPgCod);
    // Blank means not informed and gives null, while a typed 0 stays a real 0.
    auto numero = [](TEdit *e) {
        return e->Text().trimmed().isEmpty() ? Variant::Null() : Variant(LinhasPV::Valor(e));
    };
    n.Area = numero(DBEdit7);
    n.Horas = numero(DBEdit8);
    // An entry's number and series are typed; another note keeps what billing gave it.
    if (OperacaoEntrada()) {
        const int numero = LinhasPV::Inteiro(EditNFNum);
        // Emptying the number of an entry removes it from the note; 0 counts as no number as well.
        n.NFNum = numero > 0 ? Variant(numero) : Variant::Null();
        n.NFSerie = EditNFSerie->Text().trimmed().isEmpty()
                        ? Variant::Null()
                        : Variant(EditNFSerie->Text().trimmed());
    }
    // A new note is launched today; a saved one keeps its launch date.
    if (!carregada_)
        n.DtLanc = Variant(Date());
    QDate emissao;
    // A text that is no date is not refused here but becomes null, and the validation sees a note
    // without an issue date.
    n.DtEmi =
        TryStrToDate(EditDtEmi->Text().trimmed(), emissao) ? Variant(emissao) : Variant::Null();
    LinhasPV::LeCadaLinha(*QServi, [&] {
        TItemNotaServico i;
        i.Servico = QServi->FieldByName(QStringLiteral("serviproservcod")).AsInteger();
        i.Qtde = LinhasPV::Numero(QServi->FieldByName(QStringLiteral("serviqtde")));
        i.VlTotal = LinhasPV::Numero(QServi->FieldByName(QStringLiteral("servivltotal")));
        i.Obs = QServi->FieldByName(QStringLiteral("serviobs")).AsString();
        // Keeps null apart from 0 and from an empty text for the optional columns of a line.
        auto valor = [](const TField &f) { return f.IsNull() ? Variant::Null() : f.AsVariant(); };
        i.Prestador = valor(QServi->FieldByName(QStringLiteral("serviprestcod")));
        i.DtLanc = valor(QServi->FieldByName(QStringLiteral("servdtlanc")));
        i.Area = valor(QServi->FieldByName(QStringLiteral("serviarea")));
        i.CNAE = valor(QServi->FieldByName(QStringLiteral("servicnae")));
        i.ItemLista = valor(QServi->FieldByName(QStringLiteral("servicoditemlistaserv")));
        i.TribMun = valor(QServi->FieldByName(QStringLiteral("servicodtribmun")));
        n.Itens.push_back(std::move(i));
    });
    LinhasPV::LeCadaLinha(*QServPlpg, [&] {
        const TField &venc = QServPlpg->FieldByName(QStringLiteral("servplpgdtvenc"));
        const TField &cob = QServPlpg->FieldByName(QStringLiteral("servplpgtccod"));
        // The values go in by position: instalment number, collection type, value and due date. A
        // missing due date becomes an invalid QDate, the way that type has of saying none.
        n.Parcelas.push_back({QServPlpg->FieldByName(QStringLiteral("servplpgparc")).AsInteger(),
                              cob.IsNull() ? Variant::Null() : Variant(cob.AsInteger()),
                              LinhasPV::Numero(QServPlpg->FieldByName(QStringLiteral("servplpgv"))),
                              venc.IsNull() ? QDate() : venc.AsDate()});
    });
    // The links that the list could not show go first and the listed ones are added after them.
    // Together they are the full set for the note, so an invoice removed from the list is simply
    // absent here.
    n.NotasReferenciadas = referenciasOcultas_;
    LinhasPV::LeCadaLinha(*QueryNF, [&] {
        n.NotasReferenciadas.push_back(QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
    });
    n.Observacao = MemoObs->Text();
    // Compared with the text kept on loading, or with an empty one for a new note. Both sides are
    // untrimmed, so a change in blanks alone also counts as a change.
    n.ObservacaoAlterada = n.Observacao != observacaoCarregada_;
    return n;
}

// The save in order: check the code still being typed, close a pending edit in the instalments,
// gather the note, validate it, write it and load it again. Each refusal returns with editando_
// still true, which FormCloseQuery takes as a save that did not happen.
void TFormPVServ::tbGravarClick(QObject *)
{
    if (!editando_)
        return;
    try {
        ValidaCodigoFocado();
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // A cell of the grid still being typed is not yet part of the row. Posting it first makes its
    // value reach DadosNota and the validation.
    if (QServPlpg->State() == dsEdit || QServPlpg->State() == dsInsert)
        QServPlpg->Post();
    const TNotaServico n = DadosNota();
    const TRecusaNotaServico recusa = ValidaNotaServico(n);
    if (!recusa.Vazia()) {
        MostraMensagem(recusa.Mensagem, MENS_ADVERTENCIA);
        return;
    }
    // The answer carries the note's code, which for a new note is not known before, and the status
    // it was given.
    const TNotaServicoGravada g = GravaNotaServico(n, Sessao.CodigoUsuario, this);
    // The note is stored from this point, so the flag falls before the reload. Should the reload
    // fail, the form does not go on as if there were changes to save.
    editando_ = false;
    // The reload also sets codigo_ and QServ to the saved note. The billing below depends on both,
    // and it would leave at once if editing were still on.
    CarregaNota(g.Codigo);
    MostraPrimeirasPaginas();
    MostraMensagem(QStringLiteral("Nota de serviço %1 gravada.").arg(g.Codigo), MENS_INFORMACAO);
    // A service received is billed at once, without a question.
    if (g.Status == QLatin1String("SA"))
        tbFaturarClick(tbFaturar);
}

void TFormPVServ::tbBuscarClick(QObject *)
{
    if (editando_)
        return;
    auto *busca = CreateForm<TFormPVServBusca>();
    busca->QServ = QServ; // choosing reopens it on the note
    busca->ShowModal();
    // The choice is copied before the dialog is released, as its fields cannot be read after that.
    const int escolhido = busca->Selecionado ? busca->ServcodEscolhido : 0;
    busca->Release();
    if (escolhido > 0)
        CarregaNota(escolhido);
    else
        AtualizaBotoes();
}

void TFormPVServ::ToolButton5Click(QObject *)
{
    // The report receives only the note's code and reads the stored data, so changes still on
    // screen would be missing from the print.
    if (editando_) {
        MostraMensagem(QStringLiteral("É necessário gravar os dados antes de imprimir."),
                       MENS_INFORMACAO);
        return;
    }
    if (codigo_ <= 0) {
        MostraMensagem(QStringLiteral("Busque uma Nota de Serviço!"), MENS_INFORMACAO);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("ov_rascunho_nfserv_2vias"));
    relatorio.AdicionarParametro(QStringLiteral("P_SERVCOD"), QString::number(codigo_));
    relatorio.Gerar(frVisualizar);
}

void TFormPVServ::tbEnviarClick(QObject *)
{
    // The code is kept in a local variable, so the same note is loaded after the dialog. The inner
    // block destroys the dialog before that reload, which brings in the electronic note's answer.
    const int servcod = codigo_;
    {
        auto dialogo = std::make_unique<TFormPVServSefaz>(this);
        dialogo->CodigoServico = servcod;
        dialogo->ShowModal();
    }
    CarregaNota(servcod);
}

void TFormPVServ::tbNFseXClick(QObject *)
{
    // The caption was chosen in MontaTela by the company's state, so no second query is needed to
    // know which sender applies.
    IniciaModuloOuAvisa(tbNFse40->Caption() == QLatin1String("NFSe") ? EnviadorNFSe
                                                                     : EnviadorNFSeDF);
}

void TFormPVServ::bbIncluirNotasClick(QObject *)
{
    if (!editando_)
        return;
    const int cliente = LinhasPV::Inteiro(EditCliCod);
    if (cliente <= 0) {
        EditCliCod->setFocus();
        MostraMensagem(QStringLiteral("Selecione o Cliente"), MENS_ADVERTENCIA);
        return;
    }
    // The list of invoices already linked begins with 0, so the joined text is not empty even
    // without links: a note with links 12 and 15 gives "0,12,15". It is taken from DadosNota and
    // so includes the links the grid does not show.
    QStringList lista{QStringLiteral("0")};
    for (int nfcod : DadosNota().NotasReferenciadas)
        lista << QString::number(nfcod);
    auto *dialogo = CreateForm<TFormPVServIncluirNF>();
    dialogo->CliParCod = cliente;
    dialogo->ServCod = codigo_;
    dialogo->NotasReferenciadas = lista.join(u',');
    dialogo->ShowModal();
    if (dialogo->Confirmado) {
        TQuery &marcadas = *dialogo->QueryNFIncluir;
        // The last mark made in the dialog may still be in an open edit. It is posted first, so
        // that the filter below counts it.
        if (marcadas.State() == dsEdit)
            marcadas.Post();
        marcadas.SetFilter(QStringLiteral(" check = 'X' "));
        marcadas.SetFiltered(true);
        for (marcadas.First(); !marcadas.Eof(); marcadas.Next()) {
            const int nfcod = marcadas.FieldByName(QStringLiteral("nfcod")).AsInteger();
            // An invoice already in the list is skipped, so confirming the same one twice does not
            // repeat the link.
            if (QueryNF->Locate(QStringLiteral("nfcod"), nfcod))
                continue;
            QueryNF->Append();
            // Copies the columns the grid shows together with the keys. The names are the same in
            // both queries, and a column added to the list on screen has to be added here to be
            // filled.
            for (const char *campo :
                 {"nfnum", "nfserie", "nfparcod", "pardes", "nfempparcod", "nfcod", "nfdtemi",
                  "nfvl", "nfe_infprot_nprot", "nfechave"}) {
                const QString nome = QString::fromLatin1(campo);
                QueryNF->FieldByName(nome).SetValue(marcadas.FieldByName(nome).AsVariant());
            }
            // The row exists only in the cached list. The invoice itself is linked when the note
            // is saved, and abandoning the edit leaves it free.
            QueryNF->Post();
        }
    }
    dialogo->Release();
}

void TFormPVServ::DBGridNotasDblClick(QObject *)
{
    if (!editando_ || !QueryNF->Active() || QueryNF->IsEmpty())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja remover a nota: ") +
                           QueryNF->FieldByName(QStringLiteral("nfnum")).AsString() +
                           QStringLiteral("?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Takes the invoice out of the cached list only. The next save no longer finds it among the
    // references, and until then the link in the database stands.
    QueryNF->Delete();
}

void TFormPVServ::sbCliClick(QObject *)
{
    if (!editando_)
        return;
    // Screens are reached by name through the register. An empty answer means that this one cannot
    // be opened, and the user is told so.
    TAberturaTela abrir = AberturaTela(QStringLiteral("formcli"));
    if (!abrir) {
        MostraTelaIndisponivel();
        return;
    }
    // The client register opens with the rights of this screen's menu entry.
    TEscopoAberturaTela escopo(QStringLiteral("formpvserv"));
    // The scope object above must still be alive during this call, so the two lines keep this
    // order and stay in the same block.
    abrir();
}

// Guards the listings that depend on the client. Without one it empties the code given, moves the
// focus to the client and answers false, and the caller is expected to stop there.
bool TFormPVServ::ExigeCliente(TEdit *codigo)
{
    if (LinhasPV::Inteiro(EditCliCod) > 0)
        return true;
    codigo->Clear();
    EditCliCod->setFocus();
    MostraMensagem(QStringLiteral("Selecione o Cliente"), MENS_ADVERTENCIA);
    return false;
}

void TFormPVServ::bbTCClick(QObject *sender)
{
    if (!editando_ || !ExigeCliente(DBEditTCCod))
        return;
    auto *lookup = DBEditTCCod->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->Executar(sender))
        return;
    // Runs only after a type was chosen, with the client and plan then on screen, so choosing the
    // plan first makes this notice take it into account.
    AvisaValorMinimoBoleto(LinhasPV::Inteiro(DBEditTCCod), LinhasPV::Inteiro(EditCliCod),
                           LinhasPV::Inteiro(DBEditPlPgCod));
}

void TFormPVServ::bbPlPgClick(QObject *sender)
{
    if (!editando_ || !ExigeCliente(DBEditPlPgCod))
        return;
    if (auto *lookup = DBEditPlPgCod->findChild<TCriadorLookup *>())
        lookup->Executar(sender);
}

void TFormPVServ::MostraDadosCliente(int cliente)
{
    // Cleared before the test, so a call with 0 is the way to empty these fields, as a new note
    // and a changed client do.
    for (TEdit *e : {EditFantDes, EditCNPJCPFDes, EditLimDes, EditLimDispDes})
        e->Clear();
    if (cliente <= 0)
        return;
    auto c = AbreConsultaSQL(QStringLiteral("select parfan, parcnpjcpf, clilim from cli join par "
                                            "on parcod = cliparcod where cliparcod = :0"),
                             cliente);
    if (c->IsEmpty())
        return;
    EditFantDes->SetText(c->FieldByName(QStringLiteral("parfan")).AsString());
    const QString documento = c->FieldByName(QStringLiteral("parcnpjcpf")).AsString().trimmed();
    // A missing document stays blank; only a real one goes through the formatting.
    EditCNPJCPFDes->SetText(documento.isEmpty() ? QString() : FormataCPFCNPJ(documento));
    EditLimDes->SetText(
        LinhasPV::F("#,##0.00", LinhasPV::Numero(c->FieldByName(QStringLiteral("clilim")))));
    // The available credit is worked out anew on each showing, unlike the limit beside it, which
    // is read from the client's record.
    EditLimDispDes->SetText(LinhasPV::F("#,##0.00", CalculaLimiteCreditoDisponivel(cliente, 0)));
}

// Proposes the client's usual plan and first collection type in the hidden edits. The left joins
// keep the client's row when he lacks one or the other, and the condition clitcseq = 1 stands in
// the join for the same reason: in the where clause it would drop clients without a collection
// type.
void TFormPVServ::CarregaCobrancaCliente(int cliente)
{
    auto c = AbreConsultaSQL(
        QStringLiteral("select cli_plano_pagamento, plpgdes, tccod, tcdes, tctdoc from cli left "
                       "join plpg on plpgcod = cli_plano_pagamento left join clitc on "
                       "clitccliparcod = cliparcod and clitcseq = 1 left join tc on tccod = "
                       "clitctccod where cliparcod = :0"),
        cliente);
    if (c->IsEmpty())
        return;
    // A null or 0 plan leaves the edit as EditCliCodExit emptied it. Plan and collection type are
    // judged apart, so one can be proposed without the other.
    if (c->FieldByName(QStringLiteral("cli_plano_pagamento")).AsInteger() > 0) {
        DBEditPlPgCod->SetText(
            QString::number(c->FieldByName(QStringLiteral("cli_plano_pagamento")).AsInteger()));
        EditPlPgDes->SetText(c->FieldByName(QStringLiteral("plpgdes")).AsString());
    }
    // A bank slip is never taken from the client: it is chosen for the note.
    if (!c->FieldByName(QStringLiteral("tccod")).IsNull() &&
        c->FieldByName(QStringLiteral("tctdoc")).AsString().trimmed() != QLatin1String("BO")) {
        DBEditTCCod->SetText(QString::number(c->FieldByName(QStringLiteral("tccod")).AsInteger()));
        EditTCDes->SetText(c->FieldByName(QStringLiteral("tcdes")).AsString());
    }
}

// The description is emptied first and written only for an accepted code, so a name beside the
// code means it was checked.
void TFormPVServ::DBEditTranspCodExit(QObject *)
{
    EditTranspDes->Clear();
    const int transportadora = LinhasPV::Inteiro(DBEditTranspCod);
    if (!editando_ || transportadora <= 0)
        return;
    // a supplier of type "TR" that is not inactive
    auto t = AbreConsultaSQL(QStringLiteral("select pardes from forn join par on parcod = "
                                            "forparcod where forparcod = :0 and fortforcod = "
                                            "'TR' and coalesce(parsit, 'A') <> 'I'"),
                             transportadora);
    // A supplier of another type is refused just like an unknown code, because the type is part of
    // the statement.
    if (t->IsEmpty()) {
        DBEditTranspCod->Clear();
        MostraMensagem(QStringLiteral("Transportadora não encontrada."), MENS_ADVERTENCIA);
        return;
    }
    EditTranspDes->SetText(t->Fields(0).AsString());
}

void TFormPVServ::DBEditVeiCodExit(QObject *)
{
    EditVeiDes->Clear();
    const int veiculo = LinhasPV::Inteiro(DBEditVeiCod);
    // An empty code is no error: the vehicle is optional, and the description has already been
    // cleared.
    if (!editando_ || veiculo <= 0)
        return;
    auto v = AbreConsultaSQL(QStringLiteral("select veides from vei where veicod = :0"), veiculo);
    if (v->IsEmpty()) {
        DBEditVeiCod->Clear();
        MostraMensagem(QStringLiteral("Veículo não encontrado."), MENS_ADVERTENCIA);
        return;
    }
    EditVeiDes->SetText(v->Fields(0).AsString());
}

// Gives the statement behind each code edit. Type 1 looks up one code and any other type gives the
// listing searched by description; in both, :0 is the only parameter. The edit and its button
// count as the same sender. For a sender it does not know, sql stays as it was, which
// ValidaCodigoFocado reads as nothing to check when it passes an empty text.
void TFormPVServ::RetornaSQLLookupServ(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    auto eh = [sender](QObject *edit, QObject *botao) { return sender == edit || sender == botao; };
    // suppliers: carriers ("TR") or any, never the inactive
    auto fornecedores = [codigo](const QString &tipoFornecedor) {
        // The shared part ends inside a where clause, so the type of supplier and the condition on
        // code or name can simply be added with "and".
        const QString base = QStringLiteral("from par join forn on forparcod = parcod where "
                                            "coalesce(parsit, 'A') <> 'I'") +
                             tipoFornecedor;
        return codigo ? QStringLiteral("select pardes ") + base + QStringLiteral(" and parcod = :0")
                      : QStringLiteral("select parcod as Cod, pardes as Descrição ") + base +
                            QStringLiteral(" and pardes like :0 order by pardes");
    };
    if (eh(EditCliCod, bbCli))
        sql = codigo ? QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                      "where parcod = :0")
                     : QStringLiteral("select parcod as Cod_Cli, pardes as Descrição, parcnpjcpf "
                                      "as CNPJCPF, parfan as Fantasia, mundes as Municipio, "
                                      "parrua as Logradouro, parbai as Bairro, clibloq from par "
                                      "join cli on cliparcod = parcod left join mun on muncod = "
                                      "parmuncod where pardes like :0 order by pardes");
    else if (eh(DBEditTranspCod, bbTransp))
        sql = fornecedores(QStringLiteral(" and fortforcod = 'TR'"));
    else if (eh(EditPrestCod, bbPrest))
        sql = fornecedores(QString());
    else if (eh(EditOpnfCod, bbOPNF)) {
        // the company's active service operations
        const QString base = QStringLiteral(
            "from opnf join eol on eolopnfcod = opnfcod and eolempparcod = "
            "current_setting('orvalek.empresa')::integer where opnftopnfcod = 'SE' and "
            "opnfsit = 'A'");
        // The two forms differ on purpose in reach: the listing offers the active operations of
        // the current company, while the lookup by code asks only for the service type.
        sql = codigo ? QStringLiteral("select opnfdes from opnf where opnfcod = :0 and "
                                      "opnftopnfcod = 'SE'")
                     : QStringLiteral("select distinct opnfcod as Cod, opnfdes || ' - ' || "
                                      "coalesce(opnfsta, '') as Descrição, opnfsta as Status ") +
                           base + QStringLiteral(" and opnfdes like :0 order by 2");
    } else if (eh(EditServCod, bbProServ))
        sql = codigo ? QStringLiteral("select cast(proservdes as varchar(100)) from proserv "
                                      "where proservcod = :0")
                     : QStringLiteral("select proservcod as Cod_Serv, cast(proservdes as "
                                      "varchar(100)) as Descricao, proservvl as Valor_Servico "
                                      "from proserv where proservdes like :0 order by "
                                      "proservdes");
    else if (eh(EditCobCod, bbCob))
        sql = codigo ? QStringLiteral("select tcdes from tc where tccod = :0")
                     : QStringLiteral("select tccod as Cod, tcdes as Descrição from tc where "
                                      "tcdes like :0 order by tcdes");
    else if (eh(EditContaCod, bbConta))
        sql = codigo ? QStringLiteral("select conta_descricao from conta where conta_id = :0 "
                                      "and coalesce(conta_status, 'A') <> 'I'")
                     : QStringLiteral("select conta_id as ID, conta_descricao as Descricao, "
                                      "conta_codigo as Codigo, gc_descricao as Grupo from conta "
                                      "left join grupo_conta on gc_id = conta_gc_id where "
                                      "coalesce(conta_status, 'A') <> 'I' and conta_descricao "
                                      "like :0 order by conta_descricao");
    else if (eh(EditCentroCustoCod, bbCentroCusto))
        // the listing offers the company's deepest level
        sql = codigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id = :0")
                     : QStringLiteral("select cc_id as Cod, cc_descricao as Descrição from "
                                      "centro_custo where cc_nivel = coalesce((select "
                                      "conf_nivel_maximo_cc from conf where confempparcod = "
                                      "current_setting('orvalek.empresa')::integer), cc_nivel) "
                                      "and cc_descricao like :0 order by cc_descricao");
    else if (eh(EditCNAECod, bbCNAE))
        sql = codigo ? QStringLiteral("select cnaecod from cnae where cnaecod = :0")
                     : QStringLiteral("select cnaecod as Cod, cnaedes as Descrição from cnae "
                                      "where cnaedes like :0 order by cnaedes");
    else if (eh(EditLCCod, bbLC)) {
        // Narrowed to the items of the CNAE typed. The CNAE is compared by its digits, the only
        // part of the typed text that reaches the statement.
        QString cnae;
        // Both sides are reduced to digits before they are compared, so 62.01-5/01 typed here
        // matches 6201501 or any other punctuation in the table. With no CNAE typed the condition
        // is left out and all the list items are offered.
        const QString digitado = EditCNAECod->Text().trimmed();
        for (const QChar c : digitado)
            if (c >= u'0' && c <= u'9')
                cnae += c;
        const QString daCNAE =
            digitado.isEmpty()
                ? QString()
                : QStringLiteral(" and regexp_replace(coalesce(itemlistaservcnaecod, ''), "
                                 "'[^0-9]', '', 'g') = '%1'")
                      .arg(cnae);
        sql = codigo ? QStringLiteral("select itemlistaservcod from itemlistaserv where "
                                      "itemlistaservcod = :0") +
                           daCNAE
                     : QStringLiteral("select itemlistaservcod as Cod, itemlistaservdes as "
                                      "Descrição, itemlistaservcnaecod as CNAE from "
                                      "itemlistaserv where itemlistaservdes like :0") +
                           daCNAE + QStringLiteral(" order by itemlistaservdes");
    } else if (eh(DBEditTCCod, bbTC)) {
        // The client's collection types that are no bank slip, and the company's bank slips.
        const QString cliente = QString::number(LinhasPV::Inteiro(EditCliCod));
        // The client's code enters the text through %1 as a number already converted, so :0 stays
        // free for the code or description searched. With no client the code is 0, which is why
        // bbTCClick asks for one first.
        const QString base =
            QStringLiteral("from tc where tccod in (select clitctccod from clitc join tc t on "
                           "t.tccod = clitctccod where clitccliparcod = %1 and t.tctdoc <> 'BO' "
                           "and t.tccom = 'S' union select tbetccod from tbe join tc t on "
                           "t.tccod = tbetccod where t.tctdoc = 'BO' and t.tccom = 'S' and "
                           "tbeempparcod = current_setting('orvalek.empresa')::integer)")
                .arg(cliente);
        sql = codigo ? QStringLiteral("select tcdes ") + base + QStringLiteral(" and tccod = :0")
                     : QStringLiteral("select tccod as Cod, tcdes as Descrição ") + base +
                           QStringLiteral(" and tcdes like :0 order by tcdes");
    } else if (eh(DBEditPlPgCod, bbPlPg)) {
        // The plans available within the client's term, and those linked to him.
        const QString cliente = QString::number(LinhasPV::Inteiro(EditCliCod));
        // The same %1 stands twice and one arg call fills both. A client without a term counts as
        // 0 days, so by the first half he is offered only plans with an average term of 0; plans
        // linked to him in cliplpg are added by the union whatever their term.
        const QString base =
            QStringLiteral("from plpg where plpgcod in (select plpgcod from plpg, cli where "
                           "cliparcod = %1 and plpgdisp = 'S' and coalesce(plpgtipo, '') <> 'E' "
                           "and plpgpzmedio <= coalesce(clipz, 0) union select cliplpgplpgcod "
                           "from cliplpg where cliplpgcliparcod = %1)")
                .arg(cliente);
        sql = codigo
                  ? QStringLiteral("select plpgdes ") + base + QStringLiteral(" and plpgcod = :0")
                  : QStringLiteral("select plpgcod as Cod, plpgdes as Descrição ") + base +
                        QStringLiteral(" and plpgdes like :0 order by plpgdes");
    } else if (eh(EditTribMunCod, bbTribMun))
        sql = codigo ? QStringLiteral("select tribmuncod from tribmun where tribmuncod = :0")
                     : QStringLiteral("select tribmuncod as Cod, tribmundes as Descrição from "
                                      "tribmun where tribmundes like :0 order by tribmundes");
    else if (eh(DBEditVeiCod, bbVei))
        sql = codigo ? QStringLiteral("select veides from vei where veicod = :0")
                     : QStringLiteral("select veicod as Cod, veides as Descrição from vei where "
                                      "veides like :0 order by veides");
}
