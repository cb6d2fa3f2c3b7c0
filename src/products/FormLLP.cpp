/*
 * Quotes the prices of one book: a row per product and packaging sold, with its stock and one
 * price column for each condition registered for the book, read from the table of the chosen
 * channel. bbSelClick reads those conditions into colunas_, has MontaSQL write the statement with
 * the price fields v1, v2 and so on in the same order, opens QueryLoc and builds the grid.
 * colunas_ has to match the open statement, because titles and field labels are paired with the
 * price fields by position alone. Keys typed in the grid then search the selected column by
 * changing parameter 0 and reopening the same query, with the statement rewritten first when the
 * column is a different one.
 */
#include "products/FormLLP.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/FormListagem.h"
#include "core/listings/Listagens.h"
#include "core/listings/SQLListagem.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/EstoqueDisponivel.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is deleted, so it can be tested before use.
QPointer<TFormLLP> FormLLP;

namespace {

// The grid's fixed columns after each opening: field, title, alignment, width (0: the field's).
struct TColunaFixaCotacao
{
    const char *Campo;
    const char *Titulo;
    TAlignment Alinhamento;
    int Largura;
};

// Each field name has to be a column or alias of the select list in MontaSQL, because the grid and
// the labels find the fields by it. These eight come first in the grid, so the first price column
// has index 8.
const TColunaFixaCotacao ColunasFixasCotacao[] = {
    {"procod", "Produto", taLeftJustify, 60},      {"proref", "Referencia", taLeftJustify, 90},
    {"des", "Descrição", taLeftJustify, 350},      {"uveun", "UN", taCenter, 0},
    {"qtde", "Estoque", taRightJustify, 0},        {"reservada", "Est.Res.", taRightJustify, 0},
    {"bloqueada", "Est.Bloq.", taRightJustify, 0}, {"qtdedisp", "Est. Disp.", taRightJustify, 0},
};

// The description of the products of the statements (segment, brand and packaging).
const QString DescricaoProdutoCotacao =
    QStringLiteral("cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))");

} // namespace

