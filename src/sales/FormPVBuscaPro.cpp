/*
 * Runs a product search for an order: one SQL text lists up to 100 product packages with free
 * stock, price and promotion, and the grid colours each row by those figures. Buscar and
 * DefinirColunaBusca close the query and write its text through MontarSQL; Reabre then sets the
 * parameters and opens it, so a text must be built before Reabre runs. Typing in the grid or
 * clicking a title rebuilds the text only when the search column changes. The query and the last
 * column live in a data module that outlasts the form, so a later opening can show the previous
 * rows again.
 */
#include "sales/FormPVBuscaPro.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"
#include "sales/DMPVBuscaPro.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The grid's columns, in order.
constexpr TColunaBuscaPro ColunasGrid[] = {
    {u"procod", u"Código", 50},          {u"proref", u"Referência", 80},
    {u"uvecodbar", u"Cod. Barras", 95},  {u"prodes", u"Produto", 260},
    {u"uvedes", u"Embalagem", 90},       {u"proembmaster", u"Master", 45},
    {u"estdisp", u"Estoque Loja 1", 85}, {u"estqtdecont", u"Estoque Loja 2", 85},
    {u"vlven", u"Pr.Venda", 70},         {u"vlvenunit", u"Pr.Unit", 65},
    {u"percdesc", u"%Flex", 50},
};

// The columns an exact value may be compared with, and their expressions.
QString ExpressaoFiltroExato(const QString &campo)
{
    // Only these three fields can carry an exact value; for another one the empty result makes
    // MontarSQL throw before the query text is assigned. The comparison is made on the column cast
    // to text, so it goes character by character: "7" does not match "07".
    if (campo == u"procod")
        return QStringLiteral("p.procod");
    if (campo == u"proref")
        return QStringLiteral("p.proref");
    if (campo == u"uvecodbar")
        return QStringLiteral("u.uvecodbar");
    return QString();
}

} // namespace

// Free stock in whole packages: the four deductions come off estqtde, a null amount counts as
// zero, and the rest is divided by uvemult and cut towards zero. With estqtde 50, estqtderes 8,
// the others 0 and uvemult 12, 42/12 gives 3. The same expression serves the estdisp column, the
// stock condition and a search on that column, so the three agree. It needs the aliases e and u in
// the query.
const QString ExpressaoEstoqueLivreBuscaPro = QStringLiteral(
    "trunc((coalesce(e.estqtde,0)-coalesce(e.estqtderes,0)-coalesce(e.estqtdebloq,0)-"
    "coalesce(e.estqtdepend,0)-coalesce(e.estqtdediverg,0))/u.uvemult)");

// Appends to the columns already in the grid, in the order of the span; that order fixes the
// indexes used as selected and remembered columns. Campo and Titulo must be zero-terminated,
// because fromUtf16 gets no length.
void AdicionaColunasBuscaPro(TDBGrid &grade, std::span<const TColunaBuscaPro> colunas)
{
    TDBGridColumns &lista = grade.Columns();
    // Groups the additions into one update of the grid; EndUpdate must follow or the grid stays in
    // its updating state.
    lista.BeginUpdate();
    for (const TColunaBuscaPro &c : colunas) {
        TColumn *coluna = lista.Add();
        coluna->SetFieldName(QString::fromUtf16(c.Campo));
        coluna->Title().SetCaption(QString::fromUtf16(c.Titulo));
        coluna->SetWidth(c.Largura);
    }
    lista.EndUpdate();
}

// Does the setup of a product search window from the caller's names, data source and columns. The
// five check box pointers are references filled in here, so the caller may attach handlers to them
// only after this returns.
void MontaJanelaBuscaPro(TFormListagem &busca, QVBoxLayout *layout, const QString &nome,
                         const QString &titulo, TDataSource *fonte,
                         std::span<const TColunaBuscaPro> colunas, TCheckBox *&promocao,
                         TCheckBox *&campanha, TCheckBox *&brinde, TCheckBox *&descFlexivel,
                         TCheckBox *&semEstoque)
{
    busca.setObjectName(nome);
    busca.SetCaption(titulo);
    busca.setWindowFlag(Qt::Window, true);
    busca.resize(1000, 480);
    // Lets the form see the keys before the focused grid does, which FormKeyDown needs to handle
    // Escape.
    busca.SetKeyPreview(true);
    MontaLegendaBuscaPro(&busca, layout, promocao, campanha, brinde, descFlexivel, semEstoque);
    busca.DBGridB->SetDataSource(fonte);
    AdicionaColunasBuscaPro(*busca.DBGridB, colunas);
}

