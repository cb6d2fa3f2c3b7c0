/*
 * Shows one issued invoice with its items, takes the batch text typed for each item and prints the
 * batch control sheet from the same data. Opening QueryNF fires QueryNFAfterScroll, which opens
 * QueryNFI with the header's key, so the items follow the invoice. The header's state is the
 * switch for the screen: Alterar puts QueryNF in edit, DsNFStateChange then lets the item grid
 * take typing, and Gravar writes both queries in one transaction. Printing hands both queries to a
 * project named in RegistrarProjetosCtrlLote, so that registration has to come before the first
 * print.
 */
#include "receiving/imports/FrmCtrlLote.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "receiving/DadosEntrada.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

// A QPointer, so it turns null by itself when the form it points to is destroyed; test it before
// use.
QPointer<TFrmCtrlLote> FrmCtrlLote;

// These names are keys: RegistrarProjetosCtrlLote ties each one to a drawing function and
// tbImprimirClick asks for the project by the same constant.
const QString ProjetoCtrlLote = QStringLiteral("CtrlLote.RAV");
const QString ProjetoCtrlLote2 = QStringLiteral("CtrlLote2.RAV");

// Named (not anonymous): the folder is built as one unit.
namespace controle_lote {

// The columns are looked up by name in the calculated fields, the bound editors, the item query's
// parameters and the printed sheet. Dropping one here breaks those places at run time, not when
// compiling.
const QString SQLNota = QStringLiteral(
    "select nfempparcod,nfparcod,nfnum,nfserie,nfdemi,nfdsai,nfopnfcod,nftf,nfpesob,nfpesol,nfvol,"
    "nfpvcarcod,nfrcaparcod,nftranspcod from nf where nfnum = :0 and nfserie = :1 and nfparcod "
    "= :2 and nfempparcod = :3");

// The product's description is its segment's, a blank and the packaging's.
const QString SQLItens = QStringLiteral(
    "select nfinfnum,nfinfserie,nfinfparcod,nfinfempparcod,nfipprocod,nfipuvessegcod,nfipuveun,"
    "nfipuvemult,nfiqtde,nfi_lote,cast(coalesce(segdes,'')||' '||coalesce(ssegdes,'') as "
    "varchar(254)) as prodes,proref from nfi join pro on procod = nfipprocod left join seg on "
    "segcod = prosegcod left join sseg on ssegcod = nfipuvessegcod where nfinfnum = :0 and "
    "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 order by nfiseq");

// Only issued invoices (operations of nature exit); the number is matched as text.
const QString SQLPesquisa = QStringLiteral(
    "select nfnum,nfserie,nfparcod,nfempparcod,pardes,nfdlan,nfvc from nf join par on "
    "cast(nfnum as varchar(254)) like :0 and "
    "nfempparcod=current_setting('orvalek.empresa')::integer and parcod=nfparcod join opnf on "
    "opnfcod=nfopnfcod and opnfnat='S' order by nfnum");

// The sheet: the company's lines and "Data", the invoice, then one row per item. The project of
// up to 12 items gives each row room for the batches written by hand; the other lists them.
void DesenhaCtrlLote(TReportCanvas &canvas, const TParametrosRave &p, double alturaLinha)
{
    // Both datasets arrive under the names tbImprimirClick gives them. If the header is absent,
    // campo yields empty texts and the sheet keeps its fixed labels.
    TDataSet *nf = p.DataSet(QStringLiteral("RvQNF"));
    // Holds its own copy of the dataset pointer, and PageHeader below copies the lambda in turn.
    // DisplayText gives the value as the field formats it for display, which matters for the two
    // dates.
    const auto campo = [nf](const char *nome) {
        return nf ? nf->FieldByName(QString::fromLatin1(nome)).DisplayText().trimmed() : QString();
    };
    canvas.SetFont(QStringLiteral("Arial"), 8);
    TBandReport relatorio(canvas);
    relatorio.Top = 1;
    relatorio.Bottom = 28.7;
    relatorio.RowHeight = alturaLinha;
    // Each entry is caption, left edge and width. The last column runs from 14 to 14 + 6 = 20, the
    // same right edge that the date and the page number are aligned to, so a wider column means
    // shifting its neighbours.
    relatorio.Columns = {{QStringLiteral("Produto"), 1, 1.5, TTextAlign::Right},
                         {QStringLiteral("Ref."), 2.7, 2},
                         {QStringLiteral("Descrição"), 4.9, 6},
                         {QStringLiteral("Un."), 11, 1},
                         {QStringLiteral("Qtde"), 12.1, 1.6, TTextAlign::Right},
                         {QStringLiteral("Lote"), 14, 6}};
    // The fields pair with the columns above by position, six with six. A column added, removed or
    // moved there needs the same change here, or values print under the wrong caption.
    relatorio.NextRow = LinhasDataSetRave(p.DataSet(QStringLiteral("RvQNFI")),
                                          {QStringLiteral("nfipprocod"), QStringLiteral("proref"),
                                           QStringLiteral("prodes"), QStringLiteral("nfipuveun"),
                                           QStringLiteral("nfiqtde"), QStringLiteral("nfi_lote")});
    // Captures p by reference, which holds because Execute runs before this function returns. The
    // header moves y down by 0.45 + 3 × 0.4 + 0.2 + 0.6 + 0.4 + 0.6 = 3.45, so a line added here
    // takes that much height from the rows of the page.
    relatorio.PageHeader = [&p, campo](TReportCanvas &c, double &y) {
        c.SetFont(QStringLiteral("Arial"), 10, true);
        c.PrintLeft(1, y, p.Parametro(QStringLiteral("Morvane1")));
        c.SetFont(QStringLiteral("Arial"), 8);
        c.PrintRight(20, y, p.Parametro(QStringLiteral("Data")));
        y += 0.45;
        for (const char *linha : {"Morvane2", "Morvane3", "Morvane4"}) {
            c.PrintLeft(1, y, p.Parametro(QString::fromLatin1(linha)));
            y += 0.4;
        }
        y += 0.2;
        c.SetFont(QStringLiteral("Arial"), 11, true);
        c.PrintCenter(10.5, y, QStringLiteral("CONTROLE DE LOTE"));
        y += 0.6;
        // The font set last stays in force, so the title's bold 11 has to be undone before the
        // invoice lines are printed.
        c.SetFont(QStringLiteral("Arial"), 8);
        c.PrintLeft(1, y,
                    QStringLiteral("Nota: ") + campo("nfnum") + QStringLiteral("   Série: ") +
                        campo("nfserie") + QStringLiteral("   Emissão: ") + campo("nfdemi") +
                        QStringLiteral("   Saída: ") + campo("nfdsai"));
        y += 0.4;
        c.PrintLeft(1, y,
                    QStringLiteral("Cliente: ") + campo("nfparcod") + QStringLiteral(" - ") +
                        campo("Cliente"));
        y += 0.6;
    };
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
    // Runs last, because the columns, row source, header and footer set above are what it draws
    // with.
    relatorio.Execute();
}

} // namespace controle_lote

