/*
 * Enters, saves, finds and prints returns of goods to a supplier, based on an incoming invoice. A
 * new return goes from supplier to operation to the source invoice, whose items and lots are
 * loaded into carga_ and mirrored in memory tables for the grids. Quantities typed in a grid are
 * checked before posting and copied back into carga_, from which the total and the saved note are
 * built. After saving, or after a search, MostraNota reloads the stored return for viewing.
 * inserindo_ marks an entry in progress and carregando_ marks filling by code, which switches the
 * tables' guards and recalculations off.
 */
#include "receiving/imports/FormNFDev.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacoesTela.h"
#include "invoicing/returns/FormLNF.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QPointer<TFormNFDev> FormNFDev;

namespace {

// The same text appears in the title panel and is passed to GravaDevolucaoNotaEntrada when saving,
// so a change here reaches both.
const QString TituloNFDev = QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR [v26.05.08.1]");

TEdit *NovoCodigo(QWidget *pai, const char *nome)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(80);
    return e;
}

// Creates a memory table together with the data source that feeds its grid. The table is returned
// and the source comes back through fonte; dono owns both. The table has no fields yet and is
// still closed: MontaDados adds the fields and then opens it.
TMemTable *Tabela(QObject *dono, const char *nome, TDataSource *&fonte, const char *nomeFonte)
{
    auto *t = new TMemTable(dono);
    t->setObjectName(QString::fromLatin1(nome));
    fonte = new TDataSource(dono);
    fonte->setObjectName(QString::fromLatin1(nomeFonte));
    fonte->SetDataSet(t);
    return t;
}

double F(TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

} // namespace

// The order matters: MontaDados creates the data sources that the grids of MontaTela are bound to,
// and MontaTela creates the edits and buttons that the lookups below take as arguments.
TFormNFDev::TFormNFDev(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormNFDev"));
    SetCaption(QStringLiteral("Devolução de Notas Fiscais p/ Fornecedor"));
    SetKeyPreview(true);
    MontaDados();
    MontaTela();
    permiteTitulo_ = PermiteTituloDevolucao();
    // One SQL supplier serves the four lookups; RetornaSQLLookup tells them apart by the control
    // that asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    lkForn_ = TCriadorLookup::Create(nfparcod, {EditFornDes}, bbForn, sql);
    lkOpnf_ = TCriadorLookup::Create(nfopnfcod, {EditOpNFDes}, bbOpNF, sql);
    lkTdvnf_ = TCriadorLookup::Create(nfmotivdevolnfcod, {EditTDVNFDes, EditTDVNFPenalidade},
                                      bbTDVNF, sql);
    lkTC_ = TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    // Supplier and operation share one handler for leaving the edit and clicking the button. The
    // tuple holds pointers to the remembered texts, so the copies captured by the lambda still
    // update the form's own members.
    for (const auto &[codigo, descricao, botao, lookup, anterior, desAnterior] :
         {std::tuple{nfparcod, EditFornDes, bbForn, lkForn_, &fornAnterior_, &fornDesAnterior_},
          std::tuple{nfopnfcod, EditOpNFDes, bbOpNF, lkOpnf_, &opAnterior_, &opDesAnterior_}}) {
        const auto tratar = [=, this](QObject *s) {
            CodigoCabecalho(s, codigo, descricao, lookup, *anterior, *desAnterior);
        };
        codigo->OnExit = tratar;
        botao->OnClick = tratar;
    }
    // Leaving the field runs the lookup just when the text differs from the last accepted reason,
    // which avoids a query on every pass through it. The button below has no such test, so the
    // list can be opened again for the same code.
    nfmotivdevolnfcod->OnExit = [this](QObject *s) {
        if (inserindo_ && nfmotivdevolnfcod->Text() != tdvAnterior_ && lkTdvnf_->Executar(s))
            tdvAnterior_ = nfmotivdevolnfcod->Text();
    };
    bbTDVNF->OnClick = [this](QObject *s) {
        if (lkTdvnf_->Executar(s))
            tdvAnterior_ = nfmotivdevolnfcod->Text();
    };
    tbNovo->OnClick = [this](QObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](QObject *s) { tbImprimirClick(s); };
    tbBuscar->OnClick = [this](QObject *s) { tbBuscarClick(s); };
    bbLnf->OnClick = [this](QObject *s) { bbLnfClick(s); };
    // The field is read-only, so its number comes from picking an invoice. A space opens that
    // picker, and clearing the key stops the space from going further.
    nfdevolnum->OnKeyPress = [this](QObject *s, QChar &key) {
        if (key == QLatin1Char(' ')) {
            key = QChar();
            if (inserindo_)
                bbLnfClick(s);
        }
    };
    EditParc->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    Edit17->OnKeyPress = [this](QObject *, QChar &key) {
        FiltraTeclaDecimal(key, Edit17->Text(), false, false);
    };
    // Enter in the due date finishes the instalment line. The key is zeroed so that it does
    // nothing else, and FormKeyDown leaves Enter alone while this field has focus.
    MkVenc->OnKeyDown = [this](QObject *, int &key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            IncluiParcela();
        }
    };
}

TFormNFDev::~TFormNFDev() = default;

// Defines the three memory tables behind the grids. In the item and lot tables, idx holds the
// row's position in carga_.Itens or carga_.Lotes, which is how an edited row finds its record
// again.
void TFormNFDev::MontaDados()
{
    QueryNFI = Tabela(this, "QueryNFI", DsNFI, "DsNFI");
    for (const char *c : {"idx", "nfiprocod", "nfiuvecod", "nficfopcod"})
        QueryNFI->AddField(QString::fromLatin1(c), ftInteger);
    for (const char *c : {"proref", "fpecodproforn", "prodes", "nfiuvedes", "nficstcod"})
        QueryNFI->AddField(QString::fromLatin1(c), ftString, 254);
    for (const char *c : {"nfivl", "estqtdedisp", "nfiqtde", "qtde_disp_devol", "qtde_devol",
                          "qtdepend_disp_devol", "qtdepend_devol", "preco_devol", "vltotalitem"})
        QueryNFI->AddField(QString::fromLatin1(c), ftFloat);
    // Rows come from loading alone: outside it, EAbort stops an insertion started from the grid.
    // This keeps the rows matched to carga_ by idx.
    QueryNFI->BeforeInsert = [this](TDataSet &) {
        if (!carregando_)
            throw EAbort();
    };
    // Deletion gets the same guard. The code itself empties these tables by closing and reopening
    // them rather than by deleting rows.
    QueryNFI->BeforeDelete = QueryNFI->BeforeInsert;
    QueryNFI->BeforePost = [this](TDataSet &) { QueryNFIBeforePost(); };
    // While loading, the total is not recalculated for each row; the loading methods set it once
    // at the end.
    QueryNFI->AfterPost = [this](TDataSet &) {
        if (!carregando_)
            AtualizaTotalDevolucao();
    };
    // Moving to another item narrows the lot grid to that item's lots.
    QueryNFI->AfterScroll = [this](TDataSet &) { FiltraLotes(); };

    QueryNFILote = Tabela(this, "QueryNFILote", DsNFILotes, "DsNFILotes");
    for (const char *c : {"idx", "nfiloteprocod", "nfiloteuvecod", "nfilotelotecod"})
        QueryNFILote->AddField(QString::fromLatin1(c), ftInteger);
    QueryNFILote->AddField(QStringLiteral("lotedes"), ftString, 200);
    for (const char *c : {"nfiloteqtde", "qtde_disp_devol", "qtde_devol", "qtdepend_devol"})
        QueryNFILote->AddField(QString::fromLatin1(c), ftFloat);
    QueryNFILote->BeforeInsert = QueryNFI->BeforeInsert;
    QueryNFILote->BeforeDelete = QueryNFI->BeforeInsert;
    QueryNFILote->BeforePost = [this](TDataSet &) { QueryNFILoteBeforePost(); };

    // No insertion guard here, because IncluiParcela appends instalments during normal entry.
    // cprpgcod is the number used to find a row, while cprpgparc keeps the text the user typed.
    QueryCPRPg = Tabela(this, "QueryCPRPg", DsCPRPg, "DsCPRPg");
    for (const char *c : {"cprpgcod", "cprpgtccod"})
        QueryCPRPg->AddField(QString::fromLatin1(c), ftInteger);
    QueryCPRPg->AddField(QStringLiteral("tcdes"), ftString, 40);
    QueryCPRPg->AddField(QStringLiteral("cprpgparc"), ftString, 10);
    QueryCPRPg->AddField(QStringLiteral("cprpgv"), ftFloat);
    QueryCPRPg->AddField(QStringLiteral("cprpgdvenc"), ftDate);
    // Opened at the end, once each table has its complete set of fields.
    for (TDataSet *t : {static_cast<TDataSet *>(QueryNFI), static_cast<TDataSet *>(QueryNFILote),
                        static_cast<TDataSet *>(QueryCPRPg)})
        t->Open();
}

