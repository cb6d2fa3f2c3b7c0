/*
 * Runs the item entry of the counter order, from a typed code to a posted line and updated totals.
 * Leaving the code field finds the product, loads its price row into DadosPrecoItem and fills the
 * entry; the price, discount and quantity handlers then keep those fields in step. Enter on the
 * quantity runs the checks, copies the entry into the item dataset and writes the order with its
 * header. The checks must come before the copy, because they also leave the sequence, the server
 * time and the debit/credit switch that the copy and the dataset events use. Totals are kept by
 * the dataset events: the old line is taken out before an edit or a deletion, and the new one is
 * added after the post.
 */
#include "sales/FormPVBalcao.h"
#include "sales/FormPVLinhas.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "sales/ControlesPV.h"
#include "sales/FormPVBalcaoBuscaPro.h"
#include "sales/FormPVImgPro.h"
#include "sales/RotinasItensPV.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/ValidadorItemPVBalcao.h"

#include <QColor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <tuple>

// The counter order's items page: the entry of a line (product by code, reference or bar code,
// its price row from f_preco with the two stores' stock, the quantity bands, the final value
// with the substitution tax), the checks, the line written with the header at once, the item
// dataset's events and the grid.

using namespace LinhasPV;

namespace {

// The debit/credit pictures, drawn here: 0 a red circle with a minus (the line takes from the
// seller's flexible balance), 1 a green circle with a plus (the line adds to it).
void MontaImagensDebCredBalcao(TImageList &lista)
{
    const int lado = 16;
    lista.SetSize(lado, lado);
    for (const bool credito : {false, true}) {
        QPixmap pixmap(lado, lado);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(credito ? QColor(0, 128, 0) : QColor(200, 0, 0));
        p.drawEllipse(1, 1, 14, 14);
        p.setBrush(Qt::white);
        // Both bars are centred on the 16-pixel square: the horizontal one covers columns 4 to 11
        // on rows 7 and 8, the vertical one columns 7 and 8 on rows 4 to 11, so together they form
        // the plus.
        p.drawRect(4, 7, 8, 2);
        if (credito)
            p.drawRect(7, 4, 2, 8);
        // The painter has to finish before the pixmap is handed on, since a pixmap should not be
        // copied while it is still being painted.
        p.end();
        lista.Add(pixmap);
    }
}

// Positions of DadosPrecoItem.
enum PosicaoPrecoBalcao {
    // Each value is the zero-based position of a column in the select list of SqlPrecoItemBalcao.
    // A column added, removed or moved there has to be changed here as well, or prices, stock and
    // tax flags are read from the wrong place without any error.
    ppbVlTab = 0,
    ppbPercDescTab = 1,
    ppbVlVen = 2,
    ppbPercDesc = 3,
    ppbPercAum = 4,
    ppbPromocao = 5,
    ppbMensagem = 6,
    ppbEstoqueDisp = 7,
    ppbDivUnit = 8,
    ppbMult = 9,
    ppbCustoCompra = 10,
    ppbCustoReal = 11,
    ppbTemTribEst = 12,
    ppbTemTribFed = 13,
    ppbTemNcm = 14,
    ppbEstoqueCont = 15,
};
// LePrecoItem copies exactly this many columns into DadosPrecoItem. The book and the average term
// come right after them, at 16 and 17, and are read by number, so a new position here also shifts
// those two reads.
constexpr int PosicoesPrecoBalcao = 16;

// The price row of a product and packaging for the counter order, with the client's book read
// in the same statement (column 16) and the plan's average term (column 17): :0 client,
// :1 company, :2 seller, :3 plan, :4 collection type, :5 the product code as text, :6 product,
// :7 packaging (parameters take their values in the order they first occur).
const QString SqlPrecoItemBalcao = QStringLiteral(
    "select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab, "
    "fprpromcod, fprmens, "
    "coalesce((estqtde-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)-coalesce(estqtdediverg,0)"
    "-coalesce(estqtdepend,0)),0)/coalesce(nullif(uvemult,0),1) as estqtdedisp, "
    "uvedivunit, uvemult, estcustocompra, estcustoreal, "
    "case when coalesce(gtcod,0) > 0 then 'S' else 'N' end as temTribEst, "
    "case when estcstpiscofinscod is not null then 'S' else 'N' end as temTribFed, "
    "case when coalesce(proncm,'') <> '' then 'S' else 'N' end as temNcm, "
    "estqtdecont, livro.lp, (select plpgpzmedio from plpg where plpgcod = livro.plano) "
    "from (select f_livro_do_cliente(:0, :1) as lp, cast(:2 as integer) as rca, "
    "cast(:3 as integer) as plano, cast(:4 as integer) as tc, cast(:5 as text) as texto) as livro "
    "cross join lateral f_preco(livro.lp, livro.rca, cast(:0 as integer), livro.plano, livro.tc, "
    "livro.texto, null) "
    "join pro on fprprocod = procod "
    "join est on fprprocod = estprocod and estempparcod = :1 "
    "join emp on estempparcod = empparcod "
    "join par pemp on pemp.parcod = empparcod "
    "left join mun memp on memp.muncod = pemp.parmuncod "
    "join uve on fprprocod = uveprocod and uvedispven = 'S' and uvecod = fprembcod "
    "left join tribpro on empregtribcod = tribproregtribcod "
    "and tribprouforig = memp.munufsigla "
    "and tribproufdest = (select lpuf from lp where lpcod = livro.lp) "
    "and tribproprocod = procod "
    "left join trib on empregtribcod = tribregtribcod "
    "and tribuforig = memp.munufsigla "
    "and tribufdest = (select lpuf from lp where lpcod = livro.lp) "
    "and tribncm = proncm "
    "left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) "
    "where fprprocod = :6 and fprembcod = :7");

// What the order already serves of a product in a packaging.
const QString SqlReservadoItemBalcao = QStringLiteral(
    "select coalesce(sum(pviqtdeate),0) from pvi where pvipvempparcod = :0 and pvipvcod = :1 "
    "and pviprocod = :2 and pviuvecod = :3");

// Only the column list is chosen here; MontaPaginaItens gives the text to QDescQtde, and
// AbreDescontoQuantidade supplies the values for each product.
const QString SqlDescQtdeBalcao =
    SQLFaixasDescontoQtde(QStringLiteral("dqcod,dqiqtde,dqiqtate,dqitaxa"));

// The descriptions of the grid's lines: per (product, packaging).
const QString SqlDescricoesItensBalcao =
    QStringLiteral("select distinct pviprocod, pviuvecod, prodes, marcasdes, uvedivunit, "
                   "coalesce(uvepesobruto,0) from pvi join pro on procod = pviprocod "
                   "left join marcas on marcascod = promarcascod "
                   "left join uve on uveprocod = pviprocod and uvecod = pviuvecod "
                   "where pvipvcod = :0 and pvipvempparcod = :1");

int InteiroPVBalcao(const TQuery *q, const char *campo)
{
    return q->FieldByName(QString::fromLatin1(campo)).AsInteger();
}

// A whole number from text; 0 for anything else.
int InteiroTextoBalcao(const QString &texto)
{
    return StrToIntDef(texto.trimmed(), 0);
}

} // namespace

