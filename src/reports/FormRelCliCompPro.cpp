/*
 * Prints sales by client with the products of each, or by product with the clients of each, and
 * exports either view to a file. MontaFiltros turns the screen's filters into SQL fragments and
 * bound values, and the SQL builders splice those fragments in, so it has to run before any query
 * opens. While a report prints, moving the master query fires its AfterScroll handler, which
 * reopens the other query for the current row; the drawing code simply reads both data sets. The
 * radio group decides which query is the master.
 */
#include "reports/FormRelCliCompPro.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

// FormDestroy empties this at the destroy event; QPointer would otherwise turn null only when the
// object itself is deleted.
QPointer<TFrmRelCliCompPro> FrmRelCliCompPro;

// The two project names are keys: RegistrarProjetosCliCompPro files the drawing functions under
// them and ToolButton1Click prints by the same constants.
const QString ProjetoCliXPro = QStringLiteral("CliXPro.RAV");
const QString ProjetoProXCli = QStringLiteral("ProXCli.RAV");

namespace {

// Names under which ToolButton1Click hands over QCli and QPro and ProjetoCruzado fetches them
// again, so both ends must use the same constants.
const QString ConexaoClientes = QStringLiteral("RvQCli");
const QString ConexaoProdutos = QStringLiteral("RvQPro");

// The sold quantity of a line: invoiced less bonus.
const QString QtdeVendida = QStringLiteral("(nfiqtde - coalesce(nfi_qtde_bon, 0))");

// Sale-operation invoices, not cancelled, no work copy.
const QString NotasVenda = QStringLiteral(
    "join nf on nfparcod = cliparcod and nfsta <> 'EX' and nfcod > 0 join opnf on opnftopnfcod = "
    "'VE' and opnfcod = nfopnfcod ");
// Joins the lines on the invoice's whole key: number, party, company and series. It ends inside
// the ON condition, so a caller may append " and ..." straight after it, as SQLClientesDoProduto
// does with the product.
const QString ItensNota =
    QStringLiteral("join nfi on nfinfnum = nfnum and nfinfparcod = nfparcod and nfinfempparcod = "
                   "nfempparcod and nfinfserie = nfserie ");

// The product's principal supplier ("P"), else the first by name.
const QString FornecedorPrincipal = QStringLiteral(
    "cast((select pardes from fpe join par on parcod = fpeforparcod where fpeprocod = "
    "nfipprocod order by coalesce(fpetipo, '') = 'P' desc, pardes limit 1) as varchar(254))");

// The %1 takes the quantity expression through arg(). The aliases must cover the names in
// CamposCliente, since the report reads the fields by name. The left join on mun keeps clients
// that have no city.
const QString ColunasCliente = QStringLiteral(
    "select parcod as codigo, pardes as nome, parfone as telefone, mundes as cidade, munufsigla "
    "as uf, cliducomp as dtultcompra, cli_cabecas_gado as cabecas_gado, cli_av_codigo as "
    "area_venda, sum(%1) as qtde, sum(nfivt) as valor, cast((select v.pardes from par v where "
    "v.parcod = clircaparcod) as varchar(254)) as vendedor from cli join par on cliparcod = "
    "parcod left join mun on parmuncod = muncod ");
// Has to name each column of ColunasCliente that is not summed. clircaparcod is here because the
// seller subselect depends on it, although it is not selected itself. A column added there must be
// added here too.
const QString GrupoCliente =
    QStringLiteral(" group by parcod, pardes, parfone, mundes, munufsigla, cliducomp, "
                   "cli_cabecas_gado, cli_av_codigo, clircaparcod");

// The order matters: celulasCli picks the values by position, 0 for the code up to 10 for the
// value. Moving a name here means changing its indexes there.
const QStringList CamposCliente{"codigo",      "nome",         "telefone",   "cidade",
                                "uf",          "cabecas_gado", "area_venda", "vendedor",
                                "dtultcompra", "qtde",         "valor"};
// Read by position in celulasPro, with the code at 0 and the value at 4.
const QStringList CamposProduto{"cod", "produto", "fornecedor", "qtde", "valor"};

// Hyphens are used because the text becomes part of a file name, where a slash would be taken as a
// folder separator. 1 December 2006 gives "01-12-2006".
QString DataNome(const QDate &d)
{
    return d.toString(QStringLiteral("dd-MM-yyyy"));
}

// Draws both reports with one routine: "clientes" says whether the client rows are the master and
// the product rows the detail, or the reverse. The queries must already be open on their first
// master row when it runs.
void ProjetoCruzado(TReportCanvas &canvas, const TParametrosRave &p, const QString &titulo,
                    bool clientes)
{
    canvas.SetFont(QStringLiteral("Arial"), 7);
    TDataSet *cli = p.DataSet(ConexaoClientes);
    TDataSet *pro = p.DataSet(ConexaoProdutos);
    TBandReport relatorio(canvas);
    // Each entry is a heading, a left position and a width. The entries stand in the order of the
    // cells celulasCli returns, because DrawRow matches them by index.
    const QList<TReportColumn> colCli{{QStringLiteral("Cliente"), 1, 5.2},
                                      {QStringLiteral("Telefone"), 6.3, 2.2},
                                      {QStringLiteral("Cidade/UF"), 8.6, 3.6},
                                      {QStringLiteral("Cabeças"), 12.3, 1.3, TTextAlign::Right},
                                      {QStringLiteral("Área"), 13.7, 0.9, TTextAlign::Right},
                                      {QStringLiteral("Vendedor"), 14.7, 2.6},
                                      {QStringLiteral("Últ.Compra"), 17.4, 1.6},
                                      {QStringLiteral("Qtde"), 17.4, 1.2, TTextAlign::Right},
                                      {QStringLiteral("Valor"), 18.7, 1.3, TTextAlign::Right}};
    const QList<TReportColumn> colPro{{QStringLiteral("Produto"), 1.5, 8.5},
                                      {QStringLiteral("Fornecedor"), 10.1, 6.5},
                                      {QStringLiteral("Qtde"), 16.7, 1.5, TTextAlign::Right},
                                      {QStringLiteral("Valor"), 18.3, 1.7, TTextAlign::Right}};
    // Cells of a client row and of a product row as the project prints them.
    const auto celulasCli = [](const QStringList &c) {
        // The slash goes in only when there is a state: "Campinas" and "SP" give "Campinas/SP",
        // and a blank state leaves "Campinas".
        const QString uf = c.value(4).isEmpty() ? QString() : QStringLiteral("/") + c.value(4);
        // Eleven fields become nine cells: code and name share the first, city and state the
        // third. The last purchase therefore lands at index 6, which DrawRow tests.
        return QStringList{c.value(0) + QStringLiteral(" - ") + c.value(1),
                           c.value(2),
                           c.value(3) + uf,
                           c.value(5),
                           c.value(6),
                           c.value(7),
                           c.value(8),
                           c.value(9),
                           c.value(10)};
    };
    // Five fields become four cells, code and description sharing the first, to match the four
    // entries of colPro.
    const auto celulasPro = [](const QStringList &c) {
        return QStringList{c.value(0) + QStringLiteral(" - ") + c.value(1), c.value(2), c.value(3),
                           c.value(4)};
    };
    const QList<TReportColumn> &mestreCols = clientes ? colCli : colPro;
    const QList<TReportColumn> &detalheCols = clientes ? colPro : colCli;
    relatorio.Columns = detalheCols;
    // The detail data set is passed without any key. Its rows follow the master because the form's
    // AfterScroll handlers reopen it each time the master moves.
    relatorio.NextRow =
        clientes ? LinhasMestreDetalhes(cli, CamposCliente, {{QString(), pro, CamposProduto}})
                 : LinhasMestreDetalhes(pro, CamposProduto, {{QString(), cli, CamposCliente}});
    // Capturing by value copies the column lists, the two referred to by mestreCols and
    // detalheCols included, so the function does not depend on these locals. The first cell tells
    // a master row ("M") from a detail row, and the data starts at the second.
    relatorio.DrawRow = [=](TReportCanvas &c, const QStringList &celulas, double y) {
        const bool mestre = celulas.value(0) == QStringLiteral("M");
        const QStringList dados = celulas.mid(1);
        // With clientes true, a master row gives true == true, a client, and a detail gives false
        // == true, a product. With clientes false, a master gives a product and a detail gives
        // false == false, a client.
        const bool linhaCliente = mestre == clientes;
        const QStringList texto = linhaCliente ? celulasCli(dados) : celulasPro(dados);
        const QList<TReportColumn> &cols = mestre ? mestreCols : detalheCols;
        c.SetBold(mestre);
        for (int i = 0; i < cols.size(); ++i) {
            const TReportColumn &col = cols.at(i);
            if (linhaCliente && i == 6 && !mestre)
                continue; // the last purchase is printed on the client's own line only
            const QString t = texto.value(i);
            // Right-aligned cells are placed by their right edge, so the client's value at 18.7
            // with width 1.3 ends at 20.
            if (col.Align == TTextAlign::Right)
                c.PrintRight(col.X + col.Width, y, t);
            else
                c.PrintLeft(col.X, y, t);
        }
        // Bold is switched off again so that whatever is drawn after a master row does not inherit
        // it.
        c.SetBold(false);
        return true;
    };
    MolduraProjetoPlano(relatorio, p, titulo);
    // Only the client report has a grand total, as only its print call supplies QtdeFinal and
    // ValorFinal.
    if (clientes) {
        relatorio.SummaryHeight = 1;
        // Holding p by reference is sound because Execute runs the summary before this function
        // returns. The line uses 0.3 plus 0.5 of the height of 1 reserved above.
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 0.3;
            c.SetFont(QStringLiteral("Arial"), 8, true);
            c.PrintLeft(1, y, QStringLiteral("Total Geral"));
            // The edges repeat those of the client columns: 17.4 + 1.2 = 18.6 for the quantity and
            // 18.7 + 1.3 = 20 for the value. Move them together with colCli.
            c.PrintRight(18.6, y, p.Parametro(QStringLiteral("QtdeFinal")));
            c.PrintRight(20, y, p.Parametro(QStringLiteral("ValorFinal")));
            y += 0.5;
        };
    }
    relatorio.Execute();
}

} // namespace