using namespace controle_lote;

void RegistrarProjetosCtrlLote()
{
    // Both projects share one drawing function and differ in row height alone: 1.2 for the sheet
    // with writing room, 0.5 for the compact one.
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCtrlLote,
        [](TReportCanvas &c, const TParametrosRave &p) { DesenhaCtrlLote(c, p, 1.2); });
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCtrlLote2,
        [](TReportCanvas &c, const TParametrosRave &p) { DesenhaCtrlLote(c, p, 0.5); });
}

QString ProjetoCtrlLotePorItens(int itens)
{
    // The limit is inclusive: 12 items still get the tall rows (12 × 1.2 = 14.4 of height), while
    // 13 switch to the compact project. A count of 0 also gives the tall one.
    return itens > 12 ? ProjetoCtrlLote2 : ProjetoCtrlLote;
}

// The order matters: MontaDados creates the data sources that MontaTela binds its editors and grid
// to, and the handlers come last, when the controls they touch exist.
TFrmCtrlLote::TFrmCtrlLote(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FrmCtrlLote"));
    SetCaption(QStringLiteral("Controle de Lote"));
    // A top-level window of its own, with its own taskbar button.
    setWindowFlag(Qt::Window, true);
    // Lets the form see keys before the focused control does; FormKeyDown and FormKeyPress depend
    // on it.
    SetKeyPreview(true);
    resize(900, 600);
    MontaDados();
    MontaTela();
    LePrivilegiosTela(QStringLiteral("frmctrllote"), podeIncluir_, podeAlterar_, podeExcluir_);
    OnShow = [this](QObject *s) { FormShow(s); };
    OnKeyPress = [this](QObject *s, QChar &key) { FormKeyPress(s, key); };
    OnKeyDown = [this](QObject *s, int &key, TShiftState shift) { FormKeyDown(s, key, shift); };
    OnClose = [this](QObject *s, TCloseAction &action) { FormClose(s, action); };
    OnPaint = [this](QObject *s) { FormPaint(s); };
    // Ties the buttons and the grid to the header's state. DsNFStateChange uses the toolbar and
    // QueryNFI, so it is connected once both have been built.
    DsNF->OnStateChange = {this, [this](QObject *) { DsNFStateChange(); }};
}