void TFormNFDev::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    ToolBar1 = CriaBarraBotoes(this);
    // The button's hint is its caption without the '&' that marks the shortcut letter, so "&Novo"
    // gives the hint "Novo".
    const auto botao = [this](const char *nome, const char *texto, int imagem) {
        return AdicionaBotao(ToolBar1, QString::fromLatin1(nome), QString::fromUtf8(texto),
                             QString::fromUtf8(texto).remove(QLatin1Char('&')), imagem);
    };
    tbNovo = botao("tbNovo", "&Novo", 0);
    tbGravar = botao("tbGravar", "&Gravar", 2);
    tbImprimir = botao("tbImprimir", "&Imprimir Mapa", 5);
    tbBuscar = botao("tbBuscar", "&Buscar", 6);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(53); };
    tbSair = saida.Sair;
    PanelTitulo = CriaPainelTitulo(this, TituloNFDev);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabDevolucao = PageControl1->AddPage(QStringLiteral("Devolução"));
    TabDevolucao->SetName(QStringLiteral("TabDevolucao"));
    TabItens = PageControl1->AddPage(QStringLiteral("Itens da Devolução"));
    TabItens->SetName(QStringLiteral("TabItens"));
    v->addWidget(PageControl1, 1);
    // the third panel of the foot bar shows the return's total
    StatusBar1->Panels()[2].SetWidth(160);

    QWidget *p = TabDevolucao;
    nfparcod = NovoCodigo(p, "nfparcod");
    bbForn = NovoBotaoLista(p, "bbForn", QStringLiteral("Listagem de Fornecedores"));
    EditFornDes = NovaDescricao(p, "EditFornDes");
    nfopnfcod = NovoCodigo(p, "nfopnfcod");
    bbOpNF = NovoBotaoLista(p, "bbOpNF", QStringLiteral("Listagem de Operações da Nota Fiscal"));
    EditOpNFDes = NovaDescricao(p, "EditOpNFDes");
    nfdevolnum = NovoCodigo(p, "nfdevolnum");
    bbLnf = NovoBotaoLista(p, "bbLnf", QStringLiteral("Notas Fiscais de Entrada"));
    nfdevolserie = NovoCodigo(p, "nfdevolserie");
    nfnum = NovoCodigo(p, "nfnum");
    nfdtsai = NovoCodigo(p, "nfdtsai");
    nfvl = NovoCodigo(p, "nfvl");
    // These four stay read-only even during entry: HabilitaEdicao does not touch them. The source
    // invoice's number and series come from bbLnfClick, and the generated number and value from
    // MostraNota.
    for (TEdit *e : {nfdevolnum, nfdevolserie, nfnum, nfvl})
        e->SetReadOnly(true);
    nfmotivdevolnfcod = NovoCodigo(p, "nfmotivdevolnfcod");
    bbTDVNF = NovoBotaoLista(p, "bbTDVNF", QStringLiteral("Motivos de Devolução"));
    EditTDVNFDes = NovaDescricao(p, "EditTDVNFDes");
    EditTDVNFPenalidade = NovaDescricao(p, "EditTDVNFPenalidade");
    RGTipoFrete = new TRadioGroup(p);
    RGTipoFrete->setObjectName(QStringLiteral("RGTipoFrete"));
    RGTipoFrete->SetCaption(QStringLiteral("Tipo de Frete"));
    // The order counts: Nota and MostraNota treat index 1 as freight type "F" and anything else as
    // "C".
    RGTipoFrete->Items().Assign({QStringLiteral("CIF"), QStringLiteral("FOB")});
    Mnfobs = new TMemo(p);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    GroupParcelas = new TGroupBox(QStringLiteral("Condições de Pagamento"), p);
    GroupParcelas->setObjectName(QStringLiteral("GroupParcelas"));
    EditParc = NovoCodigo(GroupParcelas, "EditParc");
    EditTCCod = NovoCodigo(GroupParcelas, "EditTCCod");
    bbTC = NovoBotaoLista(GroupParcelas, "bbTC", QStringLiteral("Tipos de Cobrança"));
    EditTCDes = NovaDescricao(GroupParcelas, "EditTCDes");
    Edit17 = NovoCodigo(GroupParcelas, "Edit17");
    MkVenc = new TMaskEdit(GroupParcelas);
    MkVenc->SetName(QStringLiteral("MkVenc"));
    // The 1 in the mask's second part keeps the slashes in Text, so the value arrives at
    // CompletaData shaped like a date.
    MkVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    DBGridParcelas = GradeColunas(GroupParcelas, "DBGridParcelas", DsCPRPg,
                                  {{"cprpgcod", "Parcela", 60},
                                   {"cprpgtccod", "Cobrança", 70},
                                   {"tcdes", "Descrição", 200},
                                   {"cprpgv", "Valor", 90},
                                   {"cprpgdvenc", "Vencimento", 90}});
    // Instalments are changed through the edits above the grid, where IncluiParcela validates
    // them, never in the grid itself.
    DBGridParcelas->SetReadOnly(true);
    auto *gp = new QVBoxLayout(GroupParcelas);
    gp->addLayout(
        LinhaControles({new QLabel(QStringLiteral("Parcela"), GroupParcelas), EditParc,
                        new QLabel(QStringLiteral("Cobrança"), GroupParcelas), EditTCCod, bbTC,
                        EditTCDes, new QLabel(QStringLiteral("Valor"), GroupParcelas), Edit17,
                        new QLabel(QStringLiteral("Vencimento"), GroupParcelas), MkVenc}));
    gp->addWidget(DBGridParcelas, 1);

    auto *g = new QGridLayout(p);
    int linha = 0;
    // Each table entry becomes one line: its label in column 0 and its controls side by side in
    // column 1. linha advances in the second call, so both parts land in the same row.
    for (const auto &[rotulo, controles] :
         std::initializer_list<std::pair<const char *, QList<QWidget *>>>{
             {"Fornecedor", {nfparcod, bbForn, EditFornDes}},
             {"Operação", {nfopnfcod, bbOpNF, EditOpNFDes}},
             {"Nota Devolvida",
              {nfdevolnum, bbLnf, new QLabel(QStringLiteral("Série"), p), nfdevolserie,
               new QLabel(QStringLiteral("Nota Gerada"), p), nfnum,
               new QLabel(QStringLiteral("Data Saída"), p), nfdtsai,
               new QLabel(QStringLiteral("Valor"), p), nfvl}},
             {"Motivo da Devolução",
              {nfmotivdevolnfcod, bbTDVNF, EditTDVNFDes, EditTDVNFPenalidade}}}) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), p), linha, 0);
        g->addLayout(LinhaControles(controles), linha++, 1);
    }
    g->addWidget(RGTipoFrete, linha++, 1);
    g->addWidget(new QLabel(QStringLiteral("Observação"), p), linha, 0);
    g->addWidget(Mnfobs, linha++, 1);
    g->addWidget(GroupParcelas, linha++, 0, 1, 2);

    auto *pi = new QVBoxLayout(TabItens);
    DBGridNFEntr = GradeColunas(TabItens, "DBGridNFEntr", DsNFI,
                                {{"nfiprocod", "Código", 60},
                                 {"proref", "Referência", 80},
                                 {"fpecodproforn", "Cód.Forn.", 70},
                                 {"prodes", "Produto", 220},
                                 {"nfiuvedes", "Embalagem", 80},
                                 {"nfivl", "Valor", 80},
                                 {"nficstcod", "CST", 40},
                                 {"nficfopcod", "CFOP", 50},
                                 {"estqtdedisp", "Est. Disponível", 90},
                                 {"nfiqtde", "Qt.Entr", 70},
                                 {"qtde_disp_devol", "Qt.Disp.Devolv", 90},
                                 {"qtde_devol", "Qt.Devolv", 70},
                                 {"qtdepend_disp_devol", "Qtde. Pend. Disp. Devol.", 110},
                                 {"qtdepend_devol", "Qtde. Pend. Devol.", 100},
                                 {"preco_devol", "Valor Dev.", 80},
                                 {"vltotalitem", "Valor Total Dev.", 100}});
    // Just the returned quantity and the pending returned quantity can be typed. The other columns
    // are loaded or calculated, and a typed value there would never reach carga_. HabilitaEdicao
    // also locks the whole grid outside an entry.
    for (int c = 0; c < DBGridNFEntr->Columns().Count(); ++c) {
        const QString campo = DBGridNFEntr->Columns()[c]->FieldName();
        DBGridNFEntr->Columns()[c]->SetReadOnly(campo != QLatin1String("qtde_devol") &&
                                                campo != QLatin1String("qtdepend_devol"));
    }
    DBGridNFEntr->OnTitleClick = [this](TColumn *coluna) {
        LocalizaPorColuna(coluna->FieldName());
    };
    // Enter posts the row from any column
    DBGridNFEntr->OnKeyDown = [this](QObject *, int &key, TShiftState) {
        // Enter is consumed only if the row is being edited. Post can end in EAbort when
        // QueryNFIBeforePost refuses the quantity, hence the SafeCall around it inside this event
        // handler.
        if (key == VK_RETURN && (QueryNFI->State() == dsEdit)) {
            key = 0;
            SafeCall(this, [this] { QueryNFI->Post(); });
        }
    };
    pi->addWidget(DBGridNFEntr, 2);
    GroupLotes = new TGroupBox(QStringLiteral("Lotes"), TabItens);
    GroupLotes->setObjectName(QStringLiteral("GroupLotes"));
    DBGridNFILotesEntr = GradeColunas(GroupLotes, "DBGridNFILotesEntr", DsNFILotes,
                                      {{"nfilotelotecod", "Lote", 60},
                                       {"lotedes", "Descrição", 200},
                                       {"nfiloteqtde", "Qt. Entr", 80},
                                       {"qtde_disp_devol", "Qt. Disp. Devol.", 100},
                                       {"qtde_devol", "Qt. Devolv", 80},
                                       {"qtdepend_devol", "Qt. Pend. Devolv.", 100}});
    for (int c = 0; c < DBGridNFILotesEntr->Columns().Count(); ++c) {
        const QString campo = DBGridNFILotesEntr->Columns()[c]->FieldName();
        DBGridNFILotesEntr->Columns()[c]->SetReadOnly(campo != QLatin1String("qtde_devol") &&
                                                      campo != QLatin1String("qtdepend_devol"));
    }
    (new QVBoxLayout(GroupLotes))->addWidget(DBGridNFILotesEntr);
    // Hidden until FiltraLotes finds lots for the current item.
    GroupLotes->setVisible(false);
    pi->addWidget(GroupLotes, 1);
    PageControl1->SetActivePage(TabDevolucao);
}

