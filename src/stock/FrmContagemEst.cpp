/*
 * Lets one user type count 1 or 2 of the company's open inventory and prints the paper count
 * sheets. tbNovoClick takes the count through TServicoInventario, ListaProdutos loads the products
 * into QContagem, and DefineModo(true) switches the screen to counting. Typed values sit in the
 * query's cache until Grava copies the rows to the service. Giving up with Escape or closing the
 * window releases the count instead. Printing hands the same query to the sheet drawing code
 * through ListaFolhaContagem, so that pointer must be set before a sheet runs.
 */
#include "stock/FrmContagemEst.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Strings.h"
#include "platform/ui/ToolBar.h"
#include "stock/BarraEstoque.h"
#include "stock/FiltrosContagem.h"
#include "stock/ServicoInventario.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFrmContagemEst> FrmContagemEst;

namespace {

// Used by both the toolbar's help and F1 in FormKeyDown, so the two open the same topic.
constexpr int ContextoAjudaContagem = 108;

// The list the count sheet being printed draws from.
QPointer<TQuery> ListaFolhaContagem;

// Draws one sheet from ListaFolhaContagem. The callbacks capture local variables by reference,
// which holds because Execute runs them before this function returns.
void DesenhaFolhaContagem(TReportCanvas &canvas, const TParametrosRave &p, bool estoque)
{
    canvas.SetMargins(1, 1, 1, 1);
    canvas.SetFont(QStringLiteral("Arial"), 8);
    TBandReport folha(canvas);
    // The numbers are the left edge and the width of a column. Description starts at 2.7 and is
    // 6.6 wide, so it ends at 9.3 and the next column starts at 9.4. A changed width means moving
    // the columns to its right.
    folha.Columns = {{QStringLiteral("Código"), 1, 1.5, TTextAlign::Right},
                     {QStringLiteral("Descrição"), 2.7, 6.6},
                     {QStringLiteral("Emb"), 9.4, 1.8},
                     {QStringLiteral("Referência"), 11.3, 2},
                     {QStringLiteral("Cód Barras"), 13.4, 2.6},
                     {QStringLiteral("Contagem"), 16.1, 2}};
    // The stock column goes last, from 18.2 to 20. NextRow appends its cell under the same flag,
    // so cells and columns stay equal in number.
    if (estoque)
        folha.Columns << TReportColumn{QStringLiteral("Estoque"), 18.2, 1.8, TTextAlign::Right};
    // The header moves y down by what it printed, so the rows start below it. The supplier line
    // takes up space only when a supplier text was passed.
    folha.PageHeader = [&](TReportCanvas &c, double &y) {
        c.SetFont(QStringLiteral("Arial"), 11, true);
        c.PrintLeft(1, y, p.Parametro(QStringLiteral("EmpDes")));
        y += c.LineHeight();
        c.PrintLeft(1, y, QStringLiteral("CONTAGEM DE ESTOQUE"));
        y += c.LineHeight();
        // Back to the small font before the date, so LineHeight measures the size used from here
        // on.
        c.SetFont(QStringLiteral("Arial"), 8);
        c.PrintLeft(1, y, p.Parametro(QStringLiteral("Data")));
        y += c.LineHeight();
        const QString fornecedor = p.Parametro(QStringLiteral("Fornecedor"));
        if (!fornecedor.isEmpty()) {
            c.PrintLeft(1, y, fornecedor);
            y += c.LineHeight();
        }
        y += 0.2;
    };
    TQuery *lista = ListaFolhaContagem.data();
    // Starts from the first product wherever the grid's cursor was. With a null or closed query
    // NextRow returns false at once and the sheet has no rows.
    if (lista && lista->Active())
        lista->First();
    // Supplies one row per call and moves the query on. Returning false at the end of the list
    // stops the report, and the query is then left past its last row.
    folha.NextRow = [&](QStringList &celulas) {
        if (!lista || !lista->Active() || lista->Eof())
            return false;
        auto campo = [lista](const char *nome) {
            return lista->FieldByName(QString::fromLatin1(nome)).AsString();
        };
        // The count column stays empty: it is filled in by hand.
        celulas = {campo("estprocod"), campo("prodes"),    campo("uvedes"),
                   campo("proref"),    campo("uvecodbar"), QStringLiteral("________")};
        if (estoque)
            celulas << FloatToStr(lista->FieldByName(QStringLiteral("estqtde")).AsFloat());
        // The cells are read before this step, because campo reads the query's current row.
        lista->Next();
        return true;
    };
    folha.Execute();
}

} // namespace

