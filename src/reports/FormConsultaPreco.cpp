/*
 * Quotes product prices from a chosen price book, with an extra price for each of eight
 * payment-plan columns. MontaSQL turns the filter edits into a parameterised statement, Selecionar
 * opens it in QContacao, and the grid reads that query through DsCotacao. The field list, the
 * select list and the grid columns refer to one another by name, so a change to one has to reach
 * the others. The plan titles travel as data in coldes1 to coldes8 and are copied to the grid once
 * the query is open.
 */
#include "reports/FormConsultaPreco.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "products/CriadorLookUpDepartamentalizacao.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormConsultaPreco> FormConsultaPreco;

namespace {

// Sizes the fields, the select list, the grid columns and the title loop together. Raising it also
// needs new names in the `precos` array of the constructor, whose extra entries would otherwise be
// null pointers.
constexpr int ColunasPlano = 8;

// The main payment plan of price column n: its title ("C3 - 30": the column and its average
// term) or its financial factor (1 when not positive); NULL when the column has no main plan.
QString PlanoColuna(int n, bool titulo)
{
    // Column 3 with an average term of 7 gives "C3 - 07"; a null term makes the whole title null.
    // The factor falls back to 1 for zero, negative and null alike, because a null comparison also
    // takes the else branch, so such a plan leaves the price as it is.
    const QString valor =
        titulo ? QStringLiteral("cast('C'||cast(plpgcol as varchar(2))||' - '||"
                                "lpad(cast(plpgpzmedio as varchar(10)),2,'0') as varchar(10))")
               : QStringLiteral("case when plpgpercfin > 0 then plpgpercfin else 1 end");
    // Several main plans may share a column; the lowest plpgcod wins. The title and the factor are
    // fetched by separate subqueries, and this common order is what makes them describe the same
    // plan. The result is named coldes<n> or percfincol<n>, the names MontaSQL uses outside.
    return QStringLiteral("(select %1 from plpg where plpgtipo = 'P' and plpgcol = %2 "
                          "order by plpgcod limit 1) as %3")
        .arg(valor, QString::number(n),
             (titulo ? QStringLiteral("coldes") : QStringLiteral("percfincol")) +
                 QString::number(n));
}

} // namespace