// Has to run before ToolButton1Click prints either project. Calling it from a static initialiser
// of another source file would risk using the name constants before they are constructed.
void RegistrarProjetosCliCompPro()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCliXPro, [](TReportCanvas &c, const TParametrosRave &p) {
            ProjetoCruzado(c, p, QStringLiteral("CLIENTES X PRODUTOS"), true);
        });
    TDMImpressao::RegistrarProjetoRave(
        ProjetoProXCli, [](TReportCanvas &c, const TParametrosRave &p) {
            ProjetoCruzado(c, p, QStringLiteral("PRODUTOS X CLIENTES"), false);
        });
}

TFrmRelCliCompPro::TFrmRelCliCompPro(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmRelCliCompPro"), QStringLiteral("Vendas Geral"),
                    true)
{
    resize(760, 330);
    MontaTela();
    OnDestroy = {this, &TFrmRelCliCompPro::FormDestroy};
}

TFrmRelCliCompPro::~TFrmRelCliCompPro() = default;

// Builds the filter grid, then wires the scroll handlers and the three lookups. The lookups come
// last because they take the edits and buttons created above them.
void TFrmRelCliCompPro::MontaTela()
{
    BotaoImprimir->OnClick = {this, &TFrmRelCliCompPro::ToolButton1Click};
    BotaoExportar->OnClick = {this, &TFrmRelCliCompPro::tbExportarClick};
    QGridLayout *grade = Grade();
    TLayoutFiltros l(GroupBox1, grade);
    RadioGroup1 = new TRadioGroup(GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetCaption(QStringLiteral("Tipo"));
    RadioGroup1->Items().AddStrings(
        {QStringLiteral("Clientes X Produtos"), QStringLiteral("Produtos X Clientes")});
    grade->addWidget(RadioGroup1, 0, 0, 1, 2);
    Dti = l.Data(1, 0, "Dti", "Período");
    Dtf = l.Data(1, 2, "Dtf", "a");
    Dti->SetDate(QDate(2006, 12, 1));
    Dtf->SetDate(QDate(2006, 12, 31));
    CheckQualquerData = l.Check(1, 4, "CheckQualquerData", "Qualquer Data");
    l.Codigo(2, 0, "Produto", "EditPro", EditPro, "EditProDes", EditProDes, "bbPro", bbPro);
    // Never shown: the product lookup writes the packaging code here, and the client export
    // filters by it when it is filled.
    Edit2 = new TEdit(GroupBox1);
    Edit2->SetName(QStringLiteral("Edit2"));
    Edit2->setVisible(false);
    Edit3 = l.Edit(2, 4, "Edit3", "Qtde Acima de :");
    l.Codigo(3, 0, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    l.Codigo(4, 0, "Fornecedor", "EditForCod", EditForCod, "EditForDes", EditForDes, "bbForn",
             bbForn);
    EditForDes->setEnabled(false);

    // These two handlers make the master and detail link. Both stay connected, and each checks the
    // radio group to see whether its query is the master.
    QCli->AfterScroll = {this, &TFrmRelCliCompPro::QCliAfterScroll};
    QPro->AfterScroll = {this, &TFrmRelCliCompPro::QProAfterScroll};

    // One callback serves the three lookups, and RetornaSQL tells them apart by the edit or button
    // that asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    // The targets follow the order of the select list in RetornaSQL: code to EditPro, packaging to
    // Edit2, description to EditProDes. Changing that order there would put values in the wrong
    // edits.
    lookupPro_ = TCriadorLookup::Create(EditPro, {Edit2, EditProDes}, bbPro, sql);
    // The product has no statement by code: what is typed is searched among the descriptions.
    lookupPro_->SetUsarSQLCodigo(false);
    lookupCli_ = TCriadorLookup::Create(EditCli, {EditCliDes}, bbCli, sql);
    lookupFor_ = TCriadorLookup::Create(EditForCod, {EditForDes}, bbForn, sql);
    // The product listing keeps to the supplier typed.
    bbPro->OnClick = {this, [this](QObject *s) {
                          MontaFiltros();
                          lookupPro_->Executar(s);
                      }};
}

// Clears the global pointer only when it refers to this form, so closing another instance leaves
// it alone.
void TFrmRelCliCompPro::FormDestroy(QObject *)
{
    if (FrmRelCliCompPro == this)
        FrmRelCliCompPro = nullptr;
}

// For client and supplier, tipo 1 asks for the statement by code and other values for the search
// by description. The product branch ignores tipo, since its lookup has the search by code turned
// off. An unknown sender leaves sql untouched.
void TFrmRelCliCompPro::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCli || sender == bbCli)
        sql = SQLClienteAtivo(tipo);
    else if (sender == EditForCod || sender == bbForn)
        sql = tipo == 1 ? QStringLiteral("select distinct pardes as fornecedor from par join fpe "
                                         "on fpeforparcod = parcod and fpeforparcod =:0")
                        : QStringLiteral("select distinct fpeforparcod,pardes as fornecedor from "
                                         "par join fpe on  fpeforparcod = parcod and pardes like "
                                         ":0 order by fornecedor");
    else if (sender == EditPro || sender == bbPro) {
        // The supplier's products only when one was given (a code, as the filters bind it).
        QString fornecedor;
        bool ok = false;
        // "12" restricts the listing to supplier 12, while an empty or non-numeric text leaves ok
        // false and lists the products of all suppliers. As the number goes into the text through
        // arg(), only a parsed integer may get there.
        const int forn = EditForCod->Text().trimmed().toInt(&ok);
        if (ok)
            fornecedor = QStringLiteral(" join fpe on fpeprocod = procod and fpeforparcod = %1 "
                                        "and fpeempparcod = %2 ")
                             .arg(forn)
                             .arg(Sessao.CodigoEmpresa);
        sql = QStringLiteral("select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||"
                             "ssegdes as varchar(254)) as Descrição,proref as Referência from "
                             "pro join seg on segcod=prosegcod ") +
              fornecedor +
              QStringLiteral("join uve on procod=uveestprocod and uveestempparcod=%1 and "
                             "uvecom='S' join est on estprocod=uveestprocod and "
                             "estempparcod=uveestempparcod and estdispven='S' join tabelas_preco "
                             "on tp_lp_codigo=1 and tp_pro_codigo=estprocod and tp_disp = 'S' "
                             "join sseg on ssegcod=uvessegcod where (segdes||' '||ssegdes) like "
                             ":0 order by Descrição")
                  .arg(Sessao.CodigoEmpresa);
    }
}