// Both projects share one drawing function and differ in the stock flag alone. The names must
// match those chosen in tbImprimirClick, and the registration must come before the first print.
void RegistrarFolhasContagem()
{
    TDMImpressao::RegistrarProjetoRave(
        QStringLiteral("ContagemEst.RAV"),
        [](TReportCanvas &c, const TParametrosRave &p) { DesenhaFolhaContagem(c, p, true); });
    TDMImpressao::RegistrarProjetoRave(
        QStringLiteral("Contagem.RAV"),
        [](TReportCanvas &c, const TParametrosRave &p) { DesenhaFolhaContagem(c, p, false); });
}

// Builds the controls, then the query with its fields, then the grid, and wires the handlers near
// the end. DefineModo comes last because it touches the buttons, the filters and the grid columns,
// which must all exist by then.
TFrmContagemEst::TFrmContagemEst(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmContagemEst"));
    SetCaption(QStringLiteral("Contagem de Estoque"));
    SetKeyPreview(true);
    resize(1020, 680);

    const TBarraEstoque barra = MontaBarraEstoque(
        this, Banner, QStringLiteral("Inicia a contagem"), QStringLiteral("Grava a contagem"),
        QStringLiteral("Imprime a folha de contagem"), ContextoAjudaContagem);
    ToolBar1 = barra.Barra;
    tbNovo = barra.Novo;
    tbGravar = barra.Gravar;
    tbImprimir = barra.Imprimir;
    tbSair = barra.Sair;
    PanelTitulo = barra.Titulo;
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    Filtros = new TFiltrosContagem(c, false);
    v->addWidget(Filtros->GroupFiltros);
    auto *opcoes = new QHBoxLayout;
    cbContagens = new TComboBox(c);
    cbContagens->SetName(QStringLiteral("cbContagens"));
    cbContagens->SetStyle(csDropDownList);
    cbContagens->Items().Add(QStringLiteral("Contagem 1"));
    cbContagens->Items().Add(QStringLiteral("Contagem 2"));
    cbContagens->SetItemIndex(0);
    opcoes->addWidget(cbContagens);
    opcoes->addWidget(new TLabel(QStringLiteral("Ordem"), c));
    cbOrdem = new TComboBox(c);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    cbOrdem->SetStyle(csDropDownList);
    // The position of each text is the index into ordens in ListaProdutos, so both lists must
    // change together. The default index 1, the description, gives "order by prodes".
    for (const char *texto : {"Codigo ", "Descrição", "Referência", "Estoque"})
        cbOrdem->Items().Add(QString::fromUtf8(texto));
    cbOrdem->SetItemIndex(1);
    opcoes->addWidget(cbOrdem);
    cbCrescente = new TCheckBox(c);
    cbCrescente->SetName(QStringLiteral("cbCrescente"));
    cbCrescente->SetCaption(QStringLiteral("Crescente"));
    cbCrescente->SetChecked(true);
    opcoes->addWidget(cbCrescente);
    cbImprimeEstoque = new TCheckBox(c);
    cbImprimeEstoque->SetName(QStringLiteral("cbImprimeEstoque"));
    cbImprimeEstoque->SetCaption(QStringLiteral("Imprime Estoque"));
    opcoes->addWidget(cbImprimeEstoque);
    opcoes->addStretch(1);
    v->addLayout(opcoes);

    QContagem = new TQuery(&dbvux(), this);
    QContagem->setObjectName(QStringLiteral("QContagem"));
    // One table feeds both the dataset fields and the grid columns. A null label keeps a field out
    // of the grid: uvecod and qtdes_usadas are loaded but not shown, and qtdes_usadas is needed by
    // QContagemBeforePost.
    const std::tuple<const char *, TFieldType, const char *> campos[] = {
        {"estprocod", ftInteger, "Código"},
        {"uvecod", ftInteger, nullptr},
        {"prodes", ftString, "Descrição"},
        {"uvedes", ftString, "Emb"},
        {"uvecodbar", ftString, "Cód Barras"},
        {"proref", ftString, "Referência"},
        {"qtde", ftFloat, "Qtde"},
        {"estqtde", ftFloat, "Estoque"},
        {"qtdes_usadas", ftFloat, nullptr}};
    for (const auto &[campo, tipo, rotulo] : campos) {
        TField &f =
            QContagem->AddField(QString::fromLatin1(campo), tipo, tipo == ftString ? 254 : 0);
        if (rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        // The typed count is the one field that accepts input. The others come from the product
        // and stock tables and are shown for reference.
        if (qstrcmp(campo, "qtde") != 0)
            f.SetReadOnly(true);
    }
    // Typed counts stay in memory until the save.
    QContagem->SetCachedUpdates(true);
    DsContagem = new TDataSource(this);
    DsContagem->setObjectName(QStringLiteral("DsContagem"));
    DsContagem->SetDataSet(QContagem);
    DBGrid1 = new TDBGrid(c);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsContagem);
    for (const auto &[campo, tipo, rotulo] : campos)
        if (rotulo)
            AdicionaColuna(DBGrid1, campo)->SetWidth(qstrcmp(campo, "prodes") == 0 ? 320 : 90);
    v->addWidget(DBGrid1, 1);

    tbNovo->OnClick = {this, &TFrmContagemEst::tbNovoClick};
    tbGravar->OnClick = {this, &TFrmContagemEst::tbGravarClick};
    tbImprimir->OnClick = {this, &TFrmContagemEst::tbImprimirClick};
    tbSair->OnClick = {this, &TFrmContagemEst::tbSairClick};
    OnCloseQuery = {this, &TFrmContagemEst::FormCloseQuery};
    DBGrid1->OnKeyPress = {this, &TFrmContagemEst::DBGrid1KeyPress};
    DBGrid1->OnTitleClick = {this, &TFrmContagemEst::DBGrid1TitleClick};
    QContagem->BeforePost = {this, &TFrmContagemEst::QContagemBeforePost};
    // Abort stops the insert or delete before it happens, so the rows stay those that
    // ListaProdutos selected.
    QContagem->BeforeInsert = {this, [](TDataSet &) { Abort(); }};
    QContagem->BeforeDelete = {this, [](TDataSet &) { Abort(); }};
    DefineModo(false);
}