// Creates the controls and the grid but connects no events. LigaEntradaItem does that and
// dereferences these pointers, so it can only run after this method.
void TFormPVBalcao::MontaPaginaItens()
{
    auto *v = new QVBoxLayout(TabSheet2);
    GroupBox1 = new TGroupBox(TabSheet2);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    v->addWidget(GroupBox1);

    // The editable controls first, in their tab order.
    EditProCod = NovoEditItemPV(GroupBox1, "EditProCod", false);
    EditPercDescAplicado = NovoEditItemPV(GroupBox1, "EditPercDescAplicado", false);
    EditVlVenda = NovoEditItemPV(GroupBox1, "EditVlVenda", false);
    EditQtde = NovoEditItemPV(GroupBox1, "EditQtde", false);
    EditProDes = NovoEditItemPV(GroupBox1, "EditProDes", true);
    EditEmbDes = NovoEditItemPV(GroupBox1, "EditEmbDes", true);
    EditUn = NovoEditItemPV(GroupBox1, "EditUn", true);
    EditMaster = NovoEditItemPV(GroupBox1, "EditMaster", true);
    EditUVECod = NovoEditItemPV(GroupBox1, "EditUVECod", true);
    EditVlProduto = NovoEditItemPV(GroupBox1, "EditVlProduto", true);
    EditPercDesc = NovoEditItemPV(GroupBox1, "EditPercDesc", true);
    EditPercAum = NovoEditItemPV(GroupBox1, "EditPercAum", true);
    EditVlUnit = NovoEditItemPV(GroupBox1, "EditVlUnit", true);
    EditEstoqueGerencial = NovoEditItemPV(GroupBox1, "EditEstoqueGerencial", true);
    EditEstoqueContabil = NovoEditItemPV(GroupBox1, "EditEstoqueContabil", true);
    EditEstoqueReservado = NovoEditItemPV(GroupBox1, "EditEstoqueReservado", true);
    EditDescQtdeCod = NovoEditItemPV(GroupBox1, "EditDescQtdeCod", true);
    EditPromocao = NovoEditItemPV(GroupBox1, "EditPromocao", true);
    EditPviVlFinal = NovoEditItemPV(GroupBox1, "EditPviVlFinal", true);
    // The two hidden fields still carry working values: the packaging code that goes into the
    // price lookup and the written line, and the quantity the order already serves, which
    // ValidaItem reads back. Clearing or removing them changes the checks, not just the display.
    EditUVECod->SetVisible(false);
    EditEstoqueReservado->SetVisible(false);

    bbPro = new TButton(GroupBox1);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbPro->SetHint(QStringLiteral("Listagem de Produtos"));
    bbPro->SetTabStop(false);
    bbseta = CriaBotaoPV(GroupBox1, QStringLiteral("bbseta"), QStringLiteral("▼"));
    bbDescQtde = CriaBotaoPV(GroupBox1, QStringLiteral("bbDescQtde"), QStringLiteral("%"));
    bbOrigemPreco = CriaBotaoPV(GroupBox1, QStringLiteral("bbOrigemPreco"), QStringLiteral("?"));
    sbCesta = new TSpeedButton(GroupBox1);
    sbCesta->SetName(QStringLiteral("sbCesta"));
    sbCesta->SetCaption(QStringLiteral("Cesta"));
    // Kept out of the tab order, like the product button, so that Tab moves through the editable
    // fields instead of stopping at the small buttons.
    for (TBitBtn *b : {bbseta, bbDescQtde, bbOrigemPreco})
        b->SetTabStop(false);

    auto *g = new QVBoxLayout(GroupBox1);
    auto linha = [&](std::initializer_list<TControleLinhaPV> itens) {
        LinhaControlesPV(g, GroupBox1, itens, false);
    };
    linha({{nullptr, bbseta, 24},
           {nullptr, bbPro, 45},
           {"Produto", EditProCod, 90},
           {nullptr, EditProDes, 0},
           {"Embalagem", EditEmbDes, 110},
           {"Un", EditUn, 35},
           {"Master", EditMaster, 45},
           {nullptr, bbOrigemPreco, 28},
           {nullptr, sbCesta, 50}});
    linha({{"Vl.Produto", EditVlProduto, 80},
           {"%Desc", EditPercDesc, 55},
           {"%Aum", EditPercAum, 55},
           {"%Desc.Apl", EditPercDescAplicado, 60},
           {"Vl.Venda", EditVlVenda, 80},
           {"Vl.Unit", EditVlUnit, 80},
           {"Quantidade", EditQtde, 70},
           {"Vl.Final", EditPviVlFinal, 0}});
    linha({{"Est. Loja 1", EditEstoqueGerencial, 80},
           {"Est. Loja 2", EditEstoqueContabil, 80},
           {"Desc Qtde", EditDescQtdeCod, 50},
           {nullptr, bbDescQtde, 28},
           {"Promoção", EditPromocao, 50},
           {nullptr, new QWidget(GroupBox1), 0}});

    DBGrid2 = CriaGradeLeitura(TabSheet2, QStringLiteral("DBGrid2"), DsPVI);
    ImageList1 = new TImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    MontaImagensDebCredBalcao(*ImageList1);
    AdicionaColunas(*DBGrid2, {{"pviprocod", "Código"},
                               {"prodes", "Produto"},
                               {"pviuvedes", "Embalagem"},
                               {"pviuveun", "Un"},
                               {"marcasdes", "Marca"},
                               {"pviqtde", "Qtde"},
                               {"pviqtdeate", "Qtde.Atend"},
                               {"vlunit", "Vl.Unit"},
                               {"percdesc", "%Desc"},
                               {"vldesc", "Vl.Desc"},
                               {"pvivltab", "Vl.Tab"},
                               {"pvivlven", "Vl.Venda"},
                               {"pvivltotal", "Vl.Total"},
                               {"vldebcred", "Vl Déb/Créd"}});
    // Widths are matched to the columns by position, so a column inserted above needs its width
    // inserted at the same place. The loop stops at the shorter of the two lists, and a column
    // beyond the widths keeps its default.
    const int larguras[] = {55, 240, 90, 30, 90, 50, 65, 65, 50, 65, 65, 70, 75, 80};
    for (int i = 0; i < DBGrid2->Columns().Count() && i < int(std::size(larguras)); ++i)
        DBGrid2->Columns()[i]->SetWidth(larguras[i]);
    // The stretch of 1 gives the grid the spare height of the page; the entry box and the legend
    // row keep their own.
    v->addWidget(DBGrid2, 1);
    auto *legendas = new QWidget(TabSheet2);
    auto *hl = new QHBoxLayout(legendas);
    hl->setContentsMargins(0, 0, 0, 0);
    LabelDescontoNegado = new TLabel(QStringLiteral("Autorização de Desconto Negada"), legendas);
    LabelDescontoNegado->SetName(QStringLiteral("LabelDescontoNegado"));
    LabelDescontoNegado->Font().SetColor(clMaroon);
    LabelImagemProduto = new TLabel(QStringLiteral("Abrir imagem do produto (F11)"), legendas);
    LabelImagemProduto->SetName(QStringLiteral("LabelImagemProduto"));
    hl->addWidget(LabelDescontoNegado);
    hl->addStretch(1);
    hl->addWidget(LabelImagemProduto);
    v->addWidget(legendas);

    // Only the statement is set here. The query stays closed until a product with a price row is
    // loaded, which is why bbDescQtdeClick tests whether it is active.
    QDescQtde->SQL().SetText(SqlDescQtdeBalcao);
}

void TFormPVBalcao::LigaEntradaItem()
{
    // The edit format too: the cells drawn by the screen (cut lines, refused requests, the
    // debit/credit pictures) write their values with it.
    for (const char *campo : {"percdesc", "vldesc", "vlunit", "vldebcred"})
        QueryPVI->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    // The stored fields come with each opening: the grid's quantity format read at creation
    // and the money columns "Vl.Tab", "Vl.Venda" and "Vl.Total" (edit format too, for the cells
    // the screen draws).
    QueryPVI->AfterOpen = {
        this, [this](TDataSet &d) {
            for (const char *campo : {"pviqtde", "pviqtdeate"})
                d.FieldByName(QString::fromLatin1(campo)).SetDisplayFormat(formatoQtdeGrade_);
            for (const char *campo : {"pvivltab", "pvivlven", "pvivltotal"})
                d.FieldByName(QString::fromLatin1(campo))
                    .SetDisplayFormat(QStringLiteral("#,##0.00"))
                    .SetEditFormat(QStringLiteral("#,##0.00"));
        }};
    // The descriptions are loaded before the rows arrive, because QueryPVICalcFields needs them
    // for each line. Without this step the first calculation of each product and packaging would
    // run its own query through DescricaoItem.
    QueryPVI->BeforeOpen = {this, [this](TDataSet &) { CarregaDescricoesItens(); }};
    QueryPVI->OnCalcFields = {this, [this](TDataSet &d) { QueryPVICalcFields(d); }};
    QueryPVI->OnNewRecord = {this, [this](TDataSet &d) { QueryPVINewRecord(d); }};
    QueryPVI->BeforePost = {this, [this](TDataSet &d) { QueryPVIBeforePost(d); }};
    QueryPVI->AfterPost = {this, [this](TDataSet &d) { QueryPVIAfterPost(d); }};
    // BeforeEdit and AfterPost work as a pair: the first takes the line's old weight and value out
    // of the totals, the second adds the new ones. Connecting only one of them would make the
    // totals drift with each changed line.
    QueryPVI->BeforeEdit = {this, [this](TDataSet &d) { QueryPVIBeforeEdit(d); }};
    QueryPVI->BeforeDelete = {this, [this](TDataSet &d) { QueryPVIBeforeDelete(d); }};

    EditProCod->OnEnter = {this, &TFormPVBalcao::EditProCodEnter};
    EditProCod->OnChange = {this, &TFormPVBalcao::EditProCodChange};
    EditProCod->OnExit = {this, &TFormPVBalcao::EditProCodExit};
    EditProCod->OnKeyPress = {this, &TFormPVBalcao::EditProCodKeyPress};
    bbPro->OnClick = {this, &TFormPVBalcao::bbProClick};
    for (TEdit *e : {EditVlVenda, EditPercDescAplicado, EditQtde}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        SelecionaTextoAoEntrar(e);
    }
    EditQtde->OnExit = [](QObject *s) { RestauraCorControle(s); };
    EditVlVenda->OnExit = {this, &TFormPVBalcao::EditVlVendaExit};
    EditPercDescAplicado->OnExit = {this, &TFormPVBalcao::EditPercDescAplicadoExit};
    EditVlVenda->OnKeyPress = {this, &TFormPVBalcao::EditVlVendaKeyPress};
    EditPercDescAplicado->OnKeyPress = {this, &TFormPVBalcao::EditPercDescAplicadoKeyPress};
    EditQtde->OnKeyPress = {this, &TFormPVBalcao::EditQtdeKeyPress};
    EditQtde->OnKeyUp = {this, &TFormPVBalcao::EditQtdeKeyUp};
    EditVlVenda->OnKeyUp = {this, &TFormPVBalcao::EditVlVendaKeyUp};
    EditPercDescAplicado->OnKeyUp = {this, &TFormPVBalcao::EditPercDescAplicadoKeyUp};
    bbDescQtde->OnClick = {this, &TFormPVBalcao::bbDescQtdeClick};
    bbOrigemPreco->OnClick = {this, &TFormPVBalcao::bbOrigemPrecoClick};
    sbCesta->OnClick = {this, &TFormPVBalcao::sbCestaClick};
    GroupBox1->OnExit = {this, &TFormPVBalcao::GroupBox1Exit};
    DBGrid2->OnDblClick = {this, &TFormPVBalcao::DBGrid2DblClick};
    DBGrid2->OnDrawColumnCell = {this, &TFormPVBalcao::DBGrid2DrawColumnCell};
    // The button starts disabled and is enabled by CarregaDadosProduto only when the loaded
    // product has quantity bands.
    bbDescQtde->SetEnabled(false);
}

