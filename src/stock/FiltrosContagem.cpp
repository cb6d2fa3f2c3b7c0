/*
 * Builds the product filters of the count screens and turns what they hold into joins, conditions
 * and bound values. The constructor creates the edits first and then attaches the lookups to them;
 * on a screen without application and product those edits stay null, which the reading methods
 * accept. JuncaoFornecedor and Condicoes append to one shared value list and number each
 * placeholder by the value's position in it, and AtribuiParametros binds the same list by those
 * numbers. The list must therefore only grow between building the text and binding it.
 */
#include "stock/FiltrosContagem.h"

#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "products/CriadorLookUpDepartamentalizacao.h"
#include "sales/ParecerDesconto.h"
#include "stock/ServicoInventario.h"

#include <QGridLayout>

// The line takes four grid columns from `coluna` on: caption, code, button, description. A second
// line on the same row must start at `coluna` + 4.
void LinhaFiltroEstoque(QWidget *pai, QGridLayout *grade, int linha, int coluna,
                        const QString &rotulo, const QString &nomeCodigo, const QString &nome,
                        TEdit *&codigo, TSpeedButton *&botao, TEdit *&descricao)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, coluna);
    codigo = new TEdit(pai);
    codigo->SetName(nomeCodigo);
    codigo->setMaximumWidth(70);
    grade->addWidget(codigo, linha, coluna + 1);
    botao = new TSpeedButton(pai);
    botao->SetName(QStringLiteral("bb") + nome);
    botao->SetCaption(QStringLiteral("..."));
    grade->addWidget(botao, linha, coluna + 2);
    descricao = CriaEditDescricao(pai, QStringLiteral("Edit") + nome + QStringLiteral("Des"));
    grade->addWidget(descricao, linha, coluna + 3);
}

