/*
 * Closes a register day by day up to a chosen date and lists the closings made. tbGerarClick asks
 * and checks, then goes through GeraFechamentos to Fechar, which repeats the checks under a row
 * lock and writes one cxf row per day with a running balance. The second tab loads SQLFechamentos
 * into QueryFech, which the grid, the report and the export share, so bbSelAbClick has to run
 * before there is anything to print. The report itself is drawn by the callback registered under
 * ProjetoRelFechamentos.
 */
#include "finance/receivables/FormFechCX.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTime>
#include <QVBoxLayout>

#include <tuple>

// Turns null by itself when the form is destroyed, as a QPointer does.
QPointer<TFormFechCX> FormFechCX;

// This name is the only link between bbImprimirClick, which runs the report, and
// RegistrarProjetoRelFechamentos, which supplies its drawing code.
const QString ProjetoRelFechamentos = QStringLiteral("RelFechamentos.RAV");

namespace {

// The day a movement counts on for balances and closings, as the cash views and the movements'
// guard read it: its value date, else its posting day.
const QString DiaMovimentoFech = QStringLiteral("coalesce(cxmv_d_conc, cast(cxmvdlanc as date))");

// Raised from two places: the early check in tbGerarClick and the final one in Fechar, so the user
// reads the same text whichever of them finds the day closed.
const QString MensagemJaFechado =
    QStringLiteral("Os movimentos desta data já foram fechados neste caixa!");

QString DataBr(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A date read by RetornaValorSQL, invalid where the statement found none (its null date).
QDate DataOuInvalida(const Variant &v)
{
    const QDate d = v.IsNull() ? QDate() : v.AsDate();
    // The null date stands for "no value" in the database layer. Turning it into an invalid QDate
    // lets callers ask isValid() and keeps it out of date arithmetic.
    return d == DataNula().date() ? QDate() : d;
}

// The register's last closed day (any company: register codes are one series); invalid when
// it was never closed.
QDate UltimoFechamentoCaixa(int caixa)
{
    // max() gives one row even when nothing matches, with a null in it, and DataOuInvalida turns
    // that null into an invalid date.
    return DataOuInvalida(RetornaValorSQL(
        QStringLiteral("select max(cxfdfech) from cxf where cxfcxcod = :0"), Variant(caixa)));
}

} // namespace

TFormFechCX::TFormFechCX(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFechCX"));
    SetCaption(QStringLiteral("Fechamento de Caixa"));
    SetKeyPreview(true);
    resize(820, 560);

    QueryFech = new TQuery(&dbvux(), this);
    QueryFech->setObjectName(QStringLiteral("QueryFech"));
    DsFech = new TDataSource(this);
    DsFech->setObjectName(QStringLiteral("DsFech"));
    DsFech->SetDataSet(QueryFech);
    // Called once the query and its data source exist, because the grid built there is attached to
    // DsFech.
    MontaTela();
}

// QueryFech and DsFech have the form as their parent, so they are released with it.
TFormFechCX::~TFormFechCX() = default;

void TFormFechCX::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGerar = AdicionaBotao(ToolBar1, QStringLiteral("tbGerar"), QStringLiteral("&Fechar"),
                            QStringLiteral("Fechar"), 1);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("FECHAMENTO DE CAIXA [v21.03.30.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGerar->OnClick = {this, &TFormFechCX::tbGerarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(0); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    TabFechar = PageControl1->AddPage(QStringLiteral("Fechar"));
    TabFechar->setObjectName(QStringLiteral("TabFechar"));
    // The function fills these members by reference. They must be set before FormCreate runs,
    // which passes them to the lookups.
    MontaCaixaFechamento(TabFechar, DTFech, EditCaixa, EditCaixaDes, EditBanco, EditAgencia,
                         EditConta, EditSigla, bbCaixa);

    TabRelacao = PageControl1->AddPage(QStringLiteral("Relação de Fechamentos"));
    TabRelacao->setObjectName(QStringLiteral("TabRelacao"));
    auto *vr = new QVBoxLayout(TabRelacao);
    auto *gr = new QGridLayout;
    vr->addLayout(gr);
    TLayoutFiltros lr(TabRelacao, gr);
    lr.Codigo(0, 0, "Caixa", "EditCxCodFech", EditCxCodFech, "EditCxDesFech", EditCxDesFech,
              "bbCxFech", bbCxFech);
    DTIFech = lr.Data(1, 0, "DTIFech", "Fechamento");
    DTFFech = lr.Data(1, 2, "DTFFech", "a");
    ComboOrdem = lr.Combo(2, 0, "ComboOrdem", "Ordenar por",
                          {QStringLiteral("Dt. Fechamento"), QStringLiteral("Dt. Lançamento"),
                           QStringLiteral("Saldo"), QStringLiteral("Caixa")});
    ComboOrdem->SetItemIndex(0);
    CheckCrescente = lr.Check(2, 2, "CheckCrescente", "Crescente");
    gr->setColumnStretch(5, 1);
    auto *botoes = new QHBoxLayout;
    // Buttons appear in the order of the calls, since each one is added to the end of the row.
    // Captions are read as UTF-8, object names as Latin-1.
    const auto botao = [this, botoes](const char *nome, const char *titulo) {
        auto *b = new TBitBtn(QString::fromUtf8(titulo), TabRelacao);
        b->setObjectName(QString::fromLatin1(nome));
        botoes->addWidget(b);
        return b;
    };
    bbSelAb = botao("bbSelAb", "&Selecionar");
    bbImprimir = botao("bbImprimir", "Imprimir");
    bbExportar = botao("bbExportar", "Exportar");
    botoes->addStretch(1);
    vr->addLayout(botoes);
    bbSelAb->OnClick = {this, &TFormFechCX::bbSelAbClick};
    bbImprimir->OnClick = {this, &TFormFechCX::bbImprimirClick};
    bbExportar->OnClick = {this, &TFormFechCX::bbExportarClick};

    DBGridFech = new TDBGrid(TabRelacao);
    DBGridFech->SetName(QStringLiteral("DBGridFech"));
    DBGridFech->SetDataSource(DsFech);
    DBGridFech->SetReadOnly(true);
    // The field names must match the columns of SQLFechamentos. The column dia comes from the
    // calendar side of that statement, so it is filled even on a day without a closing, when
    // cxfdfech is null.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"cxfcxcod", "Caixa", 50},
             {"cxfdlanc", "Dt. Lanc", 130},
             {"cxfdfech", "Dt. Fech", 80},
             {"cxfsaldo", "Saldo", 100},
             {"dia", "Dia", 80},
             {"funcionario", "Funcionário", 220}}) {
        TColumn *c = DBGridFech->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    // Days without a closing in red.
    DBGridFech->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
            if (!QueryFech->Active() || QueryFech->IsEmpty() || !coluna)
                return;
            // The handler reads the row that is being drawn. A null closing date marks a day that
            // only the calendar supplied.
            const bool aberto = QueryFech->FieldByName(QStringLiteral("cxfdfech")).IsNull();
            DesenhaCelulaGrid(DBGridFech, aberto ? clRed : clBlack, rect, this, estado, coluna);
        }};
    vr->addWidget(DBGridFech, 1);
}