// Refreshes the four fragments and the values bound to them from the screen. Later edits to the
// filters have no effect on the fragments until this runs again.
void TFrmRelCliCompPro::MontaFiltros()
{
    // Drops the values of the previous run, including "emb" and "qtde", which tbExportarClick adds
    // after this call.
    filtros_.Limpa();
    // Registers the typed code as a parameter and puts what Parametro returns in the place of %1.
    // An empty edit yields an empty fragment, so the builders can append it unconditionally.
    const auto codigo = [this](TEdit *e, const QString &nome, const QString &linha) {
        const QString t = e->Text().trimmed();
        if (t.isEmpty())
            return QString();
        return linha.arg(filtros_.Parametro(nome, CodigoFiltroConsulta(t)));
    };
    // Uses exists rather than a join, so a product with several fpe rows for the supplier does not
    // multiply the invoice lines and inflate the sums. It names procod, so it can only follow the
    // join on pro.
    fornecedor_ = codigo(EditForCod, QStringLiteral("forn"),
                         QStringLiteral(" and exists (select 1 from fpe where fpeprocod = procod "
                                        "and fpeforparcod = %1)"));
    cliente_ = codigo(EditCli, QStringLiteral("cli"), QStringLiteral(" and nfparcod = %1"));
    produto_ = codigo(EditPro, QStringLiteral("pro"), QStringLiteral(" and nfipprocod = %1"));
    // Emptied first because, with any date accepted, nothing below assigns it and the former
    // period would remain.
    periodo_.clear();
    // The cast drops the time of day and between includes both ends, so with 1 to 31 December an
    // invoice issued at 18:00 on the 31st still counts.
    if (!CheckQualquerData->Checked())
        periodo_ = QStringLiteral(" and cast(nfdemi as date) between %1 and %2")
                       .arg(filtros_.Parametro(QStringLiteral("dti"), Dti->Date()),
                            filtros_.Parametro(QStringLiteral("dtf"), Dtf->Date()));
}

