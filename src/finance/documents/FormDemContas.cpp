/*
 * Lists cash movements with their document, partner, account and account group, adds up their
 * value and prints the result. Seleciona turns the filters into one statement body, used both for
 * the rows in QueryCxmv and for the sum kept in total_. tbImprimirClick prints exactly those rows
 * and that sum, without querying again. The layout is registered separately by
 * RegistrarProjetoDemContas, which must have run before the first print.
 */
#include "finance/documents/FormDemContas.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Valores.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

// FormDestroy clears it, and the QPointer would also turn null by itself once the form is gone.
QPointer<TFormDemContas> FormDemContas;

namespace {

// The same key registers the layout and later runs it, so both sides must go on using this
// constant.
const QString ProjetoDemContas = QStringLiteral("DemContasDetalhe.RAV");

} // namespace

// The controls are built before the events are connected, because FormCreate and FormShow work on
// them straight away.
TFormDemContas::TFormDemContas(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormDemContas"));
    SetCaption(QStringLiteral("Demonstrativo de Contas"));
    SetKeyPreview(true);
    resize(980, 600);
    MontaTela();
    OnCreate = {this, &TFormDemContas::FormCreate};
    OnShow = {this, &TFormDemContas::FormShow};
    OnKeyPress = {this, &TFormDemContas::FormKeyPress};
    OnKeyDown = {this, &TFormDemContas::FormKeyDown};
    OnClose = {this, &TFormDemContas::FormClose};
    OnDestroy = {this, &TFormDemContas::FormDestroy};
    OnPaint = {this, &TFormDemContas::FormPaint};
}

TFormDemContas::~TFormDemContas() = default;