// ---- Product code and search ----

TFormPVBalcao::TEditsLinha TFormPVBalcao::EditsLinha() const
{
    return EditsLinhaDe(*this);
}

// Turns the typed code into a loaded entry: header check, product search, price row, then the
// question about a product already on the order. It does nothing when the order is not being
// edited.
void TFormPVBalcao::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    // The product already loaded for the same code is not searched again.
    if (EditProCod->Text().trimmed() == CodigoLookupAtual && !EditProDes->Text().isEmpty())
        return;
    // The price depends on the client, seller, plan and collection type of the header, so an
    // incomplete header stops the search before any price is read.
    try {
        ValidaCabecalho();
    } catch (const TExcecaoDataSet &e) {
        MostraRecusaCabecalhoItemPV(PageControl1, EditProCod, e);
        return;
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        EditProCod->Clear();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The order matters: the price row is loaded first and the repeated-item check comes after it,
    // so that when the user chooses to change the existing line, its stored values are loaded over
    // the fresh ones.
    if (BuscaProduto()) {
        CarregaDadosProduto(EditProCod->Text().trimmed());
        VerificaItemRepetido();
    }
}

void TFormPVBalcao::bbProClick(QObject *)
{
    try {
        ValidaCabecalho();
    } catch (const TExcecaoDataSet &e) {
        MostraRecusaCabecalhoItemPV(PageControl1, EditProCod, e);
        return;
    } catch (const Exception &e) {
        PageControl1->SetActivePageIndex(0);
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The empty filter value opens the search without a typed text. The result is not used,
    // because the search puts its lines on the order itself.
    if (Editando())
        AbreBuscaProduto(QStringLiteral("procod"), QString());
}

// Returns true only when both product and packaging are settled in the entry, which is the
// caller's signal to load the price. A blank code, an open listing or a search that hands nothing
// back gives false.
bool TFormPVBalcao::BuscaProduto()
{
    // Keeps a second search from starting while a listing is open, for example when the focus
    // leaves the code field because of it.
    if (ListagemAberta)
        return false;
    const QString digitado = EditProCod->Text().trimmed();
    // A blank code is not an error: the old descriptions are wiped and the caller stops there.
    if (digitado.isEmpty()) {
        EditProDes->Clear();
        EditEmbDes->Clear();
        return false;
    }
    if (!EditUVECod->Text().isEmpty()) {
        // The packaging is known (the search or the grid chose it).
        MostraEmbalagemEscolhida(EditsLinha().Produto);
        return true;
    }
    // The typed text is the bound :0, the company :1; the seller's product list is the header's
    // fixed join (numbers only).
    const TProdutoDigitadoPV linha =
        BuscaProdutoDigitadoPV(bbPro->Caption(), digitado, InteiroPVBalcao(QueryPV, "pvempparcod"),
                               RestricaoProdutoRCA, 0);
    // A code that matches nothing is cleared and the search opens unfiltered, so the unmatched
    // text does not limit the list.
    if (!linha.Encontrado) {
        EditProCod->Clear();
        return AbreBuscaProduto(QStringLiteral("procod"), QString());
    }
    // With one packaging there is nothing to choose and the entry is filled at once. With more,
    // say a unit and a box, the search opens filtered by the column that matched the typed text,
    // so the user picks the packaging there.
    if (linha.QtdeEmbalagens == 1) {
        MostraProdutoDigitado(EditsLinha().Produto, linha);
        return true;
    }
    return AbreBuscaProduto(linha.ColunaBusca, digitado);
}

// Opens the search as a modal window, filtered by a column and a value. On return the code and
// packaging fields are emptied and the focus goes back to the code, ready for the next product.
bool TFormPVBalcao::AbreBuscaProduto(const QString &coluna, const QString &valor)
{
    TFormPVBalcaoBuscaPro *busca = CreateForm<TFormPVBalcaoBuscaPro>();
    busca->Tela = this;
    busca->ValorFiltro = valor;
    busca->CampoFiltro = coluna;
    busca->ShowModal();
    // The counter search inserts its lines itself and never hands one back.
    const bool selecionado = busca->Selecionado;
    // The outcome was copied out above because the form must not be read after it is released.
    busca->Release();
    EditProCod->Clear();
    EditUVECod->Clear();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
    return selecionado;
}

// ---- The price row ----

TFormPVBalcao::TPrecoItemBalcao TFormPVBalcao::LePrecoItem(const QString &codigo, int produto,
                                                           int embalagem)
{
    // Reads the price row of one product and packaging and leaves it in DadosPrecoItem, where the
    // tax warning, the final value and the written line pick up their parts. It also refreshes
    // LivroPrecoCliente when a row is found, which the quantity bands and the substitution tax
    // need afterwards.
    const int empresa = InteiroPVBalcao(QueryPV, "pvempparcod");
    // The book, the price row and what the order already serves: one round trip.
    TCommandBatch leitura(dbvux());
    // The values follow the parameter numbers of the statement: client, company, seller, plan,
    // collection type, code as text, product, packaging. The same code goes in as text and as
    // number because f_preco takes the text and the filter compares the number.
    const int iPreco = leitura.Add(
        SqlPrecoItemBalcao,
        VarArrayOf({InteiroPVBalcao(QueryPV, "pvcliparcod"), empresa,
                    InteiroPVBalcao(QueryPV, "pvrcaparcod"), InteiroPVBalcao(QueryPV, "pvplpgcod"),
                    InteiroPVBalcao(QueryPV, "pvtccod"), codigo, produto, embalagem}));
    const int iReservado =
        leitura.Add(SqlReservadoItemBalcao,
                    VarArrayOf({empresa, InteiroPVBalcao(QueryPV, "pvcod"), produto, embalagem}));
    leitura.Read();
    TPrecoItemBalcao r;
    // This column comes from a CASE that gives S or N for any row, so a null here can only mean
    // that no row came back. A price column would not serve as well, since it could be null in a
    // row that exists.
    r.TemPreco = !leitura.Value(iPreco, ppbTemTribEst).IsNull();
    DadosPrecoItem.clear();
    // Without a row the list is filled with zeros, so it has its full length after each load and
    // CarregaDadosProduto can index it without testing the size. Code that may run before the
    // first load has to test it.
    for (int c = 0; c < PosicoesPrecoBalcao; ++c)
        DadosPrecoItem << (r.TemPreco ? Lido(leitura, iPreco, c) : Variant(0));
    if (r.TemPreco) {
        LivroPrecoCliente = Lido(leitura, iPreco, 16).AsInteger();
        r.PrazoMedio = Lido(leitura, iPreco, 17).AsFloat();
    }
    r.Reservado = Lido(leitura, iReservado).AsFloat();
    return r;
}

QString TFormPVBalcao::AvisoTributacaoItem(int produto)
{
    // Before any price row is loaded the list is shorter than this position, and then there is
    // nothing to warn about.
    if (DadosPrecoItem.size() <= ppbTemNcm)
        return QString();
    return AvisoTributacaoItemPV(
        DadosPrecoItem[ppbTemTribEst].AsString(), DadosPrecoItem[ppbTemTribFed].AsString(),
        DadosPrecoItem[ppbTemNcm].AsString(), InteiroPVBalcao(QueryPV, "pvcliparcod"), produto);
}

// Reopens the band query for one product and packaging and tells whether any band exists. It uses
// the client's book, so it has to run after LePrecoItem has set it. The values must stay in the
// order the shared band statement expects.
bool TFormPVBalcao::AbreDescontoQuantidade(int produto, int embalagem, double prazoMedio)
{
    QDescQtde->Close();
    QDescQtde->Params().SetValues(
        VarArrayOf({produto, embalagem, InteiroPVBalcao(QueryPV, "pvempparcod"),
                    InteiroTextoBalcao(LocalidadeCliente), InteiroPVBalcao(QueryPV, "pvplpgcod"),
                    InteiroTextoBalcao(PracaCliente), LivroPrecoCliente, prazoMedio}));
    QDescQtde->Open();
    return !QDescQtde->IsEmpty();
}

// Fills the entry from the price row, then runs the tax check, the quantity bands and the final
// value. EditProCod and EditUVECod must already hold their codes, since product and packaging are
// read from them and not from the argument, which is only the text passed on to the price
// function.
void TFormPVBalcao::CarregaDadosProduto(const QString &codigo)
{
    // Cleared for the new product; otherwise a band applied to the previous one would make
    // AplicaDescontoQuantidade reset the price of this one.
    DescQtdeAplicado = false;
    const int produto = InteiroTextoBalcao(EditProCod->Text());
    const int embalagem = InteiroTextoBalcao(EditUVECod->Text());
    const TPrecoItemBalcao lido = LePrecoItem(codigo, produto, embalagem);

    EditEstoqueGerencial->SetText(FloatToStr(DadosPrecoItem[ppbEstoqueDisp].AsFloat()));
    EditEstoqueContabil->SetText(FloatToStr(DadosPrecoItem[ppbEstoqueCont].AsFloat()));
    EditEstoqueReservado->SetText(F("#0.000", lido.Reservado));
    // The product price and the sale price start from the same value. The first stays as the
    // reference for the discount, while the second changes with typing or with a band.
    const QString preco = F("#0.00", DadosPrecoItem[ppbVlVen].AsFloat());
    EditVlProduto->SetText(preco);
    EditVlVenda->SetText(preco);
    EditPromocao->SetText(QString::number(DadosPrecoItem[ppbPromocao].AsInteger()));
    EditPercDesc->SetText(F("#0.00", DadosPrecoItem[ppbPercDesc].AsFloat()));
    EditPercAum->SetText(F("#0.00", DadosPrecoItem[ppbPercAum].AsFloat()));
    const double divisor = DadosPrecoItem[ppbDivUnit].AsFloat();
    const double venda = Valor(EditVlVenda);
    // The unit value divides the price by the packaging's unit divisor: 24.00 with a divisor of 12
    // shows 2.00. A divisor of zero leaves the price as it is.
    EditVlUnit->SetText(F("#0.00", divisor > 0 ? venda / divisor : venda));
    EditPercDescAplicado->SetText(QStringLiteral("0"));
    const double vlProduto = Valor(EditVlProduto);
    // A price of zero would divide by zero here, so the discount then stays at the 0 written
    // above.
    if (vlProduto > 0)
        EditPercDescAplicado->SetText(F("#0.00", (vlProduto - venda) * 100 / vlProduto));
    // A quantity already typed is kept; only a blank one becomes 1. The bands below depend on it,
    // so it has to be set before them.
    if (EditQtde->Text().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));
    // With no price row the entry shows zeros and the loading ends here. Such a line cannot be
    // written, because ValidaItem demands a product price above zero.
    if (!lido.TemPreco)
        return;

    // The tax checks in their order; a warning clears the code.
    const QString aviso = AvisoTributacaoItem(produto);
    if (!aviso.isEmpty()) {
        MostraMensagem(aviso, MENS_ADVERTENCIA);
        // Clearing the code also ends the flow in the callers: VerificaItemRepetido returns at
        // once when the code is blank.
        EditProCod->Clear();
        return;
    }
    if (EditPercDescAplicado->CanFocus())
        EditPercDescAplicado->SetFocus();
    // The bands are opened first because AplicaDescontoQuantidade reads them, and the final value
    // is calculated last because a band may have changed the sale price.
    bbDescQtde->SetEnabled(AbreDescontoQuantidade(produto, embalagem, lido.PrazoMedio));
    AplicaDescontoQuantidade();
    calculaSTIPI();
}