// Builds the row of check boxes that doubles as the colour key: each box carries the colour
// CorLinhaBuscaPro gives to rows of its kind. The row goes in at position 0, above what the layout
// already holds, and the boxes belong to it through Qt parenting, so the caller must not delete
// them.
void MontaLegendaBuscaPro(QWidget *pai, QVBoxLayout *layout, TCheckBox *&promocao,
                          TCheckBox *&campanha, TCheckBox *&brinde, TCheckBox *&descFlexivel,
                          TCheckBox *&semEstoque)
{
    auto *legenda = new QWidget(pai);
    auto *linha = new QHBoxLayout(legenda);
    linha->setContentsMargins(4, 2, 4, 2);
    auto cria = [&](TCheckBox *&caixa, const QString &nome, const QString &texto, TColor cor) {
        caixa = new TCheckBox(legenda);
        caixa->SetName(nome);
        caixa->SetCaption(texto);
        QPalette paleta = caixa->palette();
        // Both roles are set because a widget style may draw the caption with either one.
        paleta.setColor(QPalette::WindowText, ColorToQColor(cor));
        paleta.setColor(QPalette::ButtonText, ColorToQColor(cor));
        caixa->setPalette(paleta);
        linha->addWidget(caixa);
    };
    cria(promocao, QStringLiteral("cbPromocao"), QStringLiteral("Promoção"), clBlue);
    cria(campanha, QStringLiteral("cbCampanha"), QStringLiteral("Campanha"), clTeal);
    cria(brinde, QStringLiteral("cbBrinde"), QStringLiteral("Brinde"), clGreen);
    cria(descFlexivel, QStringLiteral("cbDescFlexivel"), QStringLiteral("%Desc Flexível"),
         clWindowText);
    cria(semEstoque, QStringLiteral("cbSemEstoque"), QStringLiteral("Sem estoque"), clMaroon);
    linha->addStretch(1);
    layout->insertWidget(0, legenda);
}