// The fragments extend the ON condition of the join on pro, which filters like a where because the
// join is an inner one. No order by is included, as TotaisClientes wraps this text in a subselect;
// the print call adds its own.
QString TFrmRelCliCompPro::SQLClientes() const
{
    return ColunasCliente.arg(QtdeVendida) + NotasVenda + ItensNota +
           QStringLiteral("join pro on nfipprocod = procod") + fornecedor_ + produto_ + cliente_ +
           periodo_ +
           QStringLiteral(" join seg on prosegcod = segcod join sseg on nfipuvessegcod = ssegcod") +
           GrupoCliente;
}

// Lines are gathered in the inner select and summed per product outside, where the supplier is
// looked up once per group. A line of 10 with 2 as bonus adds 8, and a null bonus counts as 0.
// With doCliente the invoices are tied to :mestre, and the typed client filter is left out as
// redundant.
QString TFrmRelCliCompPro::SQLProdutos(bool doCliente) const
{
    return QStringLiteral("select nfipprocod as cod, prodes as produto, sum(qtde) as qtde, "
                          "sum(valor) as valor, ") +
           FornecedorPrincipal +
           QStringLiteral(" as fornecedor from (select nfipprocod, cast(segdes||' '||ssegdes as "
                          "varchar(254)) as prodes, ") +
           QtdeVendida +
           QStringLiteral(" as qtde, nfivt as valor from opnf join nf on opnftopnfcod = 'VE' and "
                          "opnfcod = nfopnfcod and nfsta <> 'EX' and nfcod > 0") +
           (doCliente ? QStringLiteral(" and nfparcod = :mestre ") : QStringLiteral(" ")) +
           ItensNota + QStringLiteral("join pro on nfipprocod = procod") + fornecedor_ +
           (doCliente ? QString() : cliente_) + periodo_ + produto_ +
           QStringLiteral(" join seg on prosegcod = segcod join sseg on nfipuvessegcod = "
                          "ssegcod) as n group by nfipprocod, prodes order by produto, cod");
}