std::vector<TFaixaDescontoQtde> TFormPVBalcao::FaixasDescontoQtdeBalcao()
{
    return FaixasDescontoQtdePV(*QDescQtde);
}

// Applies the band that holds the typed quantity. With a price of 50.00 and a band from 10 to 20
// at 5%, a quantity of 12 gives a discount of 5.00 and a sale price of 47.50. A band replaces a
// discount typed by hand.
void TFormPVBalcao::AplicaDescontoQuantidade()
{
    const std::vector<TFaixaDescontoQtde> faixas = FaixasDescontoQtdeBalcao();
    // The fraction of the quantity is dropped before the lookup, so 9.8 is looked up as 9 and does
    // not reach a band that starts at 10.
    const TFaixaDescontoQtde *faixa =
        TValidadorItemPV::FaixaDaQuantidade(faixas, std::trunc(Valor(EditQtde)));
    if (!faixa) {
        // Only a discount set by a band is undone. If the user typed one and no band ever applied,
        // DescQtdeAplicado is false and the typed discount survives changes of the quantity.
        if (DescQtdeAplicado) {
            EditPercDescAplicado->SetText(QStringLiteral("0,0000"));
            EditVlVenda->SetText(EditVlProduto->Text());
        }
        DescQtdeAplicado = false;
        EditDescQtdeCod->Clear();
        return;
    }
    const double vlProduto = Valor(EditVlProduto);
    EditPercDescAplicado->SetText(F("#,##0.00", faixa->Taxa));
    EditVlVenda->SetText(F("#,##0.00", vlProduto - vlProduto * faixa->Taxa / 100));
    EditDescQtdeCod->SetText(QString::number(faixa->Codigo));
    DescQtdeAplicado = true;
}

void TFormPVBalcao::bbDescQtdeClick(QObject *)
{
    // The query is closed until a product has been loaded, and reading bands from a closed query
    // is avoided here.
    if (!QDescQtde->Active())
        return;
    QString texto;
    for (const TFaixaDescontoQtde &f : FaixasDescontoQtdeBalcao())
        texto += QStringLiteral("\r\n de ") + FloatToStr(f.De) + QStringLiteral(" à ") +
                 FloatToStr(f.Ate) + QStringLiteral(" quantidades => ") + F("#,##0.00", f.Taxa) +
                 QStringLiteral("% de desconto ");
    if (texto.isEmpty())
        texto = QStringLiteral("Nenhum desconto por quantidade encontrado para esse produto.");
    MostraMensagem(texto, MENS_INFORMACAO);
}

// Recalculates the final value from what the entry shows at this moment. For a product code above
// zero it queries the substitution tax each time, and the key handlers call it while the user
// types, so anything added here runs once per keystroke.
void TFormPVBalcao::calculaSTIPI()
{
    TPoliticaPVI p;
    p.VlVenda = Valor(EditVlVenda);
    p.VlTabela = Valor(EditVlProduto);
    // Before the first load there is no divisor in the list, and 0 is passed instead.
    p.DivUnit = DadosPrecoItem.size() > ppbDivUnit ? DadosPrecoItem[ppbDivUnit].AsFloat() : 0;
    p.Qtde = Valor(EditQtde);
    const int produto = InteiroTextoBalcao(EditProCod->Text());
    p.VlST = produto > 0
                 ? RetornaValorSQL(SQLSTLinha,
                                   ParametrosSTLinha(InteiroPVBalcao(QueryPV, "pvempparcod"),
                                                     LivroPrecoCliente, produto, p.Qtde, p.VlVenda))
                       .AsFloat()
                 : 0;
    // The IPI part is fixed at 0, so of the two taxes only the substitution tax can add to the
    // final value.
    p.VlIPI = 0;
    EditPviVlFinal->SetText(F("#,##0.00", p.VlFinalTotal()));
}

// ---- Price and discount coupling ----

namespace {

void AtualizaVlUnitBalcao(TFormPVBalcao &tela)
{
    double divisor =
        tela.DadosPrecoItem.size() > ppbDivUnit ? tela.DadosPrecoItem[ppbDivUnit].AsFloat() : 1;
    // A missing or zero divisor counts as 1, so the unit value then equals the sale price.
    if (divisor <= 0)
        divisor = 1;
    tela.EditVlUnit->SetText(F("#0.00", Valor(tela.EditVlVenda) / divisor));
}

// True while a product with a price is in the entry. The two exit handlers below rely on it:
// EditVlVendaExit divides by the product price, which must therefore be above zero, and after the
// entry is cleared neither of them writes into the blank fields.
bool PrecoEmDigitacaoBalcao(const TFormPVBalcao &tela)
{
    return !tela.EditProCod->Text().trimmed().isEmpty() && Valor(tela.EditVlProduto) > 0;
}

} // namespace