// The screen opens in viewing state: fields are locked and saving is disabled until a new return
// is started.
void TFormNFDev::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    HabilitaEdicao(false);
}

// Escape closes the form when nothing is being entered; during an entry it asks first, and on yes
// it locks the fields and clears the return. The key is zeroed in either case so that it is not
// processed again.
void TFormNFDev::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!inserindo_) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            HabilitaEdicao(false);
            Limpa();
        }
        return;
    }
    // Enter moves on, except in the due date (it adds the instalment) and in the grids
    if (key == VK_RETURN && (focusWidget() == MkVenc || qobject_cast<TDBGrid *>(focusWidget())))
        return;
    TFormBase::FormKeyDown(sender, key, shift);
}

// Switches between entry and viewing, and is also called with the unchanged state to re-evaluate
// the controls after the operation changes. Printing needs a stored return, so it is enabled only
// while not editing and with nfcod_ above 0.
void TFormNFDev::HabilitaEdicao(bool editar)
{
    inserindo_ = editar;
    for (QWidget *w : std::initializer_list<QWidget *>{tbGravar, bbForn, bbOpNF, bbLnf, bbTDVNF})
        w->setEnabled(editar);
    tbNovo->SetEnabled(!editar);
    tbImprimir->SetEnabled(!editar && nfcod_ > 0);
    tbBuscar->SetEnabled(!editar);
    for (TEdit *e : {nfparcod, nfopnfcod, nfmotivdevolnfcod, nfdtsai})
        e->SetReadOnly(!editar);
    Mnfobs->SetReadOnly(!editar);
    RGTipoFrete->setEnabled(editar);
    // Instalments can be entered only if the current operation generates an account, so OpnfAtual
    // must be loaded before this is evaluated.
    const bool parcelas = editar && OpnfAtual.GeraConta;
    for (QWidget *w : std::initializer_list<QWidget *>{EditParc, EditTCCod, Edit17, MkVenc, bbTC})
        w->setEnabled(parcelas);
    EditTCDes->setEnabled(false);
    DBGridNFEntr->SetReadOnly(!editar);
    DBGridNFILotesEntr->SetReadOnly(!editar);
}