TFrmContagemEst::~TFrmContagemEst() = default;

// Anything but the second item, including no selection (-1), counts as 1. ListaProdutos appends
// the result to the column name i_qtde, so it must remain 1 or 2.
int TFrmContagemEst::Contagem() const
{
    return cbContagens->ItemIndex() == 1 ? 2 : 1;
}

void TFrmContagemEst::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    SetCaption(QStringLiteral("Contagem de Estoque - [") + Sessao.Login.toUpper() +
               QLatin1Char(']'));
}

// Switches the whole screen between browsing and counting. While counting, cbContagens, the order
// and the filters are locked, so Contagem() gives the same number when the count is taken, saved
// or released, and the list stays the one being typed.
void TFrmContagemEst::DefineModo(bool contando)
{
    contando_ = contando;
    tbNovo->SetEnabled(!contando);
    tbImprimir->SetEnabled(!contando);
    tbSair->SetEnabled(!contando);
    tbGravar->SetEnabled(contando);
    Filtros->GroupFiltros->SetEnabled(!contando);
    for (QWidget *w : std::initializer_list<QWidget *>{cbContagens, cbOrdem, cbCrescente})
        w->setEnabled(!contando);
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns()[i];
        // Only qtde opens for typing, and only while counting. Outside a count it turns to the
        // button colour to show that it is closed, while the other columns keep the window colour.
        const bool editavel = contando && coluna->FieldName() == QLatin1String("qtde");
        coluna->SetReadOnly(!editavel);
        coluna->SetColor(
            editavel ? clWindow
                     : (coluna->FieldName() == QLatin1String("qtde") ? clBtnFace : clWindow));
    }
    TDBGridOptions opcoes = DBGrid1->Options();
    opcoes.setFlag(dgEditing, contando);
    DBGrid1->SetOptions(opcoes);
    DBGrid1->SetReadOnly(!contando);
}

