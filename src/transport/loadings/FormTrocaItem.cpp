/*
 * Plans product replacements for a loading and keeps them in memory until one call saves them.
 * Choosing a loading opens its products; moving in that grid reopens the product's order lines,
 * and moving in those lines rebuilds the third grid from substitutos_, so the lists follow one
 * another through AfterScroll. An entry goes from the product code or a listing to
 * ProdutoEscolhido, then to CalcularEstoque for the quantity that can still be taken, then to
 * RegistrarSubstituto, which adds or overwrites the entry of the current order line. substitutos_
 * and descricoes_ are parallel lists and must change together. DefinirModo switches between
 * looking and editing, and the list goes to the service in tbGravarClick.
 */
#include "transport/loadings/FormTrocaItem.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormTrocaItem> FormTrocaItem;

namespace {

// The description of a product in a packaging: its line, brand and packaging names.
const char *const DescricaoTroca = "concat_ws(' ', segdes, marcasdes, ssegdes)";

// Supplies the tables that DescricaoTroca reads, and expects uve to be in the FROM clause already.
// The line, brand and packaging are left joins, so a product without one of them still appears;
// concat_ws skips the null part instead of making the whole description null.
QString SqlJuncaoDescricao()
{
    return QStringLiteral("join pro on procod = uveestprocod left join seg on segcod = "
                          "prosegcod left join marcas on marcascod = promarcascod left join "
                          "sseg on ssegcod = uvessegcod");
}

// Sale packagings of the session's company with a stock row.
QString SqlEmbalagensVenda()
{
    // The text ends inside an open WHERE, so callers add their conditions with " and ...", never
    // with a second WHERE.
    return QStringLiteral("from uve join est on estprocod = uveestprocod and estempparcod = "
                          "uveestempparcod ") +
           SqlJuncaoDescricao() + QStringLiteral(" where uvecom = 'S'");
}

double Numero(const QString &texto)
{
    // Accepts a decimal comma or point: "1,5" gives 1.5. Blank or unreadable text gives 0, and so
    // does "1.234,5", which becomes "1.234.5"; RegistrarSubstituto then refuses it as not greater
    // than zero.
    bool ok = false;
    const double v = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

// Builds the buttons, then the queries with their data sources, then the grids and edits that use
// them. The queries stay closed here; AbrirCarregamento supplies the parameters and starts the
// chain.
TFormTrocaItem::TFormTrocaItem(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormTrocaItem"));
    SetCaption(QStringLiteral("Trocar Itens do Carregamento"));
    // With key preview the form receives keys before the focused control, which lets FormKeyDown
    // handle Esc from inside an edit.
    SetKeyPreview(true);
    resize(910, 660);

    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, false, true, true, false, true);
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("TROCA DE ITENS"));
    AdicionaBarraTopo(PanelTitulo);
    tbAlterar->OnClick = {this, [this](QObject *s) { tbAlterarClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QueryCar = new TQuery(&dbvux(), this);
    QueryCar->setObjectName(QStringLiteral("QueryCar"));
    QueryCar->SQL().SetText(QStringLiteral("select carcod, carempparcod, carsta from car where "
                                           "carcod = :0 and carempparcod = :1"));
    DsCar = new TDataSource(this);
    DsCar->SetDataSet(QueryCar);
    QueryItens = new TQuery(&dbvux(), this);
    QueryItens->setObjectName(QStringLiteral("QueryItens"));
    // One row per product and packaging, summed over the orders of the loading: 3 boxes in one
    // order and 2 in another show as a single row. The aliases procod and ssegcod are read by
    // QueryItensAfterScroll to find the order lines, so renaming them breaks the second grid.
    QueryItens->SQL().SetText(
        QStringLiteral("select pviprocod as procod, left(concat_ws(' ', segdes, marcasdes), 254) "
                       "as prodes, sum(pviqtdeate) as pviqtdeate, sum(pviqtdeatecar) as qtde, "
                       "ssegdes as proemb, estend, pviuvessegcod as ssegcod from pvi join pv on "
                       "pvempparcod = pvipvempparcod and pvcod = pvipvcod join pro on procod = "
                       "pviprocod left join seg on segcod = prosegcod left join marcas on "
                       "marcascod = promarcascod left join sseg on ssegcod = pviuvessegcod left "
                       "join est on estprocod = pviprocod and estempparcod = pvipvempparcod where "
                       "pvcarcod = :0 and pvempparcod = :1 and pviqtdeate > 0 group by "
                       "pviprocod, segdes, marcasdes, ssegdes, estend, pviuvessegcod order by "
                       "estend, prodes, procod"));
    QueryItens->AfterScroll = [this](TDataSet &d) { QueryItensAfterScroll(d); };
    DsItens = new TDataSource(this);
    DsItens->SetDataSet(QueryItens);
    DsItens->SetAutoEdit(false);
    QueryIPV = new TQuery(&dbvux(), this);
    QueryIPV->setObjectName(QStringLiteral("QueryIPV"));
    // The parameters are loading, company, product and packaging, in the order in which
    // QueryItensAfterScroll fills them. The pviqtdeate > 0 condition matches the one in
    // QueryItens, so a product listed above has at least one line here.
    QueryIPV->SQL().SetText(QStringLiteral(
        "select pvipvcod, pvipvempparcod, pviprocod, pviuvessegcod, pvsta, pviqtde, pviqtdeate, "
        "pviqtdeatecar, pvtccod, pvppcod from pvi join pv on pvempparcod = pvipvempparcod and "
        "pvcod = pvipvcod where pvcarcod = :0 and pvempparcod = :1 and pviprocod = :2 and "
        "pviuvessegcod = :3 and pviqtdeate > 0 order by pvipvcod, pviseq"));
    QueryIPV->AfterScroll = [this](TDataSet &d) { QueryIPVAfterScroll(d); };
    DsIPV = new TDataSource(this);
    DsIPV->SetDataSet(QueryIPV);
    DsIPV->SetAutoEdit(false);
    // Display copy of the substitutes of one order line. MostrarSubstitutos rebuilds it from
    // substitutos_, so changes must be made in that list and not in this table.
    QueryPVISt = new TMemTable(this);
    QueryPVISt->setObjectName(QStringLiteral("QueryPVISt"));
    QueryPVISt->AddField(QStringLiteral("pvipvcod"), ftInteger);
    QueryPVISt->AddField(QStringLiteral("pviprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryPVISt->AddField(QStringLiteral("pviuvessegcod"), ftInteger);
    QueryPVISt->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("."));
    QueryPVISt->AddField(QStringLiteral("pviqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde."));
    DsPVISt = new TDataSource(this);
    DsPVISt->SetDataSet(QueryPVISt);
    DsPVISt->SetAutoEdit(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    auto *produtos = new TGroupBox(QStringLiteral("Produtos"), Cliente());
    auto *vp = new QVBoxLayout(produtos);
    DBGrid1 = CriaGradeColunas(produtos, QStringLiteral("DBGrid1"), DsItens,
                               {{"procod", "Código", 70},
                                {"prodes", "Descrição", 330},
                                {"proemb", "Embalagem", 120},
                                {"estend", "Endereçamento", 120}});
    vp->addWidget(DBGrid1);
    v->addWidget(produtos, 2);
    auto *baixo = new QHBoxLayout;
    auto *itens = new TGroupBox(QStringLiteral("Itens do Carregamento"), Cliente());
    auto *vi = new QVBoxLayout(itens);
    DBGrid2 = CriaGradeColunas(itens, QStringLiteral("DBGrid2"), DsIPV,
                               {{"pvipvcod", "Pedido", 80},
                                {"pviqtdeate", "Qtde.", 70},
                                {"pviqtdeatecar", "Qtde. Atend. Car.", 110}});
    vi->addWidget(DBGrid2);
    baixo->addWidget(itens, 1);
    auto *subst = new TGroupBox(QStringLiteral("Ítens Substitutos"), Cliente());
    auto *gs = new QGridLayout(subst);
    EditProCod = new TEdit(subst);
    EditProCod->SetName(QStringLiteral("EditProCod"));
    bbPro = new TSpeedButton(subst);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("..."));
    EditProDes = CriaEditDescricao(subst, QStringLiteral("EditProDes"));
    // Hidden holder of the chosen packaging code. The listings and lookups write to it, and an
    // empty text means that no packaging has been chosen yet.
    EditSsegcod = new TEdit(subst);
    EditSsegcod->SetName(QStringLiteral("EditSsegcod"));
    EditSsegcod->setVisible(false);
    EditEstoque = CriaEditDescricao(subst, QStringLiteral("EditEstoque"));
    EditQtde = new TEdit(subst);
    EditQtde->SetName(QStringLiteral("EditQtde"));
    gs->addWidget(new TLabel(QStringLiteral("Produto"), subst), 0, 0);
    gs->addWidget(EditProCod, 0, 1);
    gs->addWidget(bbPro, 0, 2);
    gs->addWidget(EditProDes, 0, 3, 1, 3);
    gs->addWidget(new TLabel(QStringLiteral("Estoque"), subst), 1, 0);
    gs->addWidget(EditEstoque, 1, 1);
    gs->addWidget(new TLabel(QStringLiteral("Quantidade"), subst), 1, 2);
    gs->addWidget(EditQtde, 1, 3);
    DBGrid3 = CriaGradeColunas(
        subst, QStringLiteral("DBGrid3"), DsPVISt,
        {{"pviprocod", "Produto", 70}, {"prodes", ".", 250}, {"pviqtde", "Qtde.", 60}});
    gs->addWidget(DBGrid3, 2, 0, 1, 6);
    baixo->addWidget(subst, 2);
    v->addLayout(baixo, 3);

    // Digits and the comma only; a blank in the product opens the listing; Enter in the
    // quantity records the substitute.
    EditProCod->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            // The null key swallows the blank, so it does not end up in the product code.
            key = QChar();
            bbProClick(bbPro);
            return;
        }
        if (key != QLatin1Char(','))
            FiltraTeclaNumerica(key);
    };
    EditQtde->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char('\r')) {
            key = QChar();
            RegistrarSubstituto();
            return;
        }
        if (key != QLatin1Char(','))
            FiltraTeclaNumerica(key);
    };
    EditProCod->OnExit = {this, [this](QObject *s) { EditProCodExit(s); }};
    bbPro->OnClick = {this, [this](QObject *s) { bbProClick(s); }};
    DBGrid3->OnDblClick = [this](QObject *s) { DBGrid3DblClick(s); };
    // Has to come last: it touches the edits, the buttons and QueryCar, which must all exist by
    // then.
    DefinirModo(false);
}