// Returns the form to an empty state, both before a new return and after an abandoned one. It
// changes contents, not which controls are enabled; that is left to HabilitaEdicao.
void TFormNFDev::Limpa()
{
    for (TEdit *e : {nfparcod, EditFornDes, nfopnfcod, EditOpNFDes, nfdevolnum, nfdevolserie, nfnum,
                     nfdtsai, nfvl, nfmotivdevolnfcod, EditTDVNFDes, EditTDVNFPenalidade, EditParc,
                     EditTCCod, EditTCDes, Edit17})
        e->SetText(QString());
    MkVenc->SetText(QString());
    Mnfobs->Clear();
    RGTipoFrete->SetItemIndex(0);
    // Must come before the total is refreshed at the end, because that total is summed from
    // carga_.
    DescartaCarga();
    QueryCPRPg->Close();
    QueryCPRPg->Open();
    // The remembered codes have to go as well. If supplier 15 stayed remembered, typing 15 in the
    // next return would count as unchanged and its description would not be looked up.
    fornAnterior_ = fornDesAnterior_ = opAnterior_ = opDesAnterior_ = tdvAnterior_ =
        tdvDesAnterior_ = QString();
    entrada_ = 0;
    nfcod_ = 0;
    AtualizaTotalDevolucao();
}

// Drops the loaded items and lots from carga_ and from both grids. The filter is switched off as
// well, since it still names the product and packaging of the last item shown.
void TFormNFDev::DescartaCarga()
{
    carga_ = TCargaDevolucao();
    for (TDataSet *t : {static_cast<TDataSet *>(QueryNFILote), static_cast<TDataSet *>(QueryNFI)}) {
        t->SetFiltered(false);
        t->Close();
        t->Open();
    }
    GroupLotes->setVisible(false);
}

void TFormNFDev::tbNovoClick(QObject *)
{
    // the company may have changed the setting since the screen opened
    permiteTitulo_ = PermiteTituloDevolucao();
    // Clearing comes first so that nfcod_ is already 0 and no earlier source invoice is carried
    // into the new entry.
    Limpa();
    HabilitaEdicao(true);
    // The server's clock is read once, when the entry starts. Nota uses this moment as the
    // emission, and its time of day also completes the exit date.
    emissao_ = DataHoraServidor();
    nfdtsai->SetText(emissao_.toString(QStringLiteral("dd/MM/yyyy")));
    PageControl1->SetActivePage(TabDevolucao);
    nfparcod->setFocus();
}

// Common handling of the supplier and operation codes, from leaving the edit or from clicking its
// button. A sender other than the edit means the button. The previous code and description are
// kept so that a refused change can be undone; they are replaced only when the lookup succeeds, so
// a code that was not accepted is tried again on the next exit.
void TFormNFDev::CodigoCabecalho(QObject *sender, TEdit *codigo, TEdit *descricao,
                                 TCriadorLookup *lookup, QString &anterior,
                                 QString &descricaoAnterior)
{
    if (!inserindo_)
        return;
    const bool botao = sender != codigo;
    // Simply passing through the field does nothing. The button skips this test, because the user
    // asked for the list.
    if (!botao && codigo->Text().trimmed() == anterior.trimmed())
        return;
    // The operation is refused until a supplier has been entered, and the edit goes back to its
    // previous text.
    if (codigo == nfopnfcod && nfparcod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o fornecedor da nota fiscal."), MENS_ADVERTENCIA);
        codigo->SetText(anterior);
        return;
    }
    // The loaded items belong to the supplier's invoice and were fetched for the chosen operation,
    // so neither may change while rows exist. Code and description are both put back.
    if (QueryNFI->RecordCount() > 0) {
        MostraMensagem(codigo == nfparcod
                           ? QStringLiteral("O fornecedor não pode ser alterado quando se tem "
                                            "item lançado!")
                           : QStringLiteral("A operação da nota não pode ser alterada quando se "
                                            "tem item lançado!"),
                       MENS_INFORMACAO);
        codigo->SetText(anterior);
        descricao->SetText(descricaoAnterior);
        return;
    }
    if (lookup->Executar(botao ? sender : codigo)) {
        anterior = codigo->Text();
        descricaoAnterior = descricao->Text();
        if (codigo == nfopnfcod)
            AtualizaOperacao();
    } else {
        descricao->SetText(descricaoAnterior);
    }
}

// Loads the rules of the chosen operation into the shared OpnfAtual, then applies them to the
// form. A text that is not a number is passed as 0.
void TFormNFDev::AtualizaOperacao()
{
    CarregaOpnfAtual(nfopnfcod->Text().toInt());
    if (OpnfAtual.Status == QLatin1String("C"))
        OpnfAtual.ConsistePedido = false;
    // Called with the current state to enable or disable the instalment controls according to the
    // new operation's GeraConta, so it must follow the load above.
    HabilitaEdicao(inserindo_);
    // Instalments typed under the previous operation are discarded.
    QueryCPRPg->Close();
    QueryCPRPg->Open();
}

// Gives the SQL for a code edit or its list button. Kind 1 takes the code in :0 and returns the
// descriptions in the order of the target edits, which is why the return reason selects two
// columns. Any other kind returns the list, filtered by description. An unknown sender leaves sql
// unchanged. The coalesce on opnfsit keeps operations whose status is null, which a plain
// comparison with 'I' would drop.
void TFormNFDev::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == nfopnfcod || sender == bbOpNF)
        sql = codigo ? QStringLiteral("select Cast(opnfdes||' - '||coalesce(opnfsta, '') as "
                                      "varchar(254)) as Descrição from opnf where opnfcod = :0 "
                                      "and opnfnat = 'S' and opnftopnfcod = 'DF' and "
                                      "coalesce(opnfsit, '') <> 'I'")
                     : QStringLiteral("select opnfcod as Código, opnfdes as Descrição from opnf "
                                      "where opnfnat = 'S' and coalesce(opnfsit, '') <> 'I' and "
                                      "opnftopnfcod in ('DF','AR','SR') and opnfdes like :0 order "
                                      "by opnfdes");
    else if (sender == nfparcod || sender == bbForn)
        sql = codigo ? QStringLiteral("select pardes from forn      join par on forparcod= :0      "
                                      "and forparcod = parcod")
                     : QStringLiteral("select forparcod as Código, pardes as Descrição, "
                                      "parcnpjcpf as CNPJ from forn join par on forparcod = "
                                      "parcod where pardes like :0 order by pardes");
    else if (sender == nfmotivdevolnfcod || sender == bbTDVNF)
        sql = codigo ? QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                                      "tdvnf_id = :0")
                     : QStringLiteral("select tdvnf_id as Código, tdvnf_descricao as Descrição, "
                                      "tdvnf_penalidade as Penalidade from tdvnf where "
                                      "tdvnf_descricao like :0 order by tdvnf_descricao");
    else if (sender == EditTCCod || sender == bbTC)
        sql = codigo ? QStringLiteral("select tcdes from tc where tccod = :0")
                     : QStringLiteral("select tccod as Código, tcdes as Descrição from tc where "
                                      "tcdes like :0 order by tcdes");
}

