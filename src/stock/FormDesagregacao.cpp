/*
 * Lists entry invoices still to be disaggregated, shows the items of the current one and the cuts
 * of the current item, and runs the disaggregation for the marked invoices. Three queries form a
 * chain: a move in QueryFornNF reopens QNFI, and a move in QNFI reopens QueryProCorte, each bound
 * to the keys of the row above it. Marks live in the client-side "check" column, which
 * tbLiberarClick turns into a filter to find the invoices to process. Seleciona is the common way
 * back to a fresh state: the constructor, the select button and the end of a run go through it.
 */
#include "stock/FormDesagregacao.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QSplitter>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the form is destroyed, so code holding this global can
// test it before use.
QPointer<TFormDesagregacao> FormDesagregacao;

namespace {

// One field to declare on a query: its name in the select, its type and its heading. A null rotulo
// leaves the display label untouched, as for columns that are loaded for the code or for
// calculation but not placed in a grid.
struct TCampoDesag
{
    const char *nome;
    TFieldType tipo;
    const char *rotulo;
};

// Declares the fields before the query is first opened, so the grids can take headings and formats
// from them. The names must match the column aliases of the select.
void CamposDesag(TQuery *q, std::initializer_list<TCampoDesag> campos)
{
    for (const TCampoDesag &c : campos) {
        // Strings get a fixed size of 254 and the other types 0, so a text column longer than that
        // needs its own declaration.
        TField &f = q->AddField(QString::fromLatin1(c.nome), c.tipo, c.tipo == ftString ? 254 : 0);
        // Names are plain ASCII and read as Latin-1, while labels carry accents ("Dt.Emissão") and
        // must be read as UTF-8.
        if (c.rotulo)
            f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        // Quantities, multipliers and percentages are ftFloat too, so they share the money format:
        // 1234.5 shows with a thousands separator and two decimals.
        if (c.tipo == ftFloat)
            f.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
}

// Builds a grid whose columns follow the order of the list. For DBGridNF that order matters: the
// constructor takes column 0 as the mark column.
TDBGrid *GradeDesag(QWidget *pai, const QString &nome, TDataSource *fonte,
                    std::initializer_list<const char *> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    for (const char *c : colunas)
        AdicionaColuna(g, c);
    return g;
}

// Wraps a grid in a titled box. The grid was created as a child of the splitter, which adopts its
// child widgets as panes; setParent takes it out again, so the box is the pane and the grid lies
// inside it.
QWidget *GrupoDesag(QWidget *pai, const QString &titulo, QWidget *conteudo)
{
    auto *g = new TGroupBox(titulo, pai);
    auto *v = new QVBoxLayout(g);
    conteudo->setParent(g);
    v->addWidget(conteudo);
    return g;
}

} // namespace

TFormDesagregacao::TFormDesagregacao(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormDesagregacao"));
    SetCaption(QStringLiteral("Desagregação"));
    SetKeyPreview(true);
    resize(980, 640);

    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"),
                      QStringLiteral("Seleciona Entradas"), 4);
    tbLiberar = AdicionaBotao(ToolBar1, QStringLiteral("tbLiberar"), QStringLiteral("&Liberar"),
                              QStringLiteral("Libera Produtos Bloqueados"), 2);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("DESAGREGAÇÃO [v15.07.23.01]"));
    AdicionaBarraTopo(PanelTitulo);

    // Entry invoices of every company with a principal product, not yet disaggregated.
    QueryFornNF = new TQuery(&dbvux(), this);
    QueryFornNF->setObjectName(QStringLiteral("QueryFornNF"));
    // "check" is no table column: the select makes it empty so that the user has somewhere to
    // mark. qtitemnf counts the distinct products of the invoice and qtitem those that have cuts:
    // lines with products 10, 10 and 20, where only 10 is in procorte, give 2 and 1. The final
    // exists keeps out invoices whose qtitem would be 0. The coalesce calls let a null type or
    // status pass the exclusions, which a plain comparison with null would drop.
    QueryFornNF->SQL().SetText(QStringLiteral(
        "select cast('' as varchar(1)) as \"check\", n.nfdtemi, n.nfcod, n.nfnum, n.nfserie, "
        "p.parcod, p.parfan, n.nfvl as vl, cast(o.opnftopnfcod || '-' || o.opnfcod || '(' || "
        "o.opnfsta || ')' as varchar(10)) as opnf, count(distinct case when exists (select 1 "
        "from procorte c where c.procorteprincprocod = i.nfiprocod) then i.nfiprocod end) as "
        "qtitem, count(distinct i.nfiprocod) as qtitemnf from nf n join opnf o on o.opnfcod = "
        "n.nfopnfcod join nfi i on i.nfinfcod = n.nfcod left join par p on p.parcod = "
        "n.nfparcod where o.opnfnat = 'E' and coalesce(o.opnftopnfcod, '') <> 'DC' and "
        "coalesce(n.nfsta, '') not in ('EX', 'NA') and n.nfdesaghorario is null and exists "
        "(select 1 from nfi x join procorte c on c.procorteprincprocod = x.nfiprocod where "
        "x.nfinfcod = n.nfcod) group by n.nfcod, n.nfdtemi, n.nfnum, n.nfserie, p.parcod, "
        "p.parfan, n.nfvl, o.opnftopnfcod, o.opnfcod, o.opnfsta order by n.nfdtemi, n.nfnum"));
    CamposDesag(QueryFornNF, {{"check", ftString, ""},
                              {"nfdtemi", ftDate, "Dt.Emissão"},
                              {"nfcod", ftInteger, "Cód.NF"},
                              {"nfnum", ftInteger, "Núm.NF"},
                              {"nfserie", ftString, "Série.NF"},
                              {"parcod", ftInteger, "Cód.Forn"},
                              {"parfan", ftString, "Fornecedor"},
                              {"vl", ftFloat, "Valor"},
                              {"opnf", ftString, "Operação"},
                              {"qtitemnf", ftInteger, "Qt.Itens.NF"},
                              {"qtitem", ftInteger, "Qt.Itens.Desag"}});
    // Edits of "check" stay in the client's cache. Nothing here applies them to the database, so
    // closing the query discards the marks.
    QueryFornNF->SetCachedUpdates(true);
    DsFornNF = new TDataSource(this);
    DsFornNF->setObjectName(QStringLiteral("DsFornNF"));
    DsFornNF->SetDataSet(QueryFornNF);

    QNFI = new TQuery(&dbvux(), this);
    QNFI->setObjectName(QStringLiteral("QNFI"));
    // Parameter 0 is the invoice code. Stock costs come from the item's own company, and the left
    // join keeps items without a stock row, with empty costs. custofuturo is the purchase cost
    // less the ICMS credit, null counting as 0: 100.00 with a credit of 18.00 gives 82.00. qtitem,
    // the number of distinct cuts of the product, decides the colour of the row.
    QNFI->SQL().SetText(QStringLiteral(
        "select i.nfiseq, p.proref, i.nfiprocod, i.nfiuvecod, p.prodes, u.uvedes, i.nfivl, "
        "i.nfiqtde, i.nfiuvemult, i.nfivlunit, e.estvlnfultentr, e.estcustocompra, "
        "e.estvlcredicmsultentr, coalesce(e.estcustocompra, 0) - "
        "coalesce(e.estvlcredicmsultentr, 0) as custofuturo, e.estcustoreal, (select "
        "count(distinct c.procorteitemprocod) from procorte c where c.procorteprincprocod = "
        "i.nfiprocod) as qtitem from nfi i join pro p on p.procod = i.nfiprocod left join uve u "
        "on u.uvecod = i.nfiuvecod left join est e on e.estprocod = i.nfiprocod and "
        "e.estempparcod = i.nfinfempparcod where i.nfinfcod = :0 order by i.nfiseq"));
    CamposDesag(QNFI, {{"nfiseq", ftInteger, nullptr},
                       {"proref", ftString, "Referência"},
                       {"nfiprocod", ftInteger, "Cód.Pro"},
                       {"nfiuvecod", ftInteger, nullptr},
                       {"prodes", ftString, "Produto"},
                       {"uvedes", ftString, "Embalagem"},
                       {"nfivl", ftFloat, "Valor"},
                       {"nfiqtde", ftFloat, "Qtde"},
                       {"nfiuvemult", ftFloat, "Mult."},
                       {"nfivlunit", ftFloat, "Vl.Unit."},
                       {"estvlnfultentr", ftFloat, "Vl.Ult.Entr."},
                       {"estcustocompra", ftFloat, nullptr},
                       {"estvlcredicmsultentr", ftFloat, nullptr},
                       {"custofuturo", ftFloat, "Custo Futuro"},
                       {"estcustoreal", ftFloat, "Custo Real"},
                       {"qtitem", ftInteger, nullptr}});
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QNFI);

    QueryProCorte = new TQuery(&dbvux(), this);
    QueryProCorte->setObjectName(QStringLiteral("QueryProCorte"));
    // Parameters 0 and 1 are the invoice and the item line. The inner select works out the cut's
    // quantity and the outer one multiplies it, so both costs use the rounded figure: 50 at 12.5%
    // gives 6.25, and at a unit cost of 8.00 the cut costs 50.00. The cast is there because
    // PostgreSQL's round with a number of places takes numeric, not double precision.
    QueryProCorte->SQL().SetText(QStringLiteral(
        "select t.procod, t.prodes, t.nfiqtde, t.procortepercdesag, t.qtde, t.qtde * "
        "t.nficustocompra as custocompra, t.qtde * t.nficustoreal as custoreal from (select "
        "p.procod, p.prodes, i.nfiqtde, c.procortepercdesag, round(cast(i.nfiqtde * "
        "(c.procortepercdesag / 100) as numeric), 2) as qtde, coalesce(i.nficustocompra, 0) as "
        "nficustocompra, coalesce(i.nficustoreal, 0) as nficustoreal from nfi i join procorte c "
        "on c.procorteprincprocod = i.nfiprocod join pro p on p.procod = c.procorteitemprocod "
        "where i.nfinfcod = :0 and i.nfiseq = :1) t order by t.procod"));
    CamposDesag(QueryProCorte, {{"procod", ftInteger, "Cód.Pro"},
                                {"prodes", ftString, "Produto"},
                                {"nfiqtde", ftFloat, "Qt.Entrada"},
                                {"procortepercdesag", ftFloat, "%.Desag"},
                                {"qtde", ftFloat, "Qt.Desag"},
                                {"custocompra", ftFloat, "Custo.Compra"},
                                {"custoreal", ftFloat, "Custo.Real"}});
    DsProCorte = new TDataSource(this);
    DsProCorte->setObjectName(QStringLiteral("DsProCorte"));
    DsProCorte->SetDataSet(QueryProCorte);

    // The grids get the splitter as a temporary parent; the addWidget calls below set the final
    // top-to-bottom order of invoices, items and cuts.
    auto *divisor = new QSplitter(Qt::Vertical, Cliente());
    DBGridNF = GradeDesag(divisor, QStringLiteral("DBGridNF"), DsFornNF,
                          {"check", "nfdtemi", "nfcod", "nfnum", "nfserie", "parcod", "parfan",
                           "vl", "opnf", "qtitemnf", "qtitem"});
    DBGridNFI =
        GradeDesag(divisor, QStringLiteral("DBGridNFI"), DsNFI,
                   {"nfiprocod", "proref", "prodes", "uvedes", "nfivl", "nfiqtde", "nfiuvemult",
                    "nfivlunit", "estvlnfultentr", "custofuturo", "estcustoreal"});
    DBGridCortes = GradeDesag(
        divisor, QStringLiteral("DBGridCortes"), DsProCorte,
        {"procod", "prodes", "nfiqtde", "procortepercdesag", "qtde", "custocompra", "custoreal"});
    divisor->addWidget(GrupoDesag(divisor, QStringLiteral("Notas Fiscais"), DBGridNF));
    divisor->addWidget(GrupoDesag(divisor, QStringLiteral("Ítens da Nota"), DBGridNFI));
    divisor->addWidget(GrupoDesag(divisor, QStringLiteral("Cortes"), DBGridCortes));
    auto *v = new QVBoxLayout(Cliente());
    v->addWidget(divisor);
    DBGridNFI->SetReadOnly(true);
    DBGridCortes->SetReadOnly(true);
    // Starts at 1 to leave column 0, "check", editable; with the other columns read-only, marking
    // is the one edit the grid takes.
    for (int i = 1; i < DBGridNF->Columns().Count(); ++i)
        DBGridNF->Columns()[i]->SetReadOnly(true);

    GridNF = TGridCustomizado::Create(DBGridNF);
    GridNF->DefinirColunaMarcacao(DBGridNF->Columns()[0]);
    // Items that give cuts in blue.
    DBGridNFI->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            // The Active and IsEmpty tests come first because QNFI is closed and reopened at each
            // invoice change, and the field can be read only when there is a row.
            const bool corte = QNFI->Active() && !QNFI->IsEmpty() &&
                               QNFI->FieldByName(QStringLiteral("qtitem")).AsInteger() > 0;
            DesenhaCelulaGrid(DBGridNFI, corte ? clBlue : clBlack, rect, this, estado, coluna);
        }};

    QueryFornNF->AfterScroll = {this, &TFormDesagregacao::QueryFornNFAfterScroll};
    QNFI->AfterScroll = {this, &TFormDesagregacao::QNFIAfterScroll};
    tbSelecionar->OnClick = {this, &TFormDesagregacao::tbSelecionarClick};
    tbLiberar->OnClick = {this, &TFormDesagregacao::tbLiberarClick};
    tbSair->OnClick = {this, &TFormDesagregacao::tbSairClick};
    // Must stay last: it opens QueryFornNF, sets tbLiberar and runs the scroll handlers, which
    // need the button and both detail queries to exist.
    Seleciona();
}

