/*
 * Builds and drives the form that turns a list of loaded products into staged return items and
 * hands them to TServicoDevolucaoFornecedor for saving. Products enter lista_ from a map file or
 * from the manual dialog; DistribuirItens then passes the list and the header to the service and
 * copies the result into the memory datasets behind the grids. staging_ is what gets saved, the
 * datasets are its display copies, and the current row of QueryCab decides which rows of QueryNFI
 * are visible. tbNovoClick starts an editing session, the three main header codes are locked once
 * items are staged, and a successful tbGravarClick ends the session.
 */
#include "invoicing/returns/FormDevFornCar.h"
#include "invoicing/returns/FormDevFornCarInserir.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the form is destroyed, so code that reaches the form
// through it must test it first.
QPointer<TFormDevFornCar> FormDevFornCar;

namespace {

// Besides being the panel title, this text goes out in Devolucao().Titulo, so editing it also
// changes what the service receives on save.
const QString TituloDevFornCar = QStringLiteral("DEVOLUÇÃO FORNECEDOR CARREGAMENTO [v23.08.23.01]");

TEdit *NovoCodigo(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(70);
    return e;
}

// The staged item's field kinds: codes and numbers of the entry line, texts, money.
const char *const CamposTextoNFI[] = {
    "proref",       "fpecodproforn",      "prodes",     "nfinfserie", "nficsosncod",
    "nfiuvedes",    "nfiuveun",           "nfipuvedes", "nfipuveun",  "nfiuvenf",
    "nficstipicod", "nficstpiscofinscod", "nficstcod"};

} // namespace