TFormTrocaItem::~TFormTrocaItem() = default;

void TFormTrocaItem::FormShow(QObject *sender)
{
    // The two functions below are called through a select for their effect on the server; their
    // results are not used.
    TFormBase::FormShow(sender);
    // The server's corrections of reserved and blocked stock, before anything is shown.
    ExecutaSQL(QStringLiteral("select f_corrige_res(:0)"), Sessao.CodigoEmpresa);
    ExecutaSQL(QStringLiteral("select f_corrige_bloq(:0)"), Sessao.CodigoEmpresa);
}

void TFormTrocaItem::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key != VK_ESCAPE) {
        TFormBase::FormKeyDown(sender, key, shift);
        return;
    }
    // Zeroing the key marks Esc as handled, and the base form does not see it. Outside editing Esc
    // closes the screen; while editing it asks first, and giving up goes back to viewing mode.
    key = 0;
    TrataEscEdicao(this, editando_, [this] { DefinirModo(false); });
}

// Single place where the mode changes. While editing, search and exit are disabled, so the loading
// cannot be swapped under substitutes being entered. "Alterar" also depends on a loading being
// open, hence this must run again after QueryCar changes.
void TFormTrocaItem::DefinirModo(bool editando)
{
    editando_ = editando;
    for (QWidget *w : {static_cast<QWidget *>(EditProCod), static_cast<QWidget *>(EditQtde),
                       static_cast<QWidget *>(bbPro)})
        w->setEnabled(editando);
    tbGravar->SetEnabled(editando);
    tbAlterar->SetEnabled(!editando && QueryCar->Active() && !QueryCar->IsEmpty());
    tbBuscar->SetEnabled(!editando);
    tbSair->SetEnabled(!editando);
}

