// The purchase order's product selection: the filters and the suggestion list of "Itens/Busca"
// with the product sheet, the change and removal of items from "Itens/Inseridos", and the open
// orders that already bring a product ("Pedidos a Chegar").
#include "stock/FormPedCompra.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/controls/PainelResizer.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "stock/DMPC.h"
#include "stock/FiltrosContagem.h"
#include "stock/FormPedCompraIncluiPCI.h"
#include "stock/SugestaoCompra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Whole numbers are for quantities and two decimals for money and percentages. The four-decimal
// mask serves only when a saved item is reopened for change, where two decimals would cut a unit
// value such as 1.2345 down to 1.23.
const QString MascaraInteiraPC = QStringLiteral("#,##0");
const QString MascaraDuasPC = QStringLiteral("#,##0.00");
const QString MascaraQuatroPC = QStringLiteral("#,##0.0000");

// Turns a filter box into a code by accepting positive integers only. " 12 " gives 12, while an
// empty box, letters, "0", "-3" or a number too large for an int all give 0, so callers never see
// a negative or half-parsed code.
int CodigoFiltroPC(const TEdit *edit)
{
    bool ok = false;
    const int codigo = edit->Text().trimmed().toInt(&ok);
    return ok && codigo > 0 ? codigo : 0;
}

// A read-only box of the product sheet bound to the suggestion list.
TDBEdit *CampoFicha(QWidget *pai, TDataSource *fonte, const QString &campo)
{
    // The box only displays: it is read-only and takes its content from the current row of the
    // source, so moving through the list refreshes it with no further code. The object name is
    // built from the column name.
    auto *e = new TDBEdit(pai);
    e->SetName(QStringLiteral("DBEditFicha_") + campo);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->SetReadOnly(true);
    e->SetColor(clBtnFace);
    e->setMaximumWidth(90);
    return e;
}

// One panel of the product sheet: the figures in units or in supplier packages (`prefixo`
// "for_"), the sales of the last months under their names, and the button of the open orders.
TGroupBox *PainelFicha(QWidget *pai, TDataSource *fonte, const QString &titulo,
                       const QString &prefixo, TBitBtn *&botao, TDBEdit **primeiro)
{
    // The panel's button goes back to the caller through `botao`, without a name or a handler, so
    // the caller must set both. `primeiro` may be null; when given, it receives the first box of
    // the panel, the "Prazo Forn." one.
    auto *g = new TGroupBox(pai);
    g->SetCaption(titulo);
    auto *grade = new QGridLayout(g);
    // Chooses between the unit column and the package column. With the prefix "for_", "qtideal"
    // becomes "for_qtideal", while a column flagged false, such as "forpze", keeps its plain name
    // in both panels because it has no package version to read.
    const auto coluna = [&prefixo](const char *nome, bool temPrefixo) {
        return (temPrefixo ? prefixo : QString()) + QString::fromLatin1(nome);
    };
    struct TLinhaFicha
    {
        const char *rotulo, *campo;
        bool temPrefixo; // the package panel reads the "for_" column
    };
    // The order of these entries is the order on the screen, and the first one is the box handed
    // back through `primeiro`. An entry marked true needs both its plain and its "for_" column in
    // the query of the suggestion list.
    const TLinhaFicha linhas[] = {
        {"Prazo Forn.", "forpze", false},      {"Ideal", "qtideal", true},
        {"Disponível", "est_qtdisp", true},    {"A Chegar", "est_qtcompra", true},
        {"Excesso", "qtexesso", true},         {"Sugestão", "qtsug", true},
        {"Giro(Diário)", "est_girodia", true}, {"Mínimo", "est_qtmin", true},
        {"Duração", "est_duracaodisp", false}, {"Margem", "formargsegest", false}};
    // Three figures a row, then the sales of the last months side by side.
    int linha = 0;
    // Each figure takes two grid columns, label and box, and three figures fill a row. Entry 4,
    // "Excesso", lands on row 4 / 3 = 1, with its label in column (4 % 3) * 2 = 2 and its box in
    // column 3.
    for (const TLinhaFicha &l : linhas) {
        grade->addWidget(new TLabel(QString::fromUtf8(l.rotulo), g), linha / 3, (linha % 3) * 2);
        TDBEdit *e = CampoFicha(g, fonte, coluna(l.campo, l.temPrefixo));
        if (primeiro && linha == 0)
            *primeiro = e;
        grade->addWidget(e, linha / 3, (linha % 3) * 2 + 1);
        ++linha;
    }
    // Rounds the number of figure rows up, so the next block starts below a partly filled row. Ten
    // figures give (10 + 2) / 3 = 4: rows 0 to 3 hold figures, row 4 the caption, row 5 the months
    // and row 6 the button.
    const int base = (linha + 2) / 3;
    grade->addWidget(new TLabel(QStringLiteral("Qtde. Venda em Dias"), g), base, 0, 1, 2);
    const char *dias[] = {"30-", "60-", "90-", ""};
    // The three arrays run in parallel and must keep the same order. The month names are columns
    // of the query too, so the headings come with the data; only the quantities switch to the
    // "for_" columns.
    const char *nomesMes[] = {"des_mes_ant1", "des_mes_ant2", "des_mes_ant3", "des_mes_atual"};
    const char *quantidades[] = {"qtant1", "qtant2", "qtant3", "qtatual"};
    for (int k = 0; k < 4; ++k) {
        auto *coluna4 = new QVBoxLayout;
        coluna4->addWidget(new TLabel(QString::fromLatin1(dias[k]), g));
        coluna4->addWidget(CampoFicha(g, fonte, QString::fromLatin1(nomesMes[k])));
        coluna4->addWidget(CampoFicha(g, fonte, coluna(quantidades[k], true)));
        // Spreads four blocks over the six columns of the figures above. The integer division k *
        // 3 / 2 gives columns 0, 1, 3 and 4, and the last block spans two columns to reach the
        // right edge.
        grade->addLayout(coluna4, base + 1, k * 3 / 2, 1, k == 3 ? 2 : 1);
    }
    botao = new TBitBtn(g);
    botao->SetCaption(QStringLiteral("Pedidos a Chegar"));
    grade->addWidget(botao, base + 2, 0, 1, 6);
    return g;
}

