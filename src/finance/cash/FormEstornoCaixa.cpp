/*
 * Lists the posted movements of the current company for a period and, if given, one register, and
 * sends the ticked ones to TServicoEstornoCaixa for reversal. SelecionaMovimentos fills QueryCxmv
 * from the filters; the user then marks rows in its "check" column, which lives in the query's
 * cache and has no table column behind it. tbGravarClick gathers the codes of the rows marked "X".
 * AtualizaGrade ties the grid mode and the "&Gravar" button to the presence of rows, so it must
 * run after the list is opened.
 */
#include "finance/cash/FormEstornoCaixa.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "finance/cash/ServicoEstornoCaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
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

#include <tuple>

QPointer<TFormEstornoCaixa> FormEstornoCaixa;

// MontaTela comes before the event wiring, so the handlers find their widgets and the query in
// place. The window events are assigned by hand because the base is a plain TForm.
TFormEstornoCaixa::TFormEstornoCaixa(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormEstornoCaixa"));
    SetCaption(QStringLiteral("Estorno de Caixa"));
    SetKeyPreview(true);
    resize(900, 560);
    MontaTela();
    OnCreate = {this, &TFormEstornoCaixa::FormCreate};
    OnShow = {this, &TFormEstornoCaixa::FormShow};
    OnKeyPress = {this, &TFormEstornoCaixa::FormKeyPress};
    OnClose = {this, &TFormEstornoCaixa::FormClose};
    OnDestroy = {this, &TFormEstornoCaixa::FormDestroy};
    OnPaint = {this, &TFormEstornoCaixa::FormPaint};
}

TFormEstornoCaixa::~TFormEstornoCaixa() = default;

void TFormEstornoCaixa::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Baixa Parcelas Efetivadas"), 1);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ESTORNO CAIXA"));
    v->addWidget(PanelTitulo);
    tbGravar->OnClick = {this, &TFormEstornoCaixa::tbGravarClick};
    tbSelecionar->OnClick = {this, &TFormEstornoCaixa::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(0); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(filtros);
    TLayoutFiltros l(filtros, grade);
    DTPLanc1 = l.Data(0, 0, "DTPLanc1", "Dt.Lançamento");
    DTPLanc2 = l.Data(0, 2, "DTPLanc2", "a");
    l.Codigo(1, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    grade->setColumnStretch(6, 1);
    v->addWidget(filtros);

    QueryCxmv = new TQuery(&dbvux(), this);
    QueryCxmv->setObjectName(QStringLiteral("QueryCxmv"));
    // Marks are posted to the cache and stay there: the list is a join with a constant mark
    // column, so there is no stored row to update with them.
    QueryCxmv->SetCachedUpdates(true);
    // Names and types follow the columns of SQLMovimentos, and a change in one needs the same
    // change in the other. The titles become the grid captions below, so the fields must exist
    // before the columns.
    for (const auto &[campo, tipo, tamanho, titulo] :
         std::initializer_list<std::tuple<const char *, TFieldType, int, const char *>>{
             {"check", ftString, 1, " "},
             {"cxmvdlanc", ftDate, 0, "Dt.Emissão"},
             {"cxmvcod", ftInteger, 0, "Cód.Lanç"},
             {"historico", ftString, 60, "Histórico"},
             {"cxmvv", ftFloat, 0, "Valor"},
             {"tipo", ftString, 1, "Tipo"},
             {"cxcod", ftInteger, 0, "ID.Caixa"},
             {"cxdes", ftString, 40, "Caixa"}}) {
        TField &f = QueryCxmv->AddField(QString::fromLatin1(campo), tipo, tamanho);
        f.SetDisplayLabel(QString::fromUtf8(titulo));
        // Leaves "check" alone editable. "tipo" is a one-character string too, so the name test is
        // what keeps it read-only.
        f.SetReadOnly(tipo != ftString || tamanho != 1 || QLatin1String(campo) != "check");
        if (tipo == ftFloat)
            f.SetDisplayFormat(QStringLiteral("#,##0.00")).SetEditFormat(QStringLiteral("0.00"));
    }
    // Refuses inserts, so that moving past the last row of the grid cannot add an empty movement
    // to the list.
    QueryCxmv->BeforeInsert = [](TDataSet &) { Abort(); };
    DsCxmv = new TDataSource(this);
    DsCxmv->setObjectName(QStringLiteral("DsCxmv"));
    DsCxmv->SetDataSet(QueryCxmv);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Estornar"), this);
    GroupBoxDocumentos->setObjectName(QStringLiteral("GroupBoxDocumentos"));
    auto *d = new QVBoxLayout(GroupBoxDocumentos);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsCxmv);
    // "check" has to stay the first column: AtualizaGrade and DBGrid1TitleClick find it by
    // position, as Items(0).
    for (const auto &[campo, largura] :
         std::initializer_list<std::pair<const char *, int>>{{"check", 18},
                                                             {"cxmvdlanc", 80},
                                                             {"cxmvcod", 70},
                                                             {"historico", 260},
                                                             {"cxmvv", 90},
                                                             {"tipo", 35},
                                                             {"cxcod", 60},
                                                             {"cxdes", 160}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QueryCxmv->FieldByName(c->FieldName()).DisplayLabel());
        c->SetWidth(largura);
    }
    DBGrid1->OnDblClick = {this, &TFormEstornoCaixa::DBGrid1DblClick};
    DBGrid1->OnTitleClick = {this, &TFormEstornoCaixa::DBGrid1TitleClick};
    d->addWidget(DBGrid1);
    v->addWidget(GroupBoxDocumentos, 1);
    // The query is still closed at this point, so "&Gravar" starts disabled.
    AtualizaGrade();
}