void TFormFechCX::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // One callback serves both lookups; RetornaSQLLookup tells them apart by the control that
    // asks.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    // The five edits stand in the order of the columns cxdes, cxbancod, cxag, cxcc and cxsigla in
    // SQLLookupCaixaFechamento. Changing one order without the other would put values in the wrong
    // boxes.
    TCriadorLookup::Create(EditCaixa, {EditCaixaDes, EditBanco, EditAgencia, EditConta, EditSigla},
                           bbCaixa, sql);
    TCriadorLookup::Create(EditCxCodFech, {EditCxDesFech}, bbCxFech, sql);
    const QDateTime agora = DataHoraServidor();
    // The three dates start on the server's day, so the listing covers a single day until the user
    // widens the period.
    for (TDateTimePicker *d : {DTFech, DTIFech, DTFFech})
        d->SetDate(agora.date());
    PageControl1->SetActivePage(TabFechar);
}

void TFormFechCX::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabFechar);
}

// Builds the closing fields on any parent widget and hands the controls back through the reference
// parameters, so it does not depend on TFormFechCX. The widgets belong to the parent's tree, not
// to the caller.
void MontaCaixaFechamento(QWidget *pai, TDateTimePicker *&data, TEdit *&caixa, TEdit *&descricao,
                          TEdit *&banco, TEdit *&agencia, TEdit *&conta, TEdit *&sigla,
                          TSpeedButton *&botao)
{
    auto *g = new QGridLayout(pai);
    TLayoutFiltros l(pai, g);
    data = l.Data(0, 0, "DTFech", "Data de Fechamento");
    l.Codigo(1, 0, "Caixa", "EditCaixa", caixa, "EditCaixaDes", descricao, "bbCaixa", botao);
    banco = l.Edit(2, 0, "EditBanco", "Número do Banco");
    agencia = l.Edit(3, 0, "EditAgencia", "Agência");
    conta = l.Edit(4, 0, "EditConta", "Conta Corrente");
    sigla = l.Edit(5, 0, "EditSigla", "Sigla");
    // These edits only display what the lookup finds. They are read-only, greyed and skipped by
    // Tab, so the keyboard goes from the date to the code without stopping at them.
    for (TEdit *e : {descricao, banco, agencia, conta, sigla}) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    g->setColumnStretch(4, 1);
    g->setRowStretch(6, 1);
}