// Builds the controls in code and wires their events. No query is opened here; the rows come with
// the first bbSelClick.
TFormLLP::TFormLLP(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormLLP"));
    SetCaption(QStringLiteral("Cotação de Preço"));
    SetKeyPreview(true);
    resize(1000, 600);

    QueryLoc = new TQuery(&dbvux(), this);
    QueryLoc->setObjectName(QStringLiteral("QueryLoc"));
    DsLoc = CriaFonteCadastro(this, QStringLiteral("DsLoc"), QueryLoc);
    // Assigned once for the life of the query, so the reopenings made by a search label their
    // fields again without further calls.
    QueryLoc->AfterOpen = {this, &TFormLLP::QueryLocAfterOpen};

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("COTAÇÃO DE PREÇO"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    bbSel = AdicionaBotao(ToolBar1, QStringLiteral("bbSel"), QStringLiteral("Selecionar"),
                          QString(), 8);
    ToolButton1 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton1"), QStringLiteral("Exportar"),
                                QString(), 14);
    ToolBar1->AddSeparator();
    tbAjuda =
        AdicionaBotao(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"), QString(), 20);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("Sair"),
                           QStringLiteral("Retorna"), 3);
    AdicionaBarraTopo(ToolBar1);

    QWidget *p = Cliente();
    auto *raiz = new QVBoxLayout(p);
    auto *topo = new QHBoxLayout;
    GroupBox1 = new TGroupBox(QStringLiteral("Filtros"), p);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    auto *grade = new QGridLayout(GroupBox1);
    auto codigo = [this](const char *nome) {
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->setFixedWidth(80);
        return e;
    };
    Label1 = CriaRotuloGrade(grade, 0, QStringLiteral("Label1"), QStringLiteral("Livro"));
    EditLP = codigo("EditLP");
    bbLP = CriaBotaoLista(GroupBox1, QStringLiteral("bbLP"), QStringLiteral("Listagem"));
    EditLPDes = CriaEditDescricao(GroupBox1, QStringLiteral("EditLPDes"));
    PoeLinhaCodigo(grade, 0, EditLP, bbLP, nullptr, EditLPDes);
    Label2 = CriaRotuloGrade(grade, 1, QStringLiteral("Label2"), QStringLiteral("Fornecedor"));
    EditFornCod = codigo("EditFornCod");
    bbForn = CriaBotaoLista(GroupBox1, QStringLiteral("bbForn"), QStringLiteral("Listagem"));
    EditFornDes = CriaEditDescricao(GroupBox1, QStringLiteral("EditFornDes"));
    PoeLinhaCodigo(grade, 1, EditFornCod, bbForn, nullptr, EditFornDes);
    Label3 = CriaRotuloGrade(grade, 2, QStringLiteral("Label3"), QStringLiteral("Produto"));
    EditProCod = codigo("EditProCod");
    // Never shown: it holds the packaging code that goes with EditProCod. The listing or
    // EditProCodExit fills it and bbSelClick reads it; empty means that no single packaging was
    // chosen.
    Edit1 = new TEdit(GroupBox1);
    Edit1->SetName(QStringLiteral("Edit1"));
    Edit1->setVisible(false);
    bbPro = CriaBotaoLista(GroupBox1, QStringLiteral("bbPro"), QStringLiteral("Listagem"));
    EditProDes = CriaEditDescricao(GroupBox1, QStringLiteral("EditProDes"));
    PoeLinhaCodigo(grade, 2, EditProCod, bbPro, nullptr, EditProDes);
    topo->addWidget(GroupBox1, 1);

    auto *canal = new QVBoxLayout;
    RgCanal = new TRadioGroup(p);
    RgCanal->SetName(QStringLiteral("RgCanal"));
    RgCanal->SetCaption(QStringLiteral("Canal"));
    // The order matters: the item index is passed to TabelaCanal as the position in its list of
    // tables. A new channel has to be added at the same place in both.
    RgCanal->Items().AddStrings({QStringLiteral("Telemarketing"), QStringLiteral("Balcão"),
                                 QStringLiteral("Força de Vendas (Zaze)")});
    RgCanal->SetItemIndex(0);
    canal->addWidget(RgCanal);
    checkContribuinte = new TCheckBox(QStringLiteral("Contribuinte"), p);
    checkContribuinte->SetName(QStringLiteral("checkContribuinte"));
    checkContribuinte->SetChecked(true);
    canal->addWidget(checkContribuinte);
    canal->addStretch(1);
    topo->addLayout(canal);
    raiz->addLayout(topo);

    DBGridB = new TDBGrid(p);
    DBGridB->SetName(QStringLiteral("DBGridB"));
    DBGridB->SetDataSource(DsLoc);
    DBGridB->SetReadOnly(true);
    raiz->addWidget(DBGridB, 1);

    // Book and supplier: code and description, digits only.
    lookupLP_ = TCriadorLookup::Create(
        EditLP, {EditLPDes}, bbLP,
        ConsultasLookup(QStringLiteral("select lpdes from lp where lpcod=:0 order by lpdes"),
                        QStringLiteral("select lpcod,lpdes as Descrição from lp where lpdes "
                                       "like :0 order by lpdes")));
    // The join with forn admits only those par records that are also suppliers, both when a code
    // is typed and in the listing.
    lookupForn_ = TCriadorLookup::Create(
        EditFornCod, {EditFornDes}, bbForn,
        ConsultasLookup(QStringLiteral("Select pardes from par join forn on parcod = :0 and "
                                       "parcod = forparcod Order By pardes"),
                        QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ "
                                       "from par join forn on pardes like :0 and parcod = "
                                       "forparcod Order By pardes")));
    // The product with its packaging: its own lookup (several sold packagings are listed).
    TCompCtrl::Cria(EditProCod)->AceitarNumeros();
    // Keeps the text found on entering, so that EditProCodExit can tell a changed code from a mere
    // passage through the box.
    EditProCod->OnEnter = {this, [this](QObject *s) {
                               produtoAnterior_ = EditProCod->Text();
                               DestacaControle(s);
                           }};
    // A new code makes the description and the packaging stale. Without clearing Edit1 the
    // quotation could combine the new product with the packaging of the former one.
    EditProCod->OnChange = {this, [this](QObject *) {
                                EditProDes->Clear();
                                Edit1->Clear();
                            }};
    EditProCod->OnExit = {this, &TFormLLP::EditProCodExit};
    // The space bar opens the product listing. The key is blanked first, so that no space ends up
    // in the code.
    EditProCod->OnKeyPress = {this, [this](QObject *, QChar &k) {
                                  if (k == u' ') {
                                      k = QChar();
                                      bbProClick(bbPro);
                                  }
                              }};
    bbPro->OnClick = {this, &TFormLLP::bbProClick};

    bbSel->OnClick = {this, &TFormLLP::bbSelClick};
    ToolButton1->OnClick = {this, &TFormLLP::ToolButton1Click};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    DBGridB->OnColEnter = {this, &TFormLLP::DBGridBColEnter};
    DBGridB->OnKeyPress = {this, &TFormLLP::DBGridBKeyPress};
    DBGridB->OnTitleClick = {this, &TFormLLP::DBGridBTitleClick};
    SetActiveControl(EditLP);
}