void TFormTrocaItem::tbBuscarClick(QObject *)
{
    // Offers loadings not marked 'EX' that have at least one 'MP' row in cars and no 'FT' row. A
    // loading with both an 'MP' and an 'FT' row is therefore left out. The code is cast to text so
    // that the typed search can be compared with LIKE.
    if (PesquisaRegistro(QStringLiteral("select carcod, carempparcod, carcadhorario from car "
                                        "where carsta <> 'EX' and exists (select 1 from cars "
                                        "where carscarcod = carcod and carscarempparcod = "
                                        "carempparcod and carscarsta = 'MP') and not exists "
                                        "(select 1 from cars where carscarcod = carcod and "
                                        "carscarempparcod = carempparcod and carscarsta = 'FT') "
                                        "and cast(carcod as text) like :0 order by carcod desc"),
                         DsCar, nullptr, true))
        AbrirCarregamento();
    // Runs even when the search was abandoned, because the state of "Alterar" is worked out from
    // QueryCar.
    DefinirModo(false);
}

void TFormTrocaItem::AbrirCarregamento()
{
    MostraCodigoPainel(this, QueryCar->FieldByName(QStringLiteral("carcod")));
    // Substitutes refer to order lines of the previous loading, so both lists are emptied before
    // the new one is opened.
    substitutos_.clear();
    descricoes_.clear();
    QueryItens->Close();
    QueryItens->Params().SetValues(VarArrayOf(
        {QueryCar->FieldByName(QStringLiteral("carcod")).Value(), Variant(Sessao.CodigoEmpresa)}));
    AbreTabela(*QueryItens);
    // Called directly so that the lower grids are refreshed even for a loading with no products,
    // where there may be no row to scroll to.
    QueryItensAfterScroll(*QueryItens);
}