// The item dialog's current costs and stock boxes from the suggestion list's current row.
void PreencheSituacaoProduto(TFormPedCompraIncluiPCI &d, TDataSet &prod)
{
    // Reads whatever row `prod` stands on, so the caller has to position it first. The columns
    // have no "for_" prefix, which means these boxes show unit figures rather than package
    // figures. Call it after LimpaCampos, which would otherwise wipe them.
    const auto numero = [&prod](const char *c) {
        return FormatFloat(MascaraDuasPC, prod.FieldByName(QString::fromLatin1(c)).AsFloat());
    };
    d.EditCustoContabilAtual->SetText(numero("est_custoreal"));
    d.EditCustoCompraAtual->SetText(numero("est_custocompra"));
    d.EditEstFisico->SetText(numero("est_qtdisp"));
    d.EditEstIdeal->SetText(numero("qtideal"));
    d.EditEstSugestao->SetText(numero("qtsug"));
    d.EditEstDias->SetText(numero("est_duracaodisp"));
}

} // namespace

// Builds the page from top to bottom: filters, search box, product list and product sheet. QProd
// feeds DsProd, which feeds the grid and both sheet panels, so one selected row drives them all.
// The handlers are connected last, because they are attached to controls created earlier in the
// method.
void TFormPedCompra::MontaItensBusca()
{
    auto *vb = new QVBoxLayout(TabItensBusca);
    gbFiltros = new TGroupBox(TabItensBusca);
    gbFiltros->SetName(QStringLiteral("gbFiltros"));
    gbFiltros->SetCaption(QStringLiteral("Filtros ( Ctrl + F )"));
    gbFiltros->setMinimumHeight(12);
    auto *g = new QGridLayout(gbFiltros);
    LinhaFiltroEstoque(gbFiltros, g, 0, 0, QStringLiteral("Departamento"),
                       QStringLiteral("EditDepCod"), QStringLiteral("Dep"), EditDepCod, bbDep,
                       EditDepDes);
    LinhaFiltroEstoque(gbFiltros, g, 0, 4, QStringLiteral("Seção"), QStringLiteral("EditSecCod"),
                       QStringLiteral("Sec"), EditSecCod, bbSec, EditSecDes);
    LinhaFiltroEstoque(gbFiltros, g, 1, 0, QStringLiteral("Categoria"),
                       QStringLiteral("EditCatCod"), QStringLiteral("Cat"), EditCatCod, bbCat,
                       EditCatDes);
    LinhaFiltroEstoque(gbFiltros, g, 1, 4, QStringLiteral("Subcategoria"),
                       QStringLiteral("EditSCatCod"), QStringLiteral("SCat"), EditSCatCod, bbSCat,
                       EditSCatDes);
    LinhaFiltroEstoque(gbFiltros, g, 2, 0, QStringLiteral("Produto"), QStringLiteral("EditPro"),
                       QStringLiteral("Pro"), EditPro, bbPro, EditProDes);
    g->addWidget(new TLabel(QStringLiteral("Fornecedor"), gbFiltros), 2, 4);
    cbTipoFornecedor = new TComboBox(gbFiltros);
    cbTipoFornecedor->SetName(QStringLiteral("cbTipoFornecedor"));
    cbTipoFornecedor->SetStyle(csDropDownList);
    // The position of each text is its meaning: SelecionaProdutos casts the selected index
    // straight to the supplier type of the filter. Reordering or inserting texts here requires the
    // same change in that enumeration. The same holds for cbOrdem and cbCondicao below.
    cbTipoFornecedor->Items().Assign({QStringLiteral("Principal"), QStringLiteral("Alternativo"),
                                      QStringLiteral("Principal/Alternativo")});
    cbTipoFornecedor->SetItemIndex(2);
    g->addWidget(cbTipoFornecedor, 2, 5, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Ordem"), gbFiltros), 3, 0);
    cbOrdem = new TComboBox(gbFiltros);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->SetStyle(csDropDownList);
    // Four entries, the last one blank, which is why SelecionaProdutos accepts indexes 0 to 3 here
    // but only 0 to 2 for the other two combos. The list starts on "Giro do Dia ", descending.
    cbOrdem->Items().Assign({QStringLiteral("Código"), QStringLiteral("Descrição"),
                             QStringLiteral("Giro do Dia "), QString()});
    cbOrdem->SetItemIndex(2);
    g->addWidget(cbOrdem, 3, 1, 1, 2);
    cbDesc = new TCheckBox(gbFiltros);
    cbDesc->SetName(QStringLiteral("cbDesc"));
    cbDesc->SetCaption(QStringLiteral("Decrescente"));
    cbDesc->SetChecked(true);
    g->addWidget(cbDesc, 3, 3);
    g->addWidget(new TLabel(QStringLiteral("Condição"), gbFiltros), 3, 4);
    cbCondicao = new TComboBox(gbFiltros);
    cbCondicao->SetName(QStringLiteral("cbCondicao"));
    cbCondicao->SetStyle(csDropDownList);
    cbCondicao->Items().Assign({QStringLiteral("Todos"), QStringLiteral("com sugestão de Compra"),
                                QStringLiteral("com excesso")});
    cbCondicao->SetItemIndex(0);
    g->addWidget(cbCondicao, 3, 5, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Estoque Mínimo"), gbFiltros), 4, 0);
    FrameEstMin = new TFrameValorMinMax(gbFiltros);
    FrameEstMin->SetName(QStringLiteral("FrameEstMin"));
    g->addWidget(FrameEstMin, 4, 1, 1, 3);
    FrameSugestao = new TFrameValorMinMax(gbFiltros);
    FrameSugestao->SetName(QStringLiteral("FrameSugestao"));
    // Starts hidden, yet SelecionaProdutos asks this frame for its filter whether it is visible or
    // not.
    FrameSugestao->SetVisible(false);
    g->addWidget(FrameSugestao, 4, 5, 1, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);
    vb->addWidget(gbFiltros);
    resizerFiltro_ = std::make_unique<TPainelResizer>(gbFiltros, 174, 12);

    gbSelecionar = new TGroupBox(TabItensBusca);
    gbSelecionar->SetName(QStringLiteral("gbSelecionar"));
    gbSelecionar->SetCaption(QStringLiteral("Busca"));
    auto *hs = new QHBoxLayout(gbSelecionar);
    bbSelPro = new TBitBtn(gbSelecionar);
    bbSelPro->SetName(QStringLiteral("bbSelPro"));
    bbSelPro->SetCaption(QStringLiteral("&Selecionar"));
    hs->addWidget(bbSelPro);
    EditBusca = new TEdit(gbSelecionar);
    EditBusca->SetName(QStringLiteral("EditBusca"));
    hs->addWidget(EditBusca, 1);
    vb->addWidget(gbSelecionar);

    QProd = new TQuery(&dbvux(), this);
    QProd->setObjectName(QStringLiteral("QProd"));
    // The present mark is changed on the screen only (a cache never applied).
    QProd->SetCachedUpdates(true);
    DsProd = new TDataSource(this);
    DsProd->setObjectName(QStringLiteral("DsProd"));
    DsProd->SetDataSet(QProd);

    auto *lista = new TGroupBox(TabItensBusca);
    lista->SetCaption(QStringLiteral("Lista de produtos"));
    auto *vl = new QVBoxLayout(lista);
    DBGrid_ListaProdutos = new TDBGrid(lista);
    DBGrid_ListaProdutos->SetName(QStringLiteral("DBGrid_ListaProdutos"));
    DBGrid_ListaProdutos->SetDataSource(DsProd);
    DBGrid_ListaProdutos->SetReadOnly(true);
    TDBGridOptions opcoes = DBGrid_ListaProdutos->Options();
    opcoes.setFlag(dgRowSelect);
    opcoes.setFlag(dgEditing, false);
    DBGrid_ListaProdutos->SetOptions(opcoes);
    struct TColunaLista
    {
        const char *campo, *titulo;
        int largura;
    };
    for (const TColunaLista &c :
         {TColunaLista{"fpecodproforn", "Cód. Fornecedor", 90},
          TColunaLista{"est_pro_cod", "Código", 60}, TColunaLista{"est_pro_des", "Descrição", 240},
          TColunaLista{"est_uve_des", "Embalagem", 130}, TColunaLista{"est_uve_un", "Master", 50},
          TColunaLista{"for_qtsug", "Qtde. Sugerida", 90},
          TColunaLista{"for_est_vlultentr", "Vl Ult. Entrada", 90},
          TColunaLista{"for_est_qtultentr", "Qtde Ult. Entrada", 100},
          TColunaLista{"est_dtultentr", "Dt. Ult Entrada", 90},
          TColunaLista{"for_est_custocompra", "Custo Compra", 90}})
        AdicionaColuna(DBGrid_ListaProdutos, c.campo, QString::fromUtf8(c.titulo))
            ->SetWidth(c.largura);
    vl->addWidget(DBGrid_ListaProdutos);
    vb->addWidget(lista, 1);

    GBFichaTecnica = new TGroupBox(TabItensBusca);
    GBFichaTecnica->SetName(QStringLiteral("GBFichaTecnica"));
    GBFichaTecnica->SetCaption(QStringLiteral("Ficha Técnica do Produto"));
    auto *vf = new QHBoxLayout(GBFichaTecnica);
    // Only the unit panel reports its first box, which becomes DBEdit14; the package panel passes
    // null. Both buttons are created inside PainelFicha, so they can be named and connected only
    // after these two calls.
    vf->addWidget(PainelFicha(GBFichaTecnica, DsProd, QStringLiteral("Unidade"), QString(),
                              bbJustificar, &DBEdit14));
    vf->addWidget(PainelFicha(GBFichaTecnica, DsProd, QStringLiteral("Embalagem de Fornecedor"),
                              QStringLiteral("for_"), bbJustificarForn, nullptr));
    bbJustificar->SetName(QStringLiteral("bbJustificar"));
    bbJustificarForn->SetName(QStringLiteral("bbJustificarForn"));
    DBEdit14->SetName(QStringLiteral("DBEdit14"));
    vb->addWidget(GBFichaTecnica);

    bbSelPro->OnClick = {this, &TFormPedCompra::bbSelProClick};
    EditBusca->OnKeyPress = {this, &TFormPedCompra::EditBuscaKeyPress};
    EditBusca->OnExit = {this, &TFormPedCompra::EditBuscaExit};
    DBGrid_ListaProdutos->OnDblClick = {this, &TFormPedCompra::DBGrid_ListaProdutosDblClick};
    DBGrid_ListaProdutos->OnKeyPress = {this, &TFormPedCompra::DBGrid_ListaProdutosKeyPress};
    DBGrid_ListaProdutos->OnTitleClick = [this](TColumn *c) { DBGrid_ListaProdutosTitleClick(c); };
    // Rows whose "presente" is "S" are drawn in green, the others in black. The grid may be
    // painted while QProd is closed or empty, for instance between the Close and the reopening in
    // SelecionaProdutos, so both states are tested before the field is read.
    DBGrid_ListaProdutos->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            const bool presente =
                QProd->Active() && !QProd->IsEmpty() &&
                QProd->FieldByName(QStringLiteral("presente")).AsString() == QLatin1String("S");
            DesenhaCelulaGrid(DBGrid_ListaProdutos, presente ? clGreen : clBlack, rect, this,
                              estado, coluna);
        }};
    DBEdit14->OnExit = {this, &TFormPedCompra::DBEdit14Exit};
    bbJustificar->OnClick = {this, &TFormPedCompra::bbJustificarClick};
    bbJustificarForn->OnClick = {this, &TFormPedCompra::bbJustificarClick};
    // Digits are filtered, but the space is let through untouched. EditPro differs: its own key
    // handler consumes the space and opens the lookup.
    for (TEdit *e : {EditDepCod, EditSecCod, EditCatCod, EditSCatCod})
        e->OnKeyPress = {this, [](QObject *, QChar &key) {
                             if (key != QLatin1Char(' '))
                                 FiltraTeclaNumerica(key);
                         }};
    new TCriadorLookUpDepartamentalizacao(EditDepCod, EditDepDes, bbDep, EditSecCod, EditSecDes,
                                          bbSec, EditCatCod, EditCatDes, bbCat, EditSCatCod,
                                          EditSCatDes, bbSCat);
    // The screen's own handlers first: the lookup leaves them in force.
    EditPro->OnKeyPress = {this, &TFormPedCompra::EditProKeyPress};
    EditPro->OnExit = {this, &TFormPedCompra::EditProExit};
    bbPro->OnClick = {this, &TFormPedCompra::bbProClick};
    // EditProExit and bbProClick later look this object up as a child of EditPro rather than
    // through a member. If it is not found there, both handlers do nothing with the typed code.
    TCriadorLookup::Create(
        EditPro, {EditProDes}, bbPro,
        [this](QObject *s, int tipo, QString &sql) { SQLLookupPedCompra(s, tipo, sql); });
}