TFiltrosContagem::TFiltrosContagem(QWidget *pai, bool aplicacaoEProduto) : QObject(pai)
{
    GroupFiltros = new TGroupBox(pai);
    GroupFiltros->SetName(QStringLiteral("GroupFiltros"));
    GroupFiltros->SetCaption(QStringLiteral("Filtros"));
    auto *g = new QGridLayout(GroupFiltros);
    QWidget *p = GroupFiltros;
    struct Linha
    {
        const char *rotulo, *codigo, *nome;
        TEdit **edit;
        TSpeedButton **botao;
        TEdit **descricao;
    };
    // The rows hold the addresses of the members, so the loop below fills the members themselves.
    // Application and product must stay last, because a screen without them just stops the loop
    // two rows earlier.
    const Linha linhas[] = {
        {"Fornecedor", "EditFpeCod", "Fpe", &EditFpeCod, &bbFpe, &EditFpeDes},
        {"Marca", "EditMarcasCod", "Marcas", &EditMarcasCod, &bbMarcas, &EditMarcasDes},
        {"Departamento", "EditDepCod", "Dep", &EditDepCod, &bbDep, &EditDepDes},
        {"Seção", "EditSecCod", "Sec", &EditSecCod, &bbSec, &EditSecDes},
        {"Categoria", "EditCatCod", "Cat", &EditCatCod, &bbCat, &EditCatDes},
        {"Subcategoria", "EditSCatCod", "SCat", &EditSCatCod, &bbSCat, &EditSCatDes},
        {"Família", "EditFam", "Fam", &EditFam, &bbFam, &EditFamDes},
        {"Aplicação", "EditAppCod", "App", &EditAppCod, &bbApp, &EditAppDes},
        {"Produto", "EditProCod", "Pro", &EditProCod, &bbPro, &EditProDes}};
    // Application and product only on the control screen.
    const int quantas = aplicacaoEProduto ? 9 : 7;
    // Two filters share a grid row, the second starting at column 4: index 3 (Seção) goes to row
    // 1, column 4, and index 8 (Produto) to row 4, column 0.
    for (int i = 0; i < quantas; ++i) {
        const Linha &l = linhas[i];
        LinhaFiltroEstoque(p, g, i / 2, (i % 2) * 4, QString::fromUtf8(l.rotulo),
                           QString::fromLatin1(l.codigo), QString::fromLatin1(l.nome), *l.edit,
                           *l.botao, *l.descricao);
    }
    // Row of the last filter. Both counts are odd, so its right half is free and takes the check
    // box: 9 filters give row 4, 7 give row 3, each at column 4.
    const int linha = (quantas - 1) / 2;
    cbDispVenda = new TCheckBox(p);
    cbDispVenda->SetName(QStringLiteral("cbDispVenda"));
    cbDispVenda->SetCaption(QStringLiteral("Somente os disponíveis para venda."));
    g->addWidget(cbDispVenda, linha, quantas % 2 ? 4 : 0, 1, 4);
    rgEstoque = new TRadioGroup(p);
    rgEstoque->SetName(QStringLiteral("rgEstoque"));
    rgEstoque->SetCaption(QStringLiteral("Estoque"));
    rgEstoque->SetColumns(3);
    for (const char *texto : {"Todos", "Estoque Positivo", "Estoque Zero/Negativo"})
        rgEstoque->Items().Add(QString::fromUtf8(texto));
    rgEstoque->SetItemIndex(0);
    g->addWidget(rgEstoque, linha + 1, 0, 1, 8);
    // Columns 3 and 7 hold the descriptions of the left and right filters and take the spare
    // width.
    g->setColumnStretch(3, 1);
    g->setColumnStretch(7, 1);

    // Type 1 asks for the description of a typed code, type 2 for the list searched by
    // description. The join with forn keeps partners that are not suppliers out of both.
    TCriadorLookup::Create(EditFpeCod, {EditFpeDes}, bbFpe, [](QObject *, int tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("Select pardes from par join forn on "
                                 "parcod = :0 and parcod = forparcod");
        else if (tipo == 2)
            sql = QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ "
                                 "from par join forn on pardes like :0 and parcod = "
                                 "forparcod Order By pardes");
    });
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        EditDepCod, EditDepDes, bbDep, EditSecCod, EditSecDes, bbSec, EditCatCod, EditCatDes, bbCat,
        EditSCatCod, EditSCatDes, bbSCat);
    const std::tuple<TEdit *, TEdit *, TSpeedButton *, const char *, const char *, const char *>
        tabelas[] = {{EditMarcasCod, EditMarcasDes, bbMarcas, "marcas", "marcascod", "marcasdes"},
                     {EditFam, EditFamDes, bbFam, "fam", "famcod", "famdes"},
                     {EditAppCod, EditAppDes, bbApp, "app", "appcod", "appdes"}};
    // EditAppCod is null when the screen has no application filter, and its row is then skipped.
    for (const auto &[codigo, descricao, botao, tabela, campo, campoDes] : tabelas)
        if (codigo)
            TCriadorLookup::Create(codigo, {descricao}, botao,
                                   TCriadorSQL::Create(QString::fromLatin1(tabela),
                                                       QString::fromLatin1(campo),
                                                       QString::fromLatin1(campoDes), this)
                                       ->Callback());
    if (EditProCod) {
        TCriadorLookup *produtos = TCriadorLookup::Create(
            EditProCod, {EditProDes}, bbPro, [](QObject *, int tipo, QString &sql) {
                if (tipo == 1)
                    sql = QStringLiteral("select prodes from pro where procod = :0");
                else if (tipo == 2)
                    sql = QStringLiteral("select procod as \"Código\", prodes as \"Descrição\", "
                                         "proref as \"Referência\" from pro where prodes like :0 "
                                         "order by prodes");
            });
        // With several products chosen the code edit shows "VÁRIOS" and the codes stand in
        // EditProDes, where Produtos reads them.
        produtos->SetSelecaoMultipla(true);
    }
}

// Zero means "no filter" to the callers, so a null edit, an empty text, a text that is no number
// and a negative number all give 0: "12" gives 12, "-3" gives 0.
int TFiltrosContagem::Codigo(TEdit *edit)
{
    if (!edit)
        return 0;
    bool ok = false;
    const int codigo = edit->Text().trimmed().toInt(&ok);
    return ok && codigo > 0 ? codigo : 0;
}

