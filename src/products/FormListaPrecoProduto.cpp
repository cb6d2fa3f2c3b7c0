/*
 * Builds the price list screen and turns what the user types into one SQL statement that is
 * rewritten and reopened as the search changes. The constructor prepares the query, its fields and
 * the grid but opens nothing; Pesquisar composes a fresh statement, binds the company and the
 * text, and opens it. Letters typed in the grid go through DBGridPrecoKeyPress, which has
 * AlteraSQL rewrite the statement when the column changes and Reabre run it with the new pattern.
 * textoBusca_, colunaAlteraSQL_ and ColunaTextoListaPreco carry the state between keystrokes.
 */
#include "products/FormListaPrecoProduto.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/FormListagem.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "products/CamposCadastroProduto.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

QPointer<TFormListaPrecoProduto> FormListaPrecoProduto;

namespace {

// Position matters here: the constructor hides the barcode and IPI columns by index 3 and 10, so
// inserting or moving an entry before them means changing those numbers too.
struct TColunaListaPreco
{
    const char *Campo;
    const char *Titulo;
    int Largura; // 0: the field's own
};

// The grid's columns, in order.
const TColunaListaPreco ColunasListaPreco[] = {
    {"procod", "Cód.Produto", 0},
    {"proref", "Referência", 100},
    {"prodesreduzida", "Produto", 170},
    {"uvecodbar", "Cód.Barras", 0},
    {"uvedes", "Embalagem", 80},
    {"uveun", "UN", 25},
    {"uvedispven", "Disp.Venda", 0},
    {"estqtde", "Qt.Estoque", 60},
    {"vlbase", "Preço", 0},
    {"vlunit", "Preço.Unit", 0},
    {"aliipi", "Aliq.IPI", 0},
    {"vl", "Preço c/Imp", 0},
};

const QString FormatoValor = QStringLiteral("#,##0.00");

// 'N' in the company's configuration hides a column; a missing value shows it.
bool ConfiguracaoExibe(const char *coluna)
{
    // The column name is joined into the text because SQL cannot bind an identifier; both callers
    // pass a literal. coalesce covers a null setting.
    return RetornaValorSQL(QStringLiteral("select coalesce(") + QString::fromLatin1(coluna) +
                               QStringLiteral(",'S') from conf where confempparcod =:0"),
                           Variant(Sessao.CodigoEmpresa))
               .AsString() != u"N";
}

} // namespace