void DesenhaCelulaBuscaPro(TDBGrid *grade, TQuery *consulta, TForm *tela, const QRect &rect,
                           TColumn *coluna, TGridDrawState estado)
{
    // Without an open query holding rows there is no current record to read the colour from, so
    // nothing is drawn here.
    if (!coluna || !consulta->Active() || consulta->IsEmpty())
        return;
    // Reads the current record, so the query must stand on the row being painted when this is
    // called.
    auto valor = [consulta](const char *campo) {
        return consulta->FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    DesenhaCelulaGrid(grade,
                      CorLinhaBuscaPro(valor("estdisp"), valor("promocao"), valor("campanha"),
                                       valor("brinde"), valor("percdesc")),
                      rect, tela, estado, coluna);
}

// Translates a field name of the result into the expression behind it, since a where clause cannot
// refer to select aliases. Names are matched without regard to case, and an unknown or empty name
// gives an empty string, which FiltroOrdemBusca takes as "search by description". An expression
// changed in the select list of MontarSQL must be changed here too, or the search would test
// something other than what the grid shows.
QString TFormPVBuscaPro::ExpressaoColuna(const QString &campo)
{
    static const QList<QPair<QString, QString>> expressoes = {
        {QStringLiteral("procod"), QStringLiteral("p.procod")},
        {QStringLiteral("prodes"), QStringLiteral("cast(p.prodes as varchar(100))")},
        {QStringLiteral("uvedes"), QStringLiteral("u.uvedes")},
        {QStringLiteral("uveun"), QStringLiteral("u.uveun")},
        {QStringLiteral("uvecod"), QStringLiteral("u.uvecod")},
        {QStringLiteral("proembmaster"), QStringLiteral("p.proembmaster")},
        {QStringLiteral("proref"), QStringLiteral("p.proref")},
        {QStringLiteral("uvecodbar"), QStringLiteral("u.uvecodbar")},
        {QStringLiteral("estdisp"), ExpressaoEstoqueLivreBuscaPro},
        {QStringLiteral("estqtdecont"), QStringLiteral("e.estqtdecont")},
        {QStringLiteral("vlven"), QStringLiteral("round(preco.fprvlven,2)")},
        {QStringLiteral("vlvenunit"),
         QStringLiteral("round(preco.fprvlven,2)/cast(u.uvedivunit as numeric)")},
        {QStringLiteral("percdesc"), QStringLiteral("preco.fprpercdesc")},
        {QStringLiteral("promocao"), QStringLiteral("preco.fprpromcod")},
        {QStringLiteral("campanha"), QStringLiteral("campanha.brindeibrindecod")},
        {QStringLiteral("brinde"), QStringLiteral("0")},
    };
    for (const auto &par : expressoes)
        if (par.first.compare(campo, Qt::CaseInsensitive) == 0)
            return par.second;
    return QString();
}

// The first matching test wins, so a product without stock is maroon even when it is in a
// promotion, and a promotion hides a campaign. Values are rounded to whole numbers before the
// test: a percdesc of 0.4 becomes 0 and falls through to clBlack, while 0.5 becomes 1 and gives
// clWindowText.
TColor CorLinhaBuscaPro(double estdisp, double promocao, double campanha, double brinde,
                        double percdesc)
{
    if (std::round(estdisp) <= 0)
        return clMaroon;
    if (std::round(promocao) > 0)
        return clBlue;
    if (std::round(campanha) > 0)
        return clTeal;
    if (std::round(brinde) > 0)
        return clGreen;
    if (std::round(percdesc) > 0)
        return clWindowText;
    return clBlack;
}

// The window is assembled first because the handlers below need the check boxes it creates. Of the
// five boxes only cbSemEstoque and cbPromocao get a click handler, as they are the ones MontarSQL
// reads.
TFormPVBuscaPro::TFormPVBuscaPro(QWidget *parent) : TFormListagem(parent, false)
{
    MontaJanelaBuscaPro(*this, Layout(), QStringLiteral("FormPVBuscaPro"),
                        QStringLiteral("Busca Produto - [v17.06.21.01]"),
                        DMPVBuscaProCompartilhado().DsPro, ColunasGrid, cbPromocao, cbCampanha,
                        cbBrinde, cbDescFlexivel, cbSemEstoque);

    // Flashes the window while the dialog is open.
    Timer1->SetInterval(300);
    // Stays off until MostraBuscaProdutoNaColuna starts it on show; FechaBuscaProduto stops it
    // again.
    Timer1->SetEnabled(false);
    OnShow = {this, &TFormPVBuscaPro::FormShow};
    OnClose = {this, &TFormPVBuscaPro::FormClose};
    OnKeyDown = {this, &TFormPVBuscaPro::FormKeyDown};
    DBGridB->OnKeyPress = {this, &TFormPVBuscaPro::DBGridBKeyPress};
    DBGridB->OnDblClick = {this, &TFormPVBuscaPro::DBGridBDblClick};
    DBGridB->OnColEnter = {this, &TFormPVBuscaPro::DBGridBColEnter};
    DBGridB->OnTitleClick = {this, &TFormPVBuscaPro::DBGridBTitleClick};
    Timer1->OnTimer = {this, &TFormPVBuscaPro::Timer1Timer};
    cbSemEstoque->OnClick = {this, &TFormPVBuscaPro::cbFiltroClick};
    cbPromocao->OnClick = {this, &TFormPVBuscaPro::cbFiltroClick};
}

TFormPVBuscaPro::~TFormPVBuscaPro() = default;

TQuery *TFormPVBuscaPro::Consulta() const
{
    return DMPVBuscaProCompartilhado().QueryPro;
}

// Builds the whole statement from the search column, the check boxes, the order and any exact
// value, and also refreshes livro_ and valorExato_, which Reabre binds later. Values travel as
// parameters; what is joined into the text comes from fixed expressions. The lateral joins are
// left joins with limit 1, so a package without a price or campaign still appears and none is
// repeated by them. The stock condition picks one side: normally free stock above 0, and with
// cbSemEstoque checked only 0 or less.
QString TFormPVBuscaPro::MontarSQL()
{
    QString filtroExato;
    if (!ValorFiltro.isEmpty()) {
        const QString coluna = ExpressaoFiltroExato(CampoFiltro);
        if (coluna.isEmpty())
            throw Exception(QStringLiteral("Campo de filtro inválido na busca de produtos: ") +
                            CampoFiltro);
        filtroExato = QStringLiteral("and cast(") + coluna + QStringLiteral(" as text) = :valor");
    }
    // Looked up again at every rebuild, so a change of client in Pedido takes effect with the next
    // text built, not with a mere reopening.
    livro_ = RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                             VarArrayOf({Pedido.Cliente, Sessao.CodigoEmpresa}))
                 .AsInteger();
    // Kept apart because DefinirColunaBusca clears ValorFiltro after building the text, while
    // :valor must still be bound at each reopening of it.
    valorExato_ = ValorFiltro;

    QString filtro;
    QString ordem;
    FiltroOrdemBusca(colunaBusca_, OrdemDecrescenteBusca, filtro, ordem);
    // Restricts the list to the products linked to VendedorLista in rcapro. The :rcalista
    // parameter exists only when this join is present, hence the FindParam in Reabre.
    const QString filtroVendedor =
        Pedido.VendedorLista > 0
            ? QStringLiteral("join rcapro on rcaproprocod = p.procod                and "
                             "rcaprorcaparcod = :rcalista")
            : QString();

    QStringList l;
    l << QStringLiteral("select  p.procod, cast(p.prodes as varchar(100)) as prodes, u.uvedes, "
                        "u.uveun, u.uvecod, p.proembmaster,p.proref,u.uvecodbar,")
      << QStringLiteral("        ") + ExpressaoEstoqueLivreBuscaPro +
             QStringLiteral(" as estdisp,e.estqtdecont,")
      << QStringLiteral("        round(preco.fprvlven,2) as vlven, "
                        "round(preco.fprvlven,2)/cast(u.uvedivunit as numeric) as vlvenunit,")
      << QStringLiteral("        preco.fprpercdesc as percdesc, preco.fprpromcod as promocao,")
      << QStringLiteral("        campanha.brindeibrindecod as campanha,")
      << QStringLiteral("        0 as brinde ") << QStringLiteral("from pro p")
      << QStringLiteral("join est e on p.procod = e.estprocod and e.estempparcod=:empresa")
      << QStringLiteral("             and coalesce(e.estdispven,'S') <> 'N'")
      << QStringLiteral("             and coalesce(e.estforalinha,'N') <> 'S'")
      << QStringLiteral("join uve u on p.procod = u.uveprocod and u.uvedispven='S'")
      << filtroVendedor << QStringLiteral("left join lateral (")
      << QStringLiteral("     select fprprocod, fprembcod, fprvltab, fprpercdesctab,")
      << QStringLiteral("            fprpercaumtab, fprvlven, fprpercdesc, fprpromcod, fprmens")
      << QStringLiteral("     from f_preco(") << QStringLiteral("     cast(:livro as integer)")
      << QStringLiteral("     ,cast(:rca as integer)")
      << QStringLiteral("     ,cast(:cli as integer)")
      << QStringLiteral("     ,cast(:plano as integer)")
      << QStringLiteral("     ,cast(:tcob as integer)") << QStringLiteral("     ,cast(:0 as text)")
      << QStringLiteral("     ,1") << QStringLiteral("     ) fp")
      << QStringLiteral("     where fp.fprprocod = p.procod")
      << QStringLiteral("       and fp.fprembcod = u.uvecod") << QStringLiteral("     limit 1")
      << QStringLiteral(") as preco on true") << QStringLiteral("left join lateral (")
      << QStringLiteral("     select bi.brindeibrindecod") << QStringLiteral("     from brinde b2")
      << QStringLiteral("     join brindei bi on b2.brindecod = bi.brindeibrindecod")
      << QStringLiteral("     where now() between b2.brindedtini and b2.brindedtfim")
      << QStringLiteral("       and bi.brindeiprocod = p.procod") << QStringLiteral("     limit 1")
      << QStringLiteral(") campanha on true") << QStringLiteral("where 1 = 1") << filtro
      << filtroExato
      << QStringLiteral("and ") + ExpressaoEstoqueLivreBuscaPro +
             (cbSemEstoque->Checked() ? QStringLiteral(" <= 0") : QStringLiteral(" > 0"))
      << (cbPromocao->Checked() ? QStringLiteral("and preco.fprpromcod > 0 ") : QString()) << ordem
      << QStringLiteral("limit 100 ");
    return l.join(u'\n');
}