void TFormDemContas::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("DEMONSTRATIVO DE CONTAS"));
    v->addWidget(PanelTitulo);
    ToolButton3->OnClick = {this, &TFormDemContas::ToolButton3Click};
    tbImprimir->OnClick = {this, &TFormDemContas::tbImprimirClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(filtros);
    TLayoutFiltros l(filtros, grade);
    l.Codigo(0, 0, "Grupo", "EditGrupo", EditGrupo, "EditGrupoDes", EditGrupoDes, "bbGrupo",
             bbGrupo);
    l.Codigo(1, 0, "Conta", "EditConta", EditConta, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    Dti = l.Data(2, 0, "Dti", "Período");
    Dtf = l.Data(2, 2, "Dtf", "a");
    CheckQData = l.Check(2, 4, "CheckQData", "Qualquer Data");
    // The order of these items must match the column list in Seleciona, which picks its sort
    // column by index. A new entry has to be added at the same position in both, and the upper
    // bound there raised.
    ComboBoxOrdenar = l.Combo(3, 0, "ComboBoxOrdenar", "Ordenar",
                              {"Grupo", "Conta", "Parceiro", "Valor", "Data"});
    ComboBoxOrdenar->SetItemIndex(0);
    CheckBox = l.Check(3, 2, "CheckBox", "Crescente");
    CheckBox->SetChecked(true);
    v->addWidget(filtros);

    QueryCxmv = new TQuery(&dbvux(), this);
    QueryCxmv->setObjectName(QStringLiteral("QueryCxmv"));
    // The value field is declared before the query is first opened so that the grid shows it with
    // thousands separators and two decimals.
    QueryCxmv->AddField(QStringLiteral("cxmvv"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    DsCxmv = new TDataSource(this);
    DsCxmv->setObjectName(QStringLiteral("DsCxmv"));
    DsCxmv->SetDataSet(QueryCxmv);
    auto *detalhes = new TGroupBox(QStringLiteral("Detalhes"), this);
    auto *d = new QVBoxLayout(detalhes);
    DBGrid3 = new TDBGrid(detalhes);
    DBGrid3->SetName(QStringLiteral("DBGrid3"));
    DBGrid3->SetDataSource(DsCxmv);
    DBGrid3->SetReadOnly(true);
    // Each entry is field, title and width. Titles go through fromUtf8 because they contain
    // accents, while the field names are plain ASCII. A title of "." marks the description
    // belonging to the code column on its left.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"cxmvcod", "Código Mov.", 70},
             {"parcod", "Parceiro", 60},
             {"pardes", ".", 200},
             {"doc_notafiscal", "Nota Fiscal", 80},
             {"cxmvv", "Valor", 90},
             {"docnum", "Doc/Cheque", 90},
             {"docobs", "Obs:", 160},
             {"conta_id", "Conta", 50},
             {"conta_descricao", ".", 150},
             {"conta_gc_id", "Grupo", 50},
             {"gc_descricao", ".", 150}}) {
        TColumn *c = DBGrid3->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    DBGrid3->OnTitleClick = {this, &TFormDemContas::DBGrid3TitleClick};
    d->addWidget(DBGrid3);
    v->addWidget(detalhes, 1);
    PanelSumario = new TPanel(this);
    PanelSumario->SetName(QStringLiteral("PanelSumario"));
    PanelSumario->setMinimumHeight(24);
    v->addWidget(PanelSumario);
}

void TFormDemContas::FormCreate(QObject *)
{
    // One callback serves both lookups; RetornaSQLLookup tells them apart by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditGrupo, {EditGrupoDes}, bbGrupo, sql);
    TCriadorLookup::Create(EditConta, {EditContaDes}, bbConta, sql);
}

void TFormDemContas::FormShow(QObject *)
{
    IniciaFormulario(this);
    // The server's day fills both ends of the period, so a first selection covers one day and does
    // not depend on the workstation clock.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormDemContas::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormDemContas::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsCxmv, key, 54, nullptr, this);
}

// The query is closed and the form reported as closed while it still exists. caFree then has the
// form destroyed, which leads to FormDestroy.
void TFormDemContas::FormClose(QObject *, TCloseAction &action)
{
    QueryCxmv->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormDemContas::FormDestroy(QObject *)
{
    // Compared first, so that destroying one instance does not clear a pointer that already refers
    // to another.
    if (FormDemContas == this)
        FormDemContas = nullptr;
}

void TFormDemContas::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Kind 1 fetches the description of the code in :0; any other kind lists the entries whose
// description is like :0. The edit and its button share a statement, and an unknown sender leaves
// sql unchanged.
void TFormDemContas::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditGrupo || sender == bbGrupo)
        sql = tipo == 1 ? QStringLiteral("select gc_descricao as descricao from grupo_conta "
                                         "where gc_id =:0 ")
                        : QStringLiteral("select gc_id as codigo, gc_descricao as descricao from "
                                         "grupo_conta where gc_descricao like :0 order by "
                                         "gc_descricao");
    else if (sender == EditConta || sender == bbConta)
        sql = tipo == 1 ? QStringLiteral("select conta_descricao as descricao from conta where "
                                         "conta_id =:0 ")
                        : QStringLiteral("select conta_id as codigo, conta_descricao as "
                                         "descricao from conta where conta_descricao like :0 "
                                         "order by conta_descricao");
}

// Runs the list and its total from the present filters. Changing a filter has no effect on the
// grid, the summary or the printout until this is called again.
void TFormDemContas::Seleciona()
{
    // The group and account narrow the join with the accounts; the period covers whole days;
    // every value reaches the server as a parameter.
    TFiltroSelecao filtro;
    filtro.Codigo(QStringLiteral("conta_gc_id"), EditGrupo->Text());
    filtro.Codigo(QStringLiteral("conta_id"), EditConta->Text());
    // The conditions are needed at two places in the statement but belong to one filter, which
    // also holds their parameters. This keeps the text built so far, the part for the group and
    // the account.
    const QString condicaoContas = filtro.SQL();
    if (!CheckQData->Checked())
        filtro.Periodo(QStringLiteral("cxmv_d_conc"), Dti->Date(), Dtf->Date());
    // Cuts off the part already taken, leaving just the period. If the account part is 40
    // characters long, the period starts at position 40; with "Qualquer Data" nothing follows and
    // the result is empty. This works only while the period is added after the other two.
    const QString condicaoPeriodo = filtro.SQL().mid(condicaoContas.size());
    static const char *const ordens[] = {"conta_gc_id", "conta_id", "parcod", "cxmvv",
                                         "cxmv_d_conc"};
    // With nothing chosen the index is -1 and becomes 0, the group. The upper bound 4 is the last
    // position in the list above.
    const int item = qBound(0, ComboBoxOrdenar->ItemIndex(), 4);
    // The direction applies to the chosen column only, and cxmvcod settles ties in ascending
    // order. Choosing "Valor" with "Crescente" unticked gives " order by cxmvv desc, cxmvcod".
    const QString ordem = QStringLiteral(" order by ") + QString::fromLatin1(ordens[item]) +
                          (CheckBox->Checked() ? QString() : QStringLiteral(" desc")) +
                          QStringLiteral(", cxmvcod");
    // Shared by the list and the sum, so the total always covers the same rows. The inner joins
    // leave out movements without an account or a group, while the left joins keep those without a
    // document or partner.
    const QString corpo =
        QStringLiteral("from cxmv join conta on cxmv_conta_id=conta_id") + condicaoContas +
        QStringLiteral(" join grupo_conta on gc_id = conta_gc_id left join doc on doccod = "
                       "cxmvdoccod left join par on parcod = docdevparcod where cxmvsta='B'") +
        condicaoPeriodo;

    QueryCxmv->Close();
    // The grid is detached while the rows are replaced. Each way out must enable it again, hence
    // the call in the handler as well as the one at the end.
    QueryCxmv->DisableControls();
    try {
        QueryCxmv->SQL().SetText(
            QStringLiteral("select cxmvcod,parcod,pardes,doc_notafiscal,cxmvv,conta_id,"
                           "conta_descricao,conta_gc_id,gc_descricao,docnum,cast(docobs as "
                           "varchar(254)) as docobs,cast(cxmvobs as varchar(254)) as cxmvobs ") +
            corpo + ordem);
        // The body holds the same conditions in both statements, so the same parameters are
        // applied to each query.
        filtro.AplicaParametros(*QueryCxmv);
        AbreTabela(*QueryCxmv);

        // The server adds up the values in a separate query, which leaves the grid's cursor alone.
        // Without any movement the sum would be null, and coalesce makes it 0.
        TQuery soma(&dbvux());
        soma.SQL().SetText(QStringLiteral("select coalesce(sum(cxmvv), 0) as total ") + corpo);
        filtro.AplicaParametros(soma);
        soma.Open();
        total_ = soma.FieldByName(QStringLiteral("total")).AsFloat();
    } catch (...) {
        QueryCxmv->EnableControls();
        throw;
    }
    // Shows the same count and total that the printout will carry.
    PanelSumario->SetCaption(QStringLiteral("Numero de Mov: ") +
                             QString::number(QueryCxmv->RecordCount()) +
                             QStringLiteral("          Valor Total: ") + FormataValor(total_));
    QueryCxmv->EnableControls();
}

void TFormDemContas::ToolButton3Click(QObject *)
{
    Seleciona();
}

// Searches by whichever column was clicked; the sort order of the list is not changed.
void TFormDemContas::DBGrid3TitleClick(TColumn *coluna)
{
    LocalizaPorColuna(coluna, QStringLiteral("Busca de NF"), QStringLiteral("Mov não encontrada."));
}

void TFormDemContas::tbImprimirClick(QObject *)
{
    // Covers both a screen where nothing has been selected yet and a selection that found no
    // movement.
    if (!QueryCxmv->Active() || QueryCxmv->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser Impresso!"), MENS_INFORMACAO);
        return;
    }
    const QString data = DataExtensoEmpresaRave();
    TDMImpressao impressao;
    // Names and values are paired by position: the date text, the total and the count. The layout
    // finds the rows under the name "RvQCxmv", so that name has to agree with the one used at
    // registration.
    impressao.ExecutarProjetoRave(
        ProjetoDemContas, {QStringLiteral("Data"), QStringLiteral("total"), QStringLiteral("Qtde")},
        {data, FormataValor(total_), QString::number(QueryCxmv->RecordCount())},
        {{QStringLiteral("RvQCxmv"), QueryCxmv}});
}

// Only stores the layout under its key; the function inside runs at each print. It captures
// nothing from the form and gets its rows and totals through the parameters.
void RegistrarProjetoDemContas()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoDemContas, [](TReportCanvas &canvas,
                                                            const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        // Each column has a title, a left position, a width and, where given, an alignment. The
        // last one starts at 17.6 and is 2.4 wide, so it ends at 20, where the summary line and
        // the page number end too.
        relatorio.Columns = {{QStringLiteral("Cód.Mov."), 1, 1.5, TTextAlign::Right},
                             {QStringLiteral("Parceiro"), 2.7, 5},
                             {QStringLiteral("Nota Fiscal"), 7.8, 1.8},
                             {QStringLiteral("Valor"), 9.6, 2.2, TTextAlign::Right},
                             {QStringLiteral("Doc/Cheque"), 12, 2},
                             {QStringLiteral("Conta"), 14.1, 3.4},
                             {QStringLiteral("Grupo"), 17.6, 2.4}};
        // The fields must stand in the same order as the columns above, since values are matched
        // to columns by position.
        relatorio.NextRow = LinhasDataSetRave(
            p.DataSet(QStringLiteral("RvQCxmv")),
            {QStringLiteral("cxmvcod"), QStringLiteral("pardes"), QStringLiteral("doc_notafiscal"),
             QStringLiteral("cxmvv"), QStringLiteral("docnum"), QStringLiteral("conta_descricao"),
             QStringLiteral("gc_descricao")});
        // Capturing p by reference is sound because Execute runs the bands before this function
        // returns.
        relatorio.PageHeader = [&p](TReportCanvas &c, double &y) {
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("DEMONSTRATIVO DE CONTAS"));
            y += 0.8;
        };
        // Reserves room for what the summary draws: it moves down by 0.2, 0.2 and 0.6, 1.0 in all,
        // which fits within 1.2.
        relatorio.SummaryHeight = 1.2;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            // The count and total arrive as finished text from the screen and are not added up
            // again from the printed rows.
            c.PrintLeft(1, y,
                        QStringLiteral("Quantidade de Movimentos: ") +
                            p.Parametro(QStringLiteral("Qtde")));
            // The total ends at 11.8, the right edge of the "Valor" column, which starts at 9.6
            // and is 2.2 wide. Moving that column means moving this position too.
            c.PrintRight(11.8, y, QStringLiteral("Total: ") + p.Parametro(QStringLiteral("total")));
            y += 0.6;
        };
        relatorio.FooterHeight = 0.6;
        // Unlike the header and the summary, the footer receives its position by value, so it
        // cannot move the print position.
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        // Comes last, because the columns, row source and bands must all be set before printing
        // starts.
        relatorio.Execute();
    });
}
