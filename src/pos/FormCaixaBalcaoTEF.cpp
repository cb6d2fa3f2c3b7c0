/*
 * Shows a company's counter orders awaiting payment and opens the receipt for the one
 * double-clicked. The constructor creates the dataset and then the screen bound to it, and
 * FormShow runs the first selection through SelecionarPedidos, which the button and the receipt's
 * callback use too. Only the operation column is opened for typing: its code is remembered on
 * entry and looked up on leaving if it changed, or picked from a listing with the space bar. Both
 * ways end in AtualizarDadosOperacao, and the resulting opnfesp gives the row its colour.
 */
#include "pos/FormCaixaBalcaoTEF.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "pos/CamposCaixaBalcao.h"
#include "pos/FormCaixaBalcaoRecebTEF.h"
#include "pos/ListaPedidosBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "pos/SQLRecebimentoBalcao.h"

#include <QVBoxLayout>

#include <memory>

// The list form currently alive, or null. FormDestroy clears it, and a QPointer also becomes null
// by itself once its object is deleted.
QPointer<TFormCaixaBalcaoTEF> FormCaixaBalcaoTEF;

namespace {

// The list, in the order of its statement.
const TCampoListaBalcao CamposPedidoTEF[] = {
    {"pvcod", ftInteger, 0, false},
    {"pvempparcod", ftInteger, 0, false},
    {"pvcliparcod", ftInteger, 0, false},
    {"cliente", ftString, 120, false},
    {"fantasia", ftString, 120, false},
    {"rca", ftString, 120, false},
    {"pvvltotal", ftFloat, 0, true},
    {"pvvltotalate", ftFloat, 0, true},
    {"pvvltotalatecar", ftFloat, 0, true},
    {"pvsta", ftString, 2, false},
    {"pvcadhorario", ftDateTime, 0, false},
    {"localidade", ftString, 60, false},
    {"cidade", ftString, 60, false},
    {"uf", ftString, 2, false},
    {"cob", ftString, 4, false},
    {"plpg", ftString, 254, false},
    {"pvcarcod", ftInteger, 0, false},
    {"opnfcod", ftInteger, 0, false},
    {"opnfdes", ftString, 40, false},
    {"opnfesp", ftString, 4, false},
    {"opnfsta", ftString, 2, false},
    {"pvcanal", ftString, 2, false},
    {"parcnpjcpf", ftString, 18, false},
};

// The order here fixes the column positions: counting from zero, opnfcod is the tenth entry and so
// has index 9, the value of ColunaOperacao. A column inserted before it requires changing that
// constant, or the lookup would act on the wrong cell.
const TColunaListaBalcao ColunasPedidoTEF[] = {
    {"cliente", "Cliente", 180},
    {"pvcadhorario", "Dt.Lan", 110},
    {"pvcod", "Pedido", 60},
    {"pvvltotal", "Total", 75},
    {"pvvltotalate", "Vl.Atendido", 75},
    {"cob", "Cob", 35},
    {"plpg", "Pl.Pg", 100},
    {"pvcarcod", "Carreg", 50},
    {"pvsta", "Sta", 30},
    {"opnfcod", "Cód.Op", 55},
    {"opnfdes", "Operação", 120},
    {"fantasia", "Fantasia", 120},
    {"rca", "Vendedor", 120},
    {"localidade", "Localidade", 100},
    {"cidade", "Cidade", 100},
    {"uf", "UF", 30},
};

// The operation typed in the list, and what its lookup writes beside it.
bool EscritoNaLista(const char *nome)
{
    // Handed to DeclaraCamposBalcao to tell these four fields from the rest. qstrcmp compares the
    // characters; comparing the pointers would not reliably match equal names.
    for (const char *campo : {"opnfcod", "opnfdes", "opnfesp", "opnfsta"})
        if (qstrcmp(campo, nome) == 0)
            return true;
    return false;
}

} // namespace