// Call it after MontaItensBusca: the sheet panel on this page is bound to the DsProd created
// there, and so shows the same current product as the search page.
void TFormPedCompra::MontaPedidosAChegar()
{
    auto *v = new QVBoxLayout(TabPedidosChegar);
    auto *h = new QHBoxLayout;
    EditPACCod = new TEdit(TabPedidosChegar);
    EditPACCod->SetName(QStringLiteral("EditPACCod"));
    EditPACDes = new TEdit(TabPedidosChegar);
    EditPACDes->SetName(QStringLiteral("EditPACDes"));
    EditPACEmb = new TEdit(TabPedidosChegar);
    EditPACEmb->SetName(QStringLiteral("EditPACEmb"));
    for (TEdit *e : {EditPACCod, EditPACDes, EditPACEmb}) {
        e->SetReadOnly(true);
        e->SetColor(clBtnFace);
    }
    EditPACCod->setMaximumWidth(80);
    h->addWidget(new TLabel(QStringLiteral("Produto"), TabPedidosChegar));
    h->addWidget(EditPACCod);
    h->addWidget(EditPACDes, 2);
    h->addWidget(new TLabel(QStringLiteral("Embalagem"), TabPedidosChegar));
    h->addWidget(EditPACEmb, 1);
    v->addLayout(h);

    QPCAChegar = new TQuery(&dbvux(), this);
    QPCAChegar->setObjectName(QStringLiteral("QPCAChegar"));
    // The text is set once and stays; CarregaPedidosAChegar only changes the two parameters,
    // company and product, and reopens the query.
    QPCAChegar->SQL().SetText(SQLPedidosAChegar());
    DsPCAChegar = new TDataSource(this);
    DsPCAChegar->setObjectName(QStringLiteral("DsPCAChegar"));
    DsPCAChegar->SetDataSet(QPCAChegar);

    auto *hg = new QHBoxLayout;
    DBGridPCAChegar = new TDBGrid(TabPedidosChegar);
    DBGridPCAChegar->SetName(QStringLiteral("DBGridPCAChegar"));
    DBGridPCAChegar->SetDataSource(DsPCAChegar);
    DBGridPCAChegar->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"pccod", "Pedido"},
             {"pcforparcod", "Fornecedor"},
             {"pardes", "Nome"},
             {"pcdtprog", "Dt. Programação"},
             {"pciqtde", "Qtde"},
             {"pciuvemult", "Mult"},
             {"qtde", "Qtde Total"}})
        AdicionaColuna(DBGridPCAChegar, campo, QString::fromUtf8(titulo));
    hg->addWidget(DBGridPCAChegar, 3);
    hg->addWidget(PainelFicha(TabPedidosChegar, DsProd, QStringLiteral("Unidade"), QString(),
                              bbJustificarChegar, nullptr),
                  2);
    bbJustificarChegar->SetName(QStringLiteral("bbJustificarChegar"));
    bbJustificarChegar->OnClick = {this, &TFormPedCompra::bbJustificarClick};
    v->addLayout(hg, 1);
    bbOk = new TBitBtn(TabPedidosChegar);
    bbOk->SetName(QStringLiteral("bbOk"));
    bbOk->SetCaption(QStringLiteral("&OK"));
    bbOk->OnClick = {this, &TFormPedCompra::bbOkClick};
    auto *hb = new QHBoxLayout;
    hb->addStretch(1);
    hb->addWidget(bbOk);
    v->addLayout(hb);
}