// The order is fixed: MontaDados creates the data sources that the grids of MontaTela bind to, and
// MontaTela creates the edits and buttons that the lookups and event handlers below need. The
// widget and dataset pointers have no value before those two calls.
TFormDevFornCar::TFormDevFornCar(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormDevFornCar"));
    SetCaption(QStringLiteral("Devolução para Fornecedor por Carregamento"));
    SetKeyPreview(true);
    MontaDados();
    MontaTela();
    // One callback serves all five lookups; RetornaSQLLookup tells them apart by the sender, so a
    // new lookup needs a branch there as well.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    lkOpnf_ = TCriadorLookup::Create(EditOpnfCod, {EditOpNFDes}, bbOpNF, sql);
    lkForn_ = TCriadorLookup::Create(EditFornCod, {EditFornDes}, bbForn, sql);
    lkTdvnf_ = TCriadorLookup::Create(EdittdvnfCod, {EditTDVNFDes}, bbTDVNF, sql);
    lkTransp_ = TCriadorLookup::Create(EditTranspCod, {EditTranspDes}, bbTransp, sql);
    lkVei_ = TCriadorLookup::Create(EditVeiCod, {EditVeiDes}, bbVei, sql);
    // operation, supplier and reason: frozen while items are staged
    const auto liga = [this](TEdit *codigo, TEdit *descricao, TSpeedButton *botao,
                             TCriadorLookup *lookup, const QString &recusa, QString &anterior,
                             QString &desAnterior) {
        // anterior and desAnterior are captured by reference because each accepted code must be
        // written back to the form's members; this is valid only because those members live as
        // long as the form. The other parameters are local to liga and are therefore copied.
        const auto tratar = [=, this, &anterior, &desAnterior](QObject *s) {
            CodigoCabecalho(s, codigo, descricao, lookup, recusa, anterior, desAnterior);
        };
        // Set after the lookups are created, so these handlers are the ones in force for the edit
        // and its button. The lookup then runs only when CodigoCabecalho decides to call Executar.
        // Carrier and vehicle are not passed through liga, so they can still change while items
        // are staged.
        codigo->OnExit = tratar;
        botao->OnClick = tratar;
    };
    liga(EditOpnfCod, EditOpNFDes, bbOpNF, lkOpnf_,
         QStringLiteral("A operação não pode ser alterada quando se tem item lançado!"),
         opAnterior_, opDesAnterior_);
    liga(EditFornCod, EditFornDes, bbForn, lkForn_,
         QStringLiteral("O fornecedor não pode ser alterado quando se tem item lançado!"),
         fornAnterior_, fornDesAnterior_);
    liga(EdittdvnfCod, EditTDVNFDes, bbTDVNF, lkTdvnf_,
         QStringLiteral("O motivo não pode ser alterado quando se tem item lançado!"),
         tdvnfAnterior_, tdvnfDesAnterior_);
    tbNovo->OnClick = [this](QObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    bbCarregarXML->OnClick = [this](QObject *s) { bbCarregarXMLClick(s); };
    bbInserirManual->OnClick = [this](QObject *s) { bbInserirManualClick(s); };
    // Moving to another invoice row refilters the item grid. MontarCabecalhos removes this handler
    // while it loads and installs an identical one afterwards, so a change here must be repeated
    // there.
    QueryCab->AfterScroll = [this](TDataSet &) { FiltraItens(); };
}

TFormDevFornCar::~TFormDevFornCar() = default;

void TFormDevFornCar::MontaDados()
{
    // Creates a table and its data source together, both owned by the form. The source comes back
    // through the reference parameter, the table as the result.
    const auto tabela = [this](const char *nome, TDataSource *&fonte) {
        auto *t = new TMemTable(this);
        t->setObjectName(QString::fromLatin1(nome));
        fonte = new TDataSource(this);
        fonte->SetDataSet(t);
        return t;
    };
    QueryItensCar = tabela("QueryItensCar", DsItensCar);
    DsItensCar->setObjectName(QStringLiteral("DsItensCar"));
    // The columns mirror the members of TItemCarregamento that DistribuirItens copies; FieldByName
    // there relies on these exact names.
    QueryItensCar->AddField(QStringLiteral("nfiprocod"), ftInteger);
    for (const char *c : {"proref", "fpecodproforn", "prodes"})
        QueryItensCar->AddField(QString::fromLatin1(c), ftString, 254);
    for (const char *c : {"nfiqtde", "qtde_disponivel", "qtde_sem_nota"})
        QueryItensCar->AddField(QString::fromLatin1(c), ftFloat);
    QueryItensCar->AddField(QStringLiteral("qtde_nf_ref"), ftInteger);

    QueryNFI = tabela("QueryNFI", DsNFI);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    // nfinfcod links an item to its invoice row: FiltraItens compares it with nfcod of QueryCab.
    for (const char *c :
         {"seq", "nfiseq", "nfdevolnfcod", "nfinfcod", "nfinfempparcod", "nfinfparcod", "nfinfnum",
          "nfiprocod", "nfiuvecod", "nfipuvecod", "nficfopcod"})
        QueryNFI->AddField(QString::fromLatin1(c), ftInteger);
    // Tax situation codes are kept as text, so a value such as "00" does not lose its leading
    // zero.
    for (const char *c : CamposTextoNFI)
        QueryNFI->AddField(QString::fromLatin1(c), ftString, 254);
    // These names also act as a filter: DistribuirItens copies an entry of Campos only when a
    // column of the same name exists here, so a new value from the service stays out of the table
    // until its column is added.
    for (const char *c : {"nfiqtde",          "qtde_devol",         "nfivl",
                          "nfivlunit",        "nfivltabunit",       "nficustoreal",
                          "nfivlfrete",       "nfivlseguro",        "nfivldesc",
                          "nfivloutrasdesp",  "nfivldesprat",       "nfivldespnrat",
                          "nfivlvensug",      "nfialiqcredsn",      "nfivlcredicmssn",
                          "nfibcicmsst",      "nfipercredbcicmsst", "nfialiqicmsst",
                          "nfivlicmsst",      "nfivlpautaicmsst",   "nfivlipi",
                          "nfialiqipi",       "nfialiqpis",         "nfivlpis",
                          "nfivlpautapis",    "nfialiqcofins",      "nfivlcofins",
                          "nfivlpautacofins", "nfiuvemult",         "nfipuvemult",
                          "nfipqtde",         "nfipvltabunit",      "nfipvlunit",
                          "nfipercredbcicms", "nfibcicms",          "nfialiqicms",
                          "nfivlicms",        "nfivlisento",        "nfivloutros",
                          "nfivlpautaicms"})
        QueryNFI->AddField(QString::fromLatin1(c), ftFloat);

    QueryCab = tabela("QueryCab", DsCab);
    DsCab->setObjectName(QStringLiteral("DsCab"));
    for (const char *c : {"nfcod", "nfnum", "nfparcod", "nfempparcod", "nfpvcod"})
        QueryCab->AddField(QString::fromLatin1(c), ftInteger);
    QueryCab->AddField(QStringLiteral("nfserie"), ftString, 4);
    // The tables are opened empty right away, because CodigoCabecalho asks QueryNFI for its record
    // count before anything has been distributed.
    for (TDataSet *t : {static_cast<TDataSet *>(QueryItensCar), static_cast<TDataSet *>(QueryNFI),
                        static_cast<TDataSet *>(QueryCab)})
        t->Open();
}

void TFormDevFornCar::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    ToolBar1 = CriaBarraBotoes(this);
    TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, false, false);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbImprimir->SetEnabled(false);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(53); };
    tbSair = saida.Sair;
    PanelTitulo = CriaPainelTitulo(this, TituloDevFornCar);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabDevolucao = PageControl1->AddPage(QStringLiteral("Devolução"));
    TabDevolucao->SetName(QStringLiteral("TabDevolucao"));
    TabImportar = PageControl1->AddPage(QStringLiteral("Importar Dados"));
    TabImportar->SetName(QStringLiteral("TabImportar"));
    TabItens = PageControl1->AddPage(QStringLiteral("Itens do Carregamento"));
    TabItens->SetName(QStringLiteral("TabItens"));
    v->addWidget(PageControl1, 1);

    // the header
    auto *p1 = new QVBoxLayout(TabDevolucao);
    GroupNFDev = new TGroupBox(QStringLiteral("Devolução"), TabDevolucao);
    GroupNFDev->setObjectName(QStringLiteral("GroupNFDev"));
    auto *g = new QGridLayout(GroupNFDev);
    EditOpnfCod = NovoCodigo(GroupNFDev, "EditOpnfCod");
    bbOpNF = NovoBotaoLista(GroupNFDev, "bbOpNF",
                            QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOpNFDes = NovaDescricao(GroupNFDev, "EditOpNFDes");
    EditFornCod = NovoCodigo(GroupNFDev, "EditFornCod");
    bbForn = NovoBotaoLista(GroupNFDev, "bbForn", QStringLiteral("Listagem de Fornecedor"));
    EditFornDes = NovaDescricao(GroupNFDev, "EditFornDes");
    EdittdvnfCod = NovoCodigo(GroupNFDev, "EdittdvnfCod");
    bbTDVNF = NovoBotaoLista(GroupNFDev, "bbTDVNF",
                             QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditTDVNFDes = NovaDescricao(GroupNFDev, "EditTDVNFDes");
    EditTranspCod = NovoCodigo(GroupNFDev, "EditTranspCod");
    bbTransp = NovoBotaoLista(GroupNFDev, "bbTransp", QStringLiteral("Listagem de Empresas"));
    EditTranspDes = NovaDescricao(GroupNFDev, "EditTranspDes");
    EditVeiCod = NovoCodigo(GroupNFDev, "EditVeiCod");
    bbVei = NovoBotaoLista(GroupNFDev, "bbVei", QStringLiteral("Listagem de Empresas"));
    EditVeiDes = NovaDescricao(GroupNFDev, "EditVeiDes");
    cbModelo = new TComboBox(GroupNFDev);
    cbModelo->setObjectName(QStringLiteral("cbModelo"));
    cbModelo->SetStyle(csDropDownList);
    // Each entry must begin with its two-character model code, since Devolucao() takes the first
    // two characters as the value to save.
    cbModelo->Items().Assign({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    cbModelo->SetItemIndex(0);
    cbTipoFrete = new TComboBox(GroupNFDev);
    cbTipoFrete->setObjectName(QStringLiteral("cbTipoFrete"));
    cbTipoFrete->SetStyle(csDropDownList);
    // The position matters, not the text: Devolucao() maps the index through its fretes table, so
    // entries may only be added or reordered together with that table.
    cbTipoFrete->Items().Assign({QStringLiteral("Emitente"), QStringLiteral("Destinatário"),
                                 QStringLiteral("Outros"), QStringLiteral("Sem Frete")});
    cbTipoFrete->SetItemIndex(0);
    EditCarCod = NovaDescricao(GroupNFDev, "EditCarCod");
    EditCarCod->setMaximumWidth(100);
    memoObs = new TMemo(GroupNFDev);
    memoObs->SetName(QStringLiteral("memoObs"));
    int linha = 0;
    // Each entry becomes one grid row, label in column 0 and controls in column 1. linha advances
    // only in the second call, so both land on the same row, and after the loop it points to the
    // row for the model line.
    for (const auto &[rotulo, controles] :
         std::initializer_list<std::pair<const char *, QList<QWidget *>>>{
             {"Operação", {EditOpnfCod, bbOpNF, EditOpNFDes}},
             {"Fornecedor", {EditFornCod, bbForn, EditFornDes}},
             {"Motivo da Devolução", {EdittdvnfCod, bbTDVNF, EditTDVNFDes}},
             {"Transportadora", {EditTranspCod, bbTransp, EditTranspDes}},
             {"Veículo", {EditVeiCod, bbVei, EditVeiDes}}}) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), GroupNFDev), linha, 0);
        g->addLayout(LinhaControles(controles), linha++, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("Modelo"), GroupNFDev), linha, 0);
    g->addLayout(
        LinhaControles({cbModelo, new QLabel(QStringLiteral("Tipo de Frete"), GroupNFDev),
                        cbTipoFrete, new QLabel(QStringLiteral("Carregamento"), GroupNFDev),
                        EditCarCod}),
        linha++, 1);
    g->addWidget(new QLabel(QStringLiteral("Observação"), GroupNFDev), linha, 0);
    g->addWidget(memoObs, linha, 1);
    p1->addWidget(GroupNFDev, 1);

    // the map file and its critique report
    auto *p2 = new QVBoxLayout(TabImportar);
    bbCarregarXML = new TButton(QStringLiteral("Capturar XML"), TabImportar);
    bbCarregarXML->setObjectName(QStringLiteral("bbCarregarXML"));
    bbInserirManual = new TButton(QStringLiteral("Inserir Manualmente"), TabImportar);
    bbInserirManual->setObjectName(QStringLiteral("bbInserirManual"));
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(bbCarregarXML);
    botoes->addWidget(bbInserirManual);
    botoes->addStretch(1);
    p2->addLayout(botoes);
    RichEditXML = new TMemo(TabImportar);
    RichEditXML->SetName(QStringLiteral("RichEditXML"));
    // The report is only for reading; ImportarMapaXML replaces its whole content on each import.
    RichEditXML->SetReadOnly(true);
    RichEditXML->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Without wrapping, and with the fixed font, every report line stays on one screen line.
    RichEditXML->setLineWrapMode(QPlainTextEdit::NoWrap);
    p2->addWidget(RichEditXML, 1);

    // the loading list, the staged items and the entry invoices
    auto *p3 = new QVBoxLayout(TabItens);
    GroupItensMapa = new TGroupBox(QStringLiteral("Itens do Mapa"), TabItens);
    GroupItensMapa->setObjectName(QStringLiteral("GroupItensMapa"));
    DBGridNFEntr = GradeColunas(GroupItensMapa, "DBGridNFEntr", DsItensCar,
                                {{"nfiprocod", "Código", 60},
                                 {"proref", "Referência", 80},
                                 {"fpecodproforn", "Cód.Forn.", 70},
                                 {"prodes", "Descrição", 260},
                                 {"nfiqtde", "Qtde. Informada", 100},
                                 {"qtde_disponivel", "Qtde. Disponível", 100},
                                 {"qtde_nf_ref", "Qtde. Notas Fiscais", 110},
                                 {"qtde_sem_nota", "Qtde. sem Nota", 100}});
    // The grid shows a copy of lista_. Typing here would not reach the list or the staging, so
    // quantities change only through the import or the manual dialog.
    DBGridNFEntr->SetReadOnly(true);
    (new QVBoxLayout(GroupItensMapa))->addWidget(DBGridNFEntr);
    p3->addWidget(GroupItensMapa, 1);
    auto *baixo = new QHBoxLayout;
    GroupCabecalho = new TGroupBox(QStringLiteral("Cabeçalho"), TabItens);
    GroupCabecalho->setObjectName(QStringLiteral("GroupCabecalho"));
    DBGrid2 = GradeColunas(GroupCabecalho, "DBGrid2", DsCab,
                           {{"nfnum", "NF", 80}, {"nfserie", "Série", 50}});
    DBGrid2->SetReadOnly(true);
    (new QVBoxLayout(GroupCabecalho))->addWidget(DBGrid2);
    GroupItensNF = new TGroupBox(QStringLiteral("Itens da NF"), TabItens);
    GroupItensNF->setObjectName(QStringLiteral("GroupItensNF"));
    DBGrid1 = GradeColunas(GroupItensNF, "DBGrid1", DsNFI,
                           {{"nfiprocod", "Código", 60},
                            {"proref", "Referência", 80},
                            {"fpecodproforn", "Cód.Forn.", 70},
                            {"prodes", "Descrição", 260},
                            {"qtde_devol", "Qt.Devol", 80}});
    DBGrid1->SetReadOnly(true);
    (new QVBoxLayout(GroupItensNF))->addWidget(DBGrid1);
    baixo->addWidget(GroupCabecalho, 1);
    baixo->addWidget(GroupItensNF, 3);
    p3->addLayout(baixo, 1);
    PageControl1->SetActivePage(TabDevolucao);
}

