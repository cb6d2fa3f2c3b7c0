/*
 * Lists a company's sales for a period and lets the user move a sale to another representative in
 * the grid. Filtro gathers the controls, tbSelecionarClick builds the statement from it and opens
 * QueryVendas, and each posted row goes through QueryVendasAfterPost to MoveVendaRCA. Edits are
 * held as cached updates: a posted row stays pending until it is applied and committed, and a
 * refused one returns to editing. The state of QueryVendas also decides what Esc does.
 */
#include "salesforce/FrmVendasRCA.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/system/Ajuda.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "salesforce/VendasRCA.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFrmVendasRCA> FrmVendasRCA;

namespace {

constexpr int AjudaVendasRCA = 38;
// The grid column of "RCA Venda", the only one the user types into.
constexpr int ColunaRCAVenda = 6;

} // namespace

TFrmVendasRCA::TFrmVendasRCA(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmVendasRCA"));
    SetCaption(Txt("Manutenção de Vendas por RCA"));
    SetKeyPreview(true);
    resize(1100, 600);
    // The data comes first because MontaTela binds the grid to DSvendas and the grid lookup to the
    // field "vendes", both created here.
    CriaDados();
    MontaTela();
}

TFrmVendasRCA::~TFrmVendasRCA() = default;

// Lookup of the filter. It does not test parsit, so the sales of a representative who is no longer
// active can still be selected; SQLBuscaGrade, used for the new representative, does test it.
// Kinds other than 1 get the listing.
QString TFrmVendasRCA::SQLBusca(int tipo)
{
    if (tipo == 1)
        return QStringLiteral("select pardes from rca join par on rcaparcod=:0 and "
                              "rcaparcod=parcod");
    return QStringLiteral("select rcaparcod as Codigo,pardes as RCA from rca join par on pardes "
                          "like :0 and rcaparcod=parcod order by pardes");
}

// Serves the editable grid column, where a sale is given its new representative: only those with
// parsit='A' are found by code or listed.
QString TFrmVendasRCA::SQLBuscaGrade(int tipo)
{
    if (tipo == 1)
        return QStringLiteral("select pardes from rca join par on rcaparcod=:0 and "
                              "rcaparcod=parcod and parsit='A'");
    return QStringLiteral("select rcaparcod as Codigo,pardes as RCA from rca join par on pardes "
                          "like :0 and rcaparcod=parcod and parsit='A' order by pardes");
}