TFormConsultaPreco::TFormConsultaPreco(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaPreco"), QStringLiteral("Cotação de Preço"),
                    1000, 640)
{
    QContacao = CriaConsulta(this, "QContacao");
    // Adds one field and returns it by reference, so that a display format can be chained on.
    // Without a label the field keeps its default one.
    const auto campo = [this](const char *nome, TFieldType tipo, const char *rotulo = nullptr,
                              int tamanho = 0) -> TField & {
        TField &f = QContacao->AddField(QLatin1String(nome), tipo, tamanho);
        if (rotulo)
            f.SetDisplayLabel(QString::fromUtf8(rotulo));
        return f;
    };
    const QString moeda = QStringLiteral("#,##0.00");
    campo("lpcod", ftInteger, "Livro");
    campo("lpdes", ftString, nullptr, 254);
    campo("procod", ftInteger, "Produto");
    campo("prodes", ftString, "Descrição", 254);
    campo("uvecod", ftInteger);
    campo("uvedes", ftString, "Embalagem", 60);
    campo("uvemult", ftFloat, "Mult.");
    campo("preco", ftFloat).SetDisplayFormat(moeda);
    campo("precounit", ftFloat).SetDisplayFormat(moeda);
    campo("markup", ftFloat);
    for (int n = 1; n <= ColunasPlano; ++n) {
        // The built name is a temporary that lasts until the end of this statement, long enough
        // for AddField to be called with it.
        campo(qPrintable(QStringLiteral("coldes%1").arg(n)), ftString, nullptr, 10);
        campo(qPrintable(QStringLiteral("preco%1").arg(n)), ftFloat).SetDisplayFormat(moeda);
    }
    DsCotacao = FonteConsulta(this, QContacao, "DsCotacao");
    FechaAoSair({QContacao});

    // The buttons come back through the member addresses, so this has to run before their OnClick
    // handlers are set below.
    BarraConsulta({{&bbSel, "bbSel", "Selecionar"}, {&ToolButton1, "ToolButton1", "Exportar"}});
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    BarraTopoConsulta(Banner);

    auto *filtros = new TGroupBox(Cliente());
    filtros->SetName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(filtros);
    TLinhasFiltro linhas(filtros, g);
    EditLP = linhas.Lookup(QStringLiteral("Livro Base"), "EditLP", &EditLPDes, "EditLPDes", 3);
    EditFornCod =
        linhas.Lookup(QStringLiteral("Fornecedor"), "EditFornCod", &EditFornDes, "EditFornDes", 3);
    EditProCod =
        linhas.Lookup(QStringLiteral("Produto"), "EditProCod", &EditProDes, "EditProDes", 2);
    EditEmbDes = EditConsulta(filtros, "EditEmbDes", true);
    // Placed on the row of the product lookup just added, hence the minus one, in the column after
    // its edits.
    g->addWidget(EditEmbDes, linhas.Linha - 1, 5);
    EditUveCod = EditConsulta(filtros, "EditUveCod", true);
    // Kept off screen: the product lookup needs a target for the packaging code, and MontaSQL does
    // not read it.
    EditUveCod->hide();
    cbEstoque = linhas.Combo(
        QStringLiteral("Estoque"), "cbEstoque",
        {QStringLiteral("Todos"), QStringLiteral("Com Estoque"), QStringLiteral("Sem Estoque")});
    cbDispVen =
        CheckConsulta(filtros, "cbDispVen", QStringLiteral("Apenas disponíveis p/ Venda"), true);
    // Shares the row of the stock combo added just before.
    g->addWidget(cbDispVen, linhas.Linha - 1, 3);

    auto *dep = new TGroupBox(filtros);
    dep->SetName(QStringLiteral("gbDepartamentalizacao"));
    dep->SetCaption(QStringLiteral("Departamentalização"));
    auto *gd = new QGridLayout(dep);
    TLinhasFiltro niveis(dep, gd);
    EditDep =
        niveis.Lookup(QStringLiteral("Departamento"), "EditDep", &EditDepDes, "EditDepDes", 1);
    EditSec = niveis.Lookup(QStringLiteral("Seção"), "EditSec", &EditSecDes, "EditSecDes", 1);
    EditCat = niveis.Lookup(QStringLiteral("Categoria"), "EditCat", &EditCatDes, "EditCatDes", 1);
    EditSubCat = niveis.Lookup(QStringLiteral("SubCategoria"), "EditSubCat", &EditSubCatDes,
                               "EditSubCatDes", 1);
    EditMarcasCod = niveis.Lookup(QStringLiteral("Marcas"), "EditMarcasCod", &EditMarcasDes,
                                  "EditMarcasDes", 1);
    EditFam = niveis.Lookup(QStringLiteral("Família"), "EditFam", &EditFamDes, "EditFamDes", 1);
    // Takes the next row across six columns, the full width the lookups above use.
    g->addWidget(dep, linhas.Linha, 0, 1, 6);
    g->setColumnStretch(3, 1);
    Coluna()->addWidget(filtros);

    // Six fixed columns, followed by the eight plan prices. Selecionar finds the plan columns by
    // counting back from the end, so a new column belongs before them.
    QList<TColunaConsulta> colunas{{"procod", "Produto", 49},   {"prodes", "Descrição", 300},
                                   {"uvedes", "Embalagem", 88}, {"uvemult", "Mult.", 49},
                                   {"preco", "Preço Base", 0},  {"precounit", "Preço Unit", 0}};
    static const char *const precos[ColunasPlano] = {"preco1", "preco2", "preco3", "preco4",
                                                     "preco5", "preco6", "preco7", "preco8"};
    for (const char *p : precos)
        colunas.append({p, "", 0});
    DBGridPrecos = GradeConsulta(Cliente(), "DBGridPrecos", DsCotacao, colunas);
    Coluna()->addWidget(DBGridPrecos, 1);

    // Lookups.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditLP, {EditLPDes}, BotaoLookup(filtros, EditLP),
                           TCriadorSQL::Create(QStringLiteral("lp"), QStringLiteral("lpcod"),
                                               QStringLiteral("lpdes as Descricao"), this)
                               ->Callback());
    TCriadorLookup::Create(EditFornCod, {EditFornDes}, BotaoLookup(filtros, EditFornCod), sql);
    // The order of the targets matches the first three columns of the by-code statement in
    // RetornaSQLLookup: packaging code, description, packaging. Reordering one side alone puts
    // values in the wrong edits.
    TCriadorLookup::Create(EditProCod, {EditUveCod, EditProDes, EditEmbDes},
                           BotaoLookup(filtros, EditProCod), sql);
    TCriadorLookup::Create(EditMarcasCod, {EditMarcasDes}, BotaoLookup(dep, EditMarcasCod),
                           TCriadorSQL::Create(QStringLiteral("marcas"),
                                               QStringLiteral("marcascod"),
                                               QStringLiteral("marcasdes"), this)
                               ->Callback());
    TCriadorLookup::Create(EditFam, {EditFamDes}, BotaoLookup(dep, EditFam),
                           TCriadorSQL::Create(QStringLiteral("fam"), QStringLiteral("famcod"),
                                               QStringLiteral("famdes"), this)
                               ->Callback());
    // Takes the four levels together, department to subcategory, instead of one lookup for each.
    departamentos_ = new TCriadorLookUpDepartamentalizacao(
        EditDep, EditDepDes, BotaoLookup(dep, EditDep), EditSec, EditSecDes,
        BotaoLookup(dep, EditSec), EditCat, EditCatDes, BotaoLookup(dep, EditCat), EditSubCat,
        EditSubCatDes, BotaoLookup(dep, EditSubCat));

    bbSel->OnClick = [this](QObject *) { Selecionar(); };
    ToolButton1->OnClick = [this](QObject *) { ExportaSelecao(QContacao, NomeExportacao()); };
    tbSair->OnClick = [this](QObject *) { Close(); };
}