void TFormDevFornCar::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The form opens locked: until tbNovo is pressed the header codes are read-only and the import
    // and save buttons are disabled.
    HabilitarEdicao(false);
}

// Escape closes the form when nothing is being edited; during editing it asks first and, on yes,
// discards the session but keeps the form open. Any other answer leaves everything as it was.
void TFormDevFornCar::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Zeroing the key marks it as handled, and the returns below keep it from reaching the
        // base class.
        key = 0;
        if (!editando_) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            // Editing ends before the fields are cleared, so an exit event from a header code
            // finds editando_ false and starts no lookup.
            HabilitarEdicao(false);
            LimparTela();
        }
        return;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormDevFornCar::FormClose(QObject *sender, TCloseAction &action)
{
    QueryNFI->Close();
    TFormBase::FormClose(sender, action);
}

// Switches between viewing and editing. editando_ is more than display state: CodigoCabecalho does
// nothing while it is false and Escape chooses its action by it. tbNovo is the opposite of the
// rest, so a running session cannot be restarted over its own data.
void TFormDevFornCar::HabilitarEdicao(bool editar)
{
    editando_ = editar;
    for (QWidget *w :
         std::initializer_list<QWidget *>{tbGravar, bbForn, bbTDVNF, bbOpNF, bbTransp, bbVei,
                                          bbCarregarXML, bbInserirManual, cbTipoFrete})
        w->setEnabled(editar);
    tbNovo->SetEnabled(!editar);
    for (TEdit *e : {EditOpnfCod, EditFornCod, EdittdvnfCod, EditTranspCod, EditVeiCod})
        e->SetReadOnly(!editar);
    memoObs->SetReadOnly(!editar);
}

