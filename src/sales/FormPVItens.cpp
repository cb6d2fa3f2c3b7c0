/*
 * Builds and drives the part of the order form where a product is found, priced, taxed and handed
 * to IncluirItem. A typed code, a search result or a double click on the grid ends up in
 * CarregarDadosProduto, which reads the price row and the quantity discounts, and then usually in
 * VerificarItemRepetido, which deals with a packaging already on the order. The loaded row stays
 * in PrecoProduto, and together with the edits, IndiceIPI and the open QDescQtde it is the state
 * from which unit value, discount and taxes are worked out again while the user types. The hidden
 * edits for packaging and sequence decide whether a search is needed and which stored row is
 * meant. Leaving the item group discards the line, so it has to be taken with Enter or Tab in the
 * applied discount before the focus goes elsewhere.
 */
#include "sales/FormPV.h"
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
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/FormPVBuscaPro.h"
#include "sales/PVControle.h"
#include "sales/RotinasItensPV.h"
#include "sales/RotinasPedido.h"
#include "sales/ServicoAutorizacaoDesconto.h"
#include "sales/ValidadorItemPV.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

// The items page: the item line (product, packaging, price, quantity and discount), the item
// grid, the checks and the writing of a line.

using namespace LinhasPV;

namespace {

// The columns of PrecoProduto, in order.
enum ColunaPreco {
    // The numbers are positions in the select list of SQLPrecoProduto, so a column put in the
    // middle of the query moves the ones after it and these values must move too.
    // CarregarDadosProduto copies the first ColunasPrecoProduto columns, a count that has to reach
    // past the highest number here.
    cpVlTab = 0,
    cpPercDescTab = 1,
    cpVlVen = 2,
    cpPercDesc = 3,
    cpPercAum = 4,
    cpPromocao = 5,
    cpMensagem = 6,
    // Counted in packagings: the stock less four other quantities, divided by uvemult. With 100 in
    // stock, 4 to take off and a multiplier of 12 it is 8.000. A multiplier of 0 or null counts as
    // 1, so the division cannot fail.
    cpEstoqueDisp = 7,
    cpDivUnit = 8,
    cpMult = 9,
    cpCustoCompra = 10,
    cpCustoReal = 11,
    // 'S' when a gtcod above 0 was found. The row of tribpro, matched by product, goes before the
    // one of trib, matched by NCM. AvisoTributacaoItemPV gets this flag and the next two.
    cpTemTribEst = 12,
    cpTemTribFed = 13,
    cpTemNcm = 14,
    cpEstoqueCont = 15,
    cpIndiceST = 16,
    cpIndiceIPI = 17,
    cpRef = 18,
    cpDescricao = 19,
    cpMarca = 20,
    // Product of the three packaging dimensions. A single missing dimension counts as 0 and makes
    // the whole volume 0.
    cpMetroCubico = 21,
};

// The price row of a product and packaging for the order: :0 book, :1 seller, :2 client,
// :3 plan, :4 collection type, :5 the product code as text, :6 client, :7 company, :8 and :9
// the book, :10 product, :11 packaging (values are given in the order the names first occur).
const QString SQLPrecoProduto = QStringLiteral(
    "select round(fprvltab,2), fprpercdesctab, round(fprvlven,2), fprpercdesc, fprpercaumtab, "
    "fprpromcod, fprmens, "
    "round(cast((coalesce(estqtde,0)-coalesce(estqtdebloq,0)-coalesce(estqtderes,0)"
    "-coalesce(estqtdediverg,0)-coalesce(estqtdepend,0))/coalesce(nullif(uvemult,0),1) "
    "as numeric),3) as estqtdedisp, "
    "uvedivunit, uvemult, estcustocompra, estcustoreal, "
    "case when coalesce(gtcod,0) > 0 then 'S' else 'N' end as temTribEst, "
    "case when estcstpiscofinscod is not null then 'S' else 'N' end as temTribFed, "
    "case when coalesce(proncm,'') <> '' then 'S' else 'N' end as temNcm, "
    "estqtdecont, fprindicest, fprindiceipi, proref, prodes, marcasdes, "
    "coalesce(uvealtura,0)*coalesce(uvelargura,0)*coalesce(uveprofundidade,0) as prometrocubico "
    "from f_preco(cast(:0 as integer),cast(:1 as integer),cast(:2 as integer),"
    "cast(:3 as integer),cast(:4 as integer),cast(:5 as text),null) "
    "join cli on cliparcod = :6 "
    "join pro on fprprocod = procod "
    "join est on fprprocod = estprocod and estempparcod = :7 "
    "join emp on estempparcod = empparcod "
    "join par pemp on pemp.parcod = empparcod "
    "left join mun memp on memp.muncod = pemp.parmuncod "
    "join uve on fprprocod = uveprocod and uvedispven = 'S' and uvecod = fprembcod "
    "left join marcas on marcascod = promarcascod "
    "left join tribpro on empregtribcod = tribproregtribcod "
    "and tribprouforig = memp.munufsigla "
    "and tribproufdest = (select lpuf from lp where lpcod = :8) "
    "and tribproprocod = procod "
    "left join trib on empregtribcod = tribregtribcod "
    "and tribuforig = memp.munufsigla "
    "and tribufdest = (select lpuf from lp where lpcod = :9) "
    "and tribncm = proncm "
    "left join gt on gtcod = coalesce(tribprogtcod, tribgtcod) "
    "where fprprocod = :10 and fprembcod = :11");

// bbDescQtdeClick reads dqiqtde, dqiqtate and dqitaxa by these names, so a renamed column has to
// change there as well.
const QString SQLDescQtde =
    SQLFaixasDescontoQtde(QStringLiteral("dqcod,dqiqtde,dqiqtate,dqitaxa,dqivl"));

} // namespace