// Writes the lookup statement for kind 1 (one register by code) or kind 2 (the list); another kind
// leaves sql untouched. With detalhes the bank columns follow the description, for the five edits
// of the closing tab; without it only the description is read.
void SQLLookupCaixaFechamento(int tipo, QString &sql, bool detalhes)
{
    const QString colunas =
        detalhes ? QStringLiteral("cxdes,cxbancod,cxag,cxcc,cxsigla") : QStringLiteral("cxdes");
    // The company is an integer of the session and is written into the text, so :0 remains the
    // only parameter that the lookup has to fill.
    const QString empresa = QString::number(Sessao.CodigoEmpresa);
    if (tipo == 1)
        sql = QStringLiteral("select ") + colunas +
              QStringLiteral(" from cx where cxcod=:0 and cxempparcod=") + empresa;
    else if (tipo == 2)
        sql = QStringLiteral("select cxcod,") + colunas +
              QStringLiteral(" from cx where cast(cxcod as varchar(254)) like :0 and "
                             "cxempparcod=") +
              empresa + QStringLiteral(" order by cxcod");
}

// Both the edit and its button can be the sender, so each pair is tested together. Another sender
// leaves sql unchanged.
void TFormFechCX::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCaixa || sender == bbCaixa)
        SQLLookupCaixaFechamento(tipo, sql, true);
    else if (sender == EditCxCodFech || sender == bbCxFech)
        SQLLookupCaixaFechamento(tipo, sql, false);
}

// Gives the day before the first one to close. After a closing on the 10th it is the 10th, so
// closing starts on the 11th. For a register never closed whose first live movement is on the 5th,
// it is the 4th. With no movements either, it is the day before fim, and only fim itself gets
// closed.
QDate TFormFechCX::DiaInicial(int caixa, const QDate &fim)
{
    const QDate ultimo = UltimoFechamentoCaixa(caixa);
    if (ultimo.isValid())
        return ultimo;
    // "is distinct from" keeps movements whose status is null; a plain <> would drop them, since a
    // comparison with null is not true.
    const QDate primeiro = DataOuInvalida(
        RetornaValorSQL(QStringLiteral("select min(") + DiaMovimentoFech +
                            QStringLiteral(") from cxmv where cxmvcxcod = :0 and cxmvsta is "
                                           "distinct from 'X'"),
                        Variant(caixa)));
    return (primeiro.isValid() ? primeiro : fim).addDays(-1);
}