// Empties everything belonging to one return: the fields, the three tables, the staging, the
// loading list and the remembered header codes. It leaves servico_ and the editing state alone;
// the callers take care of those.
void TFormDevFornCar::LimparTela()
{
    for (TEdit *e : {EditOpnfCod, EditFornCod, EdittdvnfCod, EditTranspCod, EditVeiCod, EditOpNFDes,
                     EditFornDes, EditTDVNFDes, EditTranspDes, EditVeiDes, EditCarCod})
        e->SetText(QString());
    memoObs->Clear();
    cbTipoFrete->SetItemIndex(0);
    cbModelo->SetItemIndex(0);
    // QueryCab comes first: should its scroll event filter QueryNFI while it is reopened, that
    // filter is removed when the loop reaches QueryNFI.
    for (TDataSet *t : {static_cast<TDataSet *>(QueryCab), static_cast<TDataSet *>(QueryNFI),
                        static_cast<TDataSet *>(QueryItensCar)}) {
        t->SetFiltered(false);
        t->Close();
        t->Open();
    }
    // CodigoCabecalho refuses header changes while staging_ has items, so leaving old ones here
    // would lock the next return from the start.
    staging_ = TDevolucaoFornecedor();
    lista_.clear();
    // The remembered codes must go too. If operation 10 stayed remembered, typing 10 in the next
    // return would count as unchanged, and neither its description nor its settings would be
    // loaded.
    opAnterior_ = opDesAnterior_ = fornAnterior_ = fornDesAnterior_ = tdvnfAnterior_ =
        tdvnfDesAnterior_ = QString();
}