// Builds the statement piece by piece and reopens QContagem with it. Each value is appended to
// valores in the order its placeholder appears in the text, so a new condition must keep text and
// list in step.
void TFrmContagemEst::ListaProdutos(int inventario)
{
    inventario_ = inventario;
    // The values numbered in the order the statement names them.
    QList<Variant> valores;
    const QString n = QString::number(Contagem());
    // The count number picks the column: count 2 reads i_qtde2 as qtde. The reserved, blocked and
    // pending stock add up to qtdes_usadas, with nulls taken as zero, for example 2 + null + 1 =
    // 3.
    QString sql = QStringLiteral("select  distinct estprocod, uvecod, prodes, uvedes, proref, "
                                 "uvecodbar,Cast(i_qtde") +
                  n +
                  QStringLiteral(" as numeric(14,4)) as qtde, estqtde, (coalesce(estqtderes,0) + "
                                 "coalesce(estqtdebloq,0) + coalesce(estqtdepend,0)) as "
                                 "qtdes_usadas from est join pro on procod = estprocod join uve "
                                 "on uveprocod = procod and uvetipo = 'P' join marcas on "
                                 "marcascod = promarcascod ");
    sql += Filtros->JuncaoFornecedor(valores, QStringLiteral("estprocod"));
    // With an inventory the inner join keeps just the products that belong to it. Without one the
    // left join keeps the products anyway, with qtde null.
    sql += inventario > 0 ? QStringLiteral("join ") : QStringLiteral("left join ");
    valores << Variant(inventario) << Variant(Sessao.CodigoEmpresa);
    // Placeholders count from zero. If the supplier join added no value, the list now holds two
    // and these become :0 and :1; if it added one, they become :1 and :2.
    sql += QStringLiteral("itens_inventario on i_inv_id = :%1 and i_proid = estprocod and "
                          "i_estempparcod = estempparcod where estempparcod = :%2 and "
                          "coalesce(estforalinha,'N') <> 'S'")
               .arg(valores.size() - 2)
               .arg(valores.size() - 1);
    sql +=
        Filtros->Condicoes(valores, QStringLiteral(" and uvedispven ='S' and estdispven = 'S' "));
    // PostgreSQL requires the order columns of a "select distinct" to be in its select list, and
    // these four are. A new order needs its column selected too. qBound turns a missing selection
    // into the first entry.
    static const char *const ordens[] = {" order by estprocod ", " order by prodes ",
                                         " order by proref ", " order by estqtde "};
    sql += QString::fromLatin1(ordens[qBound(0, cbOrdem->ItemIndex(), 3)]);
    if (!cbCrescente->Checked())
        sql += QStringLiteral(" desc ");
    QContagem->Close();
    QContagem->SQL().SetText(sql);
    TFiltrosContagem::AtribuiParametros(*QContagem, valores);
    QContagem->Open();
}