TFormConsultaPreco::~TFormConsultaPreco() = default;

void TFormConsultaPreco::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    sql.clear();
    // The sender can be the edit or its list button, so both are tested. Whatever is not the
    // supplier is treated as the product, the other lookup wired to this method.
    if (sender == EditFornCod || sender == BotaoLookup(EditFornCod->parentWidget(), EditFornCod)) {
        // The join with forn limits the partners of par to those that are suppliers, in both
        // statements.
        sql = tipo == 1 ? QStringLiteral("Select pardes from par join forn on parcod = :0 and "
                                         "parcod = forparcod Order By pardes")
                        : QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ "
                                         "from par join forn on pardes like :0 and parcod = "
                                         "forparcod Order By pardes");
        return;
    }
    // The product's main packaging in the current company's stock.
    const QString base =
        QStringLiteral(" from pro join uve on procod = uveprocod and uvetipo = 'P' join est on "
                       "estprocod = procod and estempparcod = %1 ")
            .arg(Sessao.CodigoEmpresa);
    // By code, the packaging code leads because it fills the first target; in the listing the
    // product code leads, being the value to pick. A product without stock in the session's
    // company is found by neither.
    sql = tipo == 1 ? QStringLiteral("select uvecod as Cod_Embalagem, prodes as Descrição, uvedes "
                                     "as Embalagem, proref as Referência") +
                          base + QStringLiteral("where procod = :0 order by Descrição")
                    : QStringLiteral("select procod as Código, uvecod as Cod_Embalagem, prodes as "
                                     "Descrição, uvedes as Embalagem, proref as Referência") +
                          base + QStringLiteral("where prodes like :0 order by Descrição");
}