TFormListaPrecoProduto::TFormListaPrecoProduto(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormListaPrecoProduto"));
    SetCaption(QStringLiteral("Lista de Preço por Produto"));
    SetKeyPreview(true);
    resize(980, 520);

    QueryListaPreco = new TQuery(&dbvux(), this);
    QueryListaPreco->setObjectName(QStringLiteral("QueryListaPreco"));
    QueryListaPreco->SQL().SetText(MontaSQL(0));
    QueryListaPreco->AddField(QStringLiteral("procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód.Produto"));
    QueryListaPreco->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Referência"));
    // Hidden from display: the grid shows the short text, while the :0 pattern in MontaSQL
    // compares this full description.
    QueryListaPreco->AddField(QStringLiteral("prodes"), ftString, 254).SetVisible(false);
    QueryListaPreco->AddField(QStringLiteral("prodesreduzida"), ftString, 30)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryListaPreco->AddField(QStringLiteral("uvecodbar"), ftString, 30)
        .SetDisplayLabel(QStringLiteral("Cód.Barras"));
    QueryListaPreco->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QueryListaPreco->AddField(QStringLiteral("uveun"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("UN"));
    QueryListaPreco->AddField(QStringLiteral("uvemult"), ftFloat).SetVisible(false);
    QueryListaPreco->AddField(QStringLiteral("uvedispven"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Disp.Venda"));
    QueryListaPreco->AddField(QStringLiteral("estqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qt.Estoque"));
    for (const auto &[campo, rotulo] :
         {std::pair{"vlbase", "Preço"}, std::pair{"vlunit", "Preço.Unit"},
          std::pair{"aliipi", "Aliq.IPI"}, std::pair{"vl", "Preço c/Imp"}})
        QueryListaPreco->AddField(QString::fromLatin1(campo), ftFloat)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetDisplayFormat(FormatoValor);
    DsListaPreco = CriaFonteCadastro(this, QStringLiteral("DsListaPreco"), QueryListaPreco);

    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("LISTA DE PREÇO POR PRODUTO [v21.07.27.1]"));
    AdicionaBarraTopo(PanelTitulo);

    auto *layout = new QVBoxLayout(Cliente());
    auto *topo = new QHBoxLayout;
    auto *parametro = new QVBoxLayout;
    LabelParametro = new TLabel(
        QStringLiteral("Informe o Cód.Barras ou o Cód.Produto ou a Referência ou a Descrição:"),
        Cliente());
    LabelParametro->SetName(QStringLiteral("LabelParametro"));
    EditParametro = new TEdit(Cliente());
    EditParametro->SetName(QStringLiteral("EditParametro"));
    parametro->addWidget(LabelParametro);
    parametro->addWidget(EditParametro);
    parametro->addStretch(1);
    topo->addLayout(parametro, 1);
    rgEstoque = new TRadioGroup(Cliente());
    rgEstoque->SetName(QStringLiteral("rgEstoque"));
    rgEstoque->SetCaption(QStringLiteral("Estoque"));
    rgEstoque->SetColumns(3);
    rgEstoque->Items().AddStrings(
        {QStringLiteral("Todos"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque")});
    // Set before OnClick is attached below, so building the screen cannot start a search.
    rgEstoque->SetItemIndex(0);
    topo->addWidget(rgEstoque);
    layout->addLayout(topo);

    DBGridPreco = new TDBGrid(Cliente());
    DBGridPreco->SetName(QStringLiteral("DBGridPreco"));
    DBGridPreco->SetDataSource(DsListaPreco);
    DBGridPreco->SetReadOnly(true);
    DBGridPreco->SetOptions(DBGridPreco->Options() | dgRowSelect);
    layout->addWidget(DBGridPreco, 1);

    exibeCodigoBarras_ = ConfiguracaoExibe("conf_exibe_ean_tabela_preco");
    exibeIPI_ = ConfiguracaoExibe("conf_exibe_ipi_tabela_preco");
    TDBGridColumns &colunas = DBGridPreco->Columns();
    colunas.BeginUpdate();
    for (const TColunaListaPreco &c : ColunasListaPreco) {
        TColumn *coluna = colunas.Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        if (c.Largura > 0)
            coluna->SetWidth(c.Largura);
    }
    colunas.EndUpdate();
    colunas[3]->SetVisible(exibeCodigoBarras_);
    colunas[10]->SetVisible(exibeIPI_);

    LigaEditPesquisa(EditParametro, this, [this] { Pesquisar(); });
    rgEstoque->OnClick = {this, &TFormListaPrecoProduto::rgEstoqueClick};
    DBGridPreco->OnKeyPress = {this, &TFormListaPrecoProduto::DBGridPrecoKeyPress};
    DBGridPreco->OnTitleClick = {this, &TFormListaPrecoProduto::DBGridPrecoTitleClick};
    SetActiveControl(EditParametro);
}

TFormListaPrecoProduto::~TFormListaPrecoProduto() = default;

QString TFormListaPrecoProduto::MontaSQL(int estoque)
{
    // The company and the typed text are parameters; :0 is the grid's search pattern, the one
    // the title clicks and AlteraSQL rewrite.
    QStringList l;
    // With fprvlven 120 and uvemult 12, vlunit is 120/12 = 10; with fprindiceipi 0.05, vl is 120 +
    // 120*0.05 = 126. The price with tax therefore depends on fprindiceipi, a fraction, and not on
    // estaliqipi, which only feeds aliipi. The inner joins drop a product that has no matching
    // packaging row or no stock row for the company.
    l << QStringLiteral("select ") << QStringLiteral("procod, ") << QStringLiteral("proref, ")
      << QStringLiteral("prodes, ") << QStringLiteral("prodesreduzida, ")
      << QStringLiteral("uvecodbar, ") << QStringLiteral("uvedes, ") << QStringLiteral("uveun, ")
      << QStringLiteral("uvemult, ") << QStringLiteral("uvedispven, ")
      << QStringLiteral("estqtde, ") << QStringLiteral("fprvlven as vlbase, ")
      << QStringLiteral("fprvlven/uvemult as vlunit, ") << QStringLiteral("estaliqipi as aliipi, ")
      << QStringLiteral("fprvlven+(fprvlven*fprindiceipi) as vl ")
      << QStringLiteral("from f_preco((select conflpcod from conf where "
                        "confempparcod=:empresa), null, null, null, null, cast(:texto as text), "
                        "200) ")
      << QStringLiteral("join pro on procod = fprprocod ")
      << QStringLiteral("join uve on fprprocod = uveprocod and fprembcod = uvecod ")
      << QStringLiteral("join est on fprprocod=estprocod and estempparcod=:empresa ");
    // The filter works on the rows f_preco has already returned, so the 200 passed to it counts
    // before the stock choice and the list may come out shorter. A null estqtde passes neither
    // comparison and shows only under choice 0.
    if (estoque == 1)
        l << QStringLiteral("where estqtde>0 ");
    else if (estoque == 2)
        l << QStringLiteral("where estqtde<=0 ");
    // The line starts with "and" in all cases: after a where it adds a condition, and for choice
    // 0, which has no where, it extends the on clause of the last join. For an inner join that
    // filters the same way; making it a left join would leave choice 0 unfiltered.
    l << QStringLiteral(" and cast(prodes as varchar(254)) like :0 ")
      << QStringLiteral("order by procod desc ");
    return l.join(u'\n');
}

// Binds only :0, so :empresa and :texto must already have been bound by Pesquisar. Closing first
// makes Open run the statement again with the new pattern.
void TFormListaPrecoProduto::Reabre(const QString &padrao)
{
    QueryListaPreco->Close();
    QueryListaPreco->ParamByName(QStringLiteral("0")).SetAsString(padrao);
    QueryListaPreco->Open();
}

void TFormListaPrecoProduto::Pesquisar()
{
    QueryListaPreco->Close();
    QueryListaPreco->SQL().SetText(MontaSQL(rgEstoque->ItemIndex()));
    // The fresh text discards any rewrite AlteraSQL had made, so the column is forgotten and the
    // next letter in the grid rewrites the statement again.
    colunaAlteraSQL_ = -1;
    QueryListaPreco->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    // "abc" is bound as "%abc%" and an empty edit as "%%".
    QueryListaPreco->ParamByName(QStringLiteral("texto"))
        .SetAsString(u'%' + EditParametro->Text() + u'%');
    Reabre(QStringLiteral("%"));
    if (QueryListaPreco->IsEmpty())
        MostraMensagem(
            QStringLiteral("Não existem produtos com estes parâmetros, tente outros filtros."),
            MENS_ADVERTENCIA);
}

// Leaves the query closed, so the caller has to reopen it, as DBGridPrecoKeyPress does through
// Reabre.
void TFormListaPrecoProduto::AlteraSQL(TColumn *coluna)
{
    if (!coluna)
        return;
    TField *campo = QueryListaPreco->FindField(coluna->FieldName());
    QueryListaPreco->Close();
    QueryListaPreco->SQL().SetText(ReescreveSQLColuna(
        QueryListaPreco->SQL().Text(), coluna->FieldName(), TDirecaoBusca::Alterna, false));
    colunaAlteraSQL_ = coluna->Index();
    // proref sets the flag to true and procod to false; a field that is neither text nor numeric
    // leaves the previous kind in place.
    if (CampoTexto(campo) || CampoNumerico(campo))
        ColunaTextoListaPreco = CampoTexto(campo);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Busca por ") + coluna->Title().Caption() +
                                    u':');
}

void TFormListaPrecoProduto::FormKeyPress(QObject *sender, QChar &key)
{
    // The search edit keeps its own keys (Enter searches).
    if (EditParametro->hasFocus())
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormListaPrecoProduto::rgEstoqueClick(QObject *)
{
    Pesquisar();
}

void TFormListaPrecoProduto::DBGridPrecoKeyPress(QObject *, QChar &key)
{
    const QChar c = key;
    // The key is cleared whatever the outcome, so the grid does not act on it as well; the work
    // goes on with the copy.
    key = QChar();
    switch (TeclaBuscaGrade(c, ColunaTextoListaPreco, textoBusca_)) {
    case TAcaoTeclaBusca::Nenhuma:
        return;
    case TAcaoTeclaBusca::Fechar:
        QueryListaPreco->Close();
        Close();
        return;
    case TAcaoTeclaBusca::Buscar:
        break;
    }
    StatusBar1->Panels()[1].SetText(textoBusca_);
    const int indice = DBGridPreco->SelectedIndex();
    if (indice < 0 || indice >= DBGridPreco->Columns().Count())
        return;
    TColumn *coluna = DBGridPreco->Columns()[indice];
    // More letters in the same column reuse the statement. A rewrite has to come before the
    // pattern is built, because AlteraSQL also updates ColunaTextoListaPreco, which PadraoBusca
    // receives.
    if (indice != colunaAlteraSQL_)
        AlteraSQL(coluna);
    Reabre(PadraoBusca(textoBusca_, ColunaTextoListaPreco, coluna->FieldName()));
}

void TFormListaPrecoProduto::DBGridPrecoTitleClick(TColumn *coluna)
{
    if (!coluna)
        return;
    SelecionaColunaBusca(coluna, this);
    // Typing starts over for the clicked column; DBGridPrecoKeyPress takes its column from the
    // selected index set below, so the next letter is searched there.
    textoBusca_.clear();
    DBGridPreco->SetSelectedIndex(coluna->Index());
}