// Fills the suggestion list from the filters on the screen. It returns without a message, leaving
// the current list as it is, unless the order has both a supplier and an operation. It is called
// by the button and by Enter in the search box.
void TFormPedCompra::SelecionaProdutos()
{
    TDataSet *pc = dm_->QueryPC;
    if (!pc->Active() || pc->IsEmpty())
        return;
    const int fornecedor = pc->FieldByName(QStringLiteral("pcforparcod")).AsInteger();
    if (fornecedor <= 0 || pc->FieldByName(QStringLiteral("pcopnfcod")).AsInteger() <= 0)
        return;
    QProd->Close();
    TFiltroSugestaoCompra f;
    f.Empresa = Sessao.CodigoEmpresa;
    f.Fornecedor = fornecedor;
    // The list of products already in the order goes along with the filters. TrataItemExistente
    // refreshes it through AtualizaProdutosDoPedido after removing an item, so that the next
    // selection starts from the current items.
    f.ProdutosDoPedido = produtos_;
    // The bound covers a combo with nothing selected: index -1 becomes 0, the first entry, instead
    // of a value outside the enumeration.
    f.Tipo = TFiltroSugestaoCompra::TipoFornecedor(qBound(0, cbTipoFornecedor->ItemIndex(), 2));
    f.Busca = EditBusca->Text();
    f.Departamento = CodigoFiltroPC(EditDepCod);
    f.Secao = CodigoFiltroPC(EditSecCod);
    f.Categoria = CodigoFiltroPC(EditCatCod);
    f.SubCategoria = CodigoFiltroPC(EditSCatCod);
    f.Produto = CodigoFiltroPC(EditPro);
    f.Situacao = TFiltroSugestaoCompra::Condicao(qBound(0, cbCondicao->ItemIndex(), 2));
    FrameEstMin->MontaFiltro(QStringLiteral("est_qtmin"), 0, f.FiltroEstoqueMinimo);
    FrameSugestao->MontaFiltro(QStringLiteral("qtsug"), 0, f.FiltroSugestao);
    f.Ordenacao = TFiltroSugestaoCompra::Ordem(qBound(0, cbOrdem->ItemIndex(), 3));
    f.Decrescente = cbDesc->Checked();
    QList<Variant> valores;
    // Builds the SQL and fills `valores` in the same call, so the values always belong to this
    // text and must be handed over in the order produced. Set the text before the parameters,
    // since the parameters are those of the new statement.
    QProd->SQL().SetText(MontaSQLSugestaoCompra(f, valores));
    QProd->Params().SetValues(VarArrayOf(valores));
    AbreTabela(*QProd);
    for (int i = 0; i < QProd->FieldCount(); ++i) {
        TField &campo = QProd->Fields(i);
        const QString nome = campo.FieldName();
        if (campo.DataType() != ftFloat && campo.DataType() != ftBCD &&
            campo.DataType() != ftCurrency)
            continue;
        // Matches part of the name so that one test covers both the unit and the package column:
        // "qtsug" also finds "for_qtsug". Those quantities show no decimals, while other
        // fractional columns, such as "est_qtmin", show two. Fields of non-fractional types were
        // skipped above and keep their own format.
        const bool inteira = nome.contains(QLatin1String("qtsug")) ||
                             nome.contains(QLatin1String("qtexesso")) ||
                             nome.contains(QLatin1String("qtideal"));
        campo.SetDisplayFormat(inteira ? MascaraInteiraPC : MascaraDuasPC);
    }
    // The focus moves to the list only when there is no search text, because leaving EditBusca
    // clears it. After a search by text the user stays in the box with the words still there to
    // refine. The list is also skipped when it is not visible.
    if (EditBusca->Text().isEmpty() && DBGrid_ListaProdutos->isVisible())
        DBGrid_ListaProdutos->SetFocus();
}