TFrmCtrlLote::~TFrmCtrlLote()
{
    // Clears the global only if it still points here, so destroying one instance does not drop the
    // reference to another.
    if (FrmCtrlLote == this)
        FrmCtrlLote = nullptr;
}

// Reads from the row QueryNF stands on, so the value changes with each search or reopening; don't
// keep the reference across those.
TField &TFrmCtrlLote::CampoNF(const char *nome) const
{
    return QueryNF->FieldByName(QString::fromLatin1(nome));
}

void TFrmCtrlLote::MontaDados()
{
    // The update object below takes the written columns first and the key columns second. The key
    // has the same four columns that SQLNota filters by.
    QueryNF = entrada::NovaQuery(this, QStringLiteral("QueryNF"), SQLNota);
    // The four columns are read-only on screen: they go back as they were read.
    UsNF = entrada::NovaAtualizacao(this, QueryNF, QStringLiteral("UsNF"), QStringLiteral("nf"),
                                    {QStringLiteral("nfdsai"), QStringLiteral("nfpesob"),
                                     QStringLiteral("nfpesol"), QStringLiteral("nfvol")},
                                    {QStringLiteral("nfempparcod"), QStringLiteral("nfparcod"),
                                     QStringLiteral("nfnum"), QStringLiteral("nfserie")});
    DsNF = CriaFonteCadastro(this, QStringLiteral("DsNF"), QueryNF);
    // Runs one query for each description, so a recalculation of the header costs four. That stays
    // small because SQLNota reads a single invoice by its key.
    const auto nome = [](const char *sql, TDataSet &d, const char *coluna) {
        return RetornaValorSQL(QString::fromLatin1(sql),
                               d.FieldByName(QString::fromLatin1(coluna)).AsInteger())
            .AsString();
    };
    // The names must match those given to the description editors in MontaTela, and Cliente is
    // also read by the printed sheet.
    for (const char *c : {"Cliente", "Transportadora", "Vendedor", "Operacao"})
        QueryNF->AddCalcField(QString::fromLatin1(c), ftString, 100);
    // The lambda nome is captured by value because this handler outlives MontaDados. Client,
    // carrier and seller are all rows of par, hence one statement with three different code
    // columns; the operation has its own table.
    QueryNF->OnCalcFields = [nome](TDataSet &d) {
        const char *parceiro = "select pardes from par where parcod=:0";
        d.FieldByName(QStringLiteral("Cliente")).SetAsString(nome(parceiro, d, "nfparcod"));
        d.FieldByName(QStringLiteral("Transportadora"))
            .SetAsString(nome(parceiro, d, "nftranspcod"));
        d.FieldByName(QStringLiteral("Vendedor")).SetAsString(nome(parceiro, d, "nfrcaparcod"));
        d.FieldByName(QStringLiteral("Operacao"))
            .SetAsString(nome("select opnfdes from opnf where opnfcod=:0", d, "nfopnfcod"));
    };
    // Keeps the items in step with the header: whichever way another invoice comes on screen, its
    // items are opened from its key.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };

    QueryNFI = entrada::NovaQuery(this, QStringLiteral("QueryNFI"), SQLItens);
    // Of the item only nfi_lote is written. SQLItens must go on selecting the six key columns,
    // even those the grid does not show, because the update finds its row by their values.
    UsNFI =
        entrada::NovaAtualizacao(this, QueryNFI, QStringLiteral("UsNFI"), QStringLiteral("nfi"),
                                 {QStringLiteral("nfi_lote")},
                                 {QStringLiteral("nfinfnum"), QStringLiteral("nfinfserie"),
                                  QStringLiteral("nfinfparcod"), QStringLiteral("nfinfempparcod"),
                                  QStringLiteral("nfipprocod"), QStringLiteral("nfipuvessegcod")});
    DsNFI = CriaFonteCadastro(this, QStringLiteral("DsNFI"), QueryNFI);
    // The items of an invoice are fixed here: rows are neither added nor removed.
    QueryNFI->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryNFI->BeforeDelete = [](TDataSet &) { throw EAbort(); };
}

