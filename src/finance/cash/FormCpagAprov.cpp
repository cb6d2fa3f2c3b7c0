/*
 * Lists the pending instalments of the current company, lets the user mark some and change their
 * due date and account, and approves the marked ones one by one. Selecionar joins SQLSelecao with
 * the filter's conditions, opens QueryCPRPG and has PreparaCampos set up its fields and columns
 * again. Marking changes the totals kept by GradeCPRPG, which both the status bar and
 * tbGravarClick read. Approving narrows the same query to its marked rows, passes each to
 * AprovaParcela and, if no row failed, selects again. Edits and marks live in the query's memory,
 * so reopening it drops them.
 */
#include "finance/cash/FormCpagAprov.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "core/validation/Excecoes.h"
#include "finance/cash/TituloPagar.h"
#include "finance/receivables/FiltroSelecao.h"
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
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QVBoxLayout>

// As a QPointer it turns null by itself when the form is destroyed, so it can be tested before
// use.
QPointer<TFormCpagAprov> FormCpagAprov;

namespace {

// The list's columns with their captions; the user changes the mark (by double click), the due
// date and the account.
const QList<TColunaGradeBaixa> &ColunasAprovacao()
{
    // Built once and read by position: the grid's columns, their captions and the read-only flags
    // all follow this order. The third value says whether the user may type in the column. The
    // mark has false because it changes by double click, not by typing.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"cprpg_d_competencia", "D.Compet", false},
        {"cprdocnum", "N.Fiscal", false},
        {"cprdocserie", "Serie", false},
        {"parfan", "Parceiro", false},
        {"cprpgdvenc", "D.Venc", true},
        {"cprpgv", "Valor", false},
        {"cprpgparc", "Parc.", false},
        {"tcdes", "Cobrança", false},
        {"cpr_conta_id", "Cód", true},
        {"conta_descricao", "Conta", false},
    };
    return colunas;
}

// Zero-based position of "cpr_conta_id" in ColunasAprovacao: "check" is 0, "cprpgdvenc" is 5 and
// the account code is 9. Inserting a column before it means changing this number too, or the
// lookup lands on another column.
constexpr int ColunaConta = 9;

// The closing text of the instalments skipped because they were no longer pending.
QString TextoPuladas(const QStringList &puladas)
{
    // With nothing skipped the result is empty, so callers add the blank line before it only after
    // checking the list themselves.
    if (puladas.isEmpty())
        return QString();
    return QStringLiteral("As parcelas abaixo não estão mais pendentes e não foram "
                          "aprovadas:\r\n") +
           puladas.join(QStringLiteral("\r\n"));
}

} // namespace

// The whole screen is built here, so FormCreate and FormShow can count on the widgets, the query
// and the grid helpers existing.
TFormCpagAprov::TFormCpagAprov(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCpagAprov"));
    SetCaption(QStringLiteral("Aprovação de Contas a Pagar"));
    resize(1000, 640);
    SetKeyPreview(true);
    MontaTela();
}

TFormCpagAprov::~TFormCpagAprov() = default;