TFormDesagregacao::~TFormDesagregacao() = default;

void TFormDesagregacao::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

// Drops the filter and reopens the list, which also clears marks not yet processed. An empty list
// leaves tbLiberar disabled.
void TFormDesagregacao::Seleciona()
{
    QueryFornNF->SetFiltered(false);
    QueryFornNF->Close();
    QueryFornNF->Open();
    tbLiberar->SetEnabled(QueryFornNF->RecordCount() > 0);
    // Called directly so that items and cuts are refreshed even when opening the list moves to no
    // row, as with an empty result.
    QueryFornNFAfterScroll(*QueryFornNF);
}

// Reopens the items for the current invoice. Without a row it binds 0 instead of reading a field,
// and QNFI still ends up open.
void TFormDesagregacao::QueryFornNFAfterScroll(TDataSet &d)
{
    QNFI->Close();
    QNFI->Params()[0].SetAsInteger(
        d.Active() && !d.IsEmpty() ? d.FieldByName(QStringLiteral("nfcod")).AsInteger() : 0);
    QNFI->Open();
    // Passes the change on to the cuts, which would otherwise keep showing the former invoice when
    // the new one has no items.
    QNFIAfterScroll(*QNFI);
}

void TFormDesagregacao::QNFIAfterScroll(TDataSet &d)
{
    const bool linha = d.Active() && !d.IsEmpty();
    QueryProCorte->Close();
    QueryProCorte->Params()[0].SetAsInteger(
        linha ? QueryFornNF->FieldByName(QStringLiteral("nfcod")).AsInteger() : 0);
    QueryProCorte->Params()[1].SetAsInteger(
        linha ? d.FieldByName(QStringLiteral("nfiseq")).AsInteger() : 0);
    QueryProCorte->Open();
}