// Runs after an operation code has been accepted. It loads the shared OpnfAtual and replaces the
// whole observation memo with the operation's own text, so notes typed before choosing the
// operation are lost.
void TFormDevFornCar::CarregarOperacao()
{
    const int op = EditOpnfCod->Text().toInt();
    CarregaOpnfAtual(op);
    // Must follow CarregaOpnfAtual, as it adjusts the record just loaded: with status C the
    // ConsistePedido flag is switched off whatever was loaded.
    if (OpnfAtual.Status == QLatin1String("C"))
        OpnfAtual.ConsistePedido = false;
    memoObs->SetText(
        RetornaValorSQL(QStringLiteral("select opnfobs from opnf where opnfcod = :0"), op)
            .AsString());
}

// Shared handler for operation, supplier and reason. The checks run in this order: editing active,
// code really changed, operation present before supplier, nothing staged; only then does the
// lookup run. anterior and descricaoAnterior hold the last accepted pair and are updated only on
// success.
void TFormDevFornCar::CodigoCabecalho(QObject *sender, TEdit *codigo, TEdit *descricao,
                                      TCriadorLookup *lookup, const QString &recusa,
                                      QString &anterior, QString &descricaoAnterior)
{
    if (!editando_)
        return;
    // Leaving the edit sends the edit itself as sender; anything else is the list button, which
    // skips the unchanged test so the list can be opened for the same code.
    const bool botao = sender != codigo;
    // Leading zeros do not count as a change: with 7 accepted, leaving the field with 007 does
    // nothing. An empty field that was empty before also stops here, so tabbing through a blank
    // header shows no message.
    if (!botao && RemoveZerosEsquerda(codigo->Text().trimmed()) == RemoveZerosEsquerda(anterior))
        return;
    if (codigo == EditFornCod && EditOpnfCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe a operação desta nota fiscal."), MENS_ADVERTENCIA);
        EditFornCod->SetText(QString());
        EditFornDes->SetText(QString());
        // Focus is moved only for the button; on an exit event the user is already on the way to
        // another control.
        if (botao)
            EditOpnfCod->setFocus();
        return;
    }
    // Staged items were allocated for the current operation, supplier and reason, so these must
    // not change underneath them. staging_ is tested as well because it does not depend on the
    // filter that FiltraItens puts on QueryNFI.
    if (QueryNFI->RecordCount() > 0 || !staging_.Itens.empty()) {
        MostraMensagem(recusa, MENS_INFORMACAO);
        // Code and description are restored together, so the screen keeps showing the pair the
        // staged items were built with.
        codigo->SetText(anterior);
        descricao->SetText(descricaoAnterior);
        return;
    }
    if (lookup->Executar(botao ? sender : codigo)) {
        // The text is read back after the lookup, since a choice made from the list can differ
        // from what was in the edit.
        anterior = codigo->Text();
        descricaoAnterior = descricao->Text();
        if (codigo == EditOpnfCod)
            CarregarOperacao();
    } else {
        descricao->SetText(descricaoAnterior);
    }
}