// Stacks toolbar, title, header fields and item grid from top to bottom. Needs DsNF and DsNFI from
// MontaDados.
void TFrmCtrlLote::MontaTela()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbAlterar = AdicionaBotao(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"),
                              QStringLiteral("Altera registro"), 5);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava as alterações"), 1);
    ToolBar1->AddSeparator();
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Busca registro"), 4);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    ToolBar1->AddSeparator();
    tbAjuda = AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"),
                            QStringLiteral("Conteúdo de Ajudas"), 2);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Sair"), 3);
    raiz->addWidget(ToolBar1);
    PanelTitulo = new TPanel(this);
    PanelTitulo->setObjectName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("CONTROLE DE LOTE"));
    raiz->addWidget(PanelTitulo);

    auto *cabecalho = new QWidget(this);
    auto *g = new QGridLayout(cabecalho);
    // Captions contain accents and are therefore decoded as UTF-8; the column and object names
    // elsewhere are plain ASCII, for which fromLatin1 is enough.
    const auto rotulo = [cabecalho](const char *texto) {
        auto *l = new TLabel(cabecalho);
        l->SetCaption(QString::fromUtf8(texto));
        return l;
    };
    // Every header editor is read-only, so putting QueryNF in edit opens no header field to
    // typing. It serves to unlock the batch column.
    const auto editor = [this, cabecalho](const char *nome, const char *coluna, int largura) {
        TDBEdit *e = NovoDBEdit(cabecalho, nome, DsNF, coluna, 0, largura, false);
        e->SetReadOnly(true);
        return e;
    };
    DBEditCliente = editor("DBEditCliente", "nfparcod", 70);
    DBEditCliDes = editor("DBEditCliDes", "Cliente", 0);
    DBEditNum = editor("DBEditNum", "nfnum", 80);
    DBEditSerie = editor("DBEditSerie", "nfserie", 40);
    DBEditDtEmis = editor("DBEditDtEmis", "nfdemi", 90);
    DBEditDtSaida = editor("DBEditDtSaida", "nfdsai", 90);
    DBEditOp = editor("DBEditOp", "nfopnfcod", 70);
    DBEditOpDes = editor("DBEditOpDes", "Operacao", 0);
    DBEditPesoB = editor("DBEditPesoB", "nfpesob", 90);
    DBEditPesoL = editor("DBEditPesoL", "nfpesol", 90);
    DBEditVol = editor("DBEditVol", "nfvol", 70);
    DBEditCar = editor("DBEditCar", "nfpvcarcod", 70);
    DBEditTransp = editor("DBEditTransp", "nftranspcod", 70);
    DBEditTranspDes = editor("DBEditTranspDes", "Transportadora", 0);
    DBEditVend = editor("DBEditVend", "nfrcaparcod", 70);
    DBEditVendDes = editor("DBEditVendDes", "Vendedor", 0);
    // Captions and stored values pair by position: C shows as CIF and F as FOB.
    DBRadioGroupTf = NovoDBRadio(cabecalho, "DBRadioGroupTf", QStringLiteral("Frete"), DsNF, "nftf",
                                 {QStringLiteral("CIF"), QStringLiteral("FOB")},
                                 {QStringLiteral("C"), QStringLiteral("F")}, 2);
    DBRadioGroupTf->SetReadOnly(true);
    // Row, column, caption (placed just before), control and columns spanned.
    const struct
    {
        int linha, coluna;
        const char *rotulo;
        QWidget *controle;
        int colunas;
    } posicoes[] = {{0, 1, "Cliente", DBEditCliente, 1},
                    {0, 2, nullptr, DBEditCliDes, 3},
                    {0, 6, "Número", DBEditNum, 1},
                    {0, 8, "Série", DBEditSerie, 1},
                    {1, 1, "Dt. Emis.", DBEditDtEmis, 1},
                    {1, 3, "Dt. Saída", DBEditDtSaida, 1},
                    {1, 5, "Op.", DBEditOp, 1},
                    {1, 6, nullptr, DBEditOpDes, 3},
                    {2, 1, "Peso Bruto", DBEditPesoB, 1},
                    {2, 3, "Peso Liq.", DBEditPesoL, 1},
                    {2, 5, "Volume", DBEditVol, 1},
                    {2, 7, "Carregamento", DBEditCar, 1},
                    {3, 1, "Transportadora", DBEditTransp, 1},
                    {3, 2, nullptr, DBEditTranspDes, 3},
                    {4, 1, "Vendedor", DBEditVend, 1},
                    {4, 2, nullptr, DBEditVendDes, 3}};
    // A caption takes the cell to the left of its control, so a captioned control needs a column
    // of at least 1. For example, "Op." goes to column 4, its code to column 5, and the
    // description, which has no caption, fills columns 6 to 8.
    for (const auto &pos : posicoes) {
        if (pos.rotulo)
            g->addWidget(rotulo(pos.rotulo), pos.linha, pos.coluna - 1);
        g->addWidget(pos.controle, pos.linha, pos.coluna, 1, pos.colunas);
    }
    // Covers rows 3 and 4, columns 5 to 8, the space to the right of the carrier and seller
    // descriptions, which end at column 4.
    g->addWidget(DBRadioGroupTf, 3, 5, 2, 4);
    raiz->addWidget(cabecalho);

    // nfi_lote has to stay the last column: the loop below locks indexes 0 to 4 of the six and
    // leaves index 5 open to typing.
    DBGridNFIDev = GradeColunas(this, "DBGridNFIDev", DsNFI,
                                {{"nfipprocod", "Código", 60},
                                 {"proref", "Referência", 90},
                                 {"prodes", "Descrição", 260},
                                 {"nfipuveun", "Unid.", 50},
                                 {"nfiqtde", "Qtde.", 70},
                                 {"nfi_lote", "Lote", 260}});
    // Only the batch text takes typing.
    for (int i = 0; i < DBGridNFIDev->Columns().Count() - 1; ++i)
        DBGridNFIDev->Columns()[i]->SetReadOnly(true);
    // The stretch of 1 gives the grid the height left over when the window grows.
    raiz->addWidget(DBGridNFIDev, 1);

    tbAlterar->OnClick = {this, &TFrmCtrlLote::tbAlterarClick};
    tbGravar->OnClick = {this, &TFrmCtrlLote::tbGravarClick};
    tbBuscar->OnClick = {this, &TFrmCtrlLote::tbBuscarClick};
    tbImprimir->OnClick = {this, &TFrmCtrlLote::tbImprimirClick};
    // Leaves by way of FormClose, which closes both queries and has the form freed.
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
}