// Starts a count on the company's open inventory. With none open it can still load the plain list
// for printing, and the screen then stays out of counting mode.
void TFrmContagemEst::tbNovoClick(QObject *)
{
    const int inventario = TServicoInventario::InventarioAberto(Sessao.CodigoEmpresa);
    if (inventario <= 0) {
        if (MostraMensagem(QStringLiteral("Não há nenhuma contagem em aberto.\r\nDeseja buscar "
                                          "os produtos apenas para impressão?"),
                           MENS_CONFIRMACAO) == mrYes)
            ListaProdutos(0);
        return;
    }
    // The count is taken before the list is loaded. A refusal arrives as an exception, is shown,
    // and leaves the mode and the current list as they were.
    try {
        TServicoInventario::TomaContagem(inventario, Contagem(), Sessao.CodigoUsuario);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    ListaProdutos(inventario);
    DefineModo(true);
    DBGrid1->SetFocus();
}

// Refuses a count below the stock already committed. With 2 reserved and 1 blocked the floor is 3:
// typing 2.5 is refused, 3 is accepted. An empty count passes, since it means not counted.
void TFrmContagemEst::QContagemBeforePost(TDataSet &d)
{
    const TField &qtde = d.FieldByName(QStringLiteral("qtde"));
    if (qtde.IsNull())
        return;
    const double soma = d.FieldByName(QStringLiteral("qtdes_usadas")).AsFloat();
    // The tiny margin keeps a count equal to the floor from being refused over floating-point
    // rounding.
    if (qtde.AsFloat() < soma - 1e-9) {
        MostraMensagem(TServicoInventario::MensagemPiso(false, soma, qtde.AsFloat()),
                       MENS_ADVERTENCIA);
        DBGrid1->SetFocus();
        // Abort stops the post, so it must come after the message and the focus change.
        Abort();
    }
}

// Copies the list into plain records and hands them to the service in one call. QContagem's own
// cached updates are not applied here; they go away when the query is closed.
bool TFrmContagemEst::Grava()
{
    std::vector<TServicoInventario::TContagemProduto> produtos;
    // Keeps the grid from following the cursor through the whole list.
    QContagem->DisableControls();
    for (QContagem->First(); !QContagem->Eof(); QContagem->Next()) {
        TServicoInventario::TContagemProduto p;
        p.Produto = QContagem->FieldByName(QStringLiteral("estprocod")).AsInteger();
        // Keeps an empty count apart from a typed zero, which Quantidade alone could not tell.
        p.Informada = !QContagem->FieldByName(QStringLiteral("qtde")).IsNull();
        p.Quantidade = QContagem->FieldByName(QStringLiteral("qtde")).AsFloat();
        p.Estoque = QContagem->FieldByName(QStringLiteral("estqtde")).AsFloat();
        produtos.push_back(p);
    }
    QContagem->EnableControls();
    try {
        TServicoInventario::GravaContagem(Sessao.CodigoEmpresa, Contagem(), Sessao.CodigoUsuario,
                                          produtos);
    } catch (const Exception &e) {
        // Nothing was written: the typed counts stay for another try.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return false;
    }
    // Reached only after a successful save. Closing earlier would lose the typed counts that a
    // failed save still needs.
    QContagem->Close();
    DefineModo(false);
    return true;
}

// The result of Grava can be ignored: on failure it has shown the message and the screen is still
// in counting mode.
void TFrmContagemEst::tbGravarClick(QObject *)
{
    if (!ConfirmaGravacaoEstoque(*QContagem))
        return;
    Grava();
}

// F1 and Escape are consumed by zeroing the key; other keys go on to the base form. Escape closes
// the window when no count is running, and otherwise offers to give the count up.
void TFrmContagemEst::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(ContextoAjudaContagem);
        return;
    }
    if (key == VK_ESCAPE) {
        key = 0;
        if (!contando_) {
            Close();
            return;
        }
        // With a row still being edited, Escape does not reach the question about dropping the
        // whole count.
        if (QContagem->EmEdicao())
            return;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            // Releases the count with the inventory and number it was taken with, then drops the
            // list and unlocks the screen.
            TServicoInventario::LiberaContagem(inventario_, Contagem(), Sessao.CodigoUsuario);
            QContagem->Close();
            DefineModo(false);
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Asks only during a count. Yes closes the window only if both the pending row and the save
// succeed. No leaves canClose as it came, and FormClose then releases the count. Any other answer
// keeps the window open.
void TFrmContagemEst::FormCloseQuery(QObject *, bool &canClose)
{
    if (!contando_)
        return;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case mrYes:
        canClose = GravaEdicaoPendente(*QContagem) && Grava();
        break;
    case mrNo:
        break;
    default:
        canClose = false;
        break;
    }
}

void TFrmContagemEst::FormClose(QObject *sender, TCloseAction &action)
{
    // Only the slot this user holds is freed.
    if (const int inventario = TServicoInventario::InventarioAberto(Sessao.CodigoEmpresa))
        TServicoInventario::LiberaContagem(inventario, Contagem(), Sessao.CodigoUsuario);
    QContagem->Close();
    TFormBase::FormClose(sender, action);
}

// Prints the list on screen if there is one; otherwise loads one for the print and closes it
// afterwards. An open inventory limits that list to its own products, and a result of 0 gives the
// plain list.
void TFrmContagemEst::tbImprimirClick(QObject *)
{
    const bool carregada = QContagem->Active();
    if (!carregada)
        ListaProdutos(TServicoInventario::InventarioAberto(Sessao.CodigoEmpresa));
    // The registered drawing functions receive just a canvas and parameters, so the query reaches
    // them through this pointer. It is cleared below whether or not the print failed.
    ListaFolhaContagem = QContagem;
    try {
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(cbImprimeEstoque->Checked()
                                          ? QStringLiteral("ContagemEst.RAV")
                                          : QStringLiteral("Contagem.RAV"),
                                      {QStringLiteral("Fornecedor")}, {Filtros->TextoFornecedor()});
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
    }
    ListaFolhaContagem = nullptr;
    // Puts the screen back: a list loaded just for the print is closed, and one that was already
    // there returns to its first row, since printing ran it to the end.
    if (!carregada)
        QContagem->Close();
    else if (QContagem->Active())
        QContagem->First();
}

void TFrmContagemEst::tbSairClick(QObject *)
{
    Close();
}

void TFrmContagemEst::DBGrid1KeyPress(QObject *, QChar &key)
{
    AvancaColunaGridSimples(DBGrid1, key);
}

void TFrmContagemEst::DBGrid1TitleClick(TColumn *column)
{
    LocalizaPorColuna(column, QStringLiteral("Busca de Produto"),
                      QStringLiteral("Produto não encontrado."));
}