void TFormTrocaItem::QueryItensAfterScroll(TDataSet &)
{
    // Closing the order lines first makes ItemPedido, ItemProduto and ItemEmbalagem return 0. With
    // no product to show, MostrarSubstitutos then leaves out the substitutes of real order lines,
    // and nothing of the former product stays on screen.
    QueryIPV->Close();
    if (!QueryItens->Active() || QueryItens->IsEmpty()) {
        MostrarSubstitutos();
        return;
    }
    QueryIPV->Params().SetValues(VarArrayOf(
        {QueryCar->FieldByName(QStringLiteral("carcod")).Value(), Variant(Sessao.CodigoEmpresa),
         QueryItens->FieldByName(QStringLiteral("procod")).Value(),
         QueryItens->FieldByName(QStringLiteral("ssegcod")).Value()}));
    AbreTabela(*QueryIPV);
    QueryIPVAfterScroll(*QueryIPV);
}

void TFormTrocaItem::QueryIPVAfterScroll(TDataSet &)
{
    MostrarSubstitutos();
}

// This and the two functions below identify the order line under the cursor of the second grid.
// They return 0 when the query is closed or empty, so callers need no check of their own.
int TFormTrocaItem::ItemPedido() const
{
    return QueryIPV->Active() && !QueryIPV->IsEmpty()
               ? QueryIPV->FieldByName(QStringLiteral("pvipvcod")).AsInteger()
               : 0;
}

int TFormTrocaItem::ItemProduto() const
{
    return QueryIPV->Active() && !QueryIPV->IsEmpty()
               ? QueryIPV->FieldByName(QStringLiteral("pviprocod")).AsInteger()
               : 0;
}

int TFormTrocaItem::ItemEmbalagem() const
{
    return QueryIPV->Active() && !QueryIPV->IsEmpty()
               ? QueryIPV->FieldByName(QStringLiteral("pviuvessegcod")).AsInteger()
               : 0;
}

// Finds a substitute by five values: the order, the replaced product and packaging, and the new
// product and packaging. The same new product under another order line is a different entry. The
// result indexes both substitutos_ and descricoes_; -1 means not recorded.
int TFormTrocaItem::IndiceSubstituto(int produto, int embalagem) const
{
    for (int i = 0; i < substitutos_.size(); ++i) {
        const TSubstitutoTroca &s = substitutos_[i];
        if (s.Pedido == ItemPedido() && s.ProdutoSubstituido == ItemProduto() &&
            s.EmbalagemSubstituida == ItemEmbalagem() && s.Produto == produto &&
            s.Embalagem == embalagem)
            return i;
    }
    return -1;
}