// Updates the mark of one product in the loaded list without running the query again. A closed or
// empty list, or a product outside it, is simply ignored. Locate leaves the list on that product,
// so the product sheet follows it.
void TFormPedCompra::MarcaPresente(int produto, bool presente)
{
    if (!QProd->Active() || QProd->IsEmpty())
        return;
    if (!QProd->Locate(QStringLiteral("est_pro_cod"), Variant(produto)))
        return;
    // Edit and Post are kept in the cache of QProd and colour the row on the next paint. "S" means
    // present and a blank means absent; the drawing code and the double click both compare with
    // "S" exactly.
    QProd->Edit();
    QProd->FieldByName(QStringLiteral("presente"))
        .SetAsString(presente ? QStringLiteral("S") : QStringLiteral(" "));
    QProd->Post();
    DBGrid_ListaProdutos->update();
}

void TFormPedCompra::bbSelProClick(QObject *)
{
    SelecionaProdutos();
}

void TFormPedCompra::EditBuscaKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        // Clears the key so that the box does not process Enter as well. The search runs while the
        // box still has the focus, and therefore before EditBuscaExit can empty the text.
        key = QChar();
        SelecionaProdutos();
        return;
    }
    FiltraTeclaMaiuscula(key);
}

void TFormPedCompra::EditBuscaExit(QObject *)
{
    // The search text lives only while the box has the focus. Code that needs it has to read it
    // before moving the focus elsewhere.
    EditBusca->Clear();
}