// Gives the search condition and the ordering as a pair. Without a known column they fall back to
// the description, and decrescente is ignored. For "vlven" with decrescente true the order is
// "order by round(preco.fprvlven,2) DESC , u.uvemult"; uvemult settles ties between packages.
void TFormPVBuscaPro::FiltroOrdemBusca(const QString &coluna, bool decrescente, QString &filtro,
                                       QString &ordem)
{
    filtro = QStringLiteral(" and cast(p.prodes as varchar(30)) like :1 ");
    ordem = QStringLiteral("order by p.prodes , u.uvemult");
    const QString expressao = ExpressaoColuna(coluna);
    if (!expressao.isEmpty()) {
        // UPPER is applied to the column only, so letters in the pattern must arrive as capitals
        // to match.
        filtro = QStringLiteral(" and UPPER(cast(") + expressao +
                 QStringLiteral(" as varchar(254))) like :1 ");
        ordem = QStringLiteral("order by ") + expressao +
                (decrescente ? QStringLiteral(" DESC ") : QStringLiteral(" ")) +
                QStringLiteral(", u.uvemult");
    }
}

// Binds the parameters common to the price search. textoPreco goes to f_preco and padrao to the
// like condition; they are separate because the first may have to be "%" while the second narrows
// the rows.
void TFormPVBuscaPro::DefineParametrosPreco(TParams &params, const QString &textoPreco,
                                            const QString &padrao, int empresa, int livro,
                                            const TPedidoBuscaPro &pedido,
                                            const QString &valorExato)
{
    params.ParamByName(QStringLiteral("0")).SetAsString(textoPreco);
    params.ParamByName(QStringLiteral("1")).SetAsString(padrao);
    params.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa);
    params.ParamByName(QStringLiteral("livro")).SetAsInteger(livro);
    params.ParamByName(QStringLiteral("rca")).SetAsInteger(pedido.Vendedor);
    params.ParamByName(QStringLiteral("cli")).SetAsInteger(pedido.Cliente);
    params.ParamByName(QStringLiteral("plano")).SetAsInteger(pedido.Plano);
    params.ParamByName(QStringLiteral("tcob")).SetAsInteger(pedido.TipoCobranca);
    // The parameter is in the text only when MontarSQL added an exact filter, so its absence is
    // normal here.
    if (TParam *p = params.FindParam(QStringLiteral("valor")))
        p->SetAsString(valorExato);
}