// --- Life cycle ------------------------------------------------------------------------------

void TFrmCtrlLote::FormShow(QObject *)
{
    IniciaFormulario(this, DsNF);
    // Called by hand because OnStateChange reports changes only; without it the buttons and the
    // grid would not reflect the state at opening.
    DsNFStateChange();
}

void TFrmCtrlLote::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsNF, key, 0, nullptr, this);
    // Refreshes the buttons after the key has been handled, whatever it did to the header's state.
    DsNFStateChange();
}

void TFrmCtrlLote::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFrmCtrlLote::FormClose(QObject *, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryNF);
    QueryNFI->Close();
    // caFree has the form destroyed once closed, and the destructor then clears FrmCtrlLote.
    action = caFree;
}

void TFrmCtrlLote::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// --- The invoice -----------------------------------------------------------------------------

void TFrmCtrlLote::AbreNota(int numero, const QString &serie, int cliente, int empresa)
{
    // The values fill parameters 0 to 3 of SQLNota by position: number 1234, series "1", client 57
    // and company 1 look for nfnum 1234, nfserie 1, nfparcod 57 and nfempparcod 1. The items need
    // no call here, since QueryNF's AfterScroll opens them.
    entrada::AbreComParametros(QueryNF, {numero, serie, cliente, empresa});
}