// The sale price decides and the discount follows. With a product price of 80.00, a sale price of
// 72.00 gives 10.00%, and 88.00 gives -10.00%, so an increase appears as a negative discount.
void TFormPVBalcao::EditVlVendaExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!PrecoEmDigitacaoBalcao(*this))
        return;
    if (EditVlVenda->Text().trimmed().isEmpty())
        EditVlVenda->SetText(QStringLiteral("0"));
    const double vlProduto = Valor(EditVlProduto);
    EditPercDescAplicado->SetText(F("#0.00", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    AtualizaVlUnitBalcao(*this);
    calculaSTIPI();
}

// The reverse of EditVlVendaExit: the discount decides and the sale price follows, rounded to
// cents. A price of 80.00 with 10% gives 72.00, and 33.33 with 7% gives 30.9969, shown as 31.00.
// The typed percentage itself is not recalculated from the rounded price.
void TFormPVBalcao::EditPercDescAplicadoExit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!PrecoEmDigitacaoBalcao(*this))
        return;
    if (EditPercDescAplicado->Text().trimmed().isEmpty())
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    EditVlVenda->SetText(
        F("#0.00", Valor(EditVlProduto) * (1 - Valor(EditPercDescAplicado) / 100)));
    AtualizaVlUnitBalcao(*this);
    calculaSTIPI();
}

void TFormPVBalcao::EditVlVendaKeyPress(QObject *, QChar &key)
{
    TeclaPrecoVenda(key, EditVlVenda->Text());
}

void TFormPVBalcao::EditPercDescAplicadoKeyPress(QObject *, QChar &key)
{
    FiltraTeclaDecimal(key, EditPercDescAplicado->Text(), true, false);
}

void TFormPVBalcao::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        // Enter is consumed here so that the edit does not also handle it, and it inserts the line
        // only when the quantity really has the focus.
        key = QChar();
        if (EditQtde->Focused())
            IncluiItem();
        return;
    }
    if (!RecusaSinalNegativo(key))
        FiltraTeclaNumerica(key);
}

void TFormPVBalcao::EditQtdeKeyUp(QObject *, int &key, TShiftState)
{
    // Enter has already been handled by the key press. After an accepted line the entry is blank,
    // so applying bands or recalculating at this point would work on empty fields.
    if (key == VK_RETURN)
        return;
    // The band comes before the final value because it can change the sale price that the
    // calculation reads.
    AplicaDescontoQuantidade();
    calculaSTIPI();
}

void TFormPVBalcao::EditVlVendaKeyUp(QObject *, int &key, TShiftState)
{
    // Enter and Tab change no text, so they do not trigger the tax query.
    if (key != VK_RETURN && key != VK_TAB)
        calculaSTIPI();
}

void TFormPVBalcao::EditPercDescAplicadoKeyUp(QObject *, int &key, TShiftState)
{
    if (key != VK_RETURN && key != VK_TAB)
        calculaSTIPI();
}

// ---- A product already on the order ----

void TFormPVBalcao::VerificaItemRepetido()
{
    // The code can be blank here although a product was just loaded, because a tax warning clears
    // it. There is then nothing to compare.
    if (EditProCod->Text().trimmed().isEmpty() || !QueryPVI->Active())
        return;
    // The search goes by product and packaging together, so the same product in another packaging
    // is not a repetition. A hit also moves the dataset to that line, and the answers below act on
    // it.
    if (!QueryPVI->Locate(QStringLiteral("pviprocod;pviuvecod"),
                          VarArrayOf({InteiroTextoBalcao(EditProCod->Text()),
                                      InteiroTextoBalcao(EditUVECod->Text())})))
        return;
    // Asked from the counter search: the search gives way to the screen.
    if (FormPVBalcaoBuscaPro && FormPVBalcaoBuscaPro->isVisible())
        FormPVBalcaoBuscaPro->Close();
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        CarregaLinhaGravada(EditsLinha(), "###0.00", "###0.00");
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // The product's discount requests are removed while the line is still the current record,
        // since its product code is read from there; after the deletion the dataset stands on
        // another line or on none.
        TServicoAutorizacaoDesconto::ExcluirRequisicoesItem(
            InteiroPVBalcao(QueryPV, "pvcod"),
            QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger());
        // The deletion reaches the database with the next write of the order.
        QueryPVI->Delete();
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
    }
    // Reached after a deletion and for any answer other than changing the line, so the entry never
    // stays filled with a product that was not accepted.
    LimpaEntradaItem();
}

// ---- Writing the line ----

int TFormPVBalcao::ProximaSequenciaItem()
{
    return RetornaValorSQL(QStringLiteral("select max(pviseq) from pvi where pvipvempparcod = :0 "
                                          "and pvipvcod =:1 "),
                           VarArrayOf({InteiroPVBalcao(QueryPV, "pvempparcod"),
                                       InteiroPVBalcao(QueryPV, "pvcod")}))
        .AsInteger();
}