void TFormDesagregacao::tbSelecionarClick(QObject *)
{
    Seleciona();
}

// Filters the list down to the marked rows, asks for confirmation, calls the server function for
// each invoice, reports how many were done and reads the list again.
void TFormDesagregacao::tbLiberarClick(QObject *)
{
    // Posts an edit still pending in the grid; without it, a mark just made on the current row
    // could be missed by the filter.
    QueryFornNF->CheckBrowseMode();
    QueryFornNF->SetFilter(QStringLiteral("check = 'X'"));
    QueryFornNF->SetFiltered(true);
    if (QueryFornNF->IsEmpty()) {
        // Brings back the full list before the warning, so the user has rows to mark.
        QueryFornNF->SetFiltered(false);
        MostraMensagem(QStringLiteral("Marque as entradas que serão desagregadas."),
                       MENS_ADVERTENCIA);
        return;
    }
    int contador = 0;
    try {
        if (MostraMensagem(QStringLiteral("Deseja realmente desagregar as notas?"),
                           MENS_CONFIRMACAO) == mrYes) {
            MostraAguarde(2);
            tbSair->SetEnabled(false);
            // Each invoice on its own: an error stops here, those done stay done.
            std::vector<int> notas;
            // The codes are gathered before the first server call because each Next also reopens
            // the detail queries; the second loop then no longer depends on the cursor.
            for (QueryFornNF->First(); !QueryFornNF->Eof(); QueryFornNF->Next())
                notas.push_back(QueryFornNF->FieldByName(QStringLiteral("nfcod")).AsInteger());
            for (int nfcod : notas) {
                ExecutaSQL(QStringLiteral("select * from f_gerar_desagregacao(:0,:1)"),
                           VarArrayOf({nfcod, Sessao.CodigoUsuario}));
                // Counts after the call returns, so a failing invoice is left out. With three
                // marked and an error in the second, the third is not called and the final message
                // says 1.
                ++contador;
            }
            FechaAguarde();
        }
    } catch (const Exception &e) {
        // The wait window goes away before the error message is shown. Execution then continues
        // below, so the user also sees the count of those done and gets a refreshed list.
        FechaAguarde();
        tbSair->SetEnabled(true);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    QueryFornNF->SetFiltered(false);
    MostraMensagem(QStringLiteral("Notas desagregadas: ") + QString::number(contador),
                   MENS_INFORMACAO);
    // Details are closed before the list they depend on; Seleciona opens all three again and
    // enables tbLiberar according to what is left.
    for (TQuery *q : {QueryProCorte, QNFI, QueryFornNF})
        q->Close();
    tbLiberar->SetEnabled(false);
    tbSair->SetEnabled(true);
    Seleciona();
}

void TFormDesagregacao::tbSairClick(QObject *)
{
    Close();
}