// Supplies the query for a lookup. With tipo 1 it finds the description for the code in :0;
// otherwise it lists rows whose description matches :0 with LIKE. An unknown sender leaves sql
// untouched.
void TFormDevFornCar::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    // Edit and button are both accepted as sender. The code and list queries of a lookup carry the
    // same restrictions, so a typed code cannot select an operation the list hides; keep them in
    // step. The description is joined with the status, so "Venda" with status C reads "Venda - C",
    // and the list search matches that joined text. In SQL, <> 'I' also drops rows where the
    // column is null.
    if (sender == EditOpnfCod || sender == bbOpNF)
        sql = codigo ? QStringLiteral(
                           "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                           "varchar(254)) as Descrição from opnf where (opnfcod = :0) and "
                           "(opnfnat = 'S') and (opnftopnfcod in ('DF','AR','SR')) and opnfsit "
                           "<> 'I'")
                     : QStringLiteral(
                           "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                           "varchar(2)) as varchar(254)) as Descrição from opnf where (opnfnat = "
                           "'S')  and opnfsit <> 'I' and (opnftopnfcod in ('DF','AR','SR')) and "
                           "(Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                           "varchar(254)) like :0) order by Descrição");
    else if (sender == EditFornCod || sender == bbForn)
        sql = codigo ? QStringLiteral(
                           "select pardes from forn join par on forparcod= :0 and forparcod=parcod")
                     : QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf "
                                      "as CNPJ from forn join par on pardes like :0 and forparcod "
                                      "= parcod order by pardes");
    else if (sender == EdittdvnfCod || sender == bbTDVNF)
        sql = codigo ? QStringLiteral("select tdvnf_descricao from tdvnf where tdvnf_id =:0")
                     : QStringLiteral("select tdvnf_id as codigo,tdvnf_descricao as Descricao from "
                                      "tdvnf where tdvnf_descricao like :0 order by "
                                      "tdvnf_descricao");
    else if (sender == EditTranspCod || sender == bbTransp)
        sql = codigo ? QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                                      "fortforcod = 'TR' and forparcod=parcod and parsit<>'I'")
                     : QStringLiteral("select forparcod, pardes as Descrição,parcnpjcpf as CNPJ "
                                      "from forn join par on forparcod = parcod  and fortforcod = "
                                      "'TR' and pardes like :0 and parsit<>'I' order by pardes");
    else if (sender == EditVeiCod || sender == bbVei)
        SQLLookupTabela(tipo, sql, QStringLiteral("vei"), QStringLiteral("veides as Descricao"),
                        QStringLiteral("veicod"), QStringLiteral("veides"));
}

// Checks in screen order and stops at the first blank field, so the user gets one message at a
// time. Only the presence of text is tested, not whether the code exists.
bool TFormDevFornCar::ValidarCabecalho()
{
    for (const auto &[edit, texto] :
         {std::pair{EditOpnfCod, QStringLiteral("Informe a operação.")},
          std::pair{EditFornCod, QStringLiteral("Informe o Fornecedor.")},
          std::pair{EdittdvnfCod, QStringLiteral("Informe o Motivo da Devolução.")}}) {
        if (!edit->Text().trimmed().isEmpty())
            continue;
        MostraMensagem(texto, MENS_ADVERTENCIA);
        // The check is triggered from the import page while the edit sits on the return page, so
        // that page is shown before the edit receives focus.
        PageControl1->SetActivePage(TabDevolucao);
        edit->setFocus();
        return false;
    }
    return true;
}

// Lighter check for manual entry, where the dialog needs only the supplier code.
bool TFormDevFornCar::ValidarFornecedor()
{
    if (!EditFornCod->Text().trimmed().isEmpty())
        return true;
    MostraMensagem(QStringLiteral("Selecione o fornecedor."), MENS_ADVERTENCIA);
    PageControl1->SetActivePage(TabDevolucao);
    EditFornCod->setFocus();
    return false;
}

// Reads a map file for the supplier on screen. A file that cannot be opened raises an exception
// before the old report is cleared.
void TFormDevFornCar::ImportarMapaXML(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + arquivo);
    RichEditXML->Clear();
    const TMapaCarregamento m =
        TServicoDevolucaoFornecedor::ImportaMapa(f.readAll(), EditFornCod->Text().toInt());
    // Done before the critiques are looked at, so the loading number is shown even for a file
    // whose items are not accepted.
    if (m.TemCarregamento)
        EditCarCod->SetText(m.Carregamento);
    RichEditXML->Lines().Assign(m.Relatorio);
    // One critique is enough to reject all items of the file: the report stays visible and lista_
    // keeps its previous content.
    if (m.Criticas > 0)
        return;
    // The list is replaced, not merged, so products entered by hand before the import are dropped.
    // To combine both, import first and add by hand afterwards.
    lista_ = m.Itens;
    MostraMensagem(QStringLiteral("Nenhuma crítica encontrada. Arquivo importado com sucesso!\r\n"
                                  "Confirme as informações na tela e clique em gravar."),
                   MENS_INFORMACAO);
}

void TFormDevFornCar::bbCarregarXMLClick(QObject *)
{
    if (!ValidarCabecalho())
        return;
    TOpenDialog dialogo(this);
    dialogo.Filter = QStringLiteral("NFe|*.XML");
    dialogo.Title = QStringLiteral("Selecione o arquivo a importar");
    // Only EXmlError is handled here; the exception for a file that cannot be opened goes on to
    // the caller.
    if (dialogo.Execute()) {
        try {
            ImportarMapaXML(dialogo.FileName);
        } catch (const EXmlError &e) {
            // a refused file is not read: the list stays as it was
            RichEditXML->Clear();
            MostraMensagem(e.Message(), MENS_ADVERTENCIA);
            return;
        }
    }
    // Also reached when the dialog is cancelled or the file had critiques; the allocation is then
    // repeated with the list as it stands.
    PageControl1->SetActivePage(TabItens);
    DistribuirItens();
}