// Picks the incoming invoice being returned. Operation and supplier must be filled in first: the
// supplier restricts the list and the operation is needed to load the items.
void TFormNFDev::bbLnfClick(QObject *)
{
    if (!inserindo_)
        return;
    if (nfopnfcod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione a operação de nota fiscal."), MENS_ADVERTENCIA);
        return;
    }
    if (nfparcod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o Fornecedor da nota fiscal."), MENS_INFORMACAO);
        nfparcod->setFocus();
        return;
    }
    {
        // The inner block destroys the dialog, and with it the query the values are read from,
        // before the items are loaded.
        TFormLNF dialogo(this);
        dialogo.Modo = QLatin1Char('F');
        // Narrows the dialog to the chosen supplier and leaves out invoices with status 'NA'. The
        // name in the text must match the one in ParametrosExtras.
        dialogo.SQLFiltroExtra = QStringLiteral(" and nfparcod = :fornecedor and nfsta <> 'NA' ");
        dialogo.ParametrosExtras = {{QStringLiteral("fornecedor"), nfparcod->Text().toInt()}};
        if (dialogo.ShowModal() == mrOk) {
            TQuery *nota = dialogo.QueryNF;
            entrada_ = nota->FieldByName(QStringLiteral("nfcod")).AsInteger();
            nfdevolnum->SetText(nota->FieldByName(QStringLiteral("nfnum")).AsString());
            nfdevolserie->SetText(nota->FieldByName(QStringLiteral("nfserie")).AsString());
            // Choosing an invoice replaces the whole observation with a reference to its number,
            // series and emission date, including anything typed there before.
            Mnfobs->Clear();
            Mnfobs->Lines().Add(QStringLiteral("Nota de Devolução referente à Nota: ") +
                                nfdevolnum->Text() + QStringLiteral("  ") +
                                QStringLiteral("Serie:") + nfdevolserie->Text() +
                                QStringLiteral("  ") + QStringLiteral("De: ") +
                                nota->FieldByName(QStringLiteral("nfdtemi"))
                                    .AsDateTime()
                                    .toString(QStringLiteral("dd/MM/yyyy")));
        }
    }
    // Both calls run whatever the dialog returned. If no invoice has been picked yet, entrada_ is
    // 0 and CarregaItensDevolucao returns at once.
    AtualizaTotalDevolucao();
    CarregaItensDevolucao();
}

// Loads the source invoice's items and lots into carga_ and copies them into the grids' tables,
// with the returned quantities at zero.
void TFormNFDev::CarregaItensDevolucao()
{
    if (entrada_ < 1)
        return;
    try {
        // The leading :: calls the free function of the same name; without it the name would
        // resolve to this method, which takes no arguments.
        carga_ = ::CarregaItensDevolucao(entrada_, nfopnfcod->Text().toInt());
    } catch (const EAbort &) {
        // EAbort is a silent cancellation, so it passes on without a message. It has to be caught
        // before the general Exception handler, which would otherwise display it.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        // nothing of this invoice stays
        DescartaCarga();
        entrada_ = 0;
        nfdevolnum->SetText(QString());
        nfdevolserie->SetText(QString());
        AtualizaTotalDevolucao();
        return;
    }
    // From here the guards let rows be appended, and the checks, totals and lot filter stay quiet
    // while the tables are filled.
    carregando_ = true;
    QueryNFI->DisableControls();
    QueryNFI->Close();
    QueryNFI->Open();
    for (std::size_t k = 0; k < carga_.Itens.size(); ++k) {
        const auto &i = carga_.Itens[k];
        QueryNFI->Append();
        // Stores the position in carga_.Itens, so the item order there must not change while these
        // rows exist. The lot rows below follow the same rule with carga_.Lotes.
        QueryNFI->FieldByName(QStringLiteral("idx")).SetAsInteger(int(k));
        QueryNFI->FieldByName(QStringLiteral("nfiprocod")).SetAsInteger(i.Produto);
        QueryNFI->FieldByName(QStringLiteral("proref")).SetAsString(i.Referencia);
        QueryNFI->FieldByName(QStringLiteral("fpecodproforn")).SetAsString(i.CodigoFornecedor);
        QueryNFI->FieldByName(QStringLiteral("prodes")).SetAsString(i.Descricao);
        for (const char *c : {"nfiuvecod", "nfiuvedes", "nfivl", "nficstcod", "nficfopcod",
                              "estqtdedisp", "nfiqtde", "qtde_disp_devol", "qtdepend_disp_devol"})
            QueryNFI->FieldByName(QString::fromLatin1(c)).SetValue(i.Campo(QString::fromLatin1(c)));
        // Nothing is returned until the user types a quantity; price and total are calculated when
        // the row is posted.
        for (const char *c : {"qtde_devol", "qtdepend_devol", "preco_devol", "vltotalitem"})
            QueryNFI->FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
        QueryNFI->Post();
    }
    QueryNFILote->Close();
    QueryNFILote->Open();
    for (std::size_t k = 0; k < carga_.Lotes.size(); ++k) {
        const auto &l = carga_.Lotes[k];
        QueryNFILote->Append();
        QueryNFILote->FieldByName(QStringLiteral("idx")).SetAsInteger(int(k));
        QueryNFILote->FieldByName(QStringLiteral("nfiloteprocod")).SetAsInteger(l.Produto);
        QueryNFILote->FieldByName(QStringLiteral("nfiloteuvecod")).SetAsInteger(l.Embalagem);
        QueryNFILote->FieldByName(QStringLiteral("nfilotelotecod")).SetAsInteger(l.Lote);
        QueryNFILote->FieldByName(QStringLiteral("lotedes")).SetAsString(l.LoteDes);
        QueryNFILote->FieldByName(QStringLiteral("nfiloteqtde")).SetAsFloat(l.QtdeEntrada);
        QueryNFILote->FieldByName(QStringLiteral("qtde_disp_devol")).SetAsFloat(l.QtdeDisponivel);
        QueryNFILote->FieldByName(QStringLiteral("qtde_devol")).SetAsFloat(0);
        QueryNFILote->FieldByName(QStringLiteral("qtdepend_devol")).SetAsFloat(0);
        QueryNFILote->Post();
    }
    // Must be cleared before FiltraLotes is called, which does nothing while loading is marked.
    carregando_ = false;
    QueryNFI->EnableControls();
    QueryNFI->First();
    FiltraLotes();
    AtualizaTotalDevolucao();
}