// Order matters here: the query precedes its data source, the data source precedes the grid, and
// the columns must be in the grid before the mark column is taken from position 0.
void TFormCpagAprov::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Aprovar"),
                             QStringLiteral("Aprovar as parcelas marcadas"), 1);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo =
        CriaPainelTitulo(this, QStringLiteral("APROVAÇÃO DE CONTAS A PAGAR [v26.08.28.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) {}};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    tbGravar->setEnabled(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    MontaFiltroDocumentos(Cliente(), [this](TLayoutFiltros &l, int linha) {
        if (linha == 3)
            l.Codigo(3, 0, "Usuário de lançamento", "EditUsu", EditUsu, "EditUsuDes", EditUsuDes,
                     "bbUsu", bbUsu);
    });
    v->addWidget(gbFiltro);

    QueryCPRPG = new TQuery(&dbvux(), this);
    QueryCPRPG->setObjectName(QStringLiteral("QueryCPRPG"));
    // What the user changes stays in memory: only the approval's documents are written.
    QueryCPRPG->SetCachedUpdates(true);
    // Abort stops the insert without an error message, so the grid cannot add a blank row below
    // the last one.
    QueryCPRPG->BeforeInsert = [](TDataSet &) { Abort(); };
    // The false condition returns no rows but still describes every column, which gives the grid
    // its fields before the first selection.
    QueryCPRPG->SQL().SetText(SQLSelecao() + QStringLiteral(" and 1 = 0"));
    // Runs on each move of the cursor, so the approve button follows whether the list has a row,
    // not whether a row is marked; tbGravarClick checks the marks.
    QueryCPRPG->AfterScroll = [this](TDataSet &d) {
        tbGravar->setEnabled(d.Active() && !d.IsEmpty());
    };
    DsCPRPG = new TDataSource(this);
    DsCPRPG->setObjectName(QStringLiteral("DsCPRPG"));
    DsCPRPG->SetDataSet(QueryCPRPG);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Renegociar"), Cliente());
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *d = new QVBoxLayout(GroupBoxDocumentos);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsCPRPG);
    AdicionaColunasBaixa(DBGrid1, ColunasAprovacao());
    // The mark by double click on its own column only, the title clicks here; the key press
    // goes to the account's lookup (Enter, Space's listing).
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    LookupConta = TCriadorLookupGrid::Create(DBGrid1);
    GradeCPRPG = TGridCustomizado::Create(DBGrid1);
    GradeCPRPG->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    // The helper announces changed totals, and the status bar is then rewritten from them; no
    // counter is kept in the form.
    GradeCPRPG->OnTotaisAlterados = [this](const TCatalogoCampo &) { StatusSelectAtualiza(); };
    d->addWidget(DBGrid1, 1);
    StatusSelect = new TStatusBar(GroupBoxDocumentos);
    StatusSelect->SetName(QStringLiteral("StatusSelect"));
    for (const QString &texto :
         {QStringLiteral("Qt Doc. selecionados"), QStringLiteral("00"),
          QStringLiteral("Valor Tot. Doc selecionados:"), QStringLiteral("00,00")}) {
        TStatusPanel &p = StatusSelect->Panels().Add();
        p.SetText(texto);
        // Labels get the wide panel and numbers the narrow one by text length: "00,00" has 5
        // characters and gets 110, "Qt Doc. selecionados" has 20 and gets 180. Panels 1 and 3 are
        // the ones rewritten later.
        p.SetWidth(texto.size() > 5 ? 180 : 110);
    }
    d->addWidget(StatusSelect);
    v->addWidget(GroupBoxDocumentos, 1);
}

// The text ends inside its where clause, so callers append conditions starting with " and ". Both
// the document and the instalment must have status 'P'. The left joins keep an instalment whose
// partner, "tc" row or account is absent. "check" is a constant of the select, quoted because it
// is a reserved word, and stores nothing in the database.
QString TFormCpagAprov::SQLSelecao()
{
    return QStringLiteral(
        "select cast('' as varchar(1)) as \"check\", p.cprpgcprempparcod, p.cprpgfunparcod, "
        "p.cprpg_d_lanc, p.cprpg_d_competencia, c.cprcod, p.cprpgcprcod, p.cprpgcod, "
        "c.cprdocnum, c.cprdocserie, c.cprdevparcod, par.pardes, par.parfan, p.cprpgdvenc, "
        "p.cprpgv, p.cprpgtccod, tc.tcdes, p.cprpgobs, p.cprpg_arq_remessa, p.cprpgparc, "
        "p.cprpg_email_enviado, c.cprtipo, p.cprpgdescv, p.cprpgmoradiav, c.cprobs, "
        "c.cpr_cart_codigo, c.cpr_conta_id, c.cprdemi, c.cpr_cc_id, c.cprrcaparcod, c.cprdlan, "
        "c.cprempparcod, c.cprparcod, p.cprpgdvenco, conta.conta_descricao from cprpg p join cpr "
        "c on c.cprcod = p.cprpgcprcod and c.cprempparcod = p.cprpgcprempparcod left join par on "
        "par.parcod = c.cprdevparcod left join tc on tc.tccod = p.cprpgtccod left join conta on "
        "conta.conta_id = c.cpr_conta_id where c.cprsta = 'P' and p.cprpgsta = 'P' and c.cprtipo "
        "in ('CPO','CPF') and c.cprempparcod = :empresa");
}