// Checks, posts and writes one line, and turns each kind of refusal into its message. ValidaItem
// shows some refusals itself and returns false; others arrive as exceptions, and the ones tied to
// a field are shown through MostraExcecaoEdit. EAbort ends the attempt silently.
void TFormPVBalcao::IncluiItem()
{
    if (!Editando())
        return;
    try {
        if (!ValidaItem())
            return;
        GravaItem();
        // The write has its own handler so that a database failure does not reach the outer one.
        // The line has been posted by then, and the user can go on with the next product.
        try {
            GravaCabecalhoParcial();
        } catch (const Exception &e) {
            // The line stays posted in the cache: the next write or the save applies it.
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        }
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // An error in the middle of filling the line leaves the dataset in edit or insert state;
        // cancelling drops the half-filled record. A line that was already posted is not touched.
        if (QueryPVI->State() == dsEdit || QueryPVI->State() == dsInsert)
            QueryPVI->Cancel();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
    // The header may be left in browse state after the write, so it is put back into edit for the
    // next line.
    if (QueryPV->State() == dsBrowse)
        QueryPV->Edit();
}

namespace {

// What the checks read of the database besides the price row, in one round trip: the two
// store rules as they stand now, the packaging's fractional sale, the product's debit/credit
// switch in the company, the order's last sequence and the server's time.
struct TLeituraItemBalcao
{
    bool RegraLoja1 = false;
    bool RegraLoja2 = false;
    bool Fracionada = false;
    // Kept as text because three cases matter: ValidaItem takes an empty value like S, and only
    // another value turns the debit/credit calculation off.
    QString CalculaDebCred;
    int UltimaSequencia = 0;
    // Taken from the database server, so the time written on the line does not depend on the clock
    // of the workstation.
    QDateTime Agora;
};

TLeituraItemBalcao LeItemBalcao(int empresa, int pedido, int produto, int embalagem)
{
    TCommandBatch leitura(dbvux());
    // The two store rules are looked up by the session's company, while the product's switch and
    // the sequence go by the company of the order.
    const int conf = leitura.Add(QStringLiteral("select conftravaprodutosemestoque, "
                                                "conftravaprodutosemestoquecont from conf where "
                                                "confempparcod = :0"),
                                 Sessao.CodigoEmpresa);
    const int uve = leitura.Add(QStringLiteral("select uvepermitirvendafracionada from uve where "
                                               "uveprocod = :0 and uvecod =:1"),
                                VarArrayOf({produto, embalagem}));
    const int est = leitura.Add(QStringLiteral("select estcalcdebcred from est where estprocod= :0 "
                                               "and estempparcod = :1"),
                                VarArrayOf({produto, empresa}));
    const int seq = leitura.Add(QStringLiteral("select max(pviseq) from pvi where "
                                               "pvipvempparcod = :0 and pvipvcod =:1 "),
                                VarArrayOf({empresa, pedido}));
    const int agora = leitura.Add(QStringLiteral("select now()"));
    leitura.Read();
    TLeituraItemBalcao l;
    // Only an S turns a rule on; any other value, including an empty one, leaves it off.
    l.RegraLoja1 = Lido(leitura, conf, 0).AsString() == QLatin1String("S");
    l.RegraLoja2 = Lido(leitura, conf, 1).AsString() == QLatin1String("S");
    l.Fracionada = Lido(leitura, uve).AsString() == QLatin1String("S");
    l.CalculaDebCred = Lido(leitura, est).AsString();
    l.UltimaSequencia = Lido(leitura, seq).AsInteger();
    l.Agora = Lido(leitura, agora).AsDateTime();
    return l;
}

} // namespace

// Runs the checks in a fixed order: required fields, discount, increase, store rule, fraction,
// quantity, stock, flexible balance and store stock. It returns true only when the line may be
// written. Besides checking, it prepares SequenciaItem, horarioItem_, calculaDebCredItem_ and
// SolicitacaoDescontoItem, so GravaItem must not be called without it.
bool TFormPVBalcao::ValidaItem()
{
    Validar::EditPreenchidoMaiorQueZero(EditProCod, QStringLiteral("Informe o produto."));
    Validar::EditPreenchidoMaiorQueZero(EditUVECod, QStringLiteral("Informe a embalagem de venda."),
                                        false);
    Validar::EditPreenchidoMaiorQueZero(
        EditVlProduto,
        QStringLiteral("Este produto está sem valor para venda. Escolha outro produto."), false);
    Validar::EditPreenchidoMaiorQueZero(
        EditVlVenda, QStringLiteral("Informe o valor ou o desconto do produto."));
    const int empresa = InteiroPVBalcao(QueryPV, "pvempparcod");
    const int pedido = InteiroPVBalcao(QueryPV, "pvcod");
    const int produto = InteiroTextoBalcao(EditProCod->Text());
    const int embalagem = InteiroTextoBalcao(EditUVECod->Text());
    const TLeituraItemBalcao lido = LeItemBalcao(empresa, pedido, produto, embalagem);
    // Both values outlive this method: GravaItem stamps the line with the time, and
    // QueryPVIBeforePost uses the switch to avoid another query.
    horarioItem_ = lido.Agora;
    calculaDebCredItem_ = lido.CalculaDebCred;

    // The line's sequence: the existing line's, else the next.
    SequenciaItem = QueryPVI->Active() && QueryPVI->Locate(QStringLiteral("pviprocod;pviuvecod"),
                                                           VarArrayOf({produto, embalagem}))
                        ? QueryPVI->FieldByName(QStringLiteral("pviseq")).AsInteger()
                        : lido.UltimaSequencia + 1;
    // A blank discount means none, and a blank quantity becomes 0 so that the quantity check
    // further down refuses it with its own message.
    if (EditPercDescAplicado->Text().trimmed().isEmpty())
        EditPercDescAplicado->SetText(QStringLiteral("0"));
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }

    // The validators work on this plain copy of the entry, the header and the rules, not on the
    // controls. A later change to a field on the screen has no effect on checks that already hold
    // the copy.
    TLinhaItemPV l;
    l.Produto = produto;
    l.Embalagem = embalagem;
    l.VlProduto = Valor(EditVlProduto);
    l.VlVenda = Valor(EditVlVenda);
    // The quantity is kept as typed because the check on fractions looks for the comma in the
    // text.
    l.QtdeTexto = EditQtde->Text().trimmed();
    l.PercDescAplicadoTexto = EditPercDescAplicado->Text().trimmed();
    l.PercDesc = Valor(EditPercDesc);
    l.PercAum = Valor(EditPercAum);
    l.EstoqueGerencial = Valor(EditEstoqueGerencial);
    l.EstoqueContabil = Valor(EditEstoqueContabil);
    l.EstoqueReservado = Valor(EditEstoqueReservado);
    l.DescQtdeCod = InteiroTextoBalcao(EditDescQtdeCod->Text());
    l.Promocao = InteiroTextoBalcao(EditPromocao->Text());
    l.Faixas = FaixasDescontoQtdeBalcao();
    l.StatusPedido = QueryPV->FieldByName(QStringLiteral("pvsta")).AsString();
    l.StatusOperacao = OperacaoPedido.Status;
    l.ValorDescontoPedido = QueryPV->FieldByName(QStringLiteral("pvvldesc")).AsFloat();
    l.UsaSolicitacaoDesconto = UsaSolicitacaoDesconto;
    l.TravaSemEstoque = lido.RegraLoja1;
    l.TravaSemEstoqueCont = lido.RegraLoja2;
    l.UsaCortes = UsaCortes;
    l.ClienteUsaFlexivel = ClienteCalculaDebitoCredito;
    l.VendedorUsaFlexivel = RCAUsaDebitoCredito;
    l.SaldoFlexivel = SaldoFlexivelRCA;
    l.CalculaDebCred = lido.CalculaDebCred.isEmpty() || lido.CalculaDebCred == QLatin1String("S");
    l.VendaFracionada = lido.Fracionada;

    // The discount: a band's or the allowed one, else an available pre-authorised discount.
    SolicitacaoDescontoItem = 0;
    // The special discount is looked up only when no band applies and the applied discount is
    // above the allowed one. With 5% allowed, 8% triggers the lookup and 5% does not; otherwise
    // this stays at its default and no query runs.
    TDescontoEspecialPV especial;
    if (l.DescQtdeCod < 1 && l.PercDescAplicado() > l.PercDesc)
        especial = DescontoEspecialDisponivel(InteiroPVBalcao(QueryPV, "pvcliparcod"),
                                              InteiroPVBalcao(QueryPV, "pvrcaparcod"),
                                              InteiroPVBalcao(QueryPV, "pvplpgcod"));
    const TDescontoItemBalcao desconto = TValidadorItemPVBalcao::DescontoNaoPermitido(l, especial);
    if (!desconto.Aviso.isEmpty())
        MostraMensagem(desconto.Aviso, MENS_ADVERTENCIA);
    // The code of the special discount goes to the header, not to the line, and is stored with the
    // order's next write.
    if (desconto.DescontoEspecial > 0)
        QueryPV->FieldByName(QStringLiteral("pvdescpvcod")).SetAsInteger(desconto.DescontoEspecial);
    if (desconto.NaoPermitido && !AutorizadorDesconto) {
        // When requests are in use and the user agrees, a request is registered and the remaining
        // checks go on, so the line can be written while the approval is pending. In the other
        // cases the discount is refused.
        if (UsaSolicitacaoDesconto &&
            MostraMensagem(TValidadorItemPV::TextoSolicitaAutorizacao, MENS_CONFIRMACAO) == mrYes)
            SolicitaAutorizacaoItem();
        else
            throw Exception(QStringLiteral("Desconto não permitido.\r\n") +
                            TValidadorItemPVBalcao::TextoLimitesDesconto(l));
    }
    // This exception carries the field it concerns, unlike the plain one above, so the handler in
    // IncluiItem can tie the message to the discount field.
    if (TValidadorItemPVBalcao::AumentoNaoPermitido(l))
        throw TExcecaoEdit(QStringLiteral("Aumento não permitido.\r\n") +
                               TValidadorItemPVBalcao::TextoLimitesDesconto(l),
                           true, EditPercDescAplicado);
    const QString regra = TValidadorItemPVBalcao::VerificaRegraEstoqueLoja(l);
    // This check answers with the text OK when it passes and with the message to show when it does
    // not. The two stock checks below work the other way round and return an empty text on
    // success.
    if (regra != QLatin1String("OK")) {
        MostraMensagem(regra, MENS_ADVERTENCIA);
        return false;
    }
    // The test is on the text, not on the value: for a packaging without fractional sale 1,5 is
    // refused, and so is 2,0 although it is a whole number.
    if (!l.VendaFracionada && l.QtdeTexto.contains(u','))
        throw TExcecaoEdit(TValidadorItemPV::TextoQtdeFracionada, true, EditQtde);
    if (l.Qtde() <= 0) {
        MostraMensagem(QStringLiteral("A quantidade deve ser maior que zero!"), MENS_INFORMACAO);
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return false;
    }
    const QString estoque = TValidadorItemPVBalcao::VerificaEstoqueDisponivel(l);
    if (!estoque.isEmpty()) {
        MostraMensagem(estoque, MENS_INFORMACAO);
        if (EditQtde->CanFocus())
            EditQtde->SetFocus();
        return false;
    }
    const TVereditoItemPV flexivel = TValidadorItemPV::ValidaSaldoFlexivel(l);
    if (!flexivel.Passa())
        throw TExcecaoEdit(flexivel.Mensagem, true, EditPercDescAplicado);
    const QString loja =
        TValidadorItemPVBalcao::ValidaEstoqueLoja(l, RegraEstoqueLoja1, RegraEstoqueLoja2);
    if (!loja.isEmpty())
        throw Exception(loja);
    return true;
}

// Registers a discount request for the product and keeps its code, which GravaItem writes into
// descpvcod. SequenciaItem must already be set, because the request refers to the line by that
// number before the line is written.
void TFormPVBalcao::SolicitaAutorizacaoItem()
{
    SolicitacaoDescontoItem = TServicoAutorizacaoDesconto::RequisitarDescontoItem(
        InteiroPVBalcao(QueryPV, "pvcod"), InteiroTextoBalcao(EditProCod->Text()), SequenciaItem,
        Valor(EditPercDesc), Valor(EditPercDescAplicado));
    MostraMensagem(QStringLiteral("Foi envidada uma solicitação para autorização de "
                                  "desconto.\r\nAguarde aprovação."),
                   MENS_INFORMACAO);
}