void TFormFechCX::VerificaNaoConciliados(int caixa, const QDate &inicio, const QDate &fim)
{
    // From the last closed day itself; never closed, every earlier movement.
    const QDate ultimo = UltimoFechamentoCaixa(caixa);
    // The values follow the placeholders: register, first day, last day. Both ends count, so after
    // a closing on the 10th a movement of the 10th still unreconciled blocks a closing up to the
    // 13th.
    const Variant params = VarArrayOf(
        {Variant(caixa), Variant(ultimo.isValid() ? ultimo : DataNula().date()), Variant(fim)});
    // A movement counts as unreconciled while cxmvcheckdt is null. Its day is worked out by the
    // same expression as in the closing statement, so the check and the balances agree on which
    // day a movement belongs to.
    const QString condicao = QStringLiteral(" from cxmv where cxmvcheckdt is null and cxmvcxcod "
                                            "= :0 and cxmvsta is distinct from 'X' and ") +
                             DiaMovimentoFech + QStringLiteral(" between :1 and :2");
    auto q = AbreConsultaSQL(QStringLiteral("select cxmvnumdoc") + condicao +
                                 QStringLiteral(" order by cxmvcod"),
                             params);
    if (q->IsEmpty())
        return;
    QString numeros;
    int quantidade = 0;
    // One pass builds the list and the count together. Each number is followed by a comma, the
    // last one too: two documents 15 and 16 give "15,16,".
    for (q->First(); !q->Eof(); q->Next()) {
        numeros += q->Fields(0).AsString() + QLatin1Char(',');
        ++quantidade;
    }
    // Raising, and not returning a flag, stops both callers: tbGerarClick shows the text, and in
    // Fechar nothing has been inserted yet.
    throw Exception(QStringLiteral("Existem ") + QString::number(quantidade) +
                    QStringLiteral(" movimentos não conciliados para o caixa selecionado no "
                                   "periodo de ") +
                    DataBr(inicio) + QStringLiteral(" até ") + DataBr(fim) +
                    QStringLiteral(".\r\nTítulos: ") + numeros +
                    QStringLiteral("\r\nPor favor, realize a conciliação dos movimentos antes de "
                                   "fechar a movimentação do caixa selecionado."));
}

// Writes the closings and returns how many days were closed. It shows no message and asks nothing;
// refusals leave as exceptions. The register, user and company come in as parameters, so it can
// work without the form's edits.
int TFormFechCX::Fechar(const void *dono, int empresa, int caixa, int usuario, const QDate &fim)
{
    // The scope opens before the row is locked because a row lock lasts only as long as its
    // transaction.
    TEscopoTransacao transacao(dono);
    // A second closing of the register waits here, then finds its days closed; postings of the
    // register (their guard takes a key-share lock on the same row) wait until this commits.
    ExecutaSQL(QStringLiteral("select cxcod from cx where cxcod = :0 for update"), Variant(caixa));
    // Read after the lock is held. A start day worked out earlier could be stale if another
    // closing was committed in the meantime.
    const QDate inicio = DiaInicial(caixa, fim);
    // The start day is already closed, so fim must come after it. With the 10th closed, fim on the
    // 10th is refused and fim on the 11th closes one day.
    if (!(inicio < fim))
        throw Exception(MensagemJaFechado);
    VerificaNaoConciliados(caixa, inicio, fim);
    // One statement for every day: the start day's stored balance (0 without one), then each
    // day's live movements by the nature they record, running.
    TQuery q(&dbvux());
    // The parameters inicio, fim and caixa occur several times in the text but are set once each
    // by name.
    q.SQL().SetText(SQLGravaFechamentos());
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("caixa")).SetAsInteger(caixa);
    q.ParamByName(QStringLiteral("inicio")).SetAsDate(inicio);
    q.ParamByName(QStringLiteral("fim")).SetAsDate(fim);
    q.ParamByName(QStringLiteral("usuario")).SetAsInteger(usuario);
    // Opened like a query although it inserts, because the statement ends in a select that returns
    // the number of rows written.
    q.Open();
    const int linhas = q.Fields(0).AsInteger();
    q.Close();
    // Reached only after the insert has worked. An exception raised further up leaves the scope
    // without this confirmation.
    transacao.Confirmar();
    return linhas;
}