void TFormTrocaItem::MostrarSubstitutos()
{
    // Reopening is meant to start from an empty table; the loop just appends, so without it rows
    // would pile up at each scroll.
    QueryPVISt->Close();
    QueryPVISt->Open();
    for (int i = 0; i < substitutos_.size(); ++i) {
        const TSubstitutoTroca &s = substitutos_[i];
        if (s.Pedido != ItemPedido() || s.ProdutoSubstituido != ItemProduto() ||
            s.EmbalagemSubstituida != ItemEmbalagem())
            continue;
        QueryPVISt->Append();
        QueryPVISt->FieldByName(QStringLiteral("pvipvcod")).SetAsInteger(s.Pedido);
        QueryPVISt->FieldByName(QStringLiteral("pviprocod")).SetAsInteger(s.Produto);
        QueryPVISt->FieldByName(QStringLiteral("pviuvessegcod")).SetAsInteger(s.Embalagem);
        // The list index i is used, not the row number in the grid, since skipped entries make the
        // two differ. value() gives an empty text if the index is out of range.
        QueryPVISt->FieldByName(QStringLiteral("prodes")).SetAsString(descricoes_.value(i));
        QueryPVISt->FieldByName(QStringLiteral("pviqtde")).SetAsFloat(s.Quantidade);
        QueryPVISt->Post();
    }
    QueryPVISt->First();
}

void TFormTrocaItem::tbAlterarClick(QObject *)
{
    if (QueryCar->Active() && !QueryCar->IsEmpty())
        DefinirModo(true);
}

void TFormTrocaItem::LimparEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditSsegcod, EditEstoque, EditQtde})
        e->Clear();
    // Forgetting the last code lets the same product be typed again and looked up afresh;
    // otherwise EditProCodExit would take it as unchanged.
    ultimoProduto_.clear();
}

void TFormTrocaItem::EditProCodExit(QObject *)
{
    // Going through an integer makes "007" and "7" the same code, so rewriting it with zeros does
    // not repeat the lookup.
    const QString codigo = QString::number(EditProCod->Text().trimmed().toInt());
    if (EditProCod->Text().trimmed().isEmpty()) {
        EditSsegcod->Clear();
        EditProDes->Clear();
        ultimoProduto_.clear();
        return;
    }
    // Leaving the field without changing the product must not repeat the listing or the question
    // about an existing substitute.
    if (codigo == ultimoProduto_)
        return;
    ultimoProduto_ = codigo;
    // Cleared before the lookup: if the listing is closed without a choice, the packaging stays
    // empty and ProdutoEscolhido stops at once instead of using the packaging of the former
    // product.
    EditSsegcod->Clear();
    const int produto = codigo.toInt();
    // The product's sale packagings: one fills itself, several open their listing, none the
    // general product listing.
    auto q = AbreConsultaSQL(QStringLiteral("select uvessegcod, ") +
                                 QString::fromLatin1(DescricaoTroca) + QLatin1Char(' ') +
                                 SqlEmbalagensVenda() +
                                 QStringLiteral(" and uveestprocod = :0 order by uvessegcod"),
                             produto);
    if (q->RecordCount() == 1) {
        EditSsegcod->SetText(q->Fields(0).AsString());
        EditProDes->SetText(q->Fields(1).AsString());
    } else if (q->RecordCount() > 1) {
        // The product is an integer, so it can be joined to the text directly; :0 is left for the
        // search typed in the listing. "order by 2" sorts by description.
        MostraListagem(nullptr, {EditSsegcod}, true, true, false,
                       QStringLiteral("select uvessegcod as \"Código\", ") +
                           QString::fromLatin1(DescricaoTroca) +
                           QStringLiteral(" as \"Descrição\", ssegdes as \"Embalagem\", uveun as "
                                          "\"UN\", uvemult as \"Mult\", proref as "
                                          "\"Referência\", uve_cod_barras as \"Código_Barras\" ") +
                           SqlEmbalagensVenda() + QStringLiteral(" and uveestprocod = ") +
                           QString::number(produto) + QStringLiteral(" and ") +
                           QString::fromLatin1(DescricaoTroca) +
                           QStringLiteral(" like :0 order by 2"),
                       {EditProDes});
    } else {
        bbProClick(bbPro);
        // bbProClick has already called ProdutoEscolhido if something was picked; going on would
        // ask and calculate twice.
        return;
    }
    ProdutoEscolhido();
}