void TFormCpagAprov::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    PreparaFiltroDocumentos();
    // The launching user: an employee.
    TCriadorLookup::Create(EditUsu, {EditUsuDes}, bbUsu, [](QObject *, int tipo, QString &sql) {
        // With tipo 1 the code is matched exactly to fetch one description; any other tipo lists
        // by name. The join with fun keeps partners that are not employees out of both.
        sql = tipo == 1 ? QStringLiteral("select pardes as Descrição from par join fun on "
                                         "funparcod = parcod where parcod=:0")
                        : QStringLiteral("select parcod as Código,pardes as Descrição,parfan as "
                                         "Fantasia from par join fun on funparcod = parcod where "
                                         "pardes like :0 order by Descrição;");
    });
    // The workstation's week up to today.
    const QDate hoje = QDate::currentDate();
    // On 15 March the two dates are 8 and 15 March.
    DTPVenc1->SetDate(hoje.addDays(-7));
    DTPVenc2->SetDate(hoje);
}

// The list must be open before the lookup is registered and before PreparaCampos, since both need
// its fields. Showing the form again discards an earlier selection.
void TFormCpagAprov::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The list starts empty.
    QueryCPRPG->Close();
    QueryCPRPG->SQL().SetText(SQLSelecao() + QStringLiteral(" and 1 = 0"));
    IniciaFormulario(this, DsCPRPG);
    // The account's lookup names its description field, which exists once the list is open.
    if (LookupConta->Quantidade() == 0)
        LookupConta->AdicionarColuna(
            DBGrid1->Columns()[ColunaConta],
            {&QueryCPRPG->FieldByName(QStringLiteral("conta_descricao"))},
            [](QObject *, int, int tipo, QString &sql) {
                // With tipo 1 the typed code is turned into its description; otherwise accounts
                // are listed by description. The Quantidade test above keeps a second showing of
                // the form from registering the column again.
                sql = tipo == 1 ? QStringLiteral("select conta_descricao from conta where "
                                                 "conta_id = :0")
                                : QStringLiteral("select conta_id as Codigo, conta_descricao as "
                                                 "Descricao from conta where conta_descricao "
                                                 "like :0 order by conta_descricao");
            });
    PreparaCampos();
    GradeCPRPG->ZerarTotais();
    tbGravar->setEnabled(false);
}