// Binds the current values and opens the query without touching its text. It relies on livro_ and
// valorExato_ from the last MontarSQL. Typing on "vlven", for example, sends "%" to f_preco and
// the typed pattern to :1 alone.
void TFormPVBuscaPro::Reabre(const QString &parametro0, const QString &padrao)
{
    ReabreBuscaProduto(*Consulta(), [&](TParams &params) {
        // f_preco narrows its own rows by the text on the code, reference, bar code and
        // description only: a search on another column takes every price.
        static const QStringList colunasPreco = {
            QString(), QStringLiteral("procod"), QStringLiteral("proref"),
            QStringLiteral("uvecodbar"), QStringLiteral("prodes")};
        DefineParametrosPreco(
            params, colunasPreco.contains(colunaBusca_) ? parametro0 : QStringLiteral("%"), padrao,
            CodEmpresa, livro_, Pedido, valorExato_);
        if (TParam *p = params.FindParam(QStringLiteral("rcalista")))
            p->SetAsInteger(Pedido.VendedorLista);
    });
}

// Closes, binds and opens with the grid detached, so it does not repaint for the steps between.
// The callback runs before this returns, so it may capture the caller's locals by reference.
void ReabreBuscaProduto(TQuery &consulta, const std::function<void(TParams &)> &parametros)
{
    consulta.DisableControls();
    try {
        consulta.Close();
        parametros(consulta.Params());
        consulta.Open();
    } catch (...) {
        // DisableControls must be paired on the failure path as well, or the grid would stay
        // detached; the error then goes on to the caller.
        consulta.EnableControls();
        throw;
    }
    consulta.EnableControls();
}