void TFormEstornoCaixa::FormCreate(QObject *)
{
    TCriadorLookup::Create(
        EditCxCod, {EditCxDes}, bbCx,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
}

void TFormEstornoCaixa::FormShow(QObject *)
{
    // The list starts empty (closed) until "&Selecionar".
    IniciaFormulario(this);
    // Both ends of the period start as the server's date, so an unchanged filter selects today
    // alone.
    const QDate hoje = DataHoraServidor().date();
    DTPLanc1->SetDate(hoje);
    DTPLanc2->SetDate(hoje);
    AtualizaGrade();
}

void TFormEstornoCaixa::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormEstornoCaixa::FormClose(QObject *, TCloseAction &action)
{
    QueryCxmv->Close();
    RegistraFormFechado(ListaFormsAbertos, this);
    // Closing frees the window; FormDestroy then clears the global pointer.
    action = caFree;
}

void TFormEstornoCaixa::FormDestroy(QObject *)
{
    // Compared first, so that destroying one instance does not wipe a pointer that already refers
    // to another.
    if (FormEstornoCaixa == this)
        FormEstornoCaixa = nullptr;
}

void TFormEstornoCaixa::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Type 1 looks up one code and returns just the name, matching the single target edit given in
// FormCreate. Other types search by name and return code and name. Another sender leaves sql
// unchanged.
void TFormEstornoCaixa::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCxCod || sender == bbCx)
        sql = tipo == 1 ? QStringLiteral("select cxdes from cx where cxcod=:0")
                        : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by "
                                         "cxdes");
}

// Both ends of the period count: the launch time is cast to a date, so a movement at 23:59 on :dtf
// is listed. The inner joins leave out a movement without a matching type, account or register.
// The "tipo" shown comes from the account, not from the movement: account types R and E give C,
// anything else D. :caixa is in the text only with comCaixa, so the caller must bind it under the
// same condition.
QString TFormEstornoCaixa::SQLMovimentos(bool comCaixa)
{
    return QStringLiteral(
               "select cast('' as char(1)) as \"check\",cxmvcod,cast(cxmvdlanc as date) as "
               "cxmvdlanc,cast(tcxmvdes||' '||cxmvnumdoc as varchar(60)) as historico,cxmvv,"
               "case when conta_tipo in ('R','E') then cast('C' as char(1)) else cast('D' as "
               "char(1)) end as tipo,cxcod,cxdes from cxmv join tcxmv on tcxmvcod=cxmvtcxmvcod "
               "join conta on cxmv_conta_id=conta_id join cx on cxmvcxcod=cxcod where "
               "cxmvsta='B' and cxmvempparcod = :empresa and cast(cxmvdlanc as date) between :dti "
               "and :dtf") +
           (comCaixa ? QStringLiteral(" and cxmvcxcod = :caixa") : QString()) +
           QStringLiteral(" order by cast(cxmvdlanc as date), cxmvcod");
}