void TFormDevFornCar::bbInserirManualClick(QObject *)
{
    if (!ValidarFornecedor())
        return;
    TFormDevFornCarInserir dialogo(EditFornCod->Text().toInt(), this);
    if (dialogo.ShowModal() != mrOk)
        return;
    // The dialog is a local object, so its rows must be copied before this method returns.
    CopiarProdutosInseridos(*dialogo.QueryProd);
    PageControl1->SetActivePage(TabItens);
    DistribuirItens();
}

// Merges by product code, one list row per product. Quantities are replaced, not added: a product
// listed with 10 and entered with 3 ends up with 3. Products absent from the dialog stay as they
// were.
void TFormDevFornCar::CopiarProdutosInseridos(TDataSet &produtos)
{
    for (produtos.First(); !produtos.Eof(); produtos.Next()) {
        const int procod = produtos.FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        auto it = std::find_if(lista_.begin(), lista_.end(), [procod](const TItemCarregamento &i) {
            return i.Produto == procod;
        });
        if (it == lista_.end()) {
            lista_.emplace_back();
            // emplace_back may move the vector's storage and invalidate iterators, so the position
            // of the new row is taken afresh.
            it = lista_.end() - 1;
        }
        it->Produto = procod;
        it->Referencia = produtos.FieldByName(QStringLiteral("proref")).AsString();
        it->Descricao = produtos.FieldByName(QStringLiteral("prodes")).AsString();
        it->Qtde = produtos.FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        it->CodigoFornecedor = produtos.FieldByName(QStringLiteral("fpecodproforn")).AsString();
    }
}

// Allocates the whole list again and refills the grids from the result. Call it after each change
// to lista_, because saving uses staging_ and not the list.
void TFormDevFornCar::DistribuirItens()
{
    // Devolucao() puts the current header fields into the staging, so the service allocates with
    // the codes now on screen.
    staging_ = Devolucao();
    // Cleared before the run so that the loop at the end shows only warnings from this allocation.
    servico_.Avisos.clear();
    servico_.Distribui(staging_, lista_);
    // The list is shown after Distribui so that the grid reflects lista_ as the allocation left
    // it.
    QueryItensCar->Close();
    QueryItensCar->Open();
    for (const auto &i : lista_) {
        QueryItensCar->Append();
        QueryItensCar->FieldByName(QStringLiteral("nfiprocod")).SetAsInteger(i.Produto);
        QueryItensCar->FieldByName(QStringLiteral("proref")).SetAsString(i.Referencia);
        QueryItensCar->FieldByName(QStringLiteral("fpecodproforn")).SetAsString(i.CodigoFornecedor);
        QueryItensCar->FieldByName(QStringLiteral("prodes")).SetAsString(i.Descricao);
        QueryItensCar->FieldByName(QStringLiteral("nfiqtde")).SetAsFloat(i.Qtde);
        QueryItensCar->FieldByName(QStringLiteral("qtde_disponivel")).SetAsFloat(i.QtdeDisponivel);
        QueryItensCar->FieldByName(QStringLiteral("qtde_nf_ref")).SetAsInteger(i.QtdeNotas);
        QueryItensCar->FieldByName(QStringLiteral("qtde_sem_nota")).SetAsFloat(i.QtdeSemNota);
        QueryItensCar->Post();
    }
    QueryItensCar->First();
    // The filter of the previously selected invoice is removed before reloading, as the rows now
    // added belong to different invoices.
    QueryNFI->SetFiltered(false);
    QueryNFI->Close();
    QueryNFI->Open();
    for (const auto &i : staging_.Itens) {
        QueryNFI->Append();
        const auto poe = [this](const char *c, const Variant &v) {
            // Null or empty values are skipped, which leaves the column unset in the new row
            // instead of forcing a value into it.
            if (!VarIsNullOrEmpty(v))
                QueryNFI->FieldByName(QString::fromLatin1(c)).SetValue(v);
        };
        poe("seq", i.Seq);
        poe("nfiseq", i.NfiSeq);
        poe("nfdevolnfcod", i.Entrada);
        poe("nfinfcod", i.Entrada);
        poe("nfinfempparcod", i.Empresa);
        poe("nfinfparcod", i.Fornecedor);
        poe("nfinfnum", i.NumeroEntrada);
        poe("nfinfserie", i.SerieEntrada);
        poe("nfiprocod", i.Produto);
        poe("proref", i.Referencia);
        poe("fpecodproforn", i.CodigoFornecedor);
        poe("prodes", i.Descricao);
        poe("qtde_devol", i.QtdeDevol);
        // Runs after the fixed columns, so an entry of Campos with the same name as one of them
        // wins. Names without a column are passed over, where FieldByName would have to find one.
        for (const auto &[campo, valor] : i.Campos)
            if (QueryNFI->FindField(campo))
                poe(campo.toLatin1().constData(), valor);
        QueryNFI->Post();
    }
    // Comes after the item rows are posted, because it ends by filtering them to the first
    // invoice.
    MontarCabecalhos();
    for (const QString &aviso : servico_.Avisos)
        MostraMensagem(aviso, MENS_ADVERTENCIA);
}