// Starts afresh on the description. Resetting ColunaFiltro makes the next typed key or title click
// go through DefinirColunaBusca, which rebuilds the text for its column. When there is an exact
// value, f_preco receives it in place of the pattern.
void TFormPVBuscaPro::Buscar(const QString &padrao)
{
    TQuery *query = Consulta();
    query->Close();
    colunaBusca_.clear();
    ColunaFiltro.reset();
    query->SQL().SetText(MontarSQL());
    Reabre(ValorFiltro.isEmpty() ? padrao : ValorFiltro, padrao);
}

// Changes the column the search works on and leaves the query closed, so the caller must follow
// with Reabre. colunaBusca_ has to be set before MontarSQL, which reads it for the condition and
// the order.
void TFormPVBuscaPro::DefinirColunaBusca(TColumn *coluna)
{
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    TQuery *query = Consulta();
    query->Close();
    colunaBusca_ = coluna->FieldName();
    query->SQL().SetText(MontarSQL());
    // Cleared only after the text is built: this statement still holds the exact filter, with its
    // value in valorExato_, and the next one built goes without it.
    ValorFiltro.clear();
    // The persistent field: the column's own link is empty while the query is closed.
    TField *campo = query->FindField(coluna->FieldName());
    tipoColuna_ = CampoTexto(campo) ? TTipoColunaBusca::Texto : TTipoColunaBusca::Numerico;
    ColunaFiltro = coluna->Index();
}

QString TFormPVBuscaPro::PadraoDigitado() const
{
    return PadraoBusca(TextoBusca(), ColunaTexto(), QString());
}

// An open query with no exact value pending keeps its rows and returns to the last column.
// Otherwise everything is searched afresh and the cursor goes to column 1, the reference.
void TFormPVBuscaPro::FormShow(QObject *)
{
    TDMPVBuscaPro &dm = DMPVBuscaProCompartilhado();
    int coluna = dm.UltimaColuna;
    if (!dm.QueryPro->Active() || !ValorFiltro.isEmpty()) {
        Buscar(QStringLiteral("%"));
        coluna = 1;
    }
    MostraBuscaProdutoNaColuna(*this, coluna, 1);
}

void TFormPVBuscaPro::FormClose(QObject *, TCloseAction &)
{
    // The query is left open, so the chosen record can still be read and the next showing can
    // reuse the rows.
    DMPVBuscaProCompartilhado().UltimaColuna = FechaBuscaProduto(*this);
}

void MostraBuscaProdutoNaColuna(TFormListagem &busca, int coluna, int padrao)
{
    // A remembered index may not fit this grid: with 11 columns the valid range is 0 to 10, so 11
    // or -1 becomes the default.
    if (coluna < 0 || coluna >= busca.DBGridB->Columns().Count())
        coluna = padrao;
    busca.DBGridB->SetSelectedIndex(coluna);
    // Must follow the change of index, because ColunaSelecionada is read for the new column.
    busca.AtualizaStatusColuna(busca.ColunaSelecionada());
    busca.SetActiveControl(busca.DBGridB);
    busca.Timer1->SetEnabled(true);
}