void TFormEstornoCaixa::SelecionaMovimentos()
{
    // A code of 0 or a text that is not a number lists every register.
    const int caixa = StrToIntDef(EditCxCod->Text().trimmed(), 0);
    // Closed before its statement changes; marks made in the previous list are dropped with it.
    QueryCxmv->Close();
    QueryCxmv->SQL().SetText(SQLMovimentos(caixa > 0));
    QueryCxmv->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    QueryCxmv->ParamByName(QStringLiteral("dti")).SetAsDate(DTPLanc1->Date());
    QueryCxmv->ParamByName(QStringLiteral("dtf")).SetAsDate(DTPLanc2->Date());
    if (caixa > 0)
        QueryCxmv->ParamByName(QStringLiteral("caixa")).SetAsInteger(caixa);
    AbreTabela(*QueryCxmv);
    QueryCxmv->First();
    // The new rows arrive unmarked, so the next click on the mark title has to mark, not unmark.
    todosMarcados_ = false;
    AtualizaGrade();
    DBGrid1->SetSelectedIndex(0);
}

// With rows the grid edits cell by cell and the mark column is white; without rows it is
// read-only with whole-row selection and the mark column in the info colour. "&Gravar" only
// while there are rows.
void TFormEstornoCaixa::AtualizaGrade()
{
    const bool comLinhas = QueryCxmv->Active() && !QueryCxmv->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->SetColor(comLinhas ? clWhite : clInfoBk);
    tbGravar->SetEnabled(comLinhas);
}

void TFormEstornoCaixa::tbSelecionarClick(QObject *)
{
    SelecionaMovimentos();
}

void TFormEstornoCaixa::DBGrid1DblClick(QObject *)
{
    if (!QueryCxmv->Active() || QueryCxmv->IsEmpty())
        return;
    TField &check = QueryCxmv->FieldByName(QStringLiteral("check"));
    const bool marcar = check.AsString() != QStringLiteral("X");
    QueryCxmv->Edit();
    check.SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    QueryCxmv->Post();
}

// The title of the mark column marks or unmarks the whole list; the title of another column starts
// a search in that column.
void TFormEstornoCaixa::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCxmv->Active() || QueryCxmv->IsEmpty())
        return;
    if (coluna != DBGrid1->Columns().Items(0)) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    todosMarcados_ = !todosMarcados_;
    MostraAguarde(2);
    // Keeps the grid from following the cursor through the loop; it is enabled again once the
    // cursor is back on the first row.
    QueryCxmv->DisableControls();
    try {
        for (QueryCxmv->First(); !QueryCxmv->Eof(); QueryCxmv->Next()) {
            QueryCxmv->Edit();
            QueryCxmv->FieldByName(QStringLiteral("check"))
                .SetAsString(todosMarcados_ ? QStringLiteral("X") : QStringLiteral(" "));
            QueryCxmv->Post();
        }
    } catch (...) {
        // On failure the grid and the waiting box are released as well, or the window would stay
        // frozen; the error then goes on to the caller.
        QueryCxmv->First();
        QueryCxmv->EnableControls();
        FechaAguarde();
        throw;
    }
    QueryCxmv->First();
    QueryCxmv->EnableControls();
    FechaAguarde();
}

void TFormEstornoCaixa::tbGravarClick(QObject *)
{
    if (!QueryCxmv->Active())
        return;
    // The codes are copied out of the grid before any question is asked, so the service works on a
    // fixed list and not on the cursor.
    QList<int> marcados;
    for (QueryCxmv->First(); !QueryCxmv->Eof(); QueryCxmv->Next())
        if (QueryCxmv->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
            marcados << QueryCxmv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    QueryCxmv->First();
    if (marcados.isEmpty()) {
        MostraMensagem(QStringLiteral("Nenhum título marcado para estornar."), MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja estornar?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    // All codes go in one call, and the number shown is the one the service returns, not the count
    // of marks.
    const int estornados = TServicoEstornoCaixa::Estornar(Sessao.CodigoEmpresa, marcados);
    MostraMensagem(QStringLiteral("Número de lançamentos estornados: ") +
                       QString::number(estornados),
                   MENS_INFORMACAO);
}