void TFrmCtrlLote::QueryNFAfterScroll()
{
    // SQLItens numbers its parameters in the same order as SQLNota. Besides the scroll event,
    // tbGravarClick calls this to read the items again after saving.
    entrada::AbreComParametros(
        QueryNFI, {CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                   CampoNF("nfparcod").AsInteger(), CampoNF("nfempparcod").AsInteger()});
}

void TFrmCtrlLote::DsNFStateChange()
{
    AtualizaBotoesToolbarPermissoes(DsNF, this, podeIncluir_, podeExcluir_, podeAlterar_);
    // The batch column takes typing only while the header is being altered.
    const bool editando = QueryNF->State() == dsEdit || QueryNF->State() == dsInsert;
    // With AutoEdit on, typing in the grid puts the item row in edit by itself; with it off, the
    // batch text can be read but not changed.
    DsNFI->SetAutoEdit(editando);
    // When the header leaves edit, an item row still being typed is cancelled. Code that wants to
    // keep that row must post it before it posts the header.
    if (!editando && QueryNFI->State() == dsEdit)
        QueryNFI->Cancel();
}

void TFrmCtrlLote::tbAlterarClick(QObject *)
{
    // Without an invoice on screen the click does nothing. Otherwise the change of state reaches
    // DsNFStateChange, which opens the batch column.
    if (QueryNF->Active() && !QueryNF->IsEmpty())
        QueryNF->Edit();
}

void TFrmCtrlLote::tbBuscarClick(QObject *)
{
    // The search's first four columns are the invoice key in the order in which SQLNota numbers
    // its parameters: number, series, client, company.
    PesquisaRegistro(SQLPesquisa, DsNF, nullptr, true);
}