// produto_ is not used, since :mestre already fixes the product. seg and sseg supply no column,
// but as inner joins they admit the same lines as SQLProdutos, keeping the client rows in step
// with the product's total.
QString TFrmRelCliCompPro::SQLClientesDoProduto() const
{
    // The clients whose sales make up the product's row: the same invoices and filters.
    return ColunasCliente.arg(QtdeVendida) + NotasVenda + ItensNota +
           QStringLiteral("and nfipprocod = :mestre join pro on nfipprocod = procod") +
           fornecedor_ + cliente_ + periodo_ +
           QStringLiteral(" join seg on prosegcod = segcod join sseg on nfipuvessegcod = ssegcod") +
           GrupoCliente + QStringLiteral(" order by nome, codigo");
}

// One row per client, product and packaging. Unlike the report queries, it also leaves out
// operations whose opnfsta is 'C'. The :qtde and :emb placeholders appear only when Edit3 and
// Edit2 are filled, and tbExportarClick registers their values. par is joined twice, as c for the
// client and v for the seller, the latter by a left join so that clients without one remain.
QString TFrmRelCliCompPro::SQLExportaClientes() const
{
    return QStringLiteral(
               "select cliente, cli_cabecas_gado as numanimais, cliducomp as dtultcompra, fone, "
               "fax, mundes as municipio, munufsigla as uf, produto, embalagem, sum(qtde) as "
               "qtdetotal, sum(venda) as valortotal, vendedor from (select c.pardes as cliente, "
               "cli_cabecas_gado, cliducomp, c.parfone as fone, c.parfax as fax, segdes as "
               "produto, ssegdes as embalagem, ") +
           QtdeVendida +
           QStringLiteral(" as qtde, nfivt as venda, v.pardes as vendedor, c.parmuncod from par c "
                          "join cli on cliparcod = c.parcod join nf on nfparcod = cliparcod and "
                          "nfcod > 0") +
           periodo_ +
           QStringLiteral(" join opnf on nfopnfcod = opnfcod and opnftopnfcod = 'VE' and "
                          "coalesce(opnfsta, '') <> 'C' and nfsta <> 'EX' ") +
           ItensNota + produto_ +
           (Edit3->Text().trimmed().isEmpty()
                ? QString()
                : QStringLiteral(" and ") + QtdeVendida + QStringLiteral(" > :qtde")) +
           QStringLiteral(" join pro on nfipprocod = procod") + fornecedor_ +
           QStringLiteral(" join seg on prosegcod = segcod join sseg on nfipuvessegcod = ssegcod") +
           (Edit2->Text().trimmed().isEmpty() ? QString()
                                              : QStringLiteral(" and nfipuvessegcod = :emb")) +
           QStringLiteral(" left join par v on clircaparcod = v.parcod) as a left join mun on "
                          "parmuncod = muncod group by cliente, numanimais, dtultcompra, fone, "
                          "fax, municipio, uf, produto, embalagem, vendedor order by cliente, "
                          "produto, embalagem");
}