// Shows just the lots of the current item, matched by product and packaging. For product 120 in
// packaging 3 the filter reads "NFILOTEPROCOD =120 AND NFILOTEUVECOD =3". With no item, both
// values are 0 and the filter is left as it was. The group is visible only if a filter is active
// and leaves rows, so items without lots do not show an empty grid.
void TFormNFDev::FiltraLotes()
{
    if (carregando_)
        return;
    const int produto = QueryNFI->RecordCount() > 0
                            ? QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()
                            : 0;
    const int embalagem = QueryNFI->RecordCount() > 0
                              ? QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsInteger()
                              : 0;
    if (produto > 0 && embalagem > 0) {
        QueryNFILote->SetFilter(QStringLiteral("NFILOTEPROCOD =") + QString::number(produto) +
                                QStringLiteral(" AND NFILOTEUVECOD =") +
                                QString::number(embalagem));
        QueryNFILote->SetFiltered(true);
    }
    GroupLotes->setVisible(QueryNFILote->Filtered() && QueryNFILote->RecordCount() > 0);
}

// Checks a typed item row and carries it into carga_. It runs before the post, so a refusal keeps
// the row in edit and the calculated values are stored in the same post. MostraNota fills rows
// while carga_ is empty, but sets carregando_ to skip this method, and the grid is read-only for
// those rows afterwards.
void TFormNFDev::QueryNFIBeforePost()
{
    if (carregando_)
        return;
    auto &i =
        carga_.Itens.at(std::size_t(QueryNFI->FieldByName(QStringLiteral("idx")).AsInteger()));
    // The rule is tried on a copy, so a refused quantity never enters carga_ and does not affect
    // the total or the note to be saved.
    TItemDevolucaoFornecedor tentativa = i;
    tentativa.QtdeDevol = F(*QueryNFI, "qtde_devol");
    tentativa.QtdePend = F(*QueryNFI, "qtdepend_devol");
    const QString regra = RegraItemDevolucao(tentativa, OpnfAtual.Status);
    if (!regra.isEmpty()) {
        // refused: the typed quantity stays in the row for correction
        MostraMensagem(regra, MENS_ADVERTENCIA);
        throw EAbort();
    }
    i.QtdeDevol = tentativa.QtdeDevol;
    i.QtdePend = tentativa.QtdePend;
    // Calculated after the quantities were copied, because both functions read them from the item.
    QueryNFI->FieldByName(QStringLiteral("preco_devol")).SetAsFloat(PrecoDevolucao(i));
    QueryNFI->FieldByName(QStringLiteral("vltotalitem")).SetAsFloat(ValorTotalDevolucao(i));
}

// The same check for a lot row: a copy is tested and replaces the record in carga_.Lotes only if
// no rule objects. The lot's quantities do not alter those of its item here.
void TFormNFDev::QueryNFILoteBeforePost()
{
    if (carregando_)
        return;
    auto &l =
        carga_.Lotes.at(std::size_t(QueryNFILote->FieldByName(QStringLiteral("idx")).AsInteger()));
    TLoteDevolucaoFornecedor tentativa = l;
    tentativa.QtdeDevol = F(*QueryNFILote, "qtde_devol");
    tentativa.QtdePend = F(*QueryNFILote, "qtdepend_devol");
    const QString regra = RegraLoteDevolucao(tentativa);
    if (!regra.isEmpty()) {
        MostraMensagem(regra, MENS_INFORMACAO);
        throw EAbort();
    }
    l = tentativa;
}

// Sums the items in carga_ rather than the grid rows, so a quantity still being typed or already
// refused is not counted. Items worth 10.50 and 4.50 give a total of 15.00, and an empty carga_
// gives zero.
void TFormNFDev::AtualizaTotalDevolucao()
{
    double total = 0;
    for (const auto &i : carga_.Itens)
        total += ValorTotalDevolucao(i);
    StatusBar1->Panels()[2].SetText(QStringLiteral("Total: ") +
                                    FormatFloat(QStringLiteral("#,##0.00"), total));
}

// Asks for a text and moves to a row whose clicked column starts with it, ignoring case.
// Cancelling or giving a blank text leaves the current row alone.
void TFormNFDev::LocalizaPorColuna(const QString &campo)
{
    QString texto;
    if (!InputQuery(QStringLiteral("Localizar"), QStringLiteral("Valor:"), texto) ||
        texto.trimmed().isEmpty())
        return;
    QueryNFI->Locate(campo, texto.trimmed(), TLocateOptions(loCaseInsensitive | loPartialKey));
}

// Validates the instalment line and adds it to the table, or replaces an existing instalment.
// Returns true only after the row was posted; on the other paths the typed values stay for
// correction.
bool TFormNFDev::IncluiParcela()
{
    if (!inserindo_)
        return false;
    if (EditParc->Text().trimmed().isEmpty()) {
        EditParc->setFocus();
        return false;
    }
    if (EditTCCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Tipo de Cobrança."), MENS_ADVERTENCIA);
        EditTCCod->setFocus();
        return false;
    }
    // A blank value becomes 0 so that it can be converted, and is then refused by the test for a
    // value above zero.
    if (Edit17->Text().trimmed().isEmpty())
        Edit17->SetText(QStringLiteral("0"));
    const double valor = ExtraiValor(Edit17->Text());
    const QString textoData = CompletaData(MkVenc->Text());
    if (!ValidaData(textoData))
        return false;
    // A text that passed ValidaData must still parse as dd/MM/yyyy; otherwise the row would
    // receive an invalid date.
    const QDate vencimento = QDate::fromString(textoData, QStringLiteral("dd/MM/yyyy"));
    if (!vencimento.isValid()) {
        MkVenc->setFocus();
        return false;
    }
    // Compared with the server's date rather than the workstation's. A due date of today passes
    // without a question, and an earlier one needs the user's confirmation.
    if (vencimento < DataHoraServidor().date() &&
        MostraMensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja "
                                      "lançar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes) {
        MkVenc->setFocus();
        return false;
    }
    if (valor <= 0) {
        MostraMensagem(QStringLiteral("O valor deve ser maior que zero."), MENS_ADVERTENCIA);
        return false;
    }
    // GravaParcela
    if (!QueryCPRPg->Locate(QStringLiteral("cprpgcod"), EditParc->Text().toInt())) {
        QueryCPRPg->Append();
        QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(0);
    } else {
        QueryCPRPg->Edit();
    }
    QueryCPRPg->FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(EditTCCod->Text().toInt());
    // The description is read again from the typed code, so the row does not depend on what
    // EditTCDes shows.
    QueryCPRPg->FieldByName(QStringLiteral("tcdes"))
        .SetAsString(RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                     EditTCCod->Text().toInt())
                         .AsString());
    QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).SetAsFloat(valor);
    QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenc")).SetValue(Variant(vencimento));
    QueryCPRPg->FieldByName(QStringLiteral("cprpgparc")).SetAsString(EditParc->Text());
    QueryCPRPg->Post();
    // The line is emptied and focus goes back to its first field, so several instalments can be
    // typed in a row.
    for (TEdit *e : {EditParc, EditTCCod, EditTCDes, Edit17})
        e->SetText(QString());
    MkVenc->SetText(QString());
    OrdenaRenumeraDataSet(DsCPRPg, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
    EditParc->setFocus();
    return true;
}