TFormLLP::~TFormLLP() = default;

// Picks the price table by channel and taxpayer state: channel 1 without the check gives
// "tp_bl_ncontr", with it "tp_bl". An index outside 0 to 2, such as -1 for no item selected, falls
// back to the first table. The name goes straight into the statement, so it comes from this fixed
// list alone.
QString TFormLLP::TabelaCanal(int canal, bool contribuinte)
{
    static const char *const tabelas[] = {"tp_tl", "tp_bl", "tp_av"};
    const QString tabela = QString::fromLatin1(tabelas[canal >= 0 && canal < 3 ? canal : 0]);
    return contribuinte ? tabela : tabela + QStringLiteral("_ncontr");
}

// Writes the quotation's statement. The parameters empresa, livro and 0 are always in it;
// fornecedor appears only with `comFornecedor`, produto and embalagem only with `comProduto`, so
// the caller must set them under the same conditions.
QString TFormLLP::MontaSQL(const QList<int> &colunas, int canal, bool contribuinte,
                           bool comFornecedor, bool comProduto)
{
    QStringList l;
    l << QStringLiteral("select procod,proref,") + DescricaoProdutoCotacao +
             QStringLiteral(" as des,uveun,estqtde as Qtde,estqtdeRes as Reservada,estqtdebloq "
                            "as Bloqueada, ") +
             ExprQtdeDisponivelEmbalagem() + QStringLiteral(" as qtdeDisp ");
    // Each column's price is read from the channel table for the row by book and packaging, a
    // subquery of the select list: with the sort and the limit the server computes it for the
    // 100 rows shown only (a join would build the channel rows of the whole catalogue before
    // the sort). The row always exists: the book's price row (tabelas_preco) and a packaging
    // sold are what the channel table is made of.
    const QString canalTabela = TabelaCanal(canal, contribuinte);
    // The code names the source column and the position names the alias: codes 3 and 7 give
    // tp_cl_3 as v1 and tp_cl_7 as v2. The price is delivered as text with two decimals. An empty
    // list adds nothing and leaves the fixed columns.
    for (int k = 0; k < colunas.size(); ++k)
        l << QStringLiteral(",cast(to_char((select c.tp_cl_") + QString::number(colunas.at(k)) +
                 QStringLiteral(" from ") + canalTabela +
                 QStringLiteral(" c where c.tp_cl_lpcod=tp_lp_codigo and c.tp_cl_ssegcod = "
                                "ssegcod),'99999999.99') as varchar(254)) as v") +
                 QString::number(k + 1);
    // These joins also filter: a product needs a stock row of the company marked for the price
    // list and at least one packaging that is sold with a positive uvediv. Each such packaging
    // makes a row of its own.
    l << QStringLiteral("from pro")
      << QStringLiteral("join est on estdisplp='S' and estprocod=procod and estempparcod "
                        "=:empresa")
      << QStringLiteral("join seg on prosegcod=segcod")
      << QStringLiteral("join marcas on promarcascod=marcascod")
      << QStringLiteral("join uve on estprocod=uveestprocod and uvecom='S' and uvediv>0 and "
                        "estempparcod = uveestempparcod ")
      << QStringLiteral("join sseg on uvessegcod=ssegcod");
    // A product belongs to the supplier when it occurs in fpe or in fae. The subquery yields each
    // product once, so that several entries of one product do not multiply its rows.
    if (comFornecedor)
        l << QStringLiteral("join (select distinct fpeprocod from (select fpeprocod from fpe "
                            "where fpeforparcod = :fornecedor union select faeprocod from fae "
                            "where faeforparcod = :fornecedor) as f) as f2 on procod=fpeprocod ");
    l << QStringLiteral("join tabelas_preco on tp_lp_codigo=:livro and tp_pro_codigo=estprocod "
                        "and tp_disp = 'S' ")
      // The whole list ('%') skips the condition, so that the planner does not take it for a
      // narrow one and join the 150,000 packagings of a large catalogue row by row.
      << QStringLiteral("where (:0 = '%' or ") + DescricaoProdutoCotacao +
             QStringLiteral(" like :0) ");
    // Continues the where clause opened just above, so it has to stay after it. A null packaging
    // makes coalesce compare ssegcod with itself, which accepts all of the product's packagings; a
    // code such as 5 keeps that one alone.
    if (comProduto)
        l << QStringLiteral("and procod = :produto and ssegcod = coalesce(:embalagem, ssegcod)");
    // The limit cuts after the sort, so the grid holds the first hundred rows of this order.
    // Products further down are reached by narrowing the filters or by searching.
    l << QStringLiteral("order by segdes,marcasdes,uveseq ") << QStringLiteral("limit 100 ");
    return l.join(u'\n');
}