// Builds a path such as "Clientes que compraram SAL no periodo 01-12-2006 e 31-12-2006" in the
// desktop folder, without an extension.
QString TFrmRelCliCompPro::ArquivoExportaClientes() const
{
    return QDir(PastaDesktop())
        .filePath(QStringLiteral("Clientes que compraram ") + EditProDes->Text() +
                  (CheckQualquerData->Checked()
                       ? QStringLiteral(" em qualquer data")
                       : QStringLiteral(" no periodo ") + DataNome(Dti->Date()) +
                             QStringLiteral(" e ") + DataNome(Dtf->Date())));
}

// The supplier part appears only when a supplier code is typed, and it uses the name beside that
// code.
QString TFrmRelCliCompPro::ArquivoExportaProdutos() const
{
    const QString fornecedor = EditForCod->Text().trimmed().isEmpty()
                                   ? QString()
                                   : QStringLiteral(" do fornecedor ") + EditForDes->Text();
    return QDir(PastaDesktop())
        .filePath(QStringLiteral("Produtos ") + fornecedor + QStringLiteral(" que ") +
                  EditCliDes->Text() +
                  (CheckQualquerData->Checked()
                       ? QStringLiteral(" comprou em qualquer data")
                       : QStringLiteral(" comprou no periodo ") + DataNome(Dti->Date()) +
                             QStringLiteral(" e ") + DataNome(Dtf->Date())));
}