// Gathers the screen, carga_ and the instalments into the record that is saved. It validates
// nothing; tbGravarClick does its checks beforehand. Every loaded item and lot is included, even
// those with a returned quantity of zero.
TNotaDevolucaoEntrada TFormNFDev::Nota() const
{
    TNotaDevolucaoEntrada n;
    n.Operacao = nfopnfcod->Text().toInt();
    n.Fornecedor = nfparcod->Text().toInt();
    n.Motivo = nfmotivdevolnfcod->Text().toInt();
    n.Entrada = entrada_;
    n.NumeroEntrada = nfdevolnum->Text().toInt();
    n.SerieEntrada = nfdevolserie->Text();
    n.Emissao = emissao_;
    const QDate saida =
        QDate::fromString(CompletaData(nfdtsai->Text()), QStringLiteral("dd/MM/yyyy"));
    // The typed exit date takes the emission's time of day: an emission at 08:30 and an exit date
    // of 12/05/2026 give 12/05/2026 08:30. If the date cannot be read, the whole emission moment
    // is used.
    n.Saida = saida.isValid() ? QDateTime(saida, emissao_.time()) : emissao_;
    n.TipoFrete = RGTipoFrete->ItemIndex() == 1 ? QStringLiteral("F") : QStringLiteral("C");
    n.Observacao = Mnfobs->Text();
    n.Itens = carga_.Itens;
    n.Lotes = carga_.Lotes;
    // Record numbers start at 1. The loop moves the table's current row and leaves it on the last
    // instalment.
    for (int r = 1; r <= QueryCPRPg->RecordCount(); ++r) {
        QueryCPRPg->SetRecNo(r);
        n.Parcelas.append(
            {QueryCPRPg->FieldByName(QStringLiteral("cprpgtccod")).AsInteger(),
             F(*QueryCPRPg, "cprpgv"),
             QueryCPRPg->FieldByName(QStringLiteral("cprpgdvenc")).AsDateTime().date()});
    }
    return n;
}