void TFormTrocaItem::bbProClick(QObject *)
{
    // Fills product, packaging and description together, so a choice made here needs no further
    // packaging lookup.
    MostraListagem(nullptr, {EditProCod, EditSsegcod}, true, true, false,
                   QStringLiteral("select uveestprocod as \"Código\", uvessegcod as "
                                  "\"Embalagem\", ") +
                       QString::fromLatin1(DescricaoTroca) + QStringLiteral(" as \"Descrição\" ") +
                       SqlEmbalagensVenda() + QStringLiteral(" and ") +
                       QString::fromLatin1(DescricaoTroca) + QStringLiteral(" like :0 order by 3"),
                   {EditProDes});
    if (EditProCod->Text().isEmpty() || EditSsegcod->Text().isEmpty())
        return;
    // Remembered so that leaving the product field afterwards does not search again and clear the
    // packaging just chosen.
    ultimoProduto_ = QString::number(EditProCod->Text().toInt());
    ProdutoEscolhido();
}

// Brings a recorded substitute back into the edits. As it is already in the list, ProdutoEscolhido
// then asks whether to change or remove it.
void TFormTrocaItem::DBGrid3DblClick(QObject *)
{
    if (!editando_ || QueryPVISt->IsEmpty())
        return;
    EditProCod->SetText(QueryPVISt->FieldByName(QStringLiteral("pviprocod")).AsString());
    EditSsegcod->SetText(QueryPVISt->FieldByName(QStringLiteral("pviuvessegcod")).AsString());
    EditProDes->SetText(QueryPVISt->FieldByName(QStringLiteral("prodes")).AsString());
    ultimoProduto_ = EditProCod->Text();
    ProdutoEscolhido();
}

void TFormTrocaItem::ProdutoEscolhido()
{
    if (EditSsegcod->Text().isEmpty())
        return;
    // A new combination goes straight to the stock calculation. For a recorded one the answer
    // decides: "mrAlterar" loads its quantity and goes on, "mrExcluir" removes it, and any other
    // answer just clears the entry.
    const int indice = IndiceSubstituto(EditProCod->Text().toInt(), EditSsegcod->Text().toInt());
    if (indice >= 0) {
        const QString resposta = PerguntaRegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            EditQtde->SetText(FormatFloat(QStringLiteral("#0"), substitutos_[indice].Quantidade));
        } else {
            if (resposta == QLatin1String("mrExcluir")) {
                // Both lists lose the same index; removing from one alone would shift the
                // descriptions onto the wrong substitutes.
                substitutos_.removeAt(indice);
                descricoes_.removeAt(indice);
                MostrarSubstitutos();
            }
            LimparEntrada();
            return;
        }
    }
    CalcularEstoque();
}

void TFormTrocaItem::CalcularEstoque()
{
    // Works in packagings of the chosen kind, converting the other substitutes through their
    // units. With 10 available of a packaging of 12 units and 5 already taken in a packaging of 6,
    // 30 units are in use: 10 - 30 / 12 = 7.5, shown as 7.
    const int produto = EditProCod->Text().toInt();
    const int embalagem = EditSsegcod->Text().toInt();
    int estoque = TServicoTrocaItem::EstoqueDisponivel(Sessao.CodigoEmpresa, produto, embalagem);
    const double mult = RetornaValorSQL(QStringLiteral("select coalesce(uvemult, 0) from uve "
                                                       "where uvessegcod = :0"),
                                        embalagem)
                            .AsFloat();
    // A zero multiplier cannot be divided by, so in that case the stock is used without the
    // deduction.
    if (mult != 0) {
        // Less what the other substitutes of the product already take.
        double unidades = 0;
        // The entry being changed is left out, or its own old quantity would count against the new
        // one. The loop covers substitutes of the product under all order lines, since they draw
        // on the same stock.
        const int proprio = IndiceSubstituto(produto, embalagem);
        for (int i = 0; i < substitutos_.size(); ++i) {
            const TSubstitutoTroca &s = substitutos_[i];
            if (s.Produto != produto || i == proprio)
                continue;
            unidades += s.Quantidade * RetornaValorSQL(QStringLiteral("select coalesce(uvemult, "
                                                                      "0) from uve where "
                                                                      "uvessegcod = :0"),
                                                       s.Embalagem)
                                           .AsFloat();
        }
        // Cut down to a whole number because a part of a packaging cannot be used.
        estoque = int(std::trunc(estoque - unidades / mult));
    }
    EditEstoque->SetText(FormatFloat(QStringLiteral("#0"), std::max(estoque, 0)));
    // Clearing the entry also empties the packaging, so RegistrarSubstituto cannot record a
    // product without stock.
    if (estoque <= 0) {
        MostraMensagem(QStringLiteral("Não existe estoque deste produto."), MENS_ADVERTENCIA);
        LimparEntrada();
    }
}