TSQLParametrizado TFormConsultaPreco::MontaSQL() const
{
    TSQLParametrizado sql;
    // Validate every code before building anything.
    const int livro = CodigoFiltroConsulta(EditLP->Text());
    // Called for its refusal alone; the values are discarded. Blank edits are skipped because they
    // mean no filter, whereas the price book above is converted unconditionally and Selecionar has
    // to rule out a blank one first.
    for (TEdit *e :
         {EditFornCod, EditMarcasCod, EditDep, EditSec, EditCat, EditSubCat, EditFam, EditProCod})
        if (!e->Text().trimmed().isEmpty())
            CodigoFiltroConsulta(e->Text());

    sql.Add(QStringLiteral("select lpcod, lpdes, procod, prodes, uvecod, uvedes, uvemult, "
                           "preco,"));
    // A packaging without a divisor into units has no unit price.
    sql.Add(QStringLiteral("preco / nullif(uvedivunit, 0) as precounit,"));
    // Markup over purchase cost in percent: a price of 12 on a cost of 10 gives 20.00. A zero,
    // negative or null cost gives 0 instead of a division error.
    sql.Add(QStringLiteral("round(cast(case when estcustocompra > 0 then (preco - estcustocompra) "
                           "/ estcustocompra * 100 else 0.0 end as numeric), 2) as markup"));
    // The inner query works out preco and percfincol<n> once, and this outer level can then use
    // them by name. With preco 30 and a factor of 1.05 the column shows 31.50. A column without a
    // main plan has a null factor, so its price is null and not the base price.
    for (int n = 1; n <= ColunasPlano; ++n)
        sql.Add(QStringLiteral(", coldes%1, preco * percfincol%1 as preco%1").arg(n));
    sql.Add(QStringLiteral("from (select lpcod, lpdes, procod, prodes, uvecod, uvedes, uvemult, "
                           "uvedivunit, estcustocompra,"));
    // The book's price times the packaging multiple, adjusted by the packaging's percentage: 2.50
    // in a pack of 12 with no percentage gives 30.00. The coalesce matters, since a null
    // percentage would make the price null. Rounded to 4 places here, so the plan prices, the unit
    // price and the markup start from the same figure.
    sql.Add(QStringLiteral("cast(round(cast((precovlvendaatual * uvemult) * (1 + "
                           "(coalesce(uvepercdifpreco, 0) / 100)) as numeric), 4) as double "
                           "precision) as preco"));
    for (int n = 1; n <= ColunasPlano; ++n)
        sql.Add(QLatin1Char(',') + PlanoColuna(n, true) + QLatin1Char(',') + PlanoColuna(n, false));
    sql.Add(QStringLiteral("from pro"));
    sql.Add(QStringLiteral("join uve on uveprocod = procod and uvedispven = 'S' and uvetipo = "
                           "'P'"));
    sql.Add(
        QStringLiteral("join lp on lpcod = %1").arg(sql.Parametro(QStringLiteral("livro"), livro)));
    sql.Add(QStringLiteral("join preco on precoprocod = procod and precolpcod = lpcod"));
    // Stock and cost come from the company that owns the price book, not from the session's
    // company as in the product lookup.
    sql.Add(QStringLiteral("join est on procod = estprocod and lpempparcod = estempparcod"));
    // This filter is a join and has to stay ahead of the where clause. It keeps products linked to
    // the supplier in the price book's company.
    FiltroCodigoConsulta(sql, EditFornCod->Text().trimmed(),
                         "join fpe on fpeprocod = procod and fpeempparcod = estempparcod and "
                         "fpeforparcod = %1",
                         "forn");
    // A condition that holds for each row, so that the filters below can start with "and"
    // whichever of them are filled in.
    sql.Add(QStringLiteral("where 1 = 1"));
    FiltroCodigoConsulta(sql, EditMarcasCod->Text().trimmed(), " and promarcascod = %1", "marca");
    FiltroCodigoConsulta(sql, EditDep->Text().trimmed(), " and prodeppcod = %1", "dep");
    FiltroCodigoConsulta(sql, EditSec->Text().trimmed(), " and prosecpcod = %1", "sec");
    FiltroCodigoConsulta(sql, EditCat->Text().trimmed(), " and procatcod = %1", "cat");
    FiltroCodigoConsulta(sql, EditSubCat->Text().trimmed(), " and proscatcod = %1", "scat");
    FiltroCodigoConsulta(sql, EditFam->Text().trimmed(), " and profamcod = %1", "fam");
    FiltroCodigoConsulta(sql, EditProCod->Text().trimmed(), " and procod = %1", "pro");
    if (cbEstoque->ItemIndex() == 1)
        sql.Add(QStringLiteral(" and estqtde > 0"));
    else if (cbEstoque->ItemIndex() == 2)
        sql.Add(QStringLiteral(" and estqtde <= 0"));
    if (cbDispVen->Checked())
        sql.Add(QStringLiteral(" and uvedispven = 'S'"));
    sql.Add(QStringLiteral(") as simulado"));
    // Keeps the packagings of a product together, the smallest multiple first.
    sql.Add(QStringLiteral("order by procod, uvemult"));
    return sql;
}

bool TFormConsultaPreco::Selecionar()
{
    // The price book is the one mandatory filter: the statement joins lp on its code.
    if (EditLP->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o livro de preço"), MENS_ADVERTENCIA);
        return false;
    }
    try {
        const TSQLParametrizado sql = MontaSQL();
        // Building and opening share one handler, so a refused code and a database error both end
        // as a warning and a false result, with the previous column titles left alone.
        AbreSelecao(*QContacao, sql);
    } catch (const std::exception &e) {
        MostraMensagem(QString::fromUtf8(e.what()), MENS_ADVERTENCIA);
        return false;
    }
    // The plan columns' titles come from the first row (empty without rows or main plan).
    TDBGridColumns &colunas = DBGridPrecos->Columns();
    // The plan subqueries do not depend on the product, so the first row's titles hold for the
    // whole result. With the 14 columns of the constructor, n = 1 gives index 14 - 8 + 0 = 6, the
    // first plan price, and n = 8 gives 13, the last.
    for (int n = 1; n <= ColunasPlano; ++n) {
        const QString titulo =
            QContacao->IsEmpty()
                ? QString()
                : QContacao->FieldByName(QStringLiteral("coldes%1").arg(n)).AsString();
        colunas[colunas.Count() - ColunasPlano + n - 1]->Title().SetCaption(titulo);
    }
    return true;
}

QString TFormConsultaPreco::NomeExportacao() const
{
    return ArquivoNaAreaDeTrabalho(QStringLiteral("Consulta de Preço "));
}

void TFormConsultaPreco::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handling is passed as a callback, which leaves it to TrataTeclasCadastro whether
    // and when it runs. The lambda captures the arguments by reference, so it has to be used
    // before this method returns.
    TrataTeclasCadastro(nullptr, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}