void TFrmVendasRCA::CriaDados()
{
    // Created without a statement, which tbSelecionarClick supplies. The fields are declared here
    // so that the grid and the lookup can be bound before the first selection.
    QueryVendas = NovaQueryCadastro(this, QStringLiteral("QueryVendas"), QString());
    // The names must match the columns of the selection statement. The last four fields have no
    // grid column; of these, pvempparcod is part of the key of the update and nfcod identifies the
    // invoice when a row is posted.
    NovosCampos(QueryVendas, 0,
                {{"pvcod", ftInteger, 0, "Pedido"},
                 {"pvnumped", ftInteger, 0, "Num. Ped."},
                 {"pvcadhorario", ftDateTime, 0, "Dt. Ped."},
                 {"pvvltotal", ftFloat, 0, "Vl Ped."},
                 {"pvcliparcod", ftInteger, 0, "Cliente"},
                 {"cliente", ftString, 80, "."},
                 {"pvrcaparcod", ftInteger, 0, "RCA Venda"},
                 {"vendes", ftString, 80, "."},
                 {"nfnum", ftInteger, 0, "Nota"},
                 {"nfserie", ftString, 4, "Serie"},
                 {"nfcadhorario", ftDateTime, 0, "Dt. NF."},
                 {"nfvl", ftFloat, 0, "Vl. NF."},
                 {"rca_cod", ftInteger, 0, "RCA Cliente"},
                 {"rca_nome", ftString, 80, "."},
                 {"pvempparcod", ftInteger, 0, "Empresa"},
                 {"nfparcod", ftInteger, 0, "Parceiro NF"},
                 {"nfempparcod", ftInteger, 0, "Empresa NF"},
                 {"nfcod", ftInteger, 0, "NF"}});
    for (const char *campo : {"pvvltotal", "nfvl"})
        QueryVendas->FieldByName(QLatin1String(campo)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Besides the code, "vendes" stays writable because the grid lookup fills it with the name
    // found. The user still cannot type in it, since its grid column is read-only.
    for (int i = 0; i < QueryVendas->FieldCount(); ++i) {
        TField &f = QueryVendas->Fields(i);
        f.SetReadOnly(f.FieldName() != QLatin1String("pvrcaparcod") &&
                      f.FieldName() != QLatin1String("vendes"));
    }
    DSvendas = ConcluiQueryCadastro(this, QueryVendas, UsVendas, QStringLiteral("UsVendas"),
                                    QStringLiteral("DSvendas"));
    // Lets typing in the grid put the row into edit state without a separate command.
    DSvendas->SetAutoEdit(true);
    // Writes the representative and nothing else. The OLD_ parameters carry the key values as they
    // were read, so the update finds the row that was loaded.
    UsVendas->ModifySQL().SetText(QStringLiteral("update pv\nset\n  pvrcaparcod = :pvrcaparcod\n"
                                                 "where\n  pvcod = :OLD_pvcod and\n"
                                                 "  pvempparcod = :OLD_pvempparcod"));
    // Rows are neither added nor removed here.
    QueryVendas->BeforeInsert = {this, [](TDataSet &) { throw EAbort(); }};
    // EAbort is the silent exception of the VCL: the operation stops without an error message.
    QueryVendas->BeforeDelete = {this, [](TDataSet &) { throw EAbort(); }};
    QueryVendas->AfterPost = {this, [this](TDataSet &d) { QueryVendasAfterPost(d); }};
    QueryVendas->AfterCancel = {this, [](TDataSet &d) {
                                    // Only a row the database refused is still pending.
                                    if (d.UpdatesPending())
                                        d.CancelUpdates();
                                }};
}

void TFrmVendasRCA::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 4);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    tbAjuda->SetCaption(QStringLiteral("A&juda"));
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Txt("MANUTEÇÃO DE VENDAS POR RCA [v24.01.07.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbSelecionar->OnClick = {this, &TFrmVendasRCA::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaVendasRCA); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PanelFiltro = new TPanel(Cliente());
    PanelFiltro->SetName(QStringLiteral("PanelFiltro"));
    EditRcaCod = new TEdit(PanelFiltro);
    EditRcaCod->SetName(QStringLiteral("EditRcaCod"));
    EditRcaCod->setMaximumWidth(80);
    bbRca = NovoBotaoLista(PanelFiltro, "bbRca", QStringLiteral("Listagem de RCAs"));
    bbRca->SetEnabled(true);
    EditRcaDes = NovaDescricao(PanelFiltro, "EditRcaDes");
    DtInicio = new TDateTimePicker(PanelFiltro);
    DtInicio->setObjectName(QStringLiteral("DtInicio"));
    DtFim = new TDateTimePicker(PanelFiltro);
    DtFim->setObjectName(QStringLiteral("DtFim"));
    PanelFiltro->setLayout(
        LinhaControles({new TLabel(QStringLiteral("RCA"), PanelFiltro), EditRcaCod, bbRca,
                        EditRcaDes, new TLabel(Txt("Início"), PanelFiltro), DtInicio,
                        new TLabel(QStringLiteral("Fim"), PanelFiltro), DtFim}));
    v->addWidget(PanelFiltro);

    // ColunaRCAVenda is a position in this list counted from zero, and "pvrcaparcod" is number 6.
    // Adding, removing or moving a column before it means changing the constant too, or another
    // column becomes the editable one and receives the lookup.
    DBGrid1 = GradeColunas(Cliente(), "DBGrid1", DSvendas,
                           {{"pvcod", "Pedido", 70},
                            {"pvnumped", "Num. Ped.", 70},
                            {"pvcadhorario", "Dt. Ped.", 120},
                            {"pvvltotal", "Vl Ped.", 80},
                            {"pvcliparcod", "Cliente", 60},
                            {"cliente", ".", 160},
                            {"pvrcaparcod", "RCA Venda", 70},
                            {"vendes", ".", 160},
                            {"nfnum", "Nota", 60},
                            {"nfserie", "Serie", 40},
                            {"nfcadhorario", "Dt. NF.", 120},
                            {"nfvl", "Vl. NF.", 80},
                            {"rca_cod", "RCA Cliente", 70},
                            {"rca_nome", ".", 160}});
    DBGrid1->SetReadOnly(false);
    // Colours tell the user where typing works: the editable column gets the window colour, the
    // others the button face.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        const bool editavel = i == ColunaRCAVenda;
        DBGrid1->Columns()[i]->SetReadOnly(!editavel);
        DBGrid1->Columns()[i]->SetColor(editavel ? clWindow : clBtnFace);
    }
    v->addWidget(DBGrid1, 1);

    lookupRca_ = TCriadorLookup::Create(EditRcaCod, {EditRcaDes}, bbRca,
                                        [](QObject *, int tipo, QString &sql) {
                                            // For other kinds the text is left as it came, since
                                            // SQLBusca would answer them with the listing.
                                            if (tipo == 1 || tipo == 2)
                                                sql = SQLBusca(tipo);
                                        });
    // A new code (or none) closes the grid: its rows belong to the filter that made them.
    EditRcaCod->OnChange = {this, [this](QObject *s) {
                                // The edit has a single OnChange, so the lookup's own handler is
                                // called from here; without it the lookup would miss the change.
                                // lookupRca_ must already be created when this runs.
                                lookupRca_->EditChange(s);
                                QueryVendas->Close();
                            }};
    lookupGrade_ = TCriadorLookupGrid::Create(DBGrid1);
    // Ties the code typed in the column to the field that shows the name, so both change together
    // on the row being edited.
    lookupGrade_->AdicionarColuna(
        DBGrid1->Columns()[ColunaRCAVenda], {&QueryVendas->FieldByName(QStringLiteral("vendes"))},
        [](QObject *, int, int tipo, QString &sql) { sql = SQLBuscaGrade(tipo); });
    DBGrid1->OnTitleClick = {this, [](TColumn *coluna) {
                                 LocalizaPorColuna(coluna, QStringLiteral("Buscar venda"),
                                                   Txt("Venda não encontrada."));
                             }};
}