// Saves the return: posts pending rows, checks the required fields, stores the note and then shows
// it as stored. Each refusal leaves the entry open with its data.
void TFormNFDev::tbGravarClick(QObject *)
{
    if (!inserindo_)
        return;
    // a row being typed is posted first; a refused one stays for correction
    for (TDataSet *t : {static_cast<TDataSet *>(QueryNFI), static_cast<TDataSet *>(QueryNFILote)}) {
        // A grid row can still be in edit when the button is clicked, and its quantity reaches
        // carga_ only through the post. Without this step it would be left out of the saved note.
        if (t->State() != dsEdit)
            continue;
        try {
            t->Post();
        } catch (const EAbort &) {
            // The reason was already shown by the BeforePost check, so the save stops without a
            // second message.
            return;
        }
    }
    // Having no instalments is a question and not an error: the user may confirm and save without
    // them.
    if (permiteTitulo_ && QueryCPRPg->RecordCount() == 0 &&
        MostraMensagem(QStringLiteral("A operação selecionada permite gerar contas a receber, mas "
                                      "nenhuma parcela foi lançada. \r\nDeseja lançar mesmo assim "
                                      "?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    const struct
    {
        TEdit *Edit;
        QString Texto;
    } obrigatorios[] = {
        {nfopnfcod, QStringLiteral("Informe a operação da nota fiscal.")},
        {nfmotivdevolnfcod, QStringLiteral("Informe o Motivo da Devolução.")},
    };
    for (const auto &o : obrigatorios)
        if (o.Edit->Text().trimmed().isEmpty()) {
            MostraMensagem(o.Texto, MENS_ADVERTENCIA);
            // The header page is brought forward first, because the user may be on the items page,
            // where the empty field is not visible and could not take focus.
            PageControl1->SetActivePage(TabDevolucao);
            o.Edit->setFocus();
            return;
        }
    TNotaDevolucaoGravada g;
    try {
        // EAbort passes through as a cancellation, while other exceptions become a message and
        // inserindo_ stays set, so the user can correct the data and save again.
        g = GravaDevolucaoNotaEntrada(Nota(), TituloNFDev);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // nothing stored: the return stays as typed
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    HabilitaEdicao(false);
    // The note is read back from the database, which brings in values the entry did not have, such
    // as the generated number and the stored total.
    MostraNota(g.Nfcod);
}

// Shows a stored return, after saving or after a search, with the fields locked. Everything is
// read from the database; carga_ is left empty because nothing here is going to be saved.
void TFormNFDev::MostraNota(int nfcod)
{
    HabilitaEdicao(false);
    nfcod_ = nfcod;
    // The fields are read by position below, so the order of this select matters. Positions 0 to 9
    // are the invoice's own columns and 11 to 14 the descriptions from the subselects.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select n.nfparcod, n.nfopnfcod, n.nfdevolnum, n.nfdevolserie, n.nfnum, n.nfdtsai, "
            "n.nfvl, n.nfmotivdevolnfcod, n.nfobs, n.nftipofrete, n.nfdevolnfcod, (select pardes "
            "from par where parcod = n.nfparcod), (select opnfdes from opnf where opnfcod = "
            "n.nfopnfcod), (select tdvnf_descricao from tdvnf where tdvnf_id = "
            "n.nfmotivdevolnfcod), (select tdvnf_penalidade from tdvnf where tdvnf_id = "
            "n.nfmotivdevolnfcod) from nf n where n.nfcod = :0"),
        nfcod);
    // If the code finds no invoice, the method stops before touching the fields and grids.
    if (q->Eof())
        return;
    nfparcod->SetText(q->Fields(0).AsString());
    nfopnfcod->SetText(q->Fields(1).AsString());
    nfdevolnum->SetText(q->Fields(2).AsString());
    nfdevolserie->SetText(q->Fields(3).AsString());
    nfnum->SetText(q->Fields(4).AsString());
    nfdtsai->SetText(q->Fields(5).AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    nfvl->SetText(FormatFloat(QStringLiteral("#,##0.00"), q->Fields(6).AsFloat()));
    nfmotivdevolnfcod->SetText(q->Fields(7).AsString());
    Mnfobs->SetText(q->Fields(8).AsString());
    RGTipoFrete->SetItemIndex(q->Fields(9).AsString() == QLatin1String("F") ? 1 : 0);
    EditFornDes->SetText(q->Fields(11).AsString());
    EditOpNFDes->SetText(q->Fields(12).AsString());
    EditTDVNFDes->SetText(q->Fields(13).AsString());
    EditTDVNFPenalidade->SetText(q->Fields(14).AsString());
    // the stored items and lots, read-only
    carga_ = TCargaDevolucao();
    // Lets the rows below be appended and keeps the checks from looking up records in the carga_
    // that was just emptied.
    carregando_ = true;
    QueryNFI->Close();
    QueryNFI->Open();
    // The left join keeps items for which this supplier has no product code of its own; that
    // column is then empty.
    auto itens = AbreConsultaSQL(
        QStringLiteral("select i.nfiprocod, p.proref, f.fpecodproforn, p.prodes, i.nfiuvecod, "
                       "i.nfiuvedes, i.nfivl, i.nficstcod, i.nficfopcod, i.nfiqtde, "
                       "i.nfiqtdedevolpend from nfi i join nf n on n.nfcod = i.nfinfcod join pro "
                       "p on p.procod = i.nfiprocod left join fpe f on f.fpeprocod = i.nfiprocod "
                       "and f.fpeforparcod = n.nfparcod and f.fpeempparcod = n.nfempparcod where "
                       "i.nfinfcod = :0 order by i.nfiseq"),
        nfcod);
    for (int k = 0; !itens->Eof(); itens->Next(), ++k) {
        QueryNFI->Append();
        QueryNFI->FieldByName(QStringLiteral("idx")).SetAsInteger(k);
        for (const char *c : {"nfiprocod", "proref", "fpecodproforn", "prodes", "nfiuvecod",
                              "nfiuvedes", "nfivl", "nficstcod", "nficfopcod"})
            QueryNFI->FieldByName(QString::fromLatin1(c))
                .SetValue(itens->FieldByName(QString::fromLatin1(c)).Value());
        // In a stored return the item's quantity is the returned quantity, so nfiqtde goes into
        // qtde_devol. The columns for received and available quantities are not filled when
        // viewing.
        QueryNFI->FieldByName(QStringLiteral("qtde_devol"))
            .SetAsFloat(itens->FieldByName(QStringLiteral("nfiqtde")).AsFloat());
        QueryNFI->FieldByName(QStringLiteral("qtdepend_devol"))
            .SetAsFloat(itens->FieldByName(QStringLiteral("nfiqtdedevolpend")).AsFloat());
        QueryNFI->FieldByName(QStringLiteral("preco_devol"))
            .SetAsFloat(itens->FieldByName(QStringLiteral("nfivl")).AsFloat());
        QueryNFI->Post();
    }
    // The filter of the item viewed before is removed first; FiltraLotes sets a new one at the
    // end.
    QueryNFILote->SetFiltered(false);
    QueryNFILote->Close();
    QueryNFILote->Open();
    auto lotes = AbreConsultaSQL(
        QStringLiteral("select l.nfiloteprocod, l.nfiloteuvecod, l.nfilotelotecod, lo.lotedes, "
                       "l.nfiloteqtde, l.nfiloteqtdedevolpend from nfilote l join lote lo on "
                       "lo.lotecod = l.nfilotelotecod where l.nfilotenfcod = :0 order by "
                       "l.nfilotelotecod"),
        nfcod);
    for (int k = 0; !lotes->Eof(); lotes->Next(), ++k) {
        QueryNFILote->Append();
        QueryNFILote->FieldByName(QStringLiteral("idx")).SetAsInteger(k);
        for (const char *c : {"nfiloteprocod", "nfiloteuvecod", "nfilotelotecod", "lotedes"})
            QueryNFILote->FieldByName(QString::fromLatin1(c))
                .SetValue(lotes->FieldByName(QString::fromLatin1(c)).Value());
        // As with the items, the stored lot quantity is the amount returned.
        QueryNFILote->FieldByName(QStringLiteral("qtde_devol"))
            .SetAsFloat(lotes->FieldByName(QStringLiteral("nfiloteqtde")).AsFloat());
        QueryNFILote->FieldByName(QStringLiteral("qtdepend_devol"))
            .SetAsFloat(lotes->FieldByName(QStringLiteral("nfiloteqtdedevolpend")).AsFloat());
        QueryNFILote->Post();
    }
    // the title's instalments
    QueryCPRPg->Close();
    QueryCPRPg->Open();
    // Reads the instalments of the account linked to this invoice in the session's company,
    // leaving out those with status 'D' or 'X'. The left join keeps an instalment whose charge
    // type is not found.
    auto parcelas = AbreConsultaSQL(
        QStringLiteral("select p.cprpgcod, p.cprpgtccod, t.tcdes, p.cprpgparc, p.cprpgv, "
                       "p.cprpgdvenc from cpr c join cprpg p on p.cprpgcprcod = c.cprcod and "
                       "p.cprpgcprempparcod = c.cprempparcod left join tc t on t.tccod = "
                       "p.cprpgtccod where c.cprnfcod = :0 and c.cprempparcod = :1 and c.cprtipo "
                       "in ('CRO', 'CPF') and p.cprpgsta not in ('D', 'X') order by p.cprpgcod"),
        VarArrayOf({nfcod, Sessao.CodigoEmpresa}));
    for (; !parcelas->Eof(); parcelas->Next()) {
        QueryCPRPg->Append();
        // Columns are copied by name, so each column of the select needs a field of the same name
        // in QueryCPRPg, as defined in MontaDados.
        for (int c = 0; c < parcelas->FieldCount(); ++c)
            QueryCPRPg->FieldByName(parcelas->Fields(c).FieldName())
                .SetValue(parcelas->Fields(c).Value());
        QueryCPRPg->Post();
    }
    // Cleared before FiltraLotes, which would otherwise return without showing the first item's
    // lots.
    carregando_ = false;
    QueryNFI->First();
    FiltraLotes();
    // The total comes from the stored invoice value. AtualizaTotalDevolucao would show zero here,
    // because it sums the empty carga_.
    StatusBar1->Panels()[2].SetText(
        QStringLiteral("Total: ") +
        FormatFloat(QStringLiteral("#,##0.00"), q->Fields(6).AsFloat()));
    // Needed explicitly: HabilitaEdicao ran before nfcod_ received the new code, so it may have
    // left printing disabled.
    tbImprimir->SetEnabled(true);
}

void TFormNFDev::tbBuscarClick(QObject *)
{
    // the chosen row's code reopens this query, whose row is then shown
    TQuery escolhida(&dbvux());
    escolhida.SQL().SetText(QStringLiteral("select nfcod from nf where nfcod = :0"));
    // Declared after the query it points to, so it is destroyed first and never refers to a query
    // that is already gone.
    TDataSource fonte(this);
    fonte.SetDataSet(&escolhida);
    // Searches the company's returns by invoice number, limited to outgoing operations of type
    // 'DF' or 'AR'. The method ends here if the search is given up or if the chosen code brings no
    // row.
    if (!PesquisaRegistro(
            QStringLiteral("select nf.nfcod as Código, nf.nfnum as Número, nf.nfserie as Série, "
                           "nf.nfparcod as Fornecedor, par.pardes as Nome from nf join par on "
                           "par.parcod = nf.nfparcod join opnf on opnf.opnfcod = nf.nfopnfcod and "
                           "opnf.opnftopnfcod in ('DF','AR') and opnf.opnfnat = 'S' where "
                           "nf.nfempparcod = ") +
                SQLEmpresaSessao() +
                QStringLiteral(" and cast(nf.nfnum as varchar) like :0 order by nf.nfnum"),
            &fonte, nullptr, true) ||
        escolhida.Eof())
        return;
    MostraNota(escolhida.FieldByName(QStringLiteral("nfcod")).AsInteger());
}

// Opens the return map of the invoice on screen as a preview. nfcod_ is 0 when no stored return is
// shown, and then nothing happens. The code is passed to the report as text.
void TFormNFDev::tbImprimirClick(QObject *)
{
    if (nfcod_ < 1)
        return;
    TRelatorioVisualizador relatorio(QStringLiteral("ov_mapa_devolforn"));
    relatorio.AdicionarParametro(QStringLiteral("P_NFCOD"), QString::number(nfcod_));
    relatorio.Gerar(frVisualizar);
}