TFormCaixaBalcaoTEF::TFormCaixaBalcaoTEF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCaixaBalcaoTEF"));
    SetCaption(QStringLiteral("Caixa Balcão"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetWindowState(wsMaximized);
    resize(1200, 680);
    // The data comes first, because MontaTela hands DsPV to the grid.
    CriaDados();
    MontaTela();
}

TFormCaixaBalcaoTEF::~TFormCaixaBalcaoTEF() = default;

// Declares the fields before the query is ever opened, so the grid's columns and the date format
// can be set up without data. The rows arrive with FormShow.
void TFormCaixaBalcaoTEF::CriaDados()
{
    QueryPV = ListaBalcao(this, QStringLiteral("QueryPV"));
    DeclaraCamposBalcao(*QueryPV, CamposPedidoTEF, EscritoNaLista);
    // In this format nn stands for the minutes, since mm is already the month.
    QueryPV->FieldByName(QStringLiteral("pvcadhorario"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    DsPV = new TDataSource(this);
    DsPV->setObjectName(QStringLiteral("DsPV"));
    DsPV->SetDataSet(QueryPV);
}

void TFormCaixaBalcaoTEF::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbSair = AdicionaBotao(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"),
                           QStringLiteral("Retorna"), 9);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("CAIXA BALCÃO TEF [V13.10.19.1]"));
    AdicionaBarraTopo(PanelTitulo);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *s) { tbSairClick(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupPedidos = new TGroupBox(QStringLiteral("Acerto pendente"), Cliente());
    GroupPedidos->setObjectName(QStringLiteral("GroupPedidos"));
    auto *vp = new QVBoxLayout(GroupPedidos);
    DBGridB = GradeBalcao(GroupPedidos, QStringLiteral("DBGridB"), DsPV, ColunasPedidoTEF);
    DBGridB->SetColor(clInfoBk);
    // Typing has to be allowed in the grid as a whole for the one column to accept it. That column
    // is painted white against the clInfoBk background, to show where the user may type.
    DBGridB->SetReadOnly(false);
    TColumn *operacao = DBGridB->Columns().Items(ColunaOperacao);
    operacao->SetReadOnly(false);
    operacao->SetColor(clWhite);
    DBGridB->OnDrawColumnCell = {
        this, [this](QObject *s, const QRect &r, int c, TColumn *col, TGridDrawState e) {
            DBGridBDrawColumnCell(s, r, c, col, e);
        }};
    DBGridB->OnDblClick = {this, [this](QObject *s) { DBGridBDblClick(s); }};
    DBGridB->OnColEnter = {this, [this](QObject *s) { DBGridBColEnter(s); }};
    DBGridB->OnColExit = {this, [this](QObject *s) { DBGridBColExit(s); }};
    DBGridB->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBGridBKeyPress(s, k); }};
    vp->addWidget(DBGridB, 1);
    v->addWidget(GroupPedidos, 1);
}

// The selection runs at each showing, after the base form's own handling and the form's
// initialisation, so the list does not reopen with old rows.
void TFormCaixaBalcaoTEF::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    SelecionarPedidos();
}

void TFormCaixaBalcaoTEF::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    FormCaixaBalcaoTEF = nullptr;
}

void TFormCaixaBalcaoTEF::tbSelecionarClick(QObject *)
{
    SelecionarPedidos();
}

void TFormCaixaBalcaoTEF::tbSairClick(QObject *)
{
    Close();
}

// Closes the query, sets statement and company, and opens it again. Rows are replaced entirely, so
// an operation chosen in the grid does not survive this call.
void TFormCaixaBalcaoTEF::SelecionarPedidos()
{
    QueryPV->Close();
    QueryPV->SQL().SetText(SQLPedidosRecebimentoBalcao());
    QueryPV->Params().SetValues(Variant(Sessao.CodigoEmpresa));
    AbreTabela(*QueryPV);
    // This also runs as the receipt's callback, when the grid may be unable to take the focus,
    // hence the question first.
    if (DBGridB->CanFocus())
        DBGridB->SetFocus();
}

// Reads the record QueryPV stands on, so the colour is right when called while the grid is drawing
// that record.
TColor TFormCaixaBalcaoTEF::CorPedido() const
{
    return CorEspecieOperacao(QueryPV->FieldByName(QStringLiteral("opnfesp")).AsString());
}

void TFormCaixaBalcaoTEF::DBGridBDrawColumnCell(QObject *, const QRect &rect, int, TColumn *column,
                                                TGridDrawState state)
{
    DesenhaCelulaGrid(DBGridB, CorPedido(), rect, this, state, column);
}