// Checks run from missing data to quantity, and the first failure shows its message, moves the
// focus and returns false with the list unchanged. On success the entry is cleared and the focus
// returns to the product for the next one.
bool TFormTrocaItem::RegistrarSubstituto()
{
    const auto recusa = [](const QString &texto, int flag, TEdit *foco) {
        MostraMensagem(texto, flag);
        foco->SetFocus();
        return false;
    };
    if (EditProCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o produto."), MENS_ADVERTENCIA, EditProCod);
    if (EditSsegcod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a embalagem de venda."), MENS_ADVERTENCIA,
                      EditProCod);
    const double quantidade = Numero(EditQtde->Text());
    const int estoque = EditEstoque->Text().toInt();
    // Compares the whole part only: 11 against a stock of 10 stops here, while 10,5 passes and is
    // caught by the full comparison further down.
    if (int(quantidade) > estoque)
        return recusa(QStringLiteral("Essa quantidade é maior que a quantidade disponivel."),
                      MENS_ADVERTENCIA, EditQtde);
    // A blank quantity is shown as 0 and then refused by the next check.
    if (EditQtde->Text().trimmed().isEmpty())
        EditQtde->SetText(QStringLiteral("0"));
    if (quantidade <= 0)
        return recusa(QStringLiteral("A quantidade deve ser maior que zero!"), MENS_INFORMACAO,
                      EditQtde);
    if (Numero(EditEstoque->Text()) < quantidade)
        return recusa(QStringLiteral("Estoque insuficiente!"), MENS_INFORMACAO, EditQtde);
    // Reached by a fraction within the stock, such as 2,5 of 10.
    if (std::floor(quantidade) != quantidade)
        return recusa(TServicoTrocaItem::TextoQuantidadeInteira, MENS_ADVERTENCIA, EditQtde);
    const int produto = EditProCod->Text().toInt();
    const int embalagem = EditSsegcod->Text().toInt();
    const int indice = IndiceSubstituto(produto, embalagem);
    // The same combination is overwritten, not added to: 3 recorded over an earlier 5 leaves 3.
    // This keeps one entry per combination, which IndiceSubstituto relies on by returning the
    // first match.
    if (indice >= 0) {
        substitutos_[indice].Quantidade = quantidade;
        descricoes_[indice] = EditProDes->Text();
    } else {
        // The values are positional and must follow the member order of TSubstitutoTroca: the new
        // product and packaging come before the replaced ones.
        substitutos_ << TSubstitutoTroca{ItemPedido(),  produto,         embalagem,
                                         ItemProduto(), ItemEmbalagem(), quantidade};
        descricoes_ << EditProDes->Text();
    }
    MostrarSubstitutos();
    LimparEntrada();
    EditProCod->SetFocus();
    return true;
}

void TFormTrocaItem::tbGravarClick(QObject *)
{
    if (!editando_)
        return;
    // The whole list is handed over at once. On an exception the method returns before anything is
    // cleared and editing stays on, so the user can correct the entries and save again.
    try {
        TServicoTrocaItem::Gravar(QueryCar->FieldByName(QStringLiteral("carcod")).AsInteger(),
                                  Sessao.CodigoEmpresa, substitutos_);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // The saved substitutes are dropped so that a second save cannot send them again, and the
    // grids are closed because their rows were read before the exchange.
    substitutos_.clear();
    descricoes_.clear();
    QueryItens->Close();
    QueryIPV->Close();
    QueryPVISt->Close();
    DefinirModo(false);
}