// Reopens a query with new text. The former rows are closed first because the scroll handlers call
// this for query after query while a report runs.
void TFrmRelCliCompPro::AbreConsulta(TQuery *q, const QString &sql, const Variant &mestre)
{
    q->Close();
    q->SQL().SetText(sql);
    filtros_.AtribuiParametros(*q);
    // Only the detail statements contain :mestre; for the others FindParam finds nothing and the
    // argument is ignored.
    if (TParam *p = q->Params().FindParam(QStringLiteral("mestre")))
        p->SetValue(mestre);
    AbreTabela(*q);
    // Done after opening, when the result's fields can be found, and repeated on each reopening.
    if (TField *f = q->FindField(QStringLiteral("valor")))
        f->SetDisplayFormat(QStringLiteral("#,#0.00"));
}

void TFrmRelCliCompPro::QCliAfterScroll(TDataSet &d)
{
    // The test of the type also stops a loop: opening QCli as a detail may scroll it, and without
    // the test it would reopen QPro, its own master. An empty master has no code to pass on.
    if (RadioGroup1->ItemIndex() != 0 || d.IsEmpty())
        return;
    AbreConsulta(QPro, SQLProdutos(true), d.FieldByName(QStringLiteral("codigo")).AsInteger());
}

void TFrmRelCliCompPro::QProAfterScroll(TDataSet &d)
{
    // The mirror of the test in QCliAfterScroll. It also lets the handler work when no type is
    // chosen, because anything but item 0 makes the products the master.
    if (RadioGroup1->ItemIndex() == 0 || d.IsEmpty())
        return;
    AbreConsulta(QCli, SQLClientesDoProduto(), d.FieldByName(QStringLiteral("cod")).AsInteger());
}

// Sums the client rows on a query of its own, so the position of QCli and its detail stay as they
// are. The aggregate returns one row even without sales, and coalesce turns its nulls into 0.
QPair<double, double> TFrmRelCliCompPro::TotaisClientes()
{
    TQuery q(&dbvux());
    q.SQL().SetText(QStringLiteral("select coalesce(sum(qtde), 0) as qtde, coalesce(sum(valor), "
                                   "0) as valor from (") +
                    SQLClientes() + QStringLiteral(") as t"));
    filtros_.AtribuiParametros(q);
    AbreTabela(q);
    return {q.FieldByName(QStringLiteral("qtde")).AsFloat(),
            q.FieldByName(QStringLiteral("valor")).AsFloat()};
}