// Copies the checked entry into the item dataset, either over the line with the same product and
// packaging or as a new one. There is never a second line for the same pair from here, because the
// lookup decides between editing and appending.
void TFormPVBalcao::GravaItem()
{
    const int produto = InteiroTextoBalcao(EditProCod->Text());
    const int embalagem = InteiroTextoBalcao(EditUVECod->Text());
    if (QueryPVI->Locate(QStringLiteral("pviprocod;pviuvecod"), VarArrayOf({produto, embalagem}))) {
        // Editing fires QueryPVIBeforeEdit, which takes the old line out of the totals before any
        // field changes. Appending fires QueryPVINewRecord instead, which fills the channel and
        // the freight that are not set below.
        QueryPVI->Edit();
    } else {
        QueryPVI->Last();
        QueryPVI->Append();
    }
    auto campo = [this](const char *nome) -> TField & {
        return QueryPVI->FieldByName(QString::fromLatin1(nome));
    };
    // An existing line keeps its number; only a new one takes the sequence prepared by ValidaItem.
    if (campo("pviseq").AsInteger() < 1)
        campo("pviseq").SetAsInteger(SequenciaItem);
    campo("pvipvcod").SetAsInteger(InteiroPVBalcao(QueryPV, "pvcod"));
    campo("pvipvempparcod").SetAsInteger(InteiroPVBalcao(QueryPV, "pvempparcod"));
    campo("pvicadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("pvicadhorario").SetAsDateTime(horarioItem_);
    campo("pviprocod").SetAsInteger(produto);
    campo("pviuvecod").SetAsInteger(embalagem);
    campo("pviuvedes").SetAsString(EditEmbDes->Text());
    campo("pviuveun").SetAsString(EditUn->Text());
    const int mult = DadosPrecoItem.size() > ppbMult ? DadosPrecoItem[ppbMult].AsInteger() : 1;
    // The packaging multiple is written as at least 1, also when the price row has none.
    campo("pviuvemult").SetAsInteger(mult < 1 ? 1 : mult);
    const double qtde = Valor(EditQtde);
    // Ordered, served and loaded quantities start out equal. The grid marks a line as cut once the
    // served quantity falls below the ordered one.
    for (const char *q : {"pviqtde", "pviqtdeate", "pviqtdeatecar"})
        campo(q).SetAsFloat(qtde);
    DefinePreco(campo("pvivltab"), Valor(EditVlProduto));
    DefinePreco(campo("pvivlven"), Valor(EditVlVenda));
    // The line total is quantity times sale price, without taxes: 3 at 12.50 gives 37.50.
    DefineMoeda(campo("pvivltotal"), qtde * Valor(EditVlVenda));
    campo("pvicustocompra")
        .SetAsFloat(
            DadosPrecoItem.size() > ppbCustoCompra ? DadosPrecoItem[ppbCustoCompra].AsFloat() : 0);
    campo("pvicustoreal")
        .SetAsFloat(DadosPrecoItem.size() > ppbCustoReal ? DadosPrecoItem[ppbCustoReal].AsFloat()
                                                         : 0);
    campo("pvidescqtdecod").SetAsInteger(InteiroTextoBalcao(EditDescQtdeCod->Text()));
    campo("pvipromcod").SetAsInteger(InteiroTextoBalcao(EditPromocao->Text()));
    campo("descpvcod").SetAsInteger(SolicitacaoDescontoItem);
    campo("pvidescflex").SetAsFloat(Valor(EditPercDesc));
    // The post has to come before the entry is cleared. QueryPVIBeforePost compares the line's
    // product with EditProCod to decide whether the switch read by ValidaItem still applies, and
    // with a blank code it would query the database instead.
    QueryPVI->Post();
    LimpaEntradaItem();
}

// ---- Clearing, grid and small buttons ----

void TFormPVBalcao::LimpaEntradaItem()
{
    for (TEdit *e : {EditProCod, EditProDes, EditUVECod, EditEmbDes, EditUn, EditMaster,
                     EditVlProduto, EditPercDesc, EditPercAum, EditPercDescAplicado, EditVlVenda,
                     EditVlUnit, EditQtde, EditEstoqueGerencial, EditEstoqueContabil,
                     EditEstoqueReservado, EditDescQtdeCod, EditPromocao, EditPviVlFinal})
        e->Clear();
    // Reset with the fields so that the request of one line is not written on the next.
    SolicitacaoDescontoItem = 0;
    HabilitaCabecalho();
}

// Leaving the entry box discards an unfinished line, so no half-typed product waits there while
// the user works elsewhere on the screen.
void TFormPVBalcao::GroupBox1Exit(QObject *)
{
    LimpaEntradaItem();
}

void TFormPVBalcao::DBGrid2DblClick(QObject *)
{
    if (!Editando() || !QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    // Both codes are set before the load, since CarregaDadosProduto reads them from the fields.
    // The line is on the order, so unless a tax warning clears the code, the double click ends in
    // the question whether to change or delete it.
    EditProCod->SetText(QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsString());
    EditUVECod->SetText(QueryPVI->FieldByName(QStringLiteral("pviuvecod")).AsString());
    CarregaDadosProduto(EditProCod->Text());
    VerificaItemRepetido();
}

void TFormPVBalcao::DBGrid2DrawColumnCell(QObject *, const QRect &rect, int, TColumn *coluna,
                                          TGridDrawState estado)
{
    // The value -1 means that no special colour applies; the cell is then left to the grid's
    // normal drawing, except for a debit/credit value.
    TColor cor = TColor(-1);
    // A line served below its ordered quantity is red: 10 ordered and 7 served is a cut line.
    if (QueryPVI->FieldByName(QStringLiteral("pviqtde")).AsFloat() >
        QueryPVI->FieldByName(QStringLiteral("pviqtdeate")).AsFloat())
        cor = clRed;
    // Tested second so that it wins: a line that is both cut and refused is drawn in maroon.
    if (QueryPVI->FieldByName(QStringLiteral("descpvcod")).AsInteger() > 0 &&
        QueryPVI->FieldByName(QStringLiteral("descpvparecer")).AsString() == QLatin1String("N"))
        cor = clMaroon;
    // The seller's debit (credit) on the line: its picture in a square at the cell's left, the
    // value beside it in the line's colour.
    if (coluna && coluna->FieldName() == QLatin1String("vldebcred")) {
        const double v = QueryPVI->FieldByName(QStringLiteral("vldebcred")).AsFloat();
        if (v != 0) {
            // The picture's square takes its side from the row height. In a row 18 pixels high the
            // picture fills the first 18 and the value is drawn in what remains to the right.
            const QRect quadrado(rect.left(), rect.top(), rect.height(), rect.height());
            DesenhaCelulaGrid(DBGrid2, cor == TColor(-1) ? clWindowText : cor,
                              rect.adjusted(rect.height(), 0, 0, 0), this, estado, coluna);
            TCanvas &canvas = DBGrid2->Canvas();
            canvas.FillRect(quadrado);
            // A positive value means the sale is below the table price, which is a debit and takes
            // the red picture at 0; a negative one takes the green picture at 1.
            canvas.StretchDraw(quadrado, ImageList1->Pixmap(v > 0 ? 0 : 1));
            return;
        }
    }
    if (cor != TColor(-1))
        DesenhaCelulaGrid(DBGrid2, cor, rect, this, estado, coluna);
}

void TFormPVBalcao::bbOrigemPrecoClick(QObject *)
{
    const QString pendencia = PendenciaOrigemPrecoPV(*QueryPV, EditProCod->Text().trimmed(),
                                                     EditUVECod->Text().trimmed());
    if (!pendencia.isEmpty()) {
        MostraMensagem(pendencia, MENS_ADVERTENCIA);
        return;
    }
    // The price row brings its own message text, and that is what is shown. Without a loaded row
    // the text is empty.
    MostraMensagem(DadosPrecoItem.size() > ppbMensagem ? DadosPrecoItem[ppbMensagem].AsString()
                                                       : QString(),
                   MENS_INFORMACAO);
}

void TFormPVBalcao::MostraImagemProduto()
{
    // The product in the entry comes first; only when there is none does the current line of the
    // grid decide. A closed or empty item dataset leaves nothing to show and leads to the warning.
    int produto = InteiroTextoBalcao(EditProCod->Text());
    if (produto <= 0 && QueryPVI->Active() && !QueryPVI->IsEmpty())
        produto = QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger();
    if (produto <= 0) {
        MostraMensagem(QStringLiteral("Selecione um produto na busca de produto ou no grid de "
                                      "Itens do Pedido"),
                       MENS_ADVERTENCIA);
        return;
    }
    TFormPVImgPro::Mostra(produto);
}

// ---- The item dataset ----

void TFormPVBalcao::CarregaDescricoesItens()
{
    // Called before the dataset opens, so the parameters must already have their values: the order
    // first, then the company. An order without a code has no lines to describe.
    const int pedido = QueryPVI->Params()[0].AsInteger();
    const int empresa = QueryPVI->Params()[1].AsInteger();
    if (pedido <= 0)
        return;
    auto q = AbreConsultaSQL(SqlDescricoesItensBalcao, VarArrayOf({pedido, empresa}));
    for (q->First(); !q->Eof(); q->Next()) {
        TDescricaoItemBalcao d;
        d.Descricao = q->Fields(2).AsString();
        d.Marca = q->Fields(3).AsString();
        d.DivUnit = q->Fields(4).AsFloat();
        d.PesoBruto = q->Fields(5).AsFloat();
        // A pair that is already known is replaced, so reopening the order refreshes its
        // descriptions. Entries of other pairs stay in the cache.
        descricoesItens_.insert({q->Fields(0).AsInteger(), q->Fields(1).AsInteger()}, d);
    }
}

// Answers from the cache and goes to the database only for a pair not seen yet, such as a product
// just added. The reference returned points into the cache.
const TFormPVBalcao::TDescricaoItemBalcao &TFormPVBalcao::DescricaoItem(int produto, int embalagem)
{
    const QPair<int, int> chave(produto, embalagem);
    auto it = descricoesItens_.constFind(chave);
    if (it != descricoesItens_.constEnd())
        return *it;
    TDescricaoItemBalcao d;
    const Variant v = RetornaValorSQL(
        QStringLiteral("select prodes, marcasdes, uvedivunit, coalesce(uvepesobruto,0) from "
                       "(select cast(:0 as integer) as p, cast(:1 as integer) as e) as k join pro "
                       "on procod = k.p left join marcas on marcascod = promarcascod left join "
                       "uve on uveprocod = k.p and uvecod = k.e"),
        VarArrayOf({produto, embalagem}));
    // When the product is not found the description stays empty and is stored like that, so the
    // same pair is not queried again on each repaint of the grid.
    if (v.IsArray()) {
        d.Descricao = v[0].AsString();
        d.Marca = v[1].AsString();
        d.DivUnit = v[2].AsFloat();
        d.PesoBruto = v[3].AsFloat();
    }
    return *descricoesItens_.insert(chave, d);
}

// Sets what any new line needs whoever appends it. GravaItem relies on this for the channel and
// the freight, which it does not write itself.
void TFormPVBalcao::QueryPVINewRecord(TDataSet &d)
{
    d.FieldByName(QStringLiteral("pvipvempparcod"))
        .SetAsInteger(InteiroPVBalcao(QueryPV, "pvempparcod"));
    d.FieldByName(QStringLiteral("pvipvcod")).SetAsInteger(InteiroPVBalcao(QueryPV, "pvcod"));
    d.FieldByName(QStringLiteral("pvicanal")).SetAsString(QStringLiteral("BL"));
    d.FieldByName(QStringLiteral("pvivlfrete")).SetAsFloat(0);
}

void TFormPVBalcao::QueryPVIBeforePost(TDataSet &d)
{
    if (EventosItemSuspensos)
        return;
    const int produto = d.FieldByName(QStringLiteral("pviprocod")).AsInteger();
    const bool semFaixaNemPromocao =
        d.FieldByName(QStringLiteral("pvidescqtdecod")).AsInteger() <= 0 &&
        d.FieldByName(QStringLiteral("pvipromcod")).AsInteger() <= 0;
    QString calcula = calculaDebCredItem_;
    // The switch read by ValidaItem belongs to the product in the entry. A line posted for another
    // product, or before any check has run, gets its own value from the database.
    if (produto != InteiroTextoBalcao(EditProCod->Text()) || horarioItem_.isNull())
        calcula = RetornaValorSQL(QStringLiteral("select estcalcdebcred from est where estprocod= "
                                                 ":0 and estempparcod = :1"),
                                  VarArrayOf({produto, InteiroPVBalcao(QueryPV, "pvempparcod")}))
                      .AsString();
    // The base is the table price only for a line with no band, no promotion and the switch at S.
    // At a table price of 50.00 and a sale price of 45.00 that gives 50.00, while a line with a
    // band or a promotion gets 45.00.
    d.FieldByName(QStringLiteral("pvibasedebcred"))
        .SetAsFloat(semFaixaNemPromocao && calcula == QLatin1String("S")
                        ? d.FieldByName(QStringLiteral("pvivltab")).AsFloat()
                        : d.FieldByName(QStringLiteral("pvivlven")).AsFloat());
}

// Fills the calculated columns from the stored ones and the description cache. It runs often, for
// each row shown, so it should not gain queries of its own.
void TFormPVBalcao::QueryPVICalcFields(TDataSet &d)
{
    auto valor = [&d](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    const TDescricaoItemBalcao &desc =
        DescricaoItem(d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                      d.FieldByName(QStringLiteral("pviuvecod")).AsInteger());
    d.FieldByName(QStringLiteral("prodes")).SetAsString(desc.Descricao);
    d.FieldByName(QStringLiteral("marcasdes")).SetAsString(desc.Marca);
    const double venda = valor("pvivlven");
    const double tabela = valor("pvivltab");
    d.FieldByName(QStringLiteral("vlunit"))
        .SetAsFloat(desc.DivUnit > 0 ? venda / desc.DivUnit : venda);
    // The percentage needs a table price above zero to divide by. With 50.00 in the table and
    // 45.00 sold it is (50 - 45) / 50 * 100 = 10.
    if (tabela > 0)
        d.FieldByName(QStringLiteral("percdesc"))
            .SetAsFloat(ArredondaDuasCasas((tabela - venda) / tabela * 100));
    d.FieldByName(QStringLiteral("vldesc")).SetAsFloat(tabela - venda);
    const double carregada = valor("pviqtdeatecar");
    // The debit or credit is the difference over the loaded quantity: 10 units at 50.00 in the
    // table and 45.00 sold give 500 - 450 = 50, a debit. A sale above the table price gives a
    // negative value, a credit.
    d.FieldByName(QStringLiteral("vldebcred")).SetAsFloat(carregada * tabela - carregada * venda);
}

namespace {

// The current line's weight and table value added to (`sinal` 1) or taken from (-1) the totals.
void SomaLinhaTotaisBalcao(TFormPVBalcao &tela, double sinal)
{
    TDataSet &pvi = *tela.QueryPVI;
    const int produto = pvi.FieldByName(QStringLiteral("pviprocod")).AsInteger();
    const int embalagem = pvi.FieldByName(QStringLiteral("pviuvecod")).AsInteger();
    const double qtde = pvi.FieldByName(QStringLiteral("pviqtde")).AsFloat();
    // The line's weight is rounded to four places before it is added or taken away, so removing an
    // unchanged line subtracts the same amount that was added. For 3 units of 1.23456 that is
    // 3.7037 both times.
    tela.PesoTotal = SimpleRoundTo(
        tela.PesoTotal +
            sinal * SimpleRoundTo(qtde * tela.DescricaoItem(produto, embalagem).PesoBruto, -4),
        -4);
    tela.EditPesoTotal->SetText(FormatFloat(QStringLiteral("#,##0.000"), tela.PesoTotal));
    // The table value has no variable of its own: the total is parsed from the field's text,
    // changed by the line's value rounded to cents, and written back. Changing the format of that
    // field therefore affects the sum.
    tela.EditValorTabela->SetText(FormataValor(
        ExtraiValor(tela.EditValorTabela->Text()) +
        sinal * SimpleRoundTo(qtde * pvi.FieldByName(QStringLiteral("pvivltab")).AsFloat(), -2)));
    tela.AtualizaTotais();
}

} // namespace

// Must be called while the current record still holds its old values, so before the edit or the
// deletion.
void TFormPVBalcao::RetiraLinhaDosTotais()
{
    SomaLinhaTotaisBalcao(*this, -1);
}

// Must be called when the record holds its new values, so after the post.
void TFormPVBalcao::SomaLinhaAosTotais()
{
    SomaLinhaTotaisBalcao(*this, 1);
}

void TFormPVBalcao::QueryPVIBeforeEdit(TDataSet &)
{
    // While EventosItemSuspensos is set, the edit, delete and post handlers leave the totals and
    // Controle alone. The flag has to have the same value at the edit and at the post of a line,
    // or one half of the pair is missed.
    if (!EventosItemSuspensos)
        RetiraLinhaDosTotais();
}

void TFormPVBalcao::QueryPVIBeforeDelete(TDataSet &d)
{
    if (EventosItemSuspensos)
        return;
    RetiraLinhaDosTotais();
    // The product and packaging identify the line in Controle and are read here because the record
    // is gone after the deletion.
    Controle->ExcluiItem(d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                         d.FieldByName(QStringLiteral("pviuvecod")).AsInteger());
    AtualizaTotais();
}

void TFormPVBalcao::QueryPVIAfterPost(TDataSet &d)
{
    if (EventosItemSuspensos)
        return;
    SomaLinhaAosTotais();
    // Controle receives the loaded quantity, the same one the debit/credit column is calculated
    // from, together with the table and sale prices. The totals are refreshed once more afterwards
    // so that they take this change into account.
    Controle->AtualizaItem(d.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                           d.FieldByName(QStringLiteral("pviuvecod")).AsInteger(),
                           d.FieldByName(QStringLiteral("pvivltab")).AsFloat(),
                           d.FieldByName(QStringLiteral("pvivlven")).AsFloat(),
                           d.FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat());
    AtualizaTotais();
}