// Creates controls, layout, grid, calculated fields and handlers in one pass. StatusBar1,
// QueryPVI, DsPVI and tsItens must exist before the call, since they are used here without being
// created. Within the method each edit has to exist before the row that places it and before its
// handlers are set.
void TFormPV::MontaPaginaItens()
{
    auto *vi = new QVBoxLayout(tsItens);
    GroupBox1 = new TGroupBox(tsItens);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    vi->addWidget(GroupBox1);

    // The editable controls first, in their tab order.
    EditProCod = NovoEditItemPV(GroupBox1, QStringLiteral("EditProCod"), false);
    EditInfoAdicional = NovoEditItemPV(GroupBox1, QStringLiteral("EditInfoAdicional"), false);
    EditInfoAdicional->SetCharCase(ecUpperCase);
    Edit1 = NovoEditItemPV(GroupBox1, QStringLiteral("Edit1"), false);
    EditVlVenda = NovoEditItemPV(GroupBox1, QStringLiteral("EditVlVenda"), false);
    EditQtde = NovoEditItemPV(GroupBox1, QStringLiteral("EditQtde"), false);
    EditPercDescAplicado = NovoEditItemPV(GroupBox1, QStringLiteral("EditPercDescAplicado"), false);
    for (TEdit **e :
         {&EditProDes, &EditUVECod, &EditEmbDes, &EditMaster, &EditUn, &EditVlProduto, &EditVlUnit,
          &EditPercDesc, &EditPercAum, &EditEstoqueGerencial, &EditEstoqueContabil,
          &EditEstoqueReservado, &EditDescQtdeCod, &EditPromocao, &EditPviVlST, &EditPviVlIPI,
          &EditPviVlFinal, &EditPviVlFinalUnit, &EditPviSeq})
        *e = NovoEditItemPV(GroupBox1, QString(), true);
    // The table holds copies of the pointers, so it has to stand after the loop that creates the
    // edits; above it, it would copy pointers not yet set.
    const std::pair<TEdit *, const char *> nomes[] = {
        {EditProDes, "EditProDes"},
        {EditUVECod, "EditUVECod"},
        {EditEmbDes, "EditEmbDes"},
        {EditMaster, "EditMaster"},
        {EditUn, "EditUn"},
        {EditVlProduto, "EditVlProduto"},
        {EditVlUnit, "EditVlUnit"},
        {EditPercDesc, "EditPercDesc"},
        {EditPercAum, "EditPercAum"},
        {EditEstoqueGerencial, "EditEstoqueGerencial"},
        {EditEstoqueContabil, "EditEstoqueContabil"},
        {EditEstoqueReservado, "EditEstoqueReservado"},
        {EditDescQtdeCod, "EditDescQtdeCod"},
        {EditPromocao, "EditPromocao"},
        {EditPviVlST, "EditPviVlST"},
        {EditPviVlIPI, "EditPviVlIPI"},
        {EditPviVlFinal, "EditPviVlFinal"},
        {EditPviVlFinalUnit, "EditPviVlFinalUnit"},
        {EditPviSeq, "EditPviSeq"}};
    for (const auto &[edit, nome] : nomes)
        edit->SetName(QString::fromLatin1(nome));
    // Hidden but still in use: a filled EditUVECod tells BuscarProduto that the packaging is
    // already chosen, and EditPviSeq tells LocalizarLinhaItem which grid row is meant when
    // packagings may repeat.
    for (TEdit *oculto : {EditUVECod, EditEstoqueReservado, EditPviSeq})
        oculto->SetVisible(false);

    bbPro = new TButton(GroupBox1);
    bbPro->SetName(QStringLiteral("bbPro"));
    // The caption is also the search mode: BuscarProduto passes it to the product lookup, and
    // bbsetaClick replaces it with the next mode. Changing this text changes how a typed code is
    // looked up.
    bbPro->SetCaption(QStringLiteral("Pro."));
    bbPro->SetTabStop(false);
    auto botao = [this](const QString &nome, const QString &caption, const QString &dica) {
        auto *b = new TBitBtn(GroupBox1);
        b->SetName(nome);
        b->SetCaption(caption);
        b->SetHint(dica);
        // Out of the tab order, so that Tab goes from one edit to the next without stopping at the
        // buttons.
        b->SetTabStop(false);
        return b;
    };
    bbseta = botao(QStringLiteral("bbseta"), QStringLiteral("▼"),
                   QStringLiteral("Tipo de busca do produto"));
    bbOrigemPreco = botao(QStringLiteral("bbOrigemPreco"), QStringLiteral("?"),
                          QStringLiteral("Origem do preço"));
    bbDescQtde = botao(QStringLiteral("bbDescQtde"), QStringLiteral("%"),
                       QStringLiteral("Desconto por quantidade"));
    sbCesta = new TSpeedButton(GroupBox1);
    sbCesta->SetName(QStringLiteral("sbCesta"));
    sbCesta->SetCaption(QStringLiteral("Cesta"));
    sbCesta->SetHint(QStringLiteral("Adicionar cesta"));

    // Four rows: product and packaging; information, stocks and marks; prices, quantity and
    // discount; taxes and final values.
    auto *g = new QVBoxLayout(GroupBox1);
    auto linha = [&](std::initializer_list<TControleLinhaPV> itens) {
        LinhaControlesPV(g, GroupBox1, itens, true);
    };
    linha({{nullptr, bbseta, 24},
           {nullptr, bbPro, 45},
           {nullptr, EditProCod, 80},
           {nullptr, EditProDes, 0},
           {"Embalagem", EditEmbDes, 110},
           {"Master", EditMaster, 45},
           {"Un", EditUn, 35},
           {nullptr, bbOrigemPreco, 28},
           {nullptr, bbDescQtde, 28},
           {nullptr, sbCesta, 50}});
    linha({{"Informações Adicionais", EditInfoAdicional, 0},
           {"Ped.Cliente", Edit1, 80},
           {"Estoque Loja 1", EditEstoqueGerencial, 70},
           {"Estoque Loja 2", EditEstoqueContabil, 70},
           {"Desc/Qtde", EditDescQtdeCod, 50},
           {"Promoção", EditPromocao, 50}});
    linha({{"Vl.Produto", EditVlProduto, 80},
           {"%Desc", EditPercDesc, 55},
           {"%Aum", EditPercAum, 55},
           {"Vl.Venda", EditVlVenda, 80},
           {"Vl.Unit", EditVlUnit, 80},
           {"Quantidade", EditQtde, 70},
           {"%Desc.Apl", EditPercDescAplicado, 60}});
    linha({{"Vl. ST", EditPviVlST, 80},
           {"Vl IPI", EditPviVlIPI, 80},
           {"Vl.Final", EditPviVlFinal, 100},
           {"Vl. Final Unit.", EditPviVlFinalUnit, 100}});

    DBGrid2 = new TDBGrid(tsItens);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsPVI);
    DBGrid2->SetReadOnly(true);
    // The whole row is selected because a double click works on the record and not on one cell.
    // The selection stays visible when the focus goes back to the edits.
    DBGrid2->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                        dgRowSelect | dgAlwaysShowSelection);
    TDBGridColumns &colunas = DBGrid2->Columns();
    colunas.BeginUpdate();
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"pviprocod", "Código", 55},      {"proref", "Referência", 80},
             {"prodes", "Produto", 240},       {"pviuvedes", "Embalagem", 90},
             {"pviuveun", "Un", 30},           {"marcasdes", "Marca", 90},
             {"pvipedcli", "Ped.Cliente", 70}, {"pviqtde", "Qtde", 55},
             {"pviqtdeate", "Qtde.Atend", 65}, {"percdesc", "%Desc", 50},
             {"vldesc", "Vl.Desc", 65},        {"vlunit", "Vl.Unit", 65},
             {"pvivlven", "Vl.Venda", 70},     {"pvivltotal", "Vl.Total", 75},
             {"vlSTUnitario", "Vl. ST", 60},   {"vlIPIUnitario", "Vl. IPI", 60},
             {"vlFinal", "Vl. Final", 75},     {"vlFinalUnitario", "Vl. Final Unit.", 85},
             {"pvivltab", "Vl. Tabela", 70},   {"pviinfadprod", "Informações Adicionais", 200}}) {
        TColumn *c = colunas.Add();
        c->SetFieldName(QString::fromLatin1(campo));
        // Titles hold accented letters and are decoded as UTF-8; field names are plain ASCII, for
        // which Latin-1 is enough.
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    colunas.EndUpdate();
    vi->addWidget(DBGrid2, 1);
    auto *legendas = new QWidget(tsItens);
    auto *hl = new QHBoxLayout(legendas);
    hl->setContentsMargins(0, 0, 0, 0);
    LabelNaoAtendidos =
        new TLabel(QStringLiteral("Produtos NÃO atendidos total e/ou parcialmente."), legendas);
    LabelNaoAtendidos->SetName(QStringLiteral("LabelNaoAtendidos"));
    // The two legends carry the colours that DBGrid2DrawColumnCell gives the rows: clRed is 255
    // and clMaroon is 128 there. Change them together, or the legend no longer explains the grid.
    LabelNaoAtendidos->Font().SetColor(clRed);
    LabelDescontoNegado = new TLabel(QStringLiteral("Autorização de Desconto Negada"), legendas);
    LabelDescontoNegado->SetName(QStringLiteral("LabelDescontoNegado"));
    LabelDescontoNegado->Font().SetColor(clMaroon);
    hl->addWidget(LabelNaoAtendidos);
    hl->addWidget(LabelDescontoNegado);
    hl->addStretch(1);
    vi->addWidget(legendas);

    // The item dataset's calculated values, new rows and posts.
    for (const auto &[campo, rotuloCampo] :
         std::initializer_list<std::pair<const char *, const char *>>{
             {"vlunit", "Vl.Unit"},
             {"percdesc", "%Desc"},
             {"vldesc", "Vl.Desc"},
             {"vlSTUnitario", "Vl. ST"},
             {"vlIPIUnitario", "Vl. IPI"},
             {"vlFinalUnitario", "Vl. Final Unit."},
             {"vlFinal", "Vl. Final"}})
        QueryPVI->AddCalcField(QString::fromLatin1(campo), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(rotuloCampo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Each name added to the list above needs its value set in QueryPVICalcFields, otherwise its
    // column stays empty.
    QueryPVI->OnCalcFields = {this, [this](TDataSet &d) { QueryPVICalcFields(d); }};
    // The lines' fields come with each opening: the grid's quantity formats and the price mask.
    QueryPVI->AfterOpen = {
        this, [this](TDataSet &d) {
            FormataQtdeGradePV(*DBGrid2);
            for (const char *campo : {"pvivlven", "pvivltotal"})
                d.FieldByName(QString::fromLatin1(campo)).SetDisplayFormat(MascaraPreco);
            d.FieldByName(QStringLiteral("pvivltab")).SetDisplayFormat(QStringLiteral("#,##0.00"));
        }};
    QueryPVI->OnNewRecord = {this, [this](TDataSet &d) { QueryPVINewRecord(d); }};
    QueryPVI->BeforePost = {this, [this](TDataSet &d) { QueryPVIBeforePost(d); }};

    // Only prepared here. CarregarDadosProduto opens it for each product, and until then it is
    // closed, which the code that reads it has to allow for.
    QDescQtde = new TQuery(&dbvux(), this);
    QDescQtde->setObjectName(QStringLiteral("QDescQtde"));
    QDescQtde->SQL().SetText(SQLDescQtde);

    // Handlers. The focus look of the three edits first: the edit policy keeps them.
    EditProCod->OnEnter = {this, &TFormPV::EditProCodEnter};
    EditProCod->OnChange = {this, &TFormPV::EditProCodChange};
    EditProCod->OnKeyPress = {this, &TFormPV::EditProCodKeyPress};
    EditProCod->OnExit = {this, &TFormPV::EditProCodExit};
    bbPro->OnClick = {this, &TFormPV::bbProClick};
    bbseta->OnClick = {this, &TFormPV::bbsetaClick};
    for (TEdit *e : {EditQtde, EditVlVenda, EditPercDescAplicado}) {
        e->OnEnter = {this, &TFormPV::EditValorEnter};
        e->OnExit = {this, &TFormPV::EditValorExit};
        // What is typed replaces the value shown ("0,00"), also after a click into it.
        SelecionaTextoAoEntrar(e);
    }
    // Replaces the exit handler the loop has just given this edit. EditVlVendaExit restores the
    // colour itself, so the focus look is not lost.
    EditVlVenda->OnExit = {this, &TFormPV::EditVlVendaExit};
    PoliticaValorDesc =
        new TPoliticaCalculoEditValorDesc(EditVlProduto, EditVlVenda, EditPercDescAplicado, this);
    EditQtde->OnKeyPress = {this, &TFormPV::EditQtdeKeyPress};
    EditVlVenda->OnKeyPress = {this, &TFormPV::EditVlVendaKeyPress};
    EditQtde->OnKeyUp = {this, &TFormPV::EditQtdeKeyUp};
    EditPercDescAplicado->OnKeyUp = {this, &TFormPV::EditPercDescAplicadoKeyUp};
    EditPercDescAplicado->OnKeyPress = {this, &TFormPV::EditPercDescAplicadoKeyPress};
    EditPercDescAplicado->OnKeyDown = {this, &TFormPV::EditPercDescAplicadoKeyDown};
    // The comma is dropped before the common numeric filter sees the key, so no decimal part can
    // be typed here. A null character tells the edit to ignore the key.
    Edit1->OnKeyPress = [](QObject *, QChar &k) {
        if (k == u',')
            k = QChar();
        else
            FiltraTeclaNumerica(k);
    };
    GroupBox1->OnExit = {this, &TFormPV::GroupBox1Exit};
    DBGrid2->OnDblClick = {this, &TFormPV::DBGrid2DblClick};
    DBGrid2->OnDrawColumnCell = {this, &TFormPV::DBGrid2DrawColumnCell};
    bbOrigemPreco->OnClick = {this, &TFormPV::bbOrigemPrecoClick};
    bbDescQtde->OnClick = {this, &TFormPV::bbDescQtdeClick};
    sbCesta->OnClick = {this, &TFormPV::sbCestaClick};
    // The running weight of the order shows in the status bar's third panel.
    StatusBar1->Panels()[2].SetWidth(170);
    // Stands last because it touches nearly all the controls made above and asks QDescQtde whether
    // it is open.
    HabilitarLinhaItem(false);
}

// Treats the line as two groups: the six edits the user types into go through the helper that also
// takes a colour, while the display edits just follow the enabled state.
void TFormPV::HabilitarLinhaItem(bool habilita)
{
    HabilitaControlesCor(
        {EditProCod, EditInfoAdicional, Edit1, EditVlVenda, EditQtde, EditPercDescAplicado},
        habilita, clWindow);
    HabilitaControles({EditProDes, EditEmbDes, EditMaster, EditUn, EditVlProduto, EditVlUnit,
                       EditPercDesc, EditPercAum, EditEstoqueGerencial, EditEstoqueContabil,
                       EditDescQtdeCod, EditPromocao, EditPviVlST, EditPviVlIPI, EditPviVlFinal,
                       EditPviVlFinalUnit},
                      habilita);
    // The casts give the list one element type; with the buttons' different classes the loop would
    // not compile.
    for (QWidget *w : {static_cast<QWidget *>(bbPro), static_cast<QWidget *>(bbseta),
                       static_cast<QWidget *>(bbOrigemPreco), static_cast<QWidget *>(sbCesta)})
        w->setEnabled(habilita);
    // This button also needs discount rows to show. Active is asked first, so that IsEmpty is not
    // called on a closed query. CarregarDadosProduto sets the state again after it opens the query
    // for a product.
    bbDescQtde->SetEnabled(habilita && QDescQtde->Active() && !QDescQtde->IsEmpty());
}

// ---- Product code, search and price ----

TFormPV::TEditsLinha TFormPV::EditsLinha() const
{
    return EditsLinhaDe(*this);
}

// Runs the whole product step when the focus leaves the code: header check, lookup, load, then the
// question about a repeated packaging. When BuscarProduto returns false (empty code, open listing
// or cancelled search), nothing more is loaded.
void TFormPV::EditProCodExit(QObject *sender)
{
    if (!Editando())
        return;
    RestauraCorControle(sender);
    try {
        ValidarCabecalho();
    } catch (const TExcecaoDataSet &e) {
        MostraRecusaCabecalhoItemPV(PageControl1, EditProCod, e);
        return;
    }
    // Reset before the lookup because AbrirBuscaProduto sets it. Left true from an earlier line,
    // it would make a directly typed product skip CarregarDadosProduto and keep the old prices.
    BuscaCarregouLinha = false;
    if (BuscarProduto()) {
        // A line the search has just loaded is not fetched a second time.
        if (!BuscaCarregouLinha)
            CarregarDadosProduto();
        // Comes after the load: if the user chooses to change the stored line, its values have to
        // go over the price book's, not the other way round.
        VerificarItemRepetido();
    }
}

// The header is checked before the search opens because AbrirBuscaProduto passes on the order's
// company, client, seller, plan and collection type.
void TFormPV::bbProClick(QObject *)
{
    try {
        ValidarCabecalho();
    } catch (const TExcecaoDataSet &e) {
        MostraRecusaCabecalhoItemPV(PageControl1, EditProCod, e);
        return;
    }
    if (Editando())
        AbrirBuscaProduto(QStringLiteral("procod"), QString());
}

void TFormPV::bbsetaClick(QObject *)
{
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
}

// Returns true when product and packaging are both settled. It tries the cheap answers first: an
// empty code, a packaging already chosen, a typed code with a single packaging. What is left goes
// to the modal search, whose answer it returns.
bool TFormPV::BuscarProduto()
{
    // With a listing open, leaving the edit is not taken as a finished code, so no second lookup
    // starts on top of it.
    if (ListagemAberta)
        return false;
    const QString digitado = EditProCod->Text().trimmed();
    if (digitado.isEmpty()) {
        EditProDes->Clear();
        EditEmbDes->Clear();
        LookupConcluido = true;
        return false;
    }
    if (!EditUVECod->Text().isEmpty()) {
        // The packaging is known (a search or the grid chose it).
        MostraEmbalagemEscolhida(EditsLinha().Produto);
        return true;
    }

    // The typed text is the statement's parameter :0; the company and the seller of the product
    // list are bound as well.
    const TProdutoDigitadoPV linha = BuscaProdutoDigitadoPV(
        bbPro->Caption(), digitado, QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
        QString(), VendedorListaProdutos);
    if (!linha.Encontrado) {
        // A text that matches nothing is not reported as an error: the edit is emptied and the
        // search opens with an empty filter value, so the user can pick from the list.
        EditProCod->Clear();
        DMPVBuscaProCompartilhado().QueryPro->Close();
        return AbrirBuscaProduto(QStringLiteral("procod"), QString());
    }
    // With one packaging there is nothing to choose and the line is filled at once. A product with
    // 2 packagings, for example, goes to the search below, filtered by the typed text on the
    // column given in ColunaBusca.
    if (linha.QtdeEmbalagens == 1) {
        MostraProdutoDigitado(EditsLinha().Produto, linha);
        return true;
    }
    EditProDes->SetText(linha.Descricao);
    return AbrirBuscaProduto(linha.ColunaBusca, digitado);
}

// Shows the modal search and returns whether a product was chosen. A choice fills the edits and
// loads the line right away; a cancelled search empties code, packaging and sequence and puts the
// focus back on the code.
bool TFormPV::AbrirBuscaProduto(const QString &campo, const QString &valor)
{
    TFormPVBuscaPro *busca = CreateForm<TFormPVBuscaPro>();
    busca->ValorFiltro = valor;
    busca->CampoFiltro = campo;
    busca->CodEmpresa = QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    const int vendedor = QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger();
    busca->Pedido = {QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger(), vendedor,
                     QueryPV->FieldByName(QStringLiteral("pvplpgcod")).AsInteger(),
                     QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger(),
                     VendedorListaProdutos};
    busca->ShowModal();
    // Copied to a local because the form is given up with Release before the return.
    const bool selecionado = busca->Selecionado;
    if (selecionado) {
        // The choice comes back as the current record of the shared query, not as values of the
        // form. It has to be read before the query is closed, which happens further down when a
        // filter value was given.
        TQuery &pro = *DMPVBuscaProCompartilhado().QueryPro;
        auto texto = [&pro](const char *campoBusca) {
            return pro.FieldByName(QString::fromLatin1(campoBusca)).AsString();
        };
        EditProCod->SetText(texto("procod"));
        EditProDes->SetText(texto("prodes"));
        EditUVECod->SetText(texto("uvecod"));
        EditEmbDes->SetText(texto("uvedes"));
        EditUn->SetText(texto("uveun"));
        EditMaster->SetText(texto("proembmaster"));
        // A searched product has no grid row behind it. With repeated packagings allowed, a
        // sequence left over from an earlier double click could make LocalizarLinhaItem find a
        // stored row instead of starting a new line.
        EditPviSeq->Clear();
        CarregarDadosProduto();
        // Tells EditProCodExit that the line is loaded, which saves a second round trip for the
        // same data.
        BuscaCarregouLinha = true;
        if (!busca->ValorFiltro.isEmpty())
            pro.Close();
    } else {
        EditProCod->Clear();
        EditUVECod->Clear();
        EditProCod->SetFocus();
        EditPviSeq->Clear();
    }
    busca->Release();
    return selecionado;
}

// Loads the line for the codes in EditProCod and EditUVECod: price row first, then the edits, the
// tax checks, the discount ranges, and at the end the calculated values. It can stop early in two
// places, at a sale price of 0 and at a refused tax check, and the discount ranges are not opened
// in either case.
void TFormPV::CarregarDadosProduto()
{
    // The flag belongs to the product loaded before. Left true, it would make
    // AplicarDescontoQuantidade reset price and discount of a product that never had a quantity
    // discount.
    DescontoQuantidadeAplicado = false;
    const int produto = Inteiro(EditProCod);
    const int embalagem = Inteiro(EditUVECod);
    const int empresa = EmpresaPedidoTela();
    const int cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    const int plano = QueryPV->FieldByName(QStringLiteral("pvplpgcod")).AsInteger();

    // The price row, the quantity already attended of the product on this order and the
    // packaging's gross weight: independent reads, one round trip.
    TCommandBatch leitura(dbvux());
    const int iPreco = leitura.Add(
        SQLPrecoProduto,
        VarArrayOf({LivroPreco, QueryPV->FieldByName(QStringLiteral("pvrcaparcod")).AsInteger(),
                    cliente, plano, QueryPV->FieldByName(QStringLiteral("pvtccod")).AsInteger(),
                    QString::number(produto), cliente, empresa, LivroPreco, LivroPreco, produto,
                    embalagem}));
    const int iReservado = leitura.Add(
        QStringLiteral("select pviqtdeate from pvi where pvipvcod=:0 and pviprocod=:1"),
        VarArrayOf({QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(), produto}));
    const int iPeso = leitura.Add(
        QStringLiteral("select coalesce(uvepesobruto,0) from uve_base where uvecod = :0"),
        embalagem);
    // Results can be taken from the batch from here on, each by the index its Add returned.
    leitura.Read();
    if (Lido(leitura, iPreco, cpVlVen).AsFloat() == 0) {
        MostraMensagem(QStringLiteral("Produto sem valor de venda."), MENS_INFORMACAO);
        return;
    }
    // The row is copied out because the batch ends with this method, while AtualizaValorUnitario,
    // CalcularImpostosItem and bbOrigemPrecoClick read it later.
    PrecoProduto.clear();
    for (int c = 0; c < ColunasPrecoProduto; ++c)
        PrecoProduto << Lido(leitura, iPreco, c);
    PesoEmbalagem.insert(embalagem, Lido(leitura, iPeso).AsFloat());

    EditEstoqueGerencial->SetText(FloatToStr(PrecoProduto[cpEstoqueDisp].AsFloat()));
    EditEstoqueContabil->SetText(FloatToStr(PrecoProduto[cpEstoqueCont].AsFloat()));
    EditEstoqueReservado->SetText(F("#0.000", Lido(leitura, iReservado).AsFloat()));
    const QString preco = F("#0.00", PrecoProduto[cpVlVen].AsFloat());
    // Product value and sale price start equal. From then on EditVlProduto is the base from which
    // discounts are worked out, and EditVlVenda is what the user or a quantity range changes.
    EditVlProduto->SetText(preco);
    EditVlVenda->SetText(preco);
    IndiceST = PrecoProduto[cpIndiceST].AsFloat();
    IndiceIPI = PrecoProduto[cpIndiceIPI].AsFloat();
    EditPercDesc->SetText(F("#0.00", PrecoProduto[cpPercDesc].AsFloat()));
    EditPercAum->SetText(F("#0.00", PrecoProduto[cpPercAum].AsFloat()));
    EditPromocao->SetText(QString::number(PrecoProduto[cpPromocao].AsInteger()));
    // The price is per packaging and the divisor turns it into a unit value: 120.00 with a divisor
    // of 12 shows 10.00. A divisor that is not above 0 shows the sale price itself.
    const double divisor = PrecoProduto[cpDivUnit].AsFloat();
    EditVlUnit->SetText(
        F("#0.00", divisor > 0 ? Valor(EditVlVenda) / divisor : Valor(EditVlVenda)));
    // This text stays when the product value is not above 0, so the percentage below is never
    // divided by zero.
    EditPercDescAplicado->SetText(QStringLiteral("0,00"));
    const double vlProduto = Valor(EditVlProduto);
    if (vlProduto > 0)
        EditPercDescAplicado->SetText(
            F("#0.00", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    // A quantity already typed is kept; 1 is just the starting value. It has to be set before the
    // discount ranges and taxes below, which read it.
    if (EditQtde->Text().isEmpty())
        EditQtde->SetText(QStringLiteral("1"));

    // The tax checks, in order: the first failure clears the code.
    const QString recusa = AvisoTributacaoItemPV(
        PrecoProduto[cpTemTribEst].AsString(), PrecoProduto[cpTemTribFed].AsString(),
        PrecoProduto[cpTemNcm].AsString(), cliente, produto);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        // The empty code also ends the caller's work: VerificarItemRepetido returns at once when
        // EditProCod is empty.
        EditProCod->Clear();
        return;
    }
    // The focus is moved only if the edit can take it, as a disabled or hidden edit cannot.
    if (EditInfoAdicional->CanFocus())
        EditInfoAdicional->SetFocus();

    // Closed first, because new parameter values take effect at the next opening. The values are
    // positional and must keep the order of the statement's parameters.
    QDescQtde->Close();
    QDescQtde->Params().SetValues(
        VarArrayOf({produto, embalagem, empresa, LocalidadeCliente, plano, PracaCliente, LivroPreco,
                    ExtraiValor(EditPlpgPzMedio->Text())}));
    QDescQtde->Open();
    bbDescQtde->SetEnabled(Editando() && !QDescQtde->IsEmpty());

    // Needs the ranges just opened and the quantity set above. The taxes follow it because a
    // quantity range can change the sale price they are worked out from.
    AplicarDescontoQuantidade();
    CalcularImpostosItem();
}

// ---- A packaging already on the order ----

bool TFormPV::LocalizarLinhaItem()
{
    // With the lines closed there is nothing to find. A successful Locate also moves QueryPVI to
    // the row, and VerificarItemRepetido depends on that when it reads or deletes the current
    // record.
    if (!QueryPVI->Active())
        return false;
    const int produto = Inteiro(EditProCod);
    const int embalagem = Inteiro(EditUVECod);
    // With repeated packagings allowed a typed product always makes a new line: only the row
    // picked on the grid (its sequence) is found.
    if (PermiteUveRepetida)
        return QueryPVI->Locate(QStringLiteral("pviprocod;pviuvecod;pviseq"),
                                VarArrayOf({produto, embalagem, Inteiro(EditPviSeq)}));
    return QueryPVI->Locate(QStringLiteral("pviprocod;pviuvecod"),
                            VarArrayOf({produto, embalagem}));
}

// Does nothing when the packaging is not on the order yet. Otherwise the answer decides: change
// loads the stored row and returns with the line filled, delete removes the row, and any other
// answer just empties the line.
void TFormPV::VerificarItemRepetido()
{
    if (EditProCod->Text().isEmpty() || !LocalizarLinhaItem())
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The stored row into the line; the stored prices stay.
        EditInfoAdicional->SetText(
            QueryPVI->FieldByName(QStringLiteral("pviinfadprod")).AsString());
        Edit1->SetText(QueryPVI->FieldByName(QStringLiteral("pvipedcli")).AsString());
        CarregaLinhaGravada(EditsLinha(), "#0.00", "#,##0.00");
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        EditQtdeItens->SetText(QString::number(Inteiro(EditQtdeItens) - 1));
        // Whatever needs the row's own fields, here the product code and below the volume, has to
        // run before QueryPVI->Delete, after which the dataset no longer stands on that row.
        TServicoAutorizacaoDesconto::ExcluirRequisicoesItem(
            QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger(),
            QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsInteger());
        // The order's volume loses the line's (decided: a deletion lowers it as a change does).
        TField &volume = QueryPV->FieldByName(QStringLiteral("pvmetrocubico"));
        // An order volume of 2.50 with a line of 0.40 becomes 2.10.
        volume.SetAsFloat(volume.AsFloat() -
                          QueryPVI->FieldByName(QStringLiteral("pvimetrocubico")).AsFloat());
        // The deletion reaches the database with the next write of the order.
        QueryPVI->Delete();
        // The totals come after the deletion, so that the removed line is no longer among the
        // rows.
        RecalcularTotaisPedido();
        AtualizarTotalPedido();
    }
    // Reached after a deletion too: if that was the last line, LimparLinhaItem finds the order
    // empty and opens the header fields again.
    LimparLinhaItem();
}

// ---- Quantity, sale price and applied discount ----

void TFormPV::EditValorEnter(QObject *sender)
{
    DestacaControle(sender);
}

bool TFormPV::LinhaItemEmDigitacao() const
{
    // The description is the sign of a product in the line, not the code, because a code can be
    // typed without having been looked up yet.
    return Editando() && !EditProDes->Text().isEmpty();
}

void TFormPV::EditValorExit(QObject *sender)
{
    RestauraCorControle(sender);
}

namespace {

// The unit value of the line: the sale price over the packaging's divisor (1 when it cannot be
// read; the sale price itself when it is not above 0).
void AtualizaValorUnitario(TFormPV &tela)
{
    const double divisor =
        tela.PrecoProduto.size() > cpDivUnit ? tela.PrecoProduto[cpDivUnit].AsFloat() : 1;
    const double venda = ExtraiValor(tela.EditVlVenda->Text());
    tela.EditVlUnit->SetText(F("#0.00", divisor > 0 ? venda / divisor : venda));
}

} // namespace

// Works the discount back from the price: a product of 200.00 sold at 180.00 gives 10.00, and at
// 210.00 gives -5.00. This happens only if the price was altered. A typed 3.33% on 1.00 gives a
// price of 0.97, which worked back would turn into 3.00%, so passing through the edit must leave
// the discount alone.
void TFormPV::EditVlVendaExit(QObject *sender)
{
    RestauraCorControle(sender);
    const double vlProduto = Valor(EditVlProduto);
    if (PoliticaValorDesc->ValorAlterado() && vlProduto > 0)
        EditPercDescAplicado->SetText(
            F("#0.00", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    AtualizaValorUnitario(*this);
    CalcularImpostosItem();
}

void TFormPV::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (!RecusaSinalNegativo(key))
        FiltraTeclaNumerica(key);
}

void TFormPV::EditVlVendaKeyPress(QObject *, QChar &key)
{
    TeclaPrecoVenda(key, EditVlVenda->Text());
}

// A decimal separator does not change the whole part of the quantity, and that part is what picks
// the range: "2" and "2," both count as 2. So the ranges are not applied again for that key, while
// the taxes are.
void TFormPV::EditQtdeKeyUp(QObject *, int &key, TShiftState)
{
    if (key != VK_OEM_COMMA && key != VK_DECIMAL)
        AplicarDescontoQuantidade();
    CalcularImpostosItem();
}

void TFormPV::EditPercDescAplicadoKeyUp(QObject *, int &, TShiftState)
{
    const double vlProduto = Valor(EditVlProduto);
    if (PoliticaValorDesc->DescontoAlterado() && vlProduto > 0)
        EditVlVenda->SetText(F("#0.00", (1 - Valor(EditPercDescAplicado) / 100) * vlProduto));
    AtualizaValorUnitario(*this);
}

void TFormPV::EditPercDescAplicadoKeyPress(QObject *, QChar &key)
{
    // Character 13 is Enter. It is cleared before IncluirItem runs, so that it does not go on to
    // the edit as typed text.
    if (key == QChar(13) && EditPercDescAplicado->Focused()) {
        key = QChar();
        IncluirItem();
    }
}

void TFormPV::EditPercDescAplicadoKeyDown(QObject *, int &key, TShiftState shift)
{
    // Tab out of the line's last edit takes the line as Enter does, instead of leaving the item
    // group (which would clear what was typed).
    if (key == VK_TAB && !(shift & ssShift) && LinhaItemEmDigitacao()) {
        // A zeroed key keeps the focus here. With Shift held, or with no product in the line, the
        // key is left alone and Tab moves as usual.
        key = 0;
        IncluirItem();
    }
}

std::vector<TFaixaDescontoQtde> TFormPV::FaixasDescontoQtde()
{
    return FaixasDescontoQtdePV(*QDescQtde);
}

// Looks up the range for the current quantity and writes sale price, applied discount and range
// code from it. Called after each load and while the quantity is typed, so it must give the same
// result when repeated; it starts from EditVlProduto and not from the current sale price, and
// discounts do not pile up.
void TFormPV::AplicarDescontoQuantidade()
{
    const std::vector<TFaixaDescontoQtde> faixas = FaixasDescontoQtde();
    // Only whole units count: 11,9 is looked up as 11 and does not reach a range that starts at
    // 12. A null result means that no range applies.
    const TFaixaDescontoQtde *faixa =
        TValidadorItemPV::FaixaDaQuantidade(faixas, std::trunc(Valor(EditQtde)));
    const double vlProduto = Valor(EditVlProduto);
    if (!faixa) {
        // The price returns to the price book's.
        if (DescontoQuantidadeAplicado) {
            // Undone only if a range had set the values. A price or discount typed by hand stays
            // when the quantity is outside all ranges.
            EditPercDescAplicado->SetText(QStringLiteral("0,00"));
            EditVlVenda->SetText(EditVlProduto->Text());
        }
        DescontoQuantidadeAplicado = false;
        EditDescQtdeCod->Clear();
        return;
    }
    // A fixed price in the range goes before its percentage. On a product of 10.00, a range value
    // of 9.00 sets that price and shows a discount of 10.00, while a range without a value and
    // with a rate of 5 gives 9.50.
    if (faixa->Valor > 0) {
        EditVlVenda->SetText(F("#,##0.00", faixa->Valor));
        EditDescQtdeCod->SetText(QString::number(faixa->Codigo));
        if (vlProduto > 0)
            EditPercDescAplicado->SetText(
                F("#0.00", (vlProduto - Valor(EditVlVenda)) * 100 / vlProduto));
    } else {
        EditPercDescAplicado->SetText(F("#,##0.00", faixa->Taxa));
        EditVlVenda->SetText(F("#,##0.00", vlProduto - faixa->Taxa * vlProduto / 100));
        EditDescQtdeCod->SetText(QString::number(faixa->Codigo));
    }
    // Remembered so that a later quantity outside the ranges puts the price back.
    DescontoQuantidadeAplicado = true;
}

namespace {

// Reads the ST value from the database for the quantity and sale price given. CalcularImpostosItem
// calls it each time, so typing in the quantity edit costs one read for each key released.
double STLinha(const TFormPV &tela, int produto, double qtde, double venda)
{
    return RetornaValorSQL(SQLSTLinha,
                           ParametrosSTLinha(
                               tela.QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
                               tela.LivroPreco, produto, qtde, venda))
        .AsFloat();
}

} // namespace

// Fills a TPoliticaPVI from the edits and shows what it returns. QueryPVICalcFields does the same
// from the stored fields, so the line being typed and the grid follow the same formulas; a new
// rule belongs in that class and not here.
void TFormPV::CalcularImpostosItem()
{
    TPoliticaPVI p;
    p.VlVenda = Valor(EditVlVenda);
    p.VlTabela = Valor(EditVlProduto);
    p.DivUnit = PrecoProduto.size() > cpDivUnit ? PrecoProduto[cpDivUnit].AsFloat() : 0;
    p.Qtde = Valor(EditQtde);
    p.VlST = STLinha(*this, Inteiro(EditProCod), p.Qtde, p.VlVenda);
    // The amount is for the whole line, and IndiceIPI is a fraction, not a percentage: 3
    // packagings at 10.00 with 0.05 give 1.50. After LimparLinhaItem the index is 0 and so is this
    // value.
    p.VlIPI = ArredondaDuasCasas(p.Qtde * p.VlVenda * IndiceIPI);
    EditPviVlST->SetText(F("#,##0.00", p.VlSTUnitario()));
    EditPviVlIPI->SetText(F("#,##0.00", p.VlIPIUnitario()));
    EditPviVlFinal->SetText(F("#,##0.0000", p.VlFinalTotal()));
    EditPviVlFinalUnit->SetText(F("#,##0.0000", p.VlFinalUnitario()));
}

// Runs for whichever row the dataset is calculating, so it reads that row's fields and not the
// edits or PrecoProduto, which belong to the line being typed. The lines' query has to supply
// uvedivunit along with the pvi fields.
void TFormPV::QueryPVICalcFields(TDataSet &d)
{
    auto valor = [&d](const char *campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
    };
    TPoliticaPVI p;
    p.VlVenda = valor("pvivlven");
    p.VlTabela = valor("pvivltab");
    p.DivUnit = valor("uvedivunit");
    p.Qtde = valor("pviqtde");
    p.VlST = valor("pvivlst");
    p.VlIPI = valor("pvivlipi");
    for (const auto &[campo, v] : std::initializer_list<std::pair<const char *, double>>{
             {"vlunit", p.VlUnitario()},
             {"percdesc", p.PercDesc()},
             {"vldesc", p.VlDesc()},
             {"vlSTUnitario", p.VlSTUnitario()},
             {"vlIPIUnitario", p.VlIPIUnitario()},
             {"vlFinalUnitario", p.VlFinalUnitario()},
             {"vlFinal", p.VlFinalTotal()}})
        d.FieldByName(QString::fromLatin1(campo)).SetAsFloat(v);
}

// ---- Grid, clearing and the small buttons ----

void TFormPV::GroupBox1Exit(QObject *)
{
    // A line with its product loaded but not added is cleared, never in silence.
    const bool descartada = LinhaItemEmDigitacao() && isVisible();
    // Must come after the test above, since it empties the description that LinhaItemEmDigitacao
    // looks at. The message waits until the line is cleared.
    LimparLinhaItem();
    if (descartada)
        MostraMensagem(QStringLiteral("O item em digitação não foi incluído no pedido. Para "
                                      "incluir um item, tecle Enter em \"%Desc.Apl\"."),
                       MENS_INFORMACAO);
}

// The hidden edits are emptied with the visible ones: a packaging left in EditUVECod would make
// BuscarProduto accept the next code without looking it up. PrecoProduto and QDescQtde are not
// touched and keep the last product's data until another load replaces them.
void TFormPV::LimparLinhaItem()
{
    for (TEdit *e : {EditProCod,
                     EditProDes,
                     EditUVECod,
                     EditEmbDes,
                     EditUn,
                     EditInfoAdicional,
                     EditMaster,
                     EditEstoqueGerencial,
                     EditEstoqueContabil,
                     EditEstoqueReservado,
                     EditVlUnit,
                     EditVlProduto,
                     EditVlVenda,
                     EditDescQtdeCod,
                     EditPromocao,
                     EditPercDescAplicado,
                     EditQtde,
                     EditPercDesc,
                     EditPercAum,
                     EditPviVlST,
                     EditPviVlIPI,
                     EditPviVlFinal,
                     EditPviVlFinalUnit,
                     Edit1,
                     EditPviSeq})
        e->Clear();
    // The company, seller and client stay open only while the order is empty.
    if (Editando())
        HabilitarCamposCabecalho(!QueryPVI->Active() || QueryPVI->IsEmpty());
    // Without this the next calculation before a load would still use the former product's index.
    IndiceST = 0;
    IndiceIPI = 0;
}

// Takes the path of a typed code with packaging and sequence already known, so no search opens.
// VerificarItemRepetido then finds this same row and asks whether to change or delete it. An order
// that is not being edited, or has no lines, ignores the double click.
void TFormPV::DBGrid2DblClick(QObject *)
{
    if (!Editando() || !QueryPVI->Active() || QueryPVI->IsEmpty())
        return;
    EditProCod->SetText(QueryPVI->FieldByName(QStringLiteral("pviprocod")).AsString());
    EditUVECod->SetText(QueryPVI->FieldByName(QStringLiteral("pviuvecod")).AsString());
    EditPviSeq->SetText(QueryPVI->FieldByName(QStringLiteral("pviseq")).AsString());
    CarregarDadosProduto();
    VerificarItemRepetido();
}

void TFormPV::DBGrid2DrawColumnCell(QObject *, const QRect &rect, int, TColumn *coluna,
                                    TGridDrawState estado)
{
    // -1 stands for no mark; such rows are not drawn by this handler.
    TColor cor = TColor(-1);
    if (QueryPVI->FieldByName(QStringLiteral("ultrapassaEstoqueDisponivel")).AsString() ==
        QLatin1String("S"))
        cor = TColor(255);
    // Tested second, so it wins: a row that is over the available stock and also has its discount
    // refused is drawn in 128, not in 255.
    if (QueryPVI->FieldByName(QStringLiteral("descpvcod")).AsInteger() > 0 &&
        QueryPVI->FieldByName(QStringLiteral("descpvparecer")).AsString() == QLatin1String("N"))
        cor = TColor(128);
    if (cor != TColor(-1))
        DesenhaCelulaGrid(DBGrid2, cor, rect, this, estado, coluna);
}

void TFormPV::bbOrigemPrecoClick(QObject *)
{
    const QString pendencia =
        PendenciaOrigemPrecoPV(*QueryPV, EditProCod->Text(), EditUVECod->Text());
    if (!pendencia.isEmpty()) {
        MostraMensagem(pendencia, MENS_ADVERTENCIA);
        return;
    }
    // The text was read with the price row, so no query runs here. If no row has been loaded yet,
    // the size check gives an empty message instead of an access past the end of the list.
    MostraMensagem(PrecoProduto.size() > cpMensagem ? PrecoProduto[cpMensagem].AsString()
                                                    : QString(),
                   MENS_INFORMACAO);
}

void TFormPV::bbDescQtdeClick(QObject *)
{
    QString texto;
    // A query not opened yet leaves the text empty and so ends in the same message as a product
    // without ranges.
    if (QDescQtde->Active()) {
        // Data-aware controls do not follow the cursor during the walk. Each row adds a text line
        // such as "de 10 à 19 quantidades => 5,00% de desconto".
        QDescQtde->DisableControls();
        for (QDescQtde->First(); !QDescQtde->Eof(); QDescQtde->Next())
            texto += QStringLiteral("\r\n de ") +
                     QDescQtde->FieldByName(QStringLiteral("dqiqtde")).AsString() +
                     QStringLiteral(" à ") +
                     QDescQtde->FieldByName(QStringLiteral("dqiqtate")).AsString() +
                     QStringLiteral(" quantidades => ") +
                     F("#,##0.00", QDescQtde->FieldByName(QStringLiteral("dqitaxa")).AsFloat()) +
                     QStringLiteral("% de desconto ");
        // The walk ends past the last row, so the shared query is put back on its first one before
        // the controls are enabled again.
        QDescQtde->First();
        QDescQtde->EnableControls();
    }
    if (texto.isEmpty())
        texto = QStringLiteral("Nenhum desconto por quantidade encontrado para esse produto.");
    MostraMensagem(texto, MENS_INFORMACAO);
}