// Called after each opening of the query, because captions, formats, read-only flags and colours
// depend on the current fields and on whether there are rows. A closed query has nothing to
// prepare.
void TFormCpagAprov::PreparaCampos()
{
    if (!QueryCPRPG->Active())
        return;
    RotulaCamposBaixa(*QueryCPRPG, ColunasAprovacao());
    for (int i = 0; i < QueryCPRPG->FieldCount(); ++i) {
        TField &f = QueryCPRPG->Fields(i);
        // Four fields stay writable although only two columns accept typing: the mark is set by
        // double click and the description is filled by the lookup, so both must accept a value
        // from code.
        const QString nome = f.FieldName();
        // The description follows the account's lookup.
        f.SetReadOnly(nome != QStringLiteral("check") && nome != QStringLiteral("cprpgdvenc") &&
                      nome != QStringLiteral("cpr_conta_id") &&
                      nome != QStringLiteral("conta_descricao"));
    }
    QueryCPRPG->FieldByName(QStringLiteral("cprpgv"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("0.00"));
    QueryCPRPG->FieldByName(QStringLiteral("cprpgdvenc"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    QueryCPRPG->FieldByName(QStringLiteral("cprpg_d_competencia"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // QuantidadeMarcados and ValorMarcados ask for these totals by field name, so the names here
    // and there must agree.
    GradeCPRPG->AdicionarTotal(QueryCPRPG->FieldByName(QStringLiteral("check")), 1);
    GradeCPRPG->AdicionarTotal(QueryCPRPG->FieldByName(QStringLiteral("cprpgv")), 0);
    const bool comLinhas = !QueryCPRPG->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    const auto &colunas = ColunasAprovacao();
    // Grid columns and ColunasAprovacao are paired by index; the double limit avoids reading past
    // the shorter one.
    for (int i = 0; i < DBGrid1->Columns().Count() && i < colunas.size(); ++i) {
        TColumn *coluna = DBGrid1->Columns().Items(i);
        coluna->SetReadOnly(!colunas.at(i).editavel);
        if (coluna->Width() > 220)
            coluna->SetWidth(220);
        // Editable columns are white when there is something to edit and take the info colour when
        // the list is empty.
        if (colunas.at(i).editavel)
            coluna->SetColor(comLinhas ? clWhite : clInfoBk);
    }
}

void TFormCpagAprov::tbSelecionarClick(QObject *)
{
    Selecionar();
}

// Replaces the list with the result of the current filter, losing marks and edits not yet
// approved.
void TFormCpagAprov::Selecionar()
{
    // "N.Fiscal" sorts by the column its filter reads.
    static const TColunas colunas{
        QStringLiteral("p.cprpg_d_lanc"),
        QStringLiteral("p.cprpgdvenc"),
        QStringLiteral("c.cprdevparcod"),
        QStringLiteral("p.cprpgtccod"),
        QStringLiteral("cast(c.cprdocnum as varchar(20))"),
        QStringLiteral("c.cpr_notafiscal"),
        QStringLiteral("p.cprpgnn"),
        QStringLiteral("p.cprpgv"),
        QStringLiteral("upper(p.cprpgobs)"),
        {QStringLiteral("cast(p.cprpgdvenc as date)"), QStringLiteral("par.pardes"),
         QStringLiteral("p.cprpgv"), QStringLiteral("c.cpr_notafiscal"),
         QStringLiteral("c.cprdocnum")},
    };
    TFiltroSelecao filtro;
    AplicaFiltroDocumentos(filtro, colunas);
    filtro.Codigo(QStringLiteral("c.cprfunparcod"), EditUsu->Text());
    QueryCPRPG->Close();
    // A failed approval leaves the list filtered to its marked rows; without clearing that here,
    // the new rows, all unmarked, would be hidden.
    QueryCPRPG->SetFiltered(false);
    QueryCPRPG->SetFilter(QString());
    QueryCPRPG->SQL().SetText(
        SQLSelecao() + filtro.SQL() +
        OrdemFiltroDocumentos(colunas, {QStringLiteral("c.cprcod"), QStringLiteral("p.cprpgcod")}));
    // Parameters come from the SQL text, so values are set after SetText. The filter object that
    // wrote the conditions also fills in their values, and must be the same one.
    QueryCPRPG->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryCPRPG);
    AbreTabela(*QueryCPRPG);
    QueryCPRPG->First();
    PreparaCampos();
    GradeCPRPG->ZerarTotais();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QString());
    tbGravar->setEnabled(!QueryCPRPG->IsEmpty());
}

int TFormCpagAprov::QuantidadeMarcados() const
{
    // The total is a floating-point number, so it is rounded to a whole count instead of cut off.
    return qRound(TCatalogoCampo(GradeCPRPG->Totais()).Total(QStringLiteral("check")));
}

double TFormCpagAprov::ValorMarcados() const
{
    return TCatalogoCampo(GradeCPRPG->Totais()).Total(QStringLiteral("cprpgv"));
}

void TFormCpagAprov::StatusSelectAtualiza()
{
    // The mask keeps at least two digits: 7 marked documents show as "07".
    StatusSelect->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00"), QuantidadeMarcados()));
    StatusSelect->Panels()[3].SetText(FormatFloat(QStringLiteral("##,#00.00"), ValorMarcados()));
}

// Only the mark's column, index 0, reacts; a double click on the due date or account must not
// change the mark.
void TFormCpagAprov::DBGrid1DblClick(QObject *)
{
    if (DBGrid1->SelectedIndex() != 0 || !QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    GradeCPRPG->InverterMarcacao();
}

// Any title but the mark's opens a search in that column. The mark's title goes to the grid
// helper, after a row still being edited is posted so that its typed values are kept.
void TFormCpagAprov::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    if (coluna != DBGrid1->Columns().Items(0)) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    if (QueryCPRPG->State() == dsEdit)
        QueryCPRPG->Post();
    GradeCPRPG->GridTitleClick(coluna);
    QueryCPRPG->First();
}

// Works on the rows in memory, where the marks are, without going back to the database. It relies
// on a mark being stored as exactly 'X'.
void TFormCpagAprov::FiltraMarcados(bool filtrar)
{
    QueryCPRPG->SetFilter(filtrar ? QStringLiteral("check = 'X'") : QString());
    QueryCPRPG->SetFiltered(filtrar);
}

// Takes the due date and account from the row as edited on screen. A result above zero counts as
// approved; zero or less makes the caller list the instalment as skipped. A missing due date
// raises an exception, which stops the run at that row.
int TFormCpagAprov::AprovaParcela(TDataSet &linha)
{
    TField &vencimento = linha.FieldByName(QStringLiteral("cprpgdvenc"));
    if (vencimento.IsNull())
        throw Exception(QStringLiteral("Informe a data de vencimento."));
    return AprovaParcelaPagar(linha.FieldByName(QStringLiteral("cprpgcprcod")).AsInteger(),
                              linha.FieldByName(QStringLiteral("cprpgcprempparcod")).AsInteger(),
                              linha.FieldByName(QStringLiteral("cprpgcod")).AsInteger(),
                              vencimento.Value(),
                              linha.FieldByName(QStringLiteral("cpr_conta_id")).Value());
}

// Each marked row is approved on its own. With five marked, the second no longer pending and the
// fourth failing, the first and third stay approved, the second is listed as skipped, the error
// names the fourth, and the fifth is not tried.
void TFormCpagAprov::tbGravarClick(QObject *)
{
    if (!QueryCPRPG->Active())
        return;
    // A due date or account still being typed is posted first; otherwise the approval could miss
    // it.
    if (QueryCPRPG->State() == dsEdit)
        QueryCPRPG->Post();
    if (QuantidadeMarcados() <= 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    FiltraMarcados(true);
    // Keeps the grid from redrawing at each step of the loop; EnableControls must follow before
    // any message is shown.
    QueryCPRPG->DisableControls();
    int aprovadas = 0;
    QStringList puladas;
    QString erro;
    for (QueryCPRPG->First(); !QueryCPRPG->Eof(); QueryCPRPG->Next()) {
        // "<label> do documento <number>"
        const QString nome = QueryCPRPG->FieldByName(QStringLiteral("cprpgparc")).AsString() +
                             QStringLiteral(" do documento ") +
                             QueryCPRPG->FieldByName(QStringLiteral("cprdocnum")).AsString();
        try {
            if (AprovaParcela(*QueryCPRPG) > 0)
                ++aprovadas;
            else
                puladas << QStringLiteral("Parcela ") + nome;
        } catch (const Exception &e) {
            erro = QStringLiteral("Erro ao aprovar a parcela ") + nome + QStringLiteral(":\r\n") +
                   TextoExcecao(e);
            break;
        }
    }
    QueryCPRPG->EnableControls();
    if (!erro.isEmpty()) {
        // What was approved before stays approved; the list keeps the marked rows until the
        // next selection.
        if (!puladas.isEmpty())
            erro += QStringLiteral("\r\n\r\n") + TextoPuladas(puladas);
        QueryCPRPG->First();
        MostraMensagem(erro, MENS_ADVERTENCIA);
        return;
    }
    FiltraMarcados(false);
    // Without an error each visited row was either approved or skipped, so when none was approved
    // the skipped list is the whole message.
    if (aprovadas > 0)
        MostraMensagem(QStringLiteral("Documentos APROVADOS com sucesso.") +
                           (puladas.isEmpty() ? QString()
                                              : QStringLiteral("\r\n\r\n") + TextoPuladas(puladas)),
                       MENS_INFORMACAO);
    else
        MostraMensagem(TextoPuladas(puladas), MENS_ADVERTENCIA);
    // Reads the list again so that instalments no longer pending leave it, whether approved here
    // or skipped.
    Selecionar();
}