// Four steps in one statement: saldo takes the balance stored for the start day, dias lists the
// days after it up to fim, mov adds up each day's movements, and novos inserts one row per day.
// With 100 on the 10th, credits of 50 and debits of 20 on the 11th, nothing on the 12th and a
// debit of 30 on the 13th, the stored balances are 130, 130 and 100.
QString TFormFechCX::SQLGravaFechamentos()
{
    // The left join keeps days without movements, and coalesce makes them add 0. max() guarantees
    // a single value for the starting balance even if several rows share that day. Movements of
    // the start day are left out by the strict comparison because its stored balance stands for
    // them. generate_series yields timestamps here, hence the cast to date before the join.
    return QStringLiteral(
               "with saldo as (select coalesce((select max(cxfsaldo) from cxf where cxfcxcod = "
               ":caixa and cxfdfech = :inicio), 0) as inicial), dias as (select cast(d as date) "
               "as dia from generate_series(cast(:inicio as date) + 1, cast(:fim as date), "
               "interval '1 day') as d), mov as (select ") +
           DiaMovimentoFech +
           QStringLiteral(" as dia, sum(case cxmvtipo when 'C' then cxmvv when 'D' then -cxmvv "
                          "else 0 end) as valor from cxmv where cxmvcxcod = :caixa and cxmvsta "
                          "is distinct from 'X' and ") +
           DiaMovimentoFech + QStringLiteral(" > :inicio and ") + DiaMovimentoFech +
           QStringLiteral(" <= :fim group by 1), novos as (insert into cxf (cxfcxempparcod, "
                          "cxfcxcod, cxfdfech, cxfdlanc, cxfsaldo, cxffunparcod) select "
                          ":empresa, :caixa, dias.dia, now(), (select inicial from saldo) + "
                          "sum(coalesce(mov.valor, 0)) over (order by dias.dia), :usuario from "
                          "dias left join mov on mov.dia = dias.dia returning 1) select count(*) "
                          "from novos");
}