void TFormCaixaBalcaoTEF::DBGridBDblClick(QObject *)
{
    // An empty list has no positive order number, so a double click on it does nothing.
    if (!QueryPV->Active() || QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() <= 0)
        return;
    // Finishes an edit still open in the operation column before the keys are read and the modal
    // form takes over.
    QueryPV->CheckBrowseMode();
    TPedidoRecebimentoBalcao pedido;
    pedido.Pedido = QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger();
    pedido.Empresa = QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    // The callback holds a guarded pointer instead of this: if the list has been destroyed by the
    // time it is called, it does nothing.
    const QPointer<TFormCaixaBalcaoTEF> lista(this);
    pedido.AtualizarLista = [lista] {
        if (lista)
            lista->SelecionarPedidos();
    };
    // Owns the receipt, so it is released on a normal end as well as when creating or showing it
    // raises.
    std::unique_ptr<TFormCaixaBalcaoRecebTEF> recebimento;
    try {
        recebimento.reset(CreateForm<TFormCaixaBalcaoRecebTEF>(pedido));
        FormCaixaBalcaoRecebTEF = recebimento.get();
        recebimento->ShowModal();
    } catch (...) {
        // Cleared before the exception leaves and recebimento destroys the form, so the global
        // does not go on naming a dead object. The normal path clears it in the same order.
        FormCaixaBalcaoRecebTEF = nullptr;
        throw;
    }
    FormCaixaBalcaoRecebTEF = nullptr;
}

// ---- The operation column ----

QString TFormCaixaBalcaoTEF::RetornaSQLGrade(int tipo) const
{
    // The statement depends on the row's opnfsta and parcnpjcpf, so it is built again at each use
    // and must not be kept from one order to the next.
    return SQLOperacaoCaixaBalcao(tipo, QueryPV->FieldByName(QStringLiteral("opnfsta")).AsString(),
                                  QueryPV->FieldByName(QStringLiteral("parcnpjcpf")).AsString());
}

void TFormCaixaBalcaoTEF::DBGridBColEnter(QObject *)
{
    // DBGridBColExit compares the cell with the code registered here, so a column left unchanged
    // costs no query.
    if (DBGridB->SelectedIndex() == ColunaOperacao)
        RegistraCodigoCampo(DBGridB->SelectedField());
}

void TFormCaixaBalcaoTEF::DBGridBColExit(QObject *)
{
    TField *campo = DBGridB->SelectedField();
    // Entered with 12 and left with 12, the cell needs no lookup and is reported as concluded;
    // left with 15, the code is searched for the order's company. The first two tests keep other
    // columns, and a grid without a selected field, out of the comparison.
    if (DBGridB->SelectedIndex() != ColunaOperacao || !campo ||
        campo->Text() == CodigoLookupAtual) {
        LookupConcluido = true;
        return;
    }
    // A successful search fills opnfdes, and only then are the operation's other data brought up
    // to date.
    if (BuscaCodigoGrid(DBGridB, {&QueryPV->FieldByName(QStringLiteral("opnfdes"))}, true,
                        RetornaSQLGrade(2), RetornaSQLGrade(1),
                        {QueryPV->FieldByName(QStringLiteral("pvempparcod")).Value()}))
        AtualizarDadosOperacao();
}

void TFormCaixaBalcaoTEF::DBGridBKeyPress(QObject *, QChar &key)
{
    if (key == QLatin1Char('\r')) {
        key = QChar();
        // The predicate accepts a single column, so Enter heads for the operation and skips the
        // read-only ones.
        AvancaColunaEditavelBalcao(*DBGridB, [](int coluna) { return coluna == ColunaOperacao; });
        return;
    }
    if (key != QLatin1Char(' ') || DBGridB->SelectedIndex() != ColunaOperacao)
        return;
    // Blanked before the listing opens, so the space is not typed into the code.
    key = QChar();
    if (MostraListagemGrid(DBGridB, {&QueryPV->FieldByName(QStringLiteral("opnfdes"))}, true, false,
                           RetornaSQLGrade(2),
                           {QueryPV->FieldByName(QStringLiteral("pvempparcod")).Value()})) {
        // The chosen code is the column's now: leaving it looks nothing up again.
        CodigoLookupAtual = DBGridB->SelectedField()->Text();
        AtualizarDadosOperacao();
    }
}

// Both ways of choosing an operation, by code and from the listing, come here, so the row's data
// end up the same.
void TFormCaixaBalcaoTEF::AtualizarDadosOperacao()
{
    AtualizaDadosOperacao(*QueryPV);
}