void TFormPedCompra::DBGrid_ListaProdutosKeyPress(QObject *sender, QChar &key)
{
    if (key == QChar(u'\r')) {
        key = QChar();
        DBGrid_ListaProdutosDblClick(sender);
    }
}

void TFormPedCompra::DBGrid_ListaProdutosTitleClick(TColumn *coluna)
{
    if (coluna && QProd->Active())
        LocalizaPorColuna(coluna);
}

// Opens the item dialog for the current product, provided the order is being edited. A product
// already in the order goes to the inserted items instead, where it can be changed or removed; any
// other one fills the dialog with its data, its last entry and the suggested quantity.
void TFormPedCompra::DBGrid_ListaProdutosDblClick(QObject *)
{
    if (!dm_->QueryPC->EmEdicao() || !QProd->Active() || QProd->IsEmpty())
        return;
    const auto texto = [this](const char *c) {
        return QProd->FieldByName(QString::fromLatin1(c)).AsString();
    };
    const auto numero = [this](const char *c) {
        return QProd->FieldByName(QString::fromLatin1(c)).AsFloat();
    };
    const int produto = QProd->FieldByName(QStringLiteral("est_pro_cod")).AsInteger();
    const int embalagem = QProd->FieldByName(QStringLiteral("est_uve_cod")).AsInteger();
    if (texto("presente") == QLatin1String("S")) {
        // The page is activated first because the grid can take the focus only once it is visible.
        PageControl1->SetActivePage(TabItensInseridos);
        if (DBGridPCI->isVisible())
            DBGridPCI->SetFocus();
        // Looks for the product in this very package. If the order holds it in another package
        // only, nothing more opens and the user is left on the inserted items page.
        if (dm_->QueryPCI->Locate(QStringLiteral("pciprocod;pciuvecod"),
                                  VarArrayOf({produto, embalagem})))
            DBGridPCIDblClick(DBGridPCI);
        return;
    }
    // The same dialog object serves every item, so it is cleared first; otherwise boxes not filled
    // below would keep figures from the previous product.
    TFormPedCompraIncluiPCI &d = *dialogoItem_;
    d.LimpaCampos();
    d.EditProcod->SetText(QString::number(produto));
    d.EditEmb->SetText(QString::number(embalagem));
    d.EditProDes->SetText(texto("est_pro_des"));
    d.EditUveDes->SetText(texto("est_uve_des"));
    // A multiplier that is missing, zero or negative counts as 1, so a package is one unit. This
    // also keeps the division by `mult` below from dividing by zero.
    const double mult = numero("fpemult") > 0 ? numero("fpemult") : 1;
    d.EditMult->SetText(FloatToStr(mult));
    d.EditUN->SetText(texto("est_uve_un"));
    d.EditFPECodProForn->SetText(texto("fpecodproforn"));
    // A product never entered has no date (NULL reads as day zero, which is no entry).
    const TField &entrada = QProd->FieldByName(QStringLiteral("est_dtultentr"));
    d.EditUltData->SetText(
        entrada.IsNull() ? QString() : entrada.AsDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    d.EditUltQtde->SetText(FormatFloat(MascaraInteiraPC, numero("for_est_qtultentr")));
    d.EditUltValor->SetText(FormatFloat(MascaraDuasPC, numero("for_est_vlultentr")));
    d.EditUltCusto->SetText(FormatFloat(MascaraDuasPC, numero("for_est_custocompra")));
    d.CarregaDadosFiscaisPreco(produto);
    PreencheSituacaoProduto(d, *QProd);
    d.cbAproveitaCred->SetChecked(texto("est_aprovcredicms") == QLatin1String("S"));
    // The suggestion is in units and the package box is derived from it. With 12 units a package,
    // 30 units are 2.5 packages, shown as 2, and 42 units are 3.5, shown as 4. The unit box keeps
    // the suggested figure itself.
    const double sugestao = numero("qtsug");
    d.EditQtdeUnit->SetText(FormatFloat(MascaraInteiraPC, sugestao));
    // Packages rounded to the nearest whole, halves to even.
    d.EditQtde->SetText(FormatFloat(MascaraInteiraPC, std::nearbyint(sugestao / mult)));
    // Proposes the last entry value as the purchase value, turned from one unit into one package:
    // 1.50 a unit with 12 units a package gives 18.00.
    d.EditVlCompra->SetText(FormatFloat(MascaraDuasPC, numero("est_vlultentr") * mult));
    d.CarregaCreditoPisCofins(dm_->QueryPC->FieldByName(QStringLiteral("pcopnfcod")).AsInteger());
    // The result is not examined because the dialog writes the item into the order itself; nothing
    // is left to do here after it closes.
    d.ShowModal();
}

void TFormPedCompra::DBGridPCIDblClick(QObject *)
{
    // Also called directly from the product list, after that code has located the item. The item
    // handled is the current row of QueryPCI, so the checks repeat here for double clicks made on
    // the grid itself.
    if (!dm_->QueryPC->EmEdicao() || !dm_->QueryPCI->Active() || dm_->QueryPCI->IsEmpty())
        return;
    TrataItemExistente();
}

// Asks what to do with the current item of the order. "mrAlterar" reloads the dialog with the
// saved figures, "mrExcluir" removes the item, and any other answer leaves everything untouched.
void TFormPedCompra::TrataItemExistente()
{
    TDataSet *pci = dm_->QueryPCI;
    const QString resposta = PerguntaRegistroExistente();
    const auto numero = [pci](const char *c) {
        return pci->FieldByName(QString::fromLatin1(c)).AsFloat();
    };
    if (resposta == QLatin1String("mrAlterar")) {
        TFormPedCompraIncluiPCI &d = *dialogoItem_;
        d.LimpaCampos();
        // The product's taxes, price simulation and stock as the selection loads them.
        const int produto = pci->FieldByName(QStringLiteral("pciprocod")).AsInteger();
        // Runs before the saved figures are written, so where both fill the same box the value
        // stored in the item prevails.
        d.CarregaDadosFiscaisPreco(produto);
        // Current costs and stock come from the suggestion list, which may be closed or filtered
        // so that it lacks this product. In that case those boxes stay as LimpaCampos left them. A
        // successful Locate also moves the list to the product.
        if (QProd->Active() && QProd->Locate(QStringLiteral("est_pro_cod"), Variant(produto)))
            PreencheSituacaoProduto(d, *QProd);
        d.EditProcod->SetText(pci->FieldByName(QStringLiteral("pciprocod")).AsString());
        d.EditProDes->SetText(pci->FieldByName(QStringLiteral("prodes")).AsString());
        d.EditEmb->SetText(pci->FieldByName(QStringLiteral("pciuvecod")).AsString());
        d.EditUveDes->SetText(pci->FieldByName(QStringLiteral("pciuvedes")).AsString());
        d.EditUN->SetText(pci->FieldByName(QStringLiteral("pciuveun")).AsString());
        // Takes the multiplier saved with the item, not the one in the suggestion list, so the
        // quantities match the package the item was ordered in. Zero or less again counts as 1.
        const double mult = numero("pciuvemult") > 0 ? numero("pciuvemult") : 1;
        d.EditMult->SetText(FloatToStr(mult));
        d.EditVlUnCompra->SetText(FormatFloat(MascaraQuatroPC, numero("pcivlun")));
        // The item stores its quantity in packages, so the units are recomputed: 5 packages of 12
        // show as 60 units.
        d.EditQtdeUnit->SetText(FormatFloat(MascaraInteiraPC, numero("pciqtde") * mult));
        d.EditQtde->SetText(FormatFloat(MascaraInteiraPC, numero("pciqtde")));
        d.EditVlCompra->SetText(FormatFloat(MascaraQuatroPC, numero("pcivl")));
        // Each entry pairs three columns with three boxes in a fixed order: percentage, value per
        // unit, value per package. A swapped pair would still compile and silently show one figure
        // in the place of another, so check both halves when adding a cost line.
        const std::tuple<const char *, TEdit *, const char *, TEdit *, const char *, TEdit *>
            linhas[] = {
                {"pcipercfrete", d.EditPercFrete, "pcivlunfrete", d.EditVlUnFrete, "pcivlfrete",
                 d.EditVlFrete},
                {"pcipercipi", d.EditPercIPI, "pcivlunipi", d.EditVlUnIPI, "pcivlipi", d.EditVlIPI},
                {"pcipercst", d.EditPercST, "pcivlunst", d.EditVlUnST, "pcivlst", d.EditVlST},
                {"pcipercoutrasdesp", d.EditPercOutrasDesp, "pcivlunoutrasdesp",
                 d.EditVlUnOutrasDesp, "pcivloutrasdesp", d.EditVlOutrasDesp},
                {"pcipercoutrasdespforn", d.EditPercDespForn, "pcivlunoutrasdespforn",
                 d.EditVlUnDespForn, "pcivloutrasdespforn", d.EditVlDespForn},
                {"pcipercdesc", d.EditPercDesc, "pcivlundesc", d.EditVlUnDesc, "pcivldesc",
                 d.EditVlDesc},
                {"pciperccredicms", d.EditPercCredICMS, "pcivluncredicms", d.EditVlUnCredICMS,
                 "pcivlcredicms", d.EditVlCredICMS},
                {"pciperccredpiscofins", d.EditPercCredPisCofins, "pcivluncredpiscofins",
                 d.EditVlUnCredPisCofins, "pcivlcredpiscofins", d.EditVlCredPisCofins}};
        // All three forms of a cost are shown as saved instead of deriving two from the third, so
        // reopening an item does not shift its figures through rounding. The unit value gets four
        // decimals, being the smallest of the three.
        for (const auto &[cp, ep, cu, eu, cf, ef] : linhas) {
            ep->SetText(FormatFloat(MascaraDuasPC, numero(cp)));
            eu->SetText(FormatFloat(MascaraQuatroPC, numero(cu)));
            ef->SetText(FormatFloat(MascaraDuasPC, numero(cf)));
        }
        d.EditCustoCompra->SetText(FormatFloat(MascaraDuasPC, numero("pcicustocompra")));
        d.EditCustoContabil->SetText(FormatFloat(MascaraDuasPC, numero("pcicustoreal")));
        d.ShowModal();
        return;
    }
    if (resposta != QLatin1String("mrExcluir"))
        return;
    // The product code is read before RemoveItem, since the current row is no longer this item
    // afterwards.
    const int produto = pci->FieldByName(QStringLiteral("pciprocod")).AsInteger();
    MarcaPresente(produto, false);
    dm_->RemoveItem();
    // Has to follow the removal: the list of products is rebuilt from the items that remain, and
    // SelecionaProdutos passes it on with its next query.
    AtualizaProdutosDoPedido();
    HabilitaFornecedorOperacao(true);
}

// Switches the screen between its four normal pages and the open orders page, which are never
// offered together. Going back ends on the search page, whichever normal page was active before.
void TFormPedCompra::AlternaPedidosAChegar(bool mostrar)
{
    // The data is loaded before the pages change, so the open orders page appears already filled
    // for the product selected in the list.
    if (mostrar)
        CarregaPedidosAChegar();
    for (TTabSheet *aba : {TabCabecalho, TabItensBusca, TabItensInseridos, TabPagamento})
        aba->SetTabVisible(!mostrar);
    TabPedidosChegar->SetTabVisible(mostrar);
    // Comes last because the page to activate must have its tab visible first.
    PageControl1->SetActivePage(mostrar ? TabPedidosChegar : TabItensBusca);
}

void TFormPedCompra::CarregaPedidosAChegar()
{
    // Without a current product the three boxes are emptied and the query still opens, with
    // product 0, so the grid does not go on showing the orders of an earlier product.
    const bool temLinha = QProd->Active() && !QProd->IsEmpty();
    const int produto =
        temLinha ? QProd->FieldByName(QStringLiteral("est_pro_cod")).AsInteger() : 0;
    EditPACCod->SetText(temLinha ? QString::number(produto) : QString());
    EditPACDes->SetText(temLinha ? QProd->FieldByName(QStringLiteral("est_pro_des")).AsString()
                                 : QString());
    EditPACEmb->SetText(temLinha ? QProd->FieldByName(QStringLiteral("est_uve_des")).AsString()
                                 : QString());
    QPCAChegar->Close();
    // The values are positional, company first and product second, and must follow the order of
    // the parameters in SQLPedidosAChegar. The query is closed before they change and opened again
    // to apply them.
    QPCAChegar->Params().SetValues(VarArrayOf({Sessao.CodigoEmpresa, produto}));
    QPCAChegar->Open();
}

void TFormPedCompra::bbJustificarClick(QObject *)
{
    // Serves three buttons, the two on the search page and the one on the open orders page.
    // Pressed on the latter, it just reloads the orders of the same product.
    AlternaPedidosAChegar(true);
}

void TFormPedCompra::bbOkClick(QObject *)
{
    AlternaPedidosAChegar(false);
}

void TFormPedCompra::DBEdit14Exit(QObject *)
{
    // Leaving the first box of the sheet returns the focus to the list, so the Tab key does not
    // walk through the remaining read-only boxes.
    if (DBGrid_ListaProdutos->isVisible())
        DBGrid_ListaProdutos->SetFocus();
}

// Tells whether the order has a supplier, without which no product may be filtered; a supplier
// never filled in reads as 0 and fails the test. On failure it shows a message and puts the last
// accepted code and description back in the boxes, so callers only have to return.
bool TFormPedCompra::ExigeFornecedorProduto()
{
    if (dm_->QueryPC->Active() &&
        dm_->QueryPC->FieldByName(QStringLiteral("pcforparcod")).AsInteger() > 0)
        return true;
    MostraMensagem(QStringLiteral("Selecione o fornecedor."), MENS_INFORMACAO);
    EditPro->SetText(produtoFiltro_);
    EditProDes->SetText(produtoFiltroDes_);
    return false;
}

void TFormPedCompra::EditProKeyPress(QObject *, QChar &key)
{
    // The space acts as the lookup button and is consumed, so it never reaches the text. Other
    // keys go through the numeric filter.
    if (key == QLatin1Char(' ')) {
        key = QChar();
        bbProClick(bbPro);
        return;
    }
    FiltraTeclaNumerica(key);
}

void TFormPedCompra::EditProExit(QObject *)
{
    // Acts only when the code was really changed, so merely passing through the box neither runs
    // the lookup nor shows the supplier message.
    auto *lookup = EditPro->findChild<TCriadorLookup *>();
    if (!lookup || !lookup->CodigoAlterado())
        return;
    // Tested before the supplier check, so the filter can be emptied even in an order without a
    // supplier. The remembered pair is emptied too; otherwise a later refusal would bring the old
    // product back.
    if (EditPro->Text().trimmed().isEmpty()) {
        produtoFiltro_.clear();
        produtoFiltroDes_.clear();
        return;
    }
    if (!ExigeFornecedorProduto())
        return;
    // The code and its description are remembered only after a successful lookup. They are the
    // pair that ExigeFornecedorProduto restores, so they must be stored together.
    if (lookup->Executar(EditPro)) {
        produtoFiltro_ = EditPro->Text();
        produtoFiltroDes_ = EditProDes->Text();
    }
}

void TFormPedCompra::bbProClick(QObject *)
{
    // Checked before the lookup opens, for the button and for the space key alike, since
    // EditProKeyPress calls this method.
    if (!ExigeFornecedorProduto())
        return;
    auto *lookup = EditPro->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(bbPro)) {
        produtoFiltro_ = EditPro->Text();
        produtoFiltroDes_ = EditProDes->Text();
    }
}