// In the "VÁRIOS" case the description edit is the source: it is split at the commas and the
// quotes are removed, so "'10','25'" gives 10 and 25. Parts that are not positive whole numbers
// are dropped. An empty result means no product filter.
std::vector<int> TFiltrosContagem::Produtos() const
{
    std::vector<int> produtos;
    if (!EditProCod)
        return produtos;
    if (EditProCod->Text().trimmed() == QStringLiteral("VÁRIOS")) {
        for (const QString &parte :
             EditProDes->Text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int codigo = parte.trimmed().remove(QLatin1Char('\'')).toInt(&ok);
            if (ok && codigo > 0)
                produtos.push_back(codigo);
        }
    } else if (const int codigo = Codigo(EditProCod)) {
        produtos.push_back(codigo);
    }
    return produtos;
}

// The stock condition of rgEstoque is not part of this result; Condicoes reads it from the control
// itself.
TFiltroInventario TFiltrosContagem::Filtro() const
{
    TFiltroInventario f;
    f.Fornecedor = Codigo(EditFpeCod);
    f.Aplicacao = Codigo(EditAppCod);
    f.Departamento = Codigo(EditDepCod);
    f.Secao = Codigo(EditSecCod);
    f.Categoria = Codigo(EditCatCod);
    f.Subcategoria = Codigo(EditSCatCod);
    f.Marca = Codigo(EditMarcasCod);
    f.Familia = Codigo(EditFam);
    f.Produtos = Produtos();
    f.SomenteDisponiveis = cbDispVenda->Checked();
    return f;
}

// The text needs est already joined before it, because it compares with estempparcod. With one
// value in the list already, the supplier becomes the second and is written as :1. The number is
// put into the last literal only, so `produto` is inserted unchanged.
QString TFiltrosContagem::JuncaoFornecedor(QList<Variant> &valores, const QString &produto) const
{
    const int fornecedor = Fornecedor();
    if (!fornecedor)
        return QString();
    valores << Variant(fornecedor);
    return QStringLiteral(" join fpe on fpeprocod = ") + produto +
           QStringLiteral(" and fpeempparcod = estempparcod and fpetipo = 'P' and fpeforparcod = "
                          ":%1 ")
               .arg(valores.size() - 1);
}

// Each condition starts with " and ", so the text has to follow an existing condition. With one
// value already in the list, department 5 and brand 8 give " and prodeppcod = :1 and promarcascod
// = :2". The supplier is not included here: it filters through the join of JuncaoFornecedor.
QString TFiltrosContagem::Condicoes(QList<Variant> &valores, const QString &dispVenda) const
{
    const TFiltroInventario f = Filtro();
    QString sql;
    const std::pair<int, const char *> condicoes[] = {
        {f.Aplicacao, "estappcod"}, {f.Departamento, "prodeppcod"}, {f.Secao, "prosecpcod"},
        {f.Categoria, "procatcod"}, {f.Subcategoria, "proscatcod"}, {f.Marca, "promarcascod"},
        {f.Familia, "profamcod"}};
    for (const auto &[codigo, coluna] : condicoes)
        if (codigo > 0) {
            valores << Variant(codigo);
            sql += QStringLiteral(" and ") + QString::fromLatin1(coluna) +
                   QStringLiteral(" = :%1").arg(valores.size() - 1);
        }
    // The chosen products travel as one array value, so they take a single placeholder however
    // many there are.
    if (!f.Produtos.empty()) {
        valores << Variant(ListaInteirosSQL(f.Produtos));
        sql += QStringLiteral(" and procod = any (cast(:%1 as integer[]))").arg(valores.size() - 1);
    }
    if (f.SomenteDisponiveis)
        sql += dispVenda;
    if (rgEstoque->ItemIndex() == 1)
        sql += QStringLiteral(" and estqtde > 0 ");
    else if (rgEstoque->ItemIndex() == 2)
        sql += QStringLiteral(" and estqtde <= 0 ");
    return sql;
}

QString TFiltrosContagem::TextoFornecedor() const
{
    const int fornecedor = Fornecedor();
    if (!fornecedor)
        return QString();
    return QStringLiteral("Fornecedor: ") + QString::number(fornecedor) + QStringLiteral(" - ") +
           EditFpeDes->Text();
}

// The position in the list is the parameter's name, so the values must stay in the order in which
// they were appended.
void TFiltrosContagem::AtribuiParametros(TQuery &query, const QList<Variant> &valores)
{
    for (int i = 0; i < valores.size(); ++i)
        query.Params().ParamByName(QString::number(i)).SetValue(valores.at(i));
}