// Reads the price columns of a book. The sort by days settles their positions, so v1 is the
// condition with the fewest days. A book without conditions gives an empty list.
QList<TColunaCotacao> TFormLLP::ColunasLivro(int livro)
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select clpdes,lpclpclpcod from lpclp join clp on "
                                   "lpclpclpcod=clpcod and lpclplpcod=:0 order by clpqtdedias"));
    q.Params()[0].SetAsInteger(livro);
    q.Open();
    QList<TColunaCotacao> colunas;
    for (; !q.Eof(); q.Next())
        colunas << TColunaCotacao{q.Fields(1).AsInteger(), q.Fields(0).AsString()};
    return colunas;
}

void TFormLLP::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The caption is set whole, so that showing the screen again adds nothing.
    SetCaption(QStringLiteral("Cotação de Preço - [") + Sessao.Login.toUpper() + u']');
}

void TFormLLP::FormClose(QObject *sender, TCloseAction &action)
{
    QueryLoc->Close();
    TFormBase::FormClose(sender, action);
}

// The first three columns stand in the order of the boxes given to MostraListagem: EditProCod,
// Edit1, then the description. A product sold in three packagings is listed three times, so the
// choice settles the packaging too.
QString TFormLLP::SQLListaProdutos() const
{
    // The company is the session's, written as its number.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    return QStringLiteral("Select procod as Código,uvessegcod as Embalagem,") +
           DescricaoProdutoCotacao +
           QStringLiteral(" as Descrição,proref as Referencia,estqtde as Qtde from pro join seg "
                          "on segcod=prosegcod join est on estprocod=procod and estempparcod=") +
           empresa +
           QStringLiteral(" join uve on estprocod=uveestprocod and "
                          "estempparcod=uveestempparcod join sseg on ssegcod=uvessegcod and "
                          "uvecom = 'S' join marcas on marcascod=promarcascod where "
                          "(segdes||' '||marcasdes||' '||ssegdes) like :0 order by Descrição "
                          "limit 60");
}

void TFormLLP::bbProClick(QObject *)
{
    MostraListagem(nullptr, {EditProCod, Edit1}, true, true, false, SQLListaProdutos(),
                   {EditProDes});
    // Takes the code now in the box as the known one, so that EditProCodExit does not look it up
    // again when the box is left.
    produtoAnterior_ = EditProCod->Text();
}