void TFormFechCX::tbGerarClick(QObject *)
{
    // The questions and checks here run without a lock, so that the row is not held while the user
    // reads a message. Fechar repeats the checks that matter before it writes.
    try {
        // The focused code box must name a register that exists.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        });
        if (MostraMensagem(QStringLiteral("Deseja realmente realizar o fechamento deste caixa?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        Validar::EditPreenchidoMaiorQueZero(EditCaixa,
                                            QStringLiteral("Informe o número do Caixa!"));
        const int caixa = StrToIntDef(EditCaixa->Text().trimmed(), 0);
        // Today and the hour are taken from the server, so the workstation's clock does not decide
        // which warning appears.
        const QDateTime agora = DataHoraServidor();
        const QDate hoje = agora.date();
        const QDate fim = DTFech->Date();
        // Worked out before the remaining questions, so a day already closed is refused without
        // asking the user to confirm anything more.
        const QDate inicio = DiaInicial(caixa, fim);
        if (!(inicio < fim))
            throw Exception(MensagemJaFechado);
        // Applies only when closing today: at 17:59 the question appears, at 18:00 exactly it does
        // not. Any answer but yes leaves without closing.
        if (fim == hoje && agora.time() < QTime(18, 0) &&
            MostraMensagem(QStringLiteral("Tem certeza que deseja fechar este caixa antes das "
                                          "18:00 horas?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        // Past and future dates both get this question. It cannot appear together with the one
        // above, since that one needs fim to be today.
        if (fim != hoje &&
            MostraMensagem(QStringLiteral("Deseja realmente fechar este caixa com data de "
                                          "fechamento diferente de hoje?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        // Reports unreconciled movements before a transaction is opened; the same check runs again
        // inside Fechar.
        VerificaNaoConciliados(caixa, inicio, fim);
        GeraFechamentos(inicio, fim);
    } catch (const EAbort &) {
        // EAbort is the silent exception, so it is passed on without a message. Its handler stands
        // first so that the general one does not show it as a warning.
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormFechCX::GeraFechamentos(const QDate &, const QDate &fim)
{
    // The start day is read again under the register's lock (Fechar).
    Fechar(this, Sessao.CodigoEmpresa, StrToIntDef(EditCaixa->Text().trimmed(), 0),
           Sessao.CodigoUsuario, fim);
    // Shown after Fechar has returned, when the transaction is already confirmed and no longer
    // holds the register's row.
    MostraMensagem(QStringLiteral("Fechamento Concluído!"), MENS_INFORMACAO);
}

// Starts from a calendar of the period and attaches the closings to it, so each day appears even
// with no closing. For the 1st to the 3rd, generate_series gives 0, 1 and 2, which become the
// three days. A day with several registers closed gets one row for each, ordered by code.
QString TFormFechCX::SQLFechamentos(bool comCaixa, bool crescente)
{
    // The period and the register are tested in the join conditions and not in a where clause,
    // which would throw away the days without a closing. On those days cxfdfech is null, and
    // funcionario shows the open-register text in place of a name.
    return QStringLiteral(
               "select cxfcxempparcod,cxfcxcod,cxfdlanc,cxfdfech,cast(cxfdfech as date) as "
               "diacxfdfech,cxfsaldo,parcod,pardes,dia,cast(case when cxfdfech is null then ' "
               "CAIXA ABERTO ' else pardes end as varchar(254)) as funcionario from cxf left "
               "join par on parcod = cxffunparcod join cx on cxcod = cxfcxcod and cxfdfech "
               "between :dti and :dtf") +
           (comCaixa ? QStringLiteral(" and cxcod = :caixa") : QString()) +
           QStringLiteral(" right join (select cast(:dti as date) + data_dif as dia from "
                          "generate_series(0, cast(:dtf as date) - cast(:dti as date)) as "
                          "data_dif) as d on d.dia = cxfdfech order by dia") +
           (crescente ? QString() : QStringLiteral(" desc")) + QStringLiteral(", cxfcxcod");
}

void TFormFechCX::bbSelAbClick(QObject *)
{
    // An empty or unreadable code becomes 0, which means every register.
    const int caixa = StrToIntDef(EditCxCodFech->Text().trimmed(), 0);
    // The grid is detached while the query is closed and reopened. EnableControls is called on
    // both ways out, after success and before rethrowing, because a missed call would leave the
    // grid frozen.
    QueryFech->DisableControls();
    try {
        QueryFech->Close();
        // The statement has the caixa parameter only when a code was given, which is why that
        // parameter is set under the same condition below.
        QueryFech->SQL().SetText(SQLFechamentos(caixa > 0, CheckCrescente->Checked()));
        QueryFech->ParamByName(QStringLiteral("dti")).SetAsDate(DTIFech->Date());
        QueryFech->ParamByName(QStringLiteral("dtf")).SetAsDate(DTFFech->Date());
        if (caixa > 0)
            QueryFech->ParamByName(QStringLiteral("caixa")).SetAsInteger(caixa);
        AbreTabela(*QueryFech);
        // The formats are set after opening, when the field cxfsaldo of the new result exists.
        QueryFech->FieldByName(QStringLiteral("cxfsaldo"))
            .SetDisplayFormat(QStringLiteral("#,##0.00"))
            .SetEditFormat(QStringLiteral("#,##0.00"));
    } catch (...) {
        QueryFech->EnableControls();
        throw;
    }
    QueryFech->EnableControls();
}

void TFormFechCX::bbImprimirClick(QObject *)
{
    // The report prints the rows already loaded by bbSelAbClick and does not run the query itself,
    // so a closed or empty query ends here.
    if (!QueryFech->Active() || QueryFech->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser impresso!"), MENS_ADVERTENCIA);
        return;
    }
    TDMImpressao impressao;
    impressao.ExecutarProjetoRave(
        ProjetoRelFechamentos, {QStringLiteral("CaixaCod"), QStringLiteral("CaixaDes")},
        {EditCaixa->Text(), EditCaixaDes->Text()}, {{QStringLiteral("RvQFech"), QueryFech}});
    // The report reads its rows from the same dataset that the grid shows, so the cursor is put
    // back on the first row afterwards.
    QueryFech->First();
}

void TFormFechCX::bbExportarClick(QObject *)
{
    // The export receives QueryFech as last loaded, so changing the filters without selecting
    // again does not change what is exported. The path points to the desktop folder.
    ExportaParaArquivo(*QueryFech,
                       QDir(PastaDesktop()).filePath(QStringLiteral("Relação de fechamentos")));
}

// Must run before the first print, since ExecutarProjetoRave is given only the project's name and
// this call ties the drawing code to it.
void RegistrarProjetoRelFechamentos()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoRelFechamentos, [](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 8);
            TBandReport relatorio(canvas);
            relatorio.Top = 1;
            relatorio.Bottom = 28.7;
            // The second number plus the third stays below the second number of the next column: 1
            // + 2.2 = 3.2, just before 3.3. A wider column means moving the ones after it.
            relatorio.Columns = {{QStringLiteral("Dia"), 1, 2.2},
                                 {QStringLiteral("Caixa"), 3.3, 1.4, TTextAlign::Right},
                                 {QStringLiteral("Dt. Fech"), 5, 2.2},
                                 {QStringLiteral("Dt. Lanc"), 7.3, 3.4},
                                 {QStringLiteral("Saldo"), 10.8, 2.8, TTextAlign::Right},
                                 {QStringLiteral("Funcionário"), 14, 6}};
            // The fields follow the order of Columns above, so a column added or moved there has
            // to be added or moved here as well.
            relatorio.NextRow =
                LinhasDataSetRave(p.DataSet(QStringLiteral("RvQFech")),
                                  {QStringLiteral("dia"), QStringLiteral("cxfcxcod"),
                                   QStringLiteral("cxfdfech"), QStringLiteral("cxfdlanc"),
                                   QStringLiteral("cxfsaldo"), QStringLiteral("funcionario")});
            // y arrives by reference, so what the heading adds to it moves the rows below it down.
            // The parameters are captured by reference too, which holds because Execute runs
            // before this callback returns.
            relatorio.PageHeader = [&p](TReportCanvas &c, double &y) {
                CabecalhoEmpresaRave(c, p, y, QStringLiteral("RELAÇÃO DE FECHAMENTOS DE CAIXA"));
                y += 0.5;
                const QString caixa = p.Parametro(QStringLiteral("CaixaCod")).trimmed();
                c.SetFont(QStringLiteral("Arial"), 9, true);
                c.PrintLeft(1, y,
                            QStringLiteral("Caixa: ") +
                                (caixa.isEmpty() ? QStringLiteral("TODOS")
                                                 : caixa + QStringLiteral(" - ") +
                                                       p.Parametro(QStringLiteral("CaixaDes"))));
                // Goes back to the plain size 8 set at the start, so that what is drawn after the
                // heading does not inherit the bold size 9.
                c.SetFont(QStringLiteral("Arial"), 8);
                y += 0.8;
            };
            relatorio.FooterHeight = 0.6;
            relatorio.PageFooter = [](TReportCanvas &c, double y) {
                c.SetFont(QStringLiteral("Arial"), 7);
                c.PrintPageNumber(20, y + 0.1);
            };
            // Comes last because the columns, the row source, the heading and the footer must be
            // in place before the pages are drawn.
            relatorio.Execute();
        });
}