void TFormDevFornCar::MontarCabecalhos()
{
    // Detached while rows are appended, otherwise scroll events could refilter QueryNFI with
    // half-loaded rows.
    QueryCab->AfterScroll = nullptr;
    QueryCab->Close();
    QueryCab->Open();
    QueryNFI->SetFiltered(false);
    for (const auto &c : staging_.Cabecalhos) {
        QueryCab->Append();
        QueryCab->FieldByName(QStringLiteral("nfcod")).SetAsInteger(c.Nfcod);
        QueryCab->FieldByName(QStringLiteral("nfnum")).SetAsInteger(c.Numero);
        QueryCab->FieldByName(QStringLiteral("nfserie")).SetAsString(c.Serie);
        QueryCab->FieldByName(QStringLiteral("nfparcod")).SetAsInteger(c.Parceiro);
        QueryCab->FieldByName(QStringLiteral("nfempparcod")).SetAsInteger(c.Empresa);
        QueryCab->Post();
    }
    QueryCab->AfterScroll = [this](TDataSet &) { FiltraItens(); };
    QueryCab->First();
    // Called directly as well, so the filter is right even when there are no invoices and First
    // has no row to move to.
    FiltraItens();
}

// Shows only the items of the selected invoice: with nfcod 123 the filter is "nfinfcod = 123".
// With no invoice row it uses 0. Only the view changes; staging_ keeps all items.
void TFormDevFornCar::FiltraItens()
{
    const int nfcod = QueryCab->RecordCount() > 0
                          ? QueryCab->FieldByName(QStringLiteral("nfcod")).AsInteger()
                          : 0;
    QueryNFI->SetFilter(QStringLiteral("nfinfcod = ") + QString::number(nfcod));
    QueryNFI->SetFiltered(true);
}

// Combines the staged items with the header as it is on screen at the moment of the call, so
// carrier, vehicle, freight or notes changed after the allocation still reach the save. Blank or
// non-numeric codes become 0 through toInt.
TDevolucaoFornecedor TFormDevFornCar::Devolucao() const
{
    TDevolucaoFornecedor d = staging_;
    d.Operacao = EditOpnfCod->Text().toInt();
    d.Fornecedor = EditFornCod->Text().toInt();
    d.Motivo = EdittdvnfCod->Text().toInt();
    d.Transportadora = EditTranspCod->Text().toInt();
    d.Veiculo = EditVeiCod->Text().toInt();
    // "55 - NFe" gives "55" and "01 - Formulário" gives "01".
    d.Modelo = cbModelo->Text().left(2);
    static const char *const fretes[] = {"0", "1", "2", "9"};
    // The fourth entry, "Sem Frete", has index 3 and gives "9", not "3". The clamp keeps the index
    // inside the table: no selection, index -1, gives "0".
    d.TipoFrete = QString::fromLatin1(fretes[std::clamp(cbTipoFrete->ItemIndex(), 0, 3)]);
    d.Observacao = memoObs->Text();
    d.Titulo = TituloDevFornCar;
    return d;
}

void TFormDevFornCar::tbNovoClick(QObject *)
{
    // LimparTela does not touch the service, so its sequence counter is reset here for each new
    // return; DistribuirItens does not reset it.
    servico_.ProximoSeq = 1;
    HabilitarEdicao(true);
    LimparTela();
    EditOpnfCod->setFocus();
}

void TFormDevFornCar::tbGravarClick(QObject *)
{
    // Tests the staging rather than the grid table, since the staging is what gets saved and is
    // not subject to a filter.
    if (staging_.Itens.empty()) {
        MostraMensagem(QStringLiteral("Informe os itens da nota fiscal importando o arquivo XML."),
                       MENS_ADVERTENCIA);
        return;
    }
    try {
        // Takes a fresh Devolucao() instead of staging_, whose header dates from the last
        // allocation.
        servico_.Grava(Devolucao());
    } catch (const EAbort &) {
        // An abort is passed on without a message; its handler must stay ahead of the general one,
        // which would otherwise catch it and show it as an error.
        throw;
    } catch (const Exception &e) {
        // nothing written: the staging stays for another attempt
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Reached only after a successful save. Locking the form disables tbGravar, so the same
    // staging is not saved again, while the data stays on screen until tbNovo clears it.
    HabilitarEdicao(false);
    MostraMensagem(QStringLiteral("Nota Cadastrada com sucesso."), MENS_INFORMACAO);
}