// Completes a typed product code. An unchanged text is left alone and an empty one clears
// description and packaging; a text that is no number, or a code that finds nothing, opens the
// general listing. A code found with one sold packaging is filled in at once, while several open a
// listing of that product.
void TFormLLP::EditProCodExit(QObject *sender)
{
    RestauraCorControle(sender);
    const QString texto = EditProCod->Text().trimmed();
    if (texto == produtoAnterior_.trimmed())
        return;
    // Stored before the lookups, so that leaving the box a second time with the same text does not
    // repeat them.
    produtoAnterior_ = EditProCod->Text();
    if (texto.isEmpty()) {
        Edit1->Clear();
        EditProDes->Clear();
        return;
    }
    bool ok = false;
    // The conversion also fails for a number too large for an int, which then goes to the listing
    // like any other text.
    const int produto = texto.toInt(&ok);
    if (!ok) {
        bbProClick(bbPro);
        return;
    }
    // With the packaging already known only the description remains to be read. The values follow
    // the parameters: packaging for :0, product for :1.
    if (!Edit1->Text().isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select ") + DescricaoProdutoCotacao +
                                QStringLiteral(" from pro join seg on segcod=prosegcod join "
                                               "marcas on marcascod=promarcascod join sseg on "
                                               "ssegcod=:0 where procod=:1"),
                            VarArrayOf({Edit1->Text().toInt(), produto}))
                .AsString());
        return;
    }
    // Returns a row per sold packaging of the product in the session's company, each repeating in
    // qtde how many there are. The first row is therefore enough to tell one packaging from
    // several.
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral(
        "select cast(segdes||' '||marcasdes as varchar(254)),ssegcod,ssegdes,(select "
        "cast(count(u.uvessegcod) as integer) from uve as u where u.uveestprocod=procod and "
        "u.uveestempparcod=uveestempparcod and u.uveestempparcod=:empresa and u.uvecom='S') as "
        "qtde,procod from pro join seg on segcod=prosegcod join marcas on "
        "marcascod=promarcascod join uve on procod=uveestprocod and uveestempparcod=:empresa and "
        "uvecom='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod join "
        "sseg on ssegcod=uvessegcod where procod=:produto"));
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    q.ParamByName(QStringLiteral("produto")).SetAsInteger(produto);
    q.Open();
    if (q.IsEmpty()) {
        bbProClick(bbPro);
        return;
    }
    const QString descricao = q.Fields(0).AsString();
    // With a count of 1 the current row is the only packaging, so its name completes the
    // description and its code goes to Edit1. With 3, for instance, the choice is left to the
    // listing below.
    if (q.FieldByName(QStringLiteral("qtde")).AsInteger() == 1) {
        EditProDes->SetText(descricao + u' ' + q.Fields(2).AsString());
        Edit1->SetText(q.Fields(1).AsString());
        return;
    }
    // Shows segment and brand without a packaging. While Edit1 stays empty, bbSelClick sends a
    // null packaging and quotes all those the product is sold in.
    EditProDes->SetText(descricao);
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    MostraListagem(
        nullptr, {EditProCod, Edit1}, true, true, false,
        QStringLiteral("select procod as Código,uvessegcod as Embalagem,") +
            DescricaoProdutoCotacao +
            QStringLiteral(" as Descrição,uveun as UN,uvemult as Mult, proref as Referência,"
                           "uve_cod_barras as Código_Barras from pro join seg on procod = ") +
            QString::number(produto) +
            QStringLiteral(" and segcod=prosegcod join est on estprocod=procod and "
                           "estempparcod=") +
            empresa +
            QStringLiteral(" join uve on estprocod=uveestprocod and estempparcod=uveestempparcod "
                           "and uvecom = 'S' join sseg on ssegcod=uvessegcod join marcas on "
                           "marcascod=promarcascod where (segdes||' '||marcasdes||' '||ssegdes) "
                           "like :0 order by Descrição "),
        {EditProDes});
    produtoAnterior_ = EditProCod->Text();
}