int FechaBuscaProduto(TFormListagem &busca)
{
    busca.Timer1->SetEnabled(false);
    // The descending flag is not a member of the form and would outlast it; resetting it makes the
    // next search start in ascending order.
    OrdemDecrescenteBusca = false;
    return busca.DBGridB->SelectedIndex();
}

void TFormPVBuscaPro::FormKeyDown(QObject *, int &key, TShiftState)
{
    // The choice is withdrawn before the general key handling runs, so Escape cannot end with an
    // earlier choice still marked.
    if (key == VK_ESCAPE)
        Selecionado = false;
    TrataTeclasFormulario(nullptr, key, 0, nullptr, this);
    // A zero key marks Escape as consumed, so it is not handled a second time further on.
    if (key == VK_ESCAPE)
        key = 0;
}

// Turns a key into a search, a choice or a cancel. The text grows first, then the pattern is made,
// then the column is set if it changed, and last the query reopens. More letters in the same
// column only change parameters; the statement is rebuilt only when the column differs from
// ColunaFiltro.
void TFormPVBuscaPro::DBGridBKeyPress(QObject *sender, QChar &key)
{
    FiltraTeclaBusca(key, false);
    if (key.isNull())
        return;
    const char16_t c = key.unicode();
    // The key is taken over here, so the grid does not also act on it; its code was copied first
    // for the tests below.
    key = QChar();
    if (c == 13) {
        DBGridBDblClick(sender);
        return;
    }
    if (c == 27) {
        Selecionado = false;
        Close();
        return;
    }
    if (!AtualizaTextoBusca(QChar(c)))
        return;
    TColumn *coluna = ColunaSelecionada();
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    // A description search waits for three characters; the list stays as it was.
    if (coluna->FieldName() == u"prodes" && TextoBusca().size() < 3)
        return;
    // Made before DefinirColunaBusca, which closes the query and so empties the columns' links to
    // their fields.
    const QString padrao = PadraoDigitado();
    if (!ColunaFiltro || *ColunaFiltro != coluna->Index())
        DefinirColunaBusca(coluna);
    Reabre(padrao, padrao);
}

// Serves both the double click and Enter. On a closed or empty list it does nothing, so
// Selecionado is true only when there was a record to choose.
void TFormPVBuscaPro::DBGridBDblClick(QObject *)
{
    TQuery *query = Consulta();
    if (!query->Active() || query->IsEmpty())
        return;
    Selecionado = true;
    // A modal window ends through its result, which tells the caller of the choice; otherwise the
    // caller has only Selecionado to go by.
    if (IsModal())
        SetModalResult(mrOk);
    else
        Close();
}

void TFormPVBuscaPro::DBGridBColEnter(QObject *)
{
    AtualizaStatusColuna(ColunaSelecionada());
}

// Searches the clicked column with the text typed so far, without the three-character minimum that
// applies to typing in the description.
void TFormPVBuscaPro::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna || coluna->FieldName().isEmpty())
        return;
    const QString padrao = PadraoDigitado();
    if (!ColunaFiltro || *ColunaFiltro != coluna->Index())
        DefinirColunaBusca(coluna);
    Reabre(padrao, padrao);
    // The cursor follows the click, so the next typed key searches this same column.
    if (DBGridB->SelectedIndex() != coluna->Index()) {
        DBGridB->SetSelectedIndex(coluna->Index());
        AtualizaStatusColuna(coluna);
    }
}

void TFormPVBuscaPro::Timer1Timer(QObject *)
{
    Application().FlashTaskbar(this);
}

void TFormPVBuscaPro::cbFiltroClick(QObject *)
{
    // The boxes are part of the statement itself, so new parameters would not be enough. The
    // search restarts with "%" on the description, dropping the pattern and search column in
    // force.
    Buscar(QStringLiteral("%"));
}

void TFormPVBuscaPro::DesenhaCelula(const QRect &rect, int, TColumn *coluna, TGridDrawState estado)
{
    DesenhaCelulaBuscaPro(DBGridB, Consulta(), this, rect, coluna, estado);
}