TFiltroVendasRCA TFrmVendasRCA::Filtro() const
{
    TFiltroVendasRCA f;
    f.Empresa = Sessao.CodigoEmpresa;
    const QString codigo = EditRcaCod->Text().trimmed();
    // 0 stands for no representative chosen; a filled edit is converted by CodigoFiltroConsulta.
    f.RCA = codigo.isEmpty() ? 0 : CodigoFiltroConsulta(codigo);
    f.Inicio = DtInicio->Date();
    f.Fim = DtFim->Date();
    return f;
}

void TFrmVendasRCA::tbSelecionarClick(QObject *)
{
    TSQLParametrizado sql;
    MontaSQLSelecaoVendasRCA(Filtro(), sql);
    // The query is closed before its text is replaced, and the values are assigned once the text
    // with their parameters is in place.
    QueryVendas->Close();
    QueryVendas->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QueryVendas);
    AbreTabela(*QueryVendas);
}

// Runs after each post. It gathers the move from the row, has it written and then settles the
// cached update; on failure the row remains pending and open for correction.
void TFrmVendasRCA::QueryVendasAfterPost(TDataSet &dataSet)
{
    // A post that left nothing pending has nothing to write.
    if (!dataSet.UpdatesPending())
        return;
    TVendaRCA venda;
    venda.Empresa = Sessao.CodigoEmpresa;
    venda.Pedido = dataSet.FieldByName(QStringLiteral("pvcod")).AsInteger();
    venda.Nota = dataSet.FieldByName(QStringLiteral("nfcod")).AsInteger();
    // OldValue still holds the representative as loaded, because the update is not yet committed.
    // Changing 12 to 15 gives RCAAnterior 12 and RCANovo 15.
    venda.RCAAnterior = dataSet.FieldByName(QStringLiteral("pvrcaparcod")).OldValue().AsInteger();
    venda.RCANovo = dataSet.FieldByName(QStringLiteral("pvrcaparcod")).AsInteger();
    try {
        // ApplyUpdates is handed over as a callback, so the update of the order runs at the point
        // MoveVendaRCA chooses, as part of the move, and not before it.
        MoveVendaRCA(
            venda, Sessao.CodigoUsuario, [this] { QueryVendas->ApplyUpdates(); }, this);
    } catch (...) {
        // Refused: the row goes back to editing with what was typed.
        VoltaEdicaoAposFalha(&dataSet);
        // Throwing again lets the error reach the user and skips CommitUpdates. The row stays
        // pending, and if the user then cancels, AfterCancel discards it.
        throw;
    }
    // Reached only after a successful move. It clears the pending state and makes the new code the
    // old value, so a later change from 15 to 20 reports 15 as the previous representative.
    dataSet.CommitUpdates();
}

void TFrmVendasRCA::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // One reading serves both dates, so the period starts as a single day. This happens at each
    // show, replacing dates chosen earlier.
    const QDateTime agora = DataHoraServidor();
    DtInicio->SetDateTime(agora);
    DtFim->SetDateTime(agora);
    IniciaFormulario(this);
}

void TFrmVendasRCA::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // Esc with the grid open asks before closing the grid; with it closed, closes the screen.
    if (key == VK_ESCAPE && QueryVendas->Active()) {
        // Cleared before the question so that the key is not handled again further on, whatever
        // the answer.
        key = 0;
        if (MostraMensagem(Txt("Deseja realmente desistir da operação?"), MENS_CONFIRMACAO) ==
            mrYes) {
            // An edit in progress is cancelled before the close; Cancel also fires AfterCancel,
            // which drops a row the database refused.
            if (QueryVendas->EmEdicao())
                QueryVendas->Cancel();
            QueryVendas->Close();
        }
        // Returns on both answers: "no" keeps the grid as it is, and "yes" closes only the grid,
        // so leaving the screen takes a second Esc.
        return;
    }
    // Gets the other keys, and Esc when the grid is closed. The base class handler is passed along
    // as a callback, not called directly.
    TrataTeclasCadastro(nullptr, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

void TFrmVendasRCA::FormClose(QObject *sender, TCloseAction &action)
{
    // Comes before the base class handling, while QueryVendas may still be open or in the middle
    // of an edit.
    FechaFormularioDataSet(this, QueryVendas);
    TFormBase::FormClose(sender, action);
}