// Runs a new selection from the filters. A book is required; supplier and product are optional.
// The steps depend on their order: conditions, statement, parameters, opening, then the grid.
void TFormLLP::bbSelClick(QObject *)
{
    if (EditLP->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o livro de preço"), MENS_INFORMACAO);
        return;
    }
    const int livro = EditLP->Text().trimmed().toInt();
    // An empty or non-numeric box converts to 0, and 0 stands for no filter in the tests below.
    const int fornecedor = EditFornCod->Text().trimmed().toInt();
    const int produto = EditProCod->Text().trimmed().toInt();
    // Replaced before the query opens, because QueryLocAfterOpen labels the price fields from this
    // list during the opening.
    colunas_ = ColunasLivro(livro);
    QList<int> codigos;
    for (const TColunaCotacao &c : std::as_const(colunas_))
        codigos << c.Codigo;

    // The old columns go before the statement changes: they name price fields such as v4 that a
    // book with fewer conditions no longer returns.
    QueryLoc->Close();
    DBGridB->Columns().Clear();
    QueryLoc->SQL().SetText(MontaSQL(codigos, RgCanal->ItemIndex(), checkContribuinte->Checked(),
                                     fornecedor > 0, produto > 0));
    QueryLoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    QueryLoc->ParamByName(QStringLiteral("livro")).SetAsInteger(livro);
    if (fornecedor > 0)
        QueryLoc->ParamByName(QStringLiteral("fornecedor")).SetAsInteger(fornecedor);
    if (produto > 0) {
        QueryLoc->ParamByName(QStringLiteral("produto")).SetAsInteger(produto);
        // The packaging parameter is in the statement whenever a product is given, so it needs a
        // value even when none was chosen; null is what its coalesce expects.
        const int embalagem = Edit1->Text().trimmed().toInt();
        if (embalagem > 0)
            QueryLoc->ParamByName(QStringLiteral("embalagem")).SetAsInteger(embalagem);
        else
            QueryLoc->ParamByName(QStringLiteral("embalagem")).SetValue(Variant::Null());
    }
    // A new selection starts without a search text. The lone "%" is the value the statement
    // compares with in order to skip the description condition.
    QueryLoc->ParamByName(QStringLiteral("0")).SetAsString(QStringLiteral("%"));
    QueryLoc->Open();
    MontaColunasGrade();
    // The product code becomes the search and sort column (ascending).
    ColunaBuscaAtual = -1;
    // Index 0 exists even for a book without conditions, since the fixed columns are always added.
    DBGridBTitleClick(DBGridB->Columns()[0]);
}

// Rebuilds the grid's columns from the fixed list and colunas_. The changes stand between
// BeginUpdate and EndUpdate, so that the grid takes them as one.
void TFormLLP::MontaColunasGrade()
{
    TDBGridColumns &colunas = DBGridB->Columns();
    colunas.BeginUpdate();
    colunas.Clear();
    auto adiciona = [&](const QString &campo, const QString &titulo, TAlignment alinhamento,
                        int largura) {
        TColumn *coluna = colunas.Add();
        coluna->SetFieldName(campo);
        coluna->Title().SetCaption(titulo);
        coluna->SetAlignment(alinhamento);
        if (largura > 0)
            coluna->SetWidth(largura);
    };
    for (const TColunaFixaCotacao &c : ColunasFixasCotacao)
        adiciona(QString::fromLatin1(c.Campo), QString::fromUtf8(c.Titulo), c.Alinhamento,
                 c.Largura);
    // The numbering starts at 1 as in MontaSQL: k = 0 shows field v1 under the first condition's
    // description.
    for (int k = 0; k < colunas_.size(); ++k)
        adiciona(QStringLiteral("v") + QString::number(k + 1), colunas_.at(k).Descricao,
                 taRightJustify, 60);
    colunas.EndUpdate();
    // The handler has already run during the opening, before these columns existed; here it sets
    // the labels again with the columns in place.
    QueryLocAfterOpen(*QueryLoc);
}

void TFormLLP::QueryLocAfterOpen(TDataSet &dataSet)
{
    // The fields are made at every opening: labelled by the grid's titles, so that the exported
    // files are headed by them too.
    for (const TColunaFixaCotacao &c : ColunasFixasCotacao)
        if (TField *f = dataSet.FindField(QString::fromLatin1(c.Campo)))
            f->SetDisplayLabel(QString::fromUtf8(c.Titulo));
    // A field that is not found is passed over, so a difference between list and statement leaves
    // a label unset instead of stopping the opening.
    for (int k = 0; k < colunas_.size(); ++k)
        if (TField *f = dataSet.FindField(QStringLiteral("v") + QString::number(k + 1)))
            f->SetDisplayLabel(colunas_.at(k).Descricao);
}

// Runs the present statement again with another search pattern. The other parameters are not set
// here, so it relies on the query keeping the values given by bbSelClick.
void TFormLLP::Reabre(const QString &padrao)
{
    QueryLoc->Close();
    QueryLoc->ParamByName(QStringLiteral("0")).SetAsString(padrao);
    QueryLoc->Open();
}