void TFrmRelCliCompPro::ToolButton1Click(QObject *)
{
    // Has to come first: the statements opened here and those the scroll handlers open during
    // printing all read the fragments it sets.
    MontaFiltros();
    TDMImpressao impressao;
    // Pairs names with the queries themselves, not with their rows, so the report sees the detail
    // query each time it is reopened.
    const TDataSetsRave dados{{ConexaoClientes, QCli}, {ConexaoProdutos, QPro}};
    if (RadioGroup1->ItemIndex() == 0) {
        AbreConsulta(QCli, SQLClientes() + QStringLiteral(" order by nome, codigo"));
        const auto totais = TotaisClientes();
        impressao.ExecutarProjetoRave(
            ProjetoCliXPro,
            {QStringLiteral("Data"), QStringLiteral("QtdeFinal"), QStringLiteral("ValorFinal")},
            {DataExtensoEmpresaRave(), QString::number(totais.first),
             QString::number(totais.second)},
            dados);
    } else {
        // No type chosen prints the products, each with its clients as for item 1.
        AbreConsulta(QPro, SQLProdutos(false));
        // Loads the clients of the first product before the report starts; without products there
        // is no code to bind.
        if (!QPro->IsEmpty())
            AbreConsulta(QCli, SQLClientesDoProduto(),
                         QPro->FieldByName(QStringLiteral("cod")).AsInteger());
        const int tipo = RadioGroup1->ItemIndex();
        // The group stands at item 1 while the report runs and then gets back its former index, so
        // a screen with no type chosen returns to that state.
        RadioGroup1->SetItemIndex(1);
        impressao.ExecutarProjetoRave(ProjetoProXCli, {QStringLiteral("Data")},
                                      {DataExtensoEmpresaRave()}, dados);
        RadioGroup1->SetItemIndex(tipo);
    }
    // Closed only now, because the report reads both queries until its call returns.
    QPro->Close();
    QCli->Close();
}

void TFrmRelCliCompPro::tbExportarClick(QObject *)
{
    MontaFiltros();
    auto q = std::make_unique<TQuery>(&dbvux());
    QString arquivo;
    // A typed client decides the direction: products of that client. Otherwise the clients are
    // exported, so SQLExportaClientes needs no client filter.
    if (!EditCli->Text().trimmed().isEmpty()) {
        // The products the client bought: neither product nor quantity filter.
        produto_.clear();
        // False keeps cliente_ in the statement. True would ask for :mestre, which this handler
        // does not bind.
        q->SQL().SetText(SQLProdutos(false));
        arquivo = ArquivoExportaProdutos();
    } else {
        // SQLExportaClientes writes :emb under the same test of Edit2, so the two conditions must
        // change together.
        if (!Edit2->Text().trimmed().isEmpty())
            filtros_.Parametro(QStringLiteral("emb"), CodigoFiltroConsulta(Edit2->Text()));
        // Registered even when Edit3 is empty, in which case the statement has no :qtde. A text
        // that is not a number becomes 0, giving the condition "> 0".
        filtros_.Parametro(QStringLiteral("qtde"), StrToFloatDef(Edit3->Text().trimmed(), 0));
        q->SQL().SetText(SQLExportaClientes());
        arquivo = ArquivoExportaClientes();
    }
    // Bound after the text is set and the last values are registered. The export has its own
    // query, so no scroll handler fires.
    filtros_.AtribuiParametros(*q);
    AbreTabela(*q);
    if (ExportaParaArquivo(*q, arquivo))
        MostraMensagem(QStringLiteral("Exportação concluída.\r\n Arquivo: ") + arquivo +
                           QStringLiteral(" gerado no Desktop"),
                       MENS_INFORMACAO);
}