void TFrmCtrlLote::tbGravarClick(QObject *)
{
    // The item row is posted before the header. Posting the header first would return it to
    // browse, DsNFStateChange would run and cancel the open item row, and the batch just typed
    // would be lost.
    if (QueryNFI->State() == dsEdit)
        QueryNFI->Post();
    if (QueryNF->State() == dsEdit)
        QueryNF->Post();
    // Neither Post reaches the database; the changes wait in the queries until ApplyUpdates. As
    // the header is already back in browse here, the handler below returns it to edit after an
    // error, which also unlocks the grid again.
    try {
        // Header and items share this transaction, and an exception in either ApplyUpdates skips
        // Confirmar.
        TEscopoTransacao transacao(this);
        QueryNF->ApplyUpdates();
        if (QueryNFI->UpdatesPending())
            QueryNFI->ApplyUpdates();
        // The pending changes are dropped only after the transaction is confirmed. Dropping them
        // earlier would leave nothing to save again if the confirmation failed. The lambda copies
        // the two query pointers, as it runs later than this line.
        TControleTransacao::AposConfirmar([nf = QueryNF, nfi = QueryNFI] {
            nf->CommitUpdates();
            nfi->CommitUpdates();
        });
        transacao.Confirmar();
    } catch (const EAbort &) {
        // Passes a silent abort on to the caller, so it does not end up in the message shown
        // below.
        throw;
    } catch (const Exception &e) {
        // Nothing was written: the typed batches stay, to be saved again or given up.
        if (QueryNF->State() == dsBrowse)
            QueryNF->Edit();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Reads the items back with the same key, so the grid shows what was stored.
    QueryNFAfterScroll();
}

void TFrmCtrlLote::ParametrosEmpresa(QStringList &nomes, QStringList &valores)
{
    // A company without a municipality still prints its other lines.
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select pardes,parcnpjcpf,parierg,parrua,parbai,mundes,munufsigla,parcep,parfone,parfax "
        "from par left join mun on parmuncod=muncod where parcod=:0"));
    q.Params()[0].SetValue(Sessao.CodigoEmpresa);
    q.Open();
    const auto c = [&q](const char *nome) {
        return q.FieldByName(QString::fromLatin1(nome)).AsString().trimmed();
    };
    // Names and values pair by index, five of each, and the names are the ones DesenhaCtrlLote
    // asks for. Add or move entries in both lists together.
    nomes = {QStringLiteral("Data"), QStringLiteral("Morvane1"), QStringLiteral("Morvane2"),
             QStringLiteral("Morvane3"), QStringLiteral("Morvane4")};
    // The labels and separators are fixed text around the fields. Without a municipality, for
    // instance, the address line still prints and ends in ", -".
    valores = {DataExtensoEmpresaRave(), c("pardes"),
               QStringLiteral("CNPJ:") + FormataCPFCNPJ(c("parcnpjcpf")) +
                   QStringLiteral("  Inscr.Est.:") + c("parierg"),
               c("parrua") + QStringLiteral(", ") + c("parbai") + QStringLiteral(", ") +
                   c("mundes") + QStringLiteral("-") + c("munufsigla"),
               c("parcep") + QStringLiteral(" Fone: ") + c("parfone") + QStringLiteral(", Fax: ") +
                   c("parfax")};
}

void TFrmCtrlLote::tbImprimirClick(QObject *)
{
    // Closed items count as 0, which selects the project with tall rows.
    const int itens = QueryNFI->Active() ? QueryNFI->RecordCount() : 0;
    tbImprimir->SetEnabled(false);
    // Enables the button again on every way out: the early return below, the normal end and an
    // exception.
    const auto reabilita = qScopeGuard([this] { tbImprimir->SetEnabled(true); });
    if (!QueryNF->Active() || QueryNF->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    QStringList nomes, valores;
    ParametrosEmpresa(nomes, valores);
    TDMImpressao relatorio;
    // The sheet is drawn from the screen's own queries, not from a new read. DesenhaCtrlLote looks
    // them up as RvQNF and RvQNFI, so the names must agree on both sides.
    relatorio.ExecutarProjetoRave(
        ProjetoCtrlLotePorItens(itens), nomes, valores,
        {{QStringLiteral("RvQNF"), QueryNF}, {QStringLiteral("RvQNFI"), QueryNFI}});
}