// Starts a fresh search in the column just entered: the typed text is dropped and the status bar
// names the new column. colunaBusca_ is left as it was, which is how DBGridBKeyPress notices that
// the statement has to change.
void TFormLLP::DBGridBColEnter(QObject *)
{
    const int indice = DBGridB->SelectedIndex();
    if (indice < 0 || indice >= DBGridB->Columns().Count())
        return;
    TColumn *coluna = DBGridB->Columns()[indice];
    DefineTextoColunaBusca(StatusBar1, coluna->Title().Caption());
    textoBusca_.clear();
    StatusBar1->Panels()[1].SetText(QString());
    const TField *campo = coluna->Field();
    // The panel grows with the field: one displayed 10 characters wide gets a width of 140.
    if (campo)
        StatusBar1->Panels()[1].SetWidth(14 * campo->DisplayWidth());
    // Tells DBGridBKeyPress which kind of column the typed characters are for. A field that is
    // neither text nor numeric leaves the former setting.
    if (CampoTexto(campo))
        colunaTexto_ = true;
    else if (CampoNumerico(campo))
        colunaTexto_ = false;
}

// Turns typed characters into a search of the selected column, reopening the query for a key that
// alters the search.
void TFormLLP::DBGridBKeyPress(QObject *, QChar &key)
{
    const QChar c = key;
    // The key is consumed before anything else, so the grid does not act on it, not even when the
    // query is closed.
    key = QChar();
    if (!QueryLoc->Active())
        return;
    switch (TeclaBuscaGrade(c, colunaTexto_, textoBusca_)) {
    case TAcaoTeclaBusca::Nenhuma:
        return;
    case TAcaoTeclaBusca::Fechar:
        QueryLoc->Close();
        Close();
        return;
    case TAcaoTeclaBusca::Buscar:
        break;
    }
    StatusBar1->Panels()[1].SetText(textoBusca_);
    const int indice = DBGridB->SelectedIndex();
    if (indice < 0 || indice >= DBGridB->Columns().Count())
        return;
    // The statement is rewritten only for the first key in another column. Further keys in the
    // same column find the index equal and just reopen with the new pattern.
    if (indice != colunaBusca_) {
        QueryLoc->Close();
        QueryLoc->SQL().SetText(ReescreveSQLColuna(QueryLoc->SQL().Text(),
                                                   DBGridB->Columns()[indice]->FieldName(),
                                                   TDirecaoBusca::Alterna, false));
        colunaBusca_ = indice;
        ColunaBuscaAtual = indice;
    }
    // The text is matched anywhere in the value: typing ab searches for %ab%.
    Reabre(u'%' + EscapaCuringasLike(textoBusca_) + u'%');
}

// Makes the clicked column the search column. bbSelClick also calls it after each selection, so
// the search state is reset there in the same way. Clicks while the query is closed are ignored.
void TFormLLP::DBGridBTitleClick(TColumn *coluna)
{
    if (!coluna || !QueryLoc->Active())
        return;
    SelecionaColunaBusca(coluna, this);
    // Recorded here so that the next key typed in this column does not rewrite the statement
    // again.
    colunaBusca_ = coluna->Index();
    textoBusca_.clear();
    const TField *campo = QueryLoc->FindField(coluna->FieldName());
    if (CampoTexto(campo))
        colunaTexto_ = true;
    else if (CampoNumerico(campo))
        colunaTexto_ = false;
    // The grid's cursor moves along because DBGridBKeyPress compares the selected index with
    // colunaBusca_; a cursor left elsewhere would send the next key to another column.
    DBGridB->SetSelectedIndex(coluna->Index());
}

// Exports the rows of the current query, so the last selection and search decide what is written.
// The suggested name carries the server's time down to the second, which keeps successive exports
// apart; 14:07:09 becomes 140709, without the colons that Windows does not accept in file names.
void TFormLLP::ToolButton1Click(QObject *)
{
    ExportaParaArquivo(
        *QueryLoc, QDir(PastaDesktop())
                       .filePath(QStringLiteral("Cotação de Preço ") +
                                 DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"))));
}
