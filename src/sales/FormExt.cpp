/*
 * Builds a read-only view of one client on two tabs: a summary with the open titles, and the
 * invoices with the items of the current one. MostraAnalise creates the window, loads it through
 * AbrirExtrato and only then shows it modally. Three queries feed the grids: titles and invoices
 * take the client code as parameter, while the items take the code of the current invoice. The
 * items follow the invoices through the AfterScroll handler, so a move in the upper grid refills
 * the lower one.
 */
#include "sales/FormExt.h"

#include "core/data/Conexao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RegistroForms.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"
#include "sales/ExtratoDocumentos.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <tuple>
#include <utility>

QPointer<TFormExt> FormExt;

namespace {

// Wraps a query in a data source so that a grid can bind to it. The callers here pass the form as
// `dono`, which ties the source's lifetime to the window.
TDataSource *Fonte(QObject *dono, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->SetDataSet(q);
    return ds;
}

} // namespace

TFormExt::TFormExt(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormExt"));
    SetCaption(QStringLiteral("Análise do Cliente"));
    resize(900, 560);

    QueryExt = new TQuery(&dbvux(), this);
    QueryExt->setObjectName(QStringLiteral("QueryExt"));
    // The statement, the field declarations and, further down, the grid columns are all requested
    // with the same AnaliseCliente kind. They must change together, or the grid would look for
    // columns the query does not bring.
    QueryExt->SQL().SetText(SQLExtratoDocumentos(TExtratoDocumentos::AnaliseCliente));
    DeclaraCamposExtrato(*QueryExt, TExtratoDocumentos::AnaliseCliente);
    DsExt = Fonte(this, QueryExt);
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The newest issue date comes first, so the grid opens on a recent purchase and the items
    // below start with that invoice. The inner joins leave out an invoice whose operation or
    // client row does not exist.
    QueryNF->SQL().SetText(QStringLiteral(
        "select  nfcod,nfempparcod,parcod,pardes,nfdtemi,nfnum,nfserie,nfvl,nfsta,nfopnfcod,"
        "opnfdes,opnftopnfcod\nfrom nf join opnf on opnfcod = nfopnfcod join par on parcod = "
        "nfparcod\n"
        "where nfparcod=:0 and nfcod > 0\norder by nfdtemi desc"));
    DeclaraCamposDinheiro(*QueryNF, {"nfvl"});
    DsNF = Fonte(this, QueryNF);
    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    // nullif turns a zero quantity into null, so the unit value comes out null instead of failing
    // on a division by zero: 150.00 for 3 units gives 50.00, for 0 units gives null. The unit is a
    // left join, so an item without a registered unit still shows.
    QueryNFI->SQL().SetText(QStringLiteral(
        "select procod, prodes, uveun as nfiuveun, nfiqtde, (nfivl/nullif(nfiqtde,0)) as v_un, "
        "nfivl\nfrom nfi join pro on procod = nfiprocod left join uve on uvecod = nfiuvecod\n"
        "where nfinfcod=:0 order by nfiseq"));
    DeclaraCamposDinheiro(*QueryNFI, {"v_un", "nfivl"});
    DsNFI = Fonte(this, QueryNFI);
    // The handler closes and reopens QueryNFI, so it is connected only after that query exists.
    QueryNF->AfterScroll = {this, [this](TDataSet &) { QueryNFAfterScroll(); }};

    auto *v = new QVBoxLayout(this);
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ANÁLISE DO CLIENTE"));
    v->addWidget(PanelTitulo);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    tsExtrato = new TTabSheet(PageControl1);
    tsExtrato->SetName(QStringLiteral("tsExtrato"));
    tsExtrato->SetCaption(QStringLiteral("Extrato Financeiro"));
    tsHistorico = new TTabSheet(PageControl1);
    tsHistorico->SetName(QStringLiteral("tsHistorico"));
    tsHistorico->SetCaption(QStringLiteral("Histórico de Compras"));
    v->addWidget(PageControl1, 1);

    auto *g = new QGridLayout(tsExtrato);
    // Three label and edit pairs per row. For i = 4 (Maior.Compra) the row is 4 / 3 = 1, the label
    // goes to column 2 and the edit to column 3. The nine pairs fill rows 0 to 2, which is why the
    // titles start at row 3 and span 6 columns.
    int i = 0;
    for (auto [membro, nome, texto] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *>>{
             {&EditCodigo, "EditCodigo", "Código"},
             {&EditCliente, "EditCliente", "Cliente"},
             {&EditPrimCompra, "EditPrimCompra", "Prim.Compra"},
             {&EditUltCompra, "EditUltCompra", "Ult.Compra"},
             {&EditMaiorCompra, "EditMaiorCompra", "Maior.Compra"},
             {&EditMaiorAtraso, "EditMaiorAtraso", "Maior.Atraso"},
             {&EditVencido, "EditVencido", "Vencido"},
             {&EditBloq, "EditBloq", "Bloq"},
             {&EditObsBloq, "EditObsBloq", "Obs.Bloq"}}) {
        *membro = new TEdit(tsExtrato);
        (*membro)->SetName(QString::fromLatin1(nome));
        (*membro)->SetReadOnly(true);
        g->addWidget(new TLabel(QString::fromUtf8(texto), tsExtrato), i / 3, (i % 3) * 2);
        g->addWidget(*membro, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    g->addWidget(new TLabel(QStringLiteral("Títulos Abertos"), tsExtrato), 3, 0, 1, 6);
    DBGridTitulos = CriaGradeLeitura(tsExtrato, QStringLiteral("DBGridTitulos"), DsExt);
    MontaColunasExtrato(*DBGridTitulos, TExtratoDocumentos::AnaliseCliente);
    g->addWidget(DBGridTitulos, 4, 0, 1, 6);
    g->setRowStretch(4, 1);
    auto *h = new QVBoxLayout(tsHistorico);
    h->addWidget(new TLabel(QStringLiteral("Notas Fiscais"), tsHistorico));
    DBGridNF = CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridNF"), DsNF);
    AdicionaColunas(*DBGridNF, {{"parcod", "Cliente"},
                                {"pardes", "Razão Social"},
                                {"nfdtemi", "D.Emissão"},
                                {"nfnum", "NF"},
                                {"nfserie", "Série"},
                                {"nfvl", "Valor"},
                                {"nfsta", "Sta"},
                                {"nfopnfcod", "Opnf.Cód"},
                                {"opnfdes", "Opnf.Descrição"},
                                {"opnftopnfcod", "Opnf.Tipo"}});
    h->addWidget(DBGridNF, 1);
    DBGridNFI = CriaGradeLeitura(tsHistorico, QStringLiteral("DBGridNFI"), DsNFI);
    AdicionaColunas(*DBGridNFI, {{"procod", "Produto.Cód"},
                                 {"prodes", "Produto.Descrição"},
                                 {"nfiuveun", "Un"},
                                 {"nfiqtde", "Qtde"},
                                 {"v_un", "Vl.Un"},
                                 {"nfivl", "Valor"}});
    h->addWidget(DBGridNFI, 1);

    tbAjuda->OnClick = [](QObject *) { AbreAjuda(54); };
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // Open auxiliary windows (messages, waits) stay in front of the analysis.
    OnPaint = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
    // Closing lets go of the three result sets; deleting the form itself is left to MostraAnalise.
    OnClose = [this](QObject *, TCloseAction &) {
        QueryExt->Close();
        QueryNF->Close();
        QueryNFI->Close();
    };
}

TFormExt::~TFormExt() = default;

// Loads both tabs for one client and may be called again for another: each query is closed before
// its parameter changes and then reopened. MostraResumo reads the row QueryExt stands on, so it
// has to come after that query's Open.
void TFormExt::AbrirExtrato(int parcod)
{
    QueryExt->Close();
    QueryExt->Params()[0].SetAsInteger(parcod);
    QueryExt->Open();
    MostraResumo();
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(parcod);
    QueryNF->Open();
    // An empty invoice list has no row to scroll to, so the items are refreshed by hand; otherwise
    // those of the client shown before could stay in the lower grid.
    if (QueryNF->IsEmpty())
        QueryNFAfterScroll();
}

// Takes the summary from the current row of the titles query, which right after opening is the
// first one. DisplayText keeps the formats declared for the fields. When the query brings no row
// the edits become blank, not zero.
void TFormExt::MostraResumo()
{
    const bool tem = !QueryExt->IsEmpty();
    const std::pair<TEdit *, const char *> mapa[] = {{EditCodigo, "parcod"},
                                                     {EditCliente, "pardes"},
                                                     {EditPrimCompra, "clidpcomp"},
                                                     {EditUltCompra, "cliducomp"},
                                                     {EditMaiorCompra, "maior_compra"},
                                                     {EditMaiorAtraso, "maior_atraso"},
                                                     {EditVencido, "vencido"},
                                                     {EditBloq, "clibloq"},
                                                     {EditObsBloq, "clibloqobs"}};
    for (const auto &[edit, coluna] : mapa)
        edit->SetText(tem ? QueryExt->FieldByName(QString::fromLatin1(coluna)).DisplayText()
                          : QString());
}

void TFormExt::QueryNFAfterScroll()
{
    QueryNFI->Close();
    // Active is tested first because IsEmpty and FieldByName only make sense on an open query.
    // Without a current invoice the items are requested with key 0, a value the invoice list
    // itself excludes (nfcod > 0).
    const bool tem = QueryNF->Active() && !QueryNF->IsEmpty();
    // The invoice's own key stands for its client, number, series and company.
    QueryNFI->Params()[0].SetAsInteger(
        tem ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger() : 0);
    QueryNFI->Open();
}

void TFormExt::MostraAnalise(int parcod)
{
    FormExt = CreateForm<TFormExt>();
    FormExt->AbrirExtrato(parcod);
    FormExt->ShowModal();
    // ShowModal returns only once the window is closed. The QPointer becomes null if the form was
    // destroyed meanwhile, so the test prevents a second delete.
    if (FormExt)
        delete FormExt.data();
}
