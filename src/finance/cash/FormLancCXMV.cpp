/*
 * Runs the maintenance screen for a single cash movement: one row of cxmv is opened by code and
 * company, edited through a cached query and written back by an update object. The constructor
 * builds the query, its SQL and the controls, and the dataset events then drive the rest:
 * scrolling fills the descriptions, state changes lock or release controls, and posting validates
 * and completes the row. Saving has two stages, a Post into the cache and then a transaction that
 * applies it together with the history row and the note. The note and the reconciliation date sit
 * in unbound controls, so they are loaded and stored by hand. FiltroNaturezaConta carries the
 * credit or debit side of the loaded movement into the account lookup.
 */
#include "finance/cash/FormLancCXMV.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "sales/FormExc.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormLancCXMV> FormLancCXMV;

namespace {

// The fifteen columns the screen writes, in the update object's order.
const char *const ColunasLancCx[] = {
    "cxmvempparcod", "cxmvcod",       "cxmvtcxmvcod", "cxmvnumdoc",  "cxmvsta",
    "cxmvtipo",      "cxmvcxcod",     "cxmvdlanc",    "cxmvv",       "cxmvfunparcod",
    "cxmvdsis",      "cxmv_conta_id", "cxmv_cc_id",   "cxmv_d_conc", "cxmvparcod"};

const QString MensagemConciliacaoFechada =
    QStringLiteral("Data de Conciliação não permitida. Caixa fechado.");

// True only when both signs are present: a linked document code above zero and the movement type
// "TR". The type is trimmed before the comparison, so padding blanks do not matter. A "TR"
// movement with cxmvdoccod 0 is not treated as half of a pair.
bool TransferenciaComPar(TQuery *q)
{
    return q->FieldByName(QStringLiteral("cxmvdoccod")).AsInteger() > 0 &&
           q->FieldByName(QStringLiteral("tcxmvsigla")).AsString().trimmed() ==
               QStringLiteral("TR");
}

} // namespace

// The order matters: fields and SQL come first, then the controls that bind to DsCxMv, and the
// state-change handler last.
TFormLancCXMV::TFormLancCXMV(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormLancCXMV"));
    SetCaption(QStringLiteral("Manutenção de Lançamentos no Caixa"));
    SetKeyPreview(true);
    resize(760, 520);

    QueryCxMv = NovaQueryCadastro(
        this, QStringLiteral("QueryCxMv"),
        QStringLiteral("select cxmv.*,tcxmvsigla from cxmv join tcxmv on tcxmvcod = cxmvtcxmvcod "
                       "where cxmvcod=:0 and cxmvempparcod=:1"));
    NovoCampo(QueryCxMv, "cxmvempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryCxMv, "cxmvcod", ftInteger, 0, Txt("Código"))
        .SetDisplayFormat(QStringLiteral("00000"));
    NovoCampo(QueryCxMv, "cxmvtcxmvcod", ftInteger, 0, Txt("Tipo de Movimentação do Caixa"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("00"));
    NovoCampo(QueryCxMv, "cxmvnumdoc", ftString, 18, QStringLiteral("Doc."));
    NovoCampo(QueryCxMv, "cxmvsta", ftString, 1, QString());
    NovoCampo(QueryCxMv, "cxmvtipo", ftString, 1, QStringLiteral("Tipo"));
    NovoCampo(QueryCxMv, "cxmvcxcod", ftInteger, 0, QStringLiteral("Caixa"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("00000"));
    NovoCampo(QueryCxMv, "cxmvdlanc", ftDateTime, 0, Txt("Data de Lançamento")).SetRequired(true);
    NovoCampo(QueryCxMv, "cxmvv", ftFloat, 0, QStringLiteral("Valor"))
        .SetRequired(true)
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("0.00"));
    NovoCampo(QueryCxMv, "cxmvfunparcod", ftInteger, 0, QString());
    NovoCampo(QueryCxMv, "cxmvdsis", ftDateTime, 0, QString());
    NovoCampo(QueryCxMv, "cxmv_conta_id", ftInteger, 0, QStringLiteral("Conta")).SetRequired(true);
    NovoCampo(QueryCxMv, "cxmv_d_conc", ftDate, 0, Txt("Data de Conciliação"));
    NovoCampo(QueryCxMv, "cxmv_cc_id", ftInteger, 0, QStringLiteral("Centro de Custo"))
        .SetRequired(true);
    // cxmvdoccod, tcxmvsigla and cxmvcheckdt are read for the checks before editing or reversing
    // and are not in ColunasLancCx, so saving leaves them untouched. tcxmvsigla comes from the
    // joined tcxmv table and could not be written to cxmv at all.
    NovoCampo(QueryCxMv, "cxmvdoccod", ftInteger, 0, QString());
    NovoCampo(QueryCxMv, "tcxmvsigla", ftString, 5, QString());
    NovoCampo(QueryCxMv, "cxmvparcod", ftInteger, 0, QStringLiteral("Parceiro"));
    NovoCampo(QueryCxMv, "cxmvcheckdt", ftDateTime, 0, QString());
    DsCxMv = ConcluiQueryCadastro(this, QueryCxMv, UpdateCxMv, QStringLiteral("UpdateCxMv"),
                                  QStringLiteral("DsCxMv"));
    // One column list feeds both statements, so a column added to ColunasLancCx reaches the insert
    // and the update together. For cxmvv the loop yields the parameter ":cxmvv" and the assignment
    // "cxmvv = :cxmvv". Each name also needs a field of the same name in QueryCxMv to supply its
    // value.
    QStringList colunas, parametros, atribuicoes;
    for (const char *c : ColunasLancCx) {
        colunas << QString::fromLatin1(c);
        parametros << QStringLiteral(":") + QString::fromLatin1(c);
        atribuicoes << QString::fromLatin1(c) + QStringLiteral(" = :") + QString::fromLatin1(c);
    }
    // The row is found by the OLD_ values, the key as it was read, because the key columns are
    // themselves among the assigned ones.
    UpdateCxMv->ModifySQL().SetText(QStringLiteral("update cxmv set ") +
                                    atribuicoes.join(QStringLiteral(", ")) +
                                    QStringLiteral(" where cxmvempparcod = :OLD_cxmvempparcod and "
                                                   "cxmvcod = :OLD_cxmvcod"));
    UpdateCxMv->InsertSQL().SetText(
        QStringLiteral("insert into cxmv (") + colunas.join(QStringLiteral(", ")) +
        QStringLiteral(") values (") + parametros.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The update object has no delete statement; tbExcluirClick hands a reversal to
    // MostraExclusaoComMotivo instead.
    UpdateCxMv->DeleteSQL().Clear();

    // Defaults for a new movement. The server time is read once so that the posting,
    // reconciliation and system dates agree. The code stays 0 until QueryCxMvBeforePost draws the
    // real one, and other methods read a code of 0 as "not saved yet".
    QueryCxMv->OnNewRecord = [](TDataSet &d) {
        const QDateTime agora = DataHoraServidor();
        d.FieldByName(QStringLiteral("cxmvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        d.FieldByName(QStringLiteral("cxmvfunparcod")).SetAsInteger(Sessao.CodigoUsuario);
        d.FieldByName(QStringLiteral("cxmvdlanc")).SetAsDateTime(agora);
        d.FieldByName(QStringLiteral("cxmv_d_conc")).SetAsDateTime(agora);
        d.FieldByName(QStringLiteral("cxmvcod")).SetAsInteger(0);
        d.FieldByName(QStringLiteral("cxmvdsis")).SetAsDateTime(agora);
        d.FieldByName(QStringLiteral("cxmvsta")).SetAsString(QStringLiteral("B"));
    };
    QueryCxMv->AfterScroll = [this](TDataSet &) { QueryCxMvAfterScroll(); };
    QueryCxMv->BeforePost = [this](TDataSet &) { QueryCxMvBeforePost(); };
    MontaTela();
    // Connected only after MontaTela, because DsCxMvStateChange touches controls that do not exist
    // before it.
    DsCxMv->OnStateChange = {this, [this](QObject *) { DsCxMvStateChange(); }};
}

TFormLancCXMV::~TFormLancCXMV() = default;

// Builds the toolbar, the title and a two-column grid, with labels in column 0 and controls in
// column 1. The variable linha is the current grid row, shared by the two helper lambdas and the
// plain rows below them.
void TFormLancCXMV::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    tbExcluir->SetCaption(QStringLiteral("&Estornar"));
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Txt("LANÇAMENTO DE MOVIMENTO CAIXA [v20.11.06.01]"));
    AdicionaBarraTopo(PanelTitulo);
    LigaBotoesEdicao(this);
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(0); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int linha = 0;
    // Places the label on the current row without advancing it; the caller advances linha when it
    // adds the control. The label therefore has to be added first.
    const auto rotulo = [&](const char *texto, QWidget *controle) {
        auto *l = new TLabel(Txt(texto), Cliente());
        l->setBuddy(controle);
        g->addWidget(l, linha, 0);
    };
    // Builds one lookup row of code box, list button and description. The three controls come back
    // through reference parameters, so the class members are set here and can later be compared
    // with the sender in RetornaSQLLookup.
    const auto codigo = [&](const char *texto, const char *nome, const char *campo,
                            const char *botao, const char *descricao, TDBEdit *&edit,
                            TSpeedButton *&lista, TEdit *&des) {
        edit = NovoDBEdit(Cliente(), nome, DsCxMv, campo, 0, 70, false);
        lista = NovoBotaoLista(Cliente(), botao, Txt(texto));
        des = NovaDescricao(Cliente(), descricao);
        rotulo(texto, edit);
        g->addLayout(LinhaControles({edit, lista, des}), linha++, 1);
    };
    codigo("Caixa", "DBEditCxCod", "cxmvcxcod", "bbCx", "EditCxDes", DBEditCxCod, bbCx, EditCxDes);
    codigo("Tipo de Movimentação do Caixa", "DBEditTCxMvCod", "cxmvtcxmvcod", "bbTCxMv",
           "EditTCxMvDes", DBEditTCxMvCod, bbTCxMv, EditTCxMvDes);
    codigo("Conta", "DBEditContaCod", "cxmv_conta_id", "bbConta", "EditContaDes", DBEditContaCod,
           bbConta, EditContaDes);
    codigo("Centro de Custo", "DBEditCCCod", "cxmv_cc_id", "bbCC", "EditCCDes", DBEditCCCod, bbCC,
           EditCCDes);
    codigo("Parceiro", "DBEditParCod", "cxmvparcod", "bbPar", "EditParDes", DBEditParCod, bbPar,
           EditParDes);
    DBEditNumDoc = NovoDBEdit(Cliente(), "DBEditNumDoc", DsCxMv, "cxmvnumdoc", 18, 160);
    rotulo("Documento", DBEditNumDoc);
    g->addWidget(DBEditNumDoc, linha++, 1, Qt::AlignLeft);
    DBEditValor = NovoDBEdit(Cliente(), "DBEditValor", DsCxMv, "cxmvv", 9, 100);
    rotulo("Valor", DBEditValor);
    g->addWidget(DBEditValor, linha++, 1, Qt::AlignLeft);
    DBEditDtLanc = NovoDBEdit(Cliente(), "DBEditDtLanc", DsCxMv, "cxmvdlanc", 0, 140);
    // The posting date is shown but not typed; a new row gets it from OnNewRecord.
    DBEditDtLanc->SetReadOnly(true);
    rotulo("Lançamento", DBEditDtLanc);
    g->addWidget(DBEditDtLanc, linha++, 1, Qt::AlignLeft);
    // Not bound to the dataset: QueryCxMvAfterScroll copies the field into the picker and
    // tbGravarClick copies it back. A change to the picker alone does not reach the row until
    // then.
    Dtconc = new TDateTimePicker(Cliente());
    Dtconc->SetName(QStringLiteral("Dtconc"));
    rotulo("Data de Conciliação", Dtconc);
    g->addWidget(Dtconc, linha++, 1, Qt::AlignLeft);
    // Also unbound. cxmvobs is not a field of QueryCxMv, so CarregaObservacao reads it and
    // tbGravarClick writes it with separate statements.
    Mcxmvobs = new TMemo(Cliente());
    Mcxmvobs->SetName(QStringLiteral("Mcxmvobs"));
    rotulo("Observação", Mcxmvobs);
    g->addWidget(Mcxmvobs, linha++, 1);
    g->setColumnStretch(1, 1);
    v->addStretch(1);
}

void TFormLancCXMV::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The rights are stored under "formlanccx", which differs from the form's object name;
    // tbExcluirClick passes the same key.
    LePrivilegiosTela(QStringLiteral("formlanccx"), PodeIncluir_, PodeAlterar_, PodeExcluir_);
    selecionaCaixa_ = PossuiPrivilegioEspecial(QStringLiteral("PERMITIR_SELECIONAR_CAIXA_LANCCX"));
    // One callback serves all five lookups; RetornaSQLLookup tells them apart by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::CreateComDataSet(DBEditCxCod, {EditCxDes}, bbCx, QueryCxMv, sql);
    TCriadorLookup::CreateComDataSet(DBEditTCxMvCod, {EditTCxMvDes}, bbTCxMv, QueryCxMv, sql);
    TCriadorLookup::CreateComDataSet(DBEditContaCod, {EditContaDes}, bbConta, QueryCxMv, sql);
    TCriadorLookup::CreateComDataSet(DBEditCCCod, {EditCCDes}, bbCC, QueryCxMv, sql);
    TCriadorLookup::CreateComDataSet(DBEditParCod, {EditParDes}, bbPar, QueryCxMv, sql);
    TCompCtrl::Cria(DBEditValor)->AceitarDecimal();
    Dtconc->SetDate(DataHoraServidor().date());
}

void TFormLancCXMV::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsCxMv);
    // Called directly so that the locks and colours are right on opening even if no state change
    // has fired.
    DsCxMvStateChange();
}

void TFormLancCXMV::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryCxMv);
    TFormBase::FormClose(sender, action);
}

void TFormLancCXMV::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a callback, so it runs only where TrataTeclasCadastro calls
    // it.
    TrataTeclasCadastro(DsCxMv, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

QString TFormLancCXMV::SQLDescricaoConta()
{
    return QStringLiteral(
        "conta_descricao || '   ' || case conta_tipo when 'R' then '(Receita - Credito)' when "
        "'D' then '(Despesa - Debito)' when 'C' then '(Custo - Debito)' when 'I' then "
        "'(Investimento - Debito)' when 'E' then '(Movimentação de Crédito - Credito)' when 'S' "
        "then '(Movimentação de Débito - Debito)' else '' end");
}

// Gives the SQL for a lookup, for either its code box or its list button. With tipo 1 the
// parameter is an exact code and the result starts with the description; with other values it is a
// description pattern and the result starts with the code. A sender outside the five pairs leaves
// sql unchanged.
void TFormLancCXMV::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    if (sender == DBEditTCxMvCod || sender == bbTCxMv) {
        sql = codigo ? QStringLiteral("select tcxmvdes from tcxmv where tcxmvcod = :0")
                     : QStringLiteral("select tcxmvcod,tcxmvdes from tcxmv where tcxmvdes like :0 "
                                      "order by tcxmvdes");
    } else if (sender == DBEditCxCod || sender == bbCx) {
        sql = codigo ? QStringLiteral("select cxdes from cx where cxcod = :0")
                     : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by "
                                      "cxdes");
    } else if (sender == DBEditContaCod || sender == bbConta) {
        // The conditions go into both forms, so a typed code is held to the same rules as the
        // list. With a credit movement loaded, the code of a type D account returns no row.
        const QString condicoes =
            QStringLiteral(" and conta_showtela_cxmv = 'S' and conta_status <> 'I'") +
            FiltroNaturezaConta;
        sql = codigo ? QStringLiteral("select ") + SQLDescricaoConta() +
                           QStringLiteral(" from conta where conta_id = :0") + condicoes
                     : QStringLiteral("select conta_id,") + SQLDescricaoConta() +
                           QStringLiteral(" as conta_descricao,conta_codigo,gc_descricao,gc_codigo "
                                          "from conta join grupo_conta on gc_id = conta_gc_id "
                                          "where conta_descricao like :0") +
                           condicoes + QStringLiteral(" order by conta_descricao");
    } else if (sender == DBEditCCCod || sender == bbCC) {
        // Only cost centres at the session's maximum level are accepted; a code from a higher
        // grouping level finds nothing.
        const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
        sql = codigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and "
                                      "cc_nivel = ") +
                           nivel
                     : QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo "
                                      "where cc_descricao like :0 and cc_nivel = ") +
                           nivel + QStringLiteral(" order by cc_descricao");
    } else if (sender == DBEditParCod || sender == bbPar) {
        // The party must be active and appear in at least one of the five role tables. A party
        // that exists only in par is found neither by code nor by name.
        const QString papeis = QStringLiteral(
            " and parsit = 'A' and (exists (select 1 from cli where cliparcod = parcod) or exists "
            "(select 1 from forn where forparcod = parcod) or exists (select 1 from rca where "
            "rcaparcod = parcod) or exists (select 1 from fun where funparcod = parcod) or "
            "exists (select 1 from prom where promparcod = parcod))");
        sql = codigo ? QStringLiteral("select pardes,parfan,parcnpjcpf,parsit from par where "
                                      "parcod = :0") +
                           papeis
                     : QStringLiteral("select parcod,pardes,parfan,parcnpjcpf,parsit from par "
                                      "where pardes like :0") +
                           papeis + QStringLiteral(" order by pardes");
    }
}

// Loads one movement by its key. The parameter order is code, then company, matching :0 and :1 in
// the query.
void TFormLancCXMV::AbreMovimento(int codigo, int empresa)
{
    QueryCxMv->Close();
    QueryCxMv->Params()[0].SetAsInteger(codigo);
    QueryCxMv->Params()[1].SetAsInteger(empresa);
    QueryCxMv->Open();
}

void TFormLancCXMV::tbNovoClick(QObject *)
{
    // A new movement may be credit or debit, so the restriction left by the movement shown before
    // is dropped.
    FiltroNaturezaConta.clear();
    QueryCxMv->Insert();
    FocaCampoCodigo(&QueryCxMv->FieldByName(QStringLiteral("cxmvtcxmvcod")));
    // Must follow Insert, since it writes into the new row.
    PreencheCaixaFuncionario();
}

// Proposes the register assigned to the current user. When the user has none the field stays blank
// and has to be filled in, as it is a required field.
void TFormLancCXMV::PreencheCaixaFuncionario()
{
    auto q = AbreConsultaSQL(QStringLiteral("select cxcod,cxdes from cx join fun on "
                                            "cxcod=funcxcod where funparcod=:0"),
                             Variant(Sessao.CodigoUsuario));
    if (q->IsEmpty())
        return;
    QueryCxMv->FieldByName(QStringLiteral("cxmvcxcod")).SetValue(q->Fields(0).Value());
    // The description box is unbound, so setting the code in the dataset does not fill it.
    EditCxDes->SetText(q->Fields(1).AsString());
}

// Loads the note and keeps a copy in observacao_, which tbGravarClick compares with the memo to
// see whether it changed. A code of 0 has no stored row, so both are emptied.
void TFormLancCXMV::CarregaObservacao()
{
    const int codigo = QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
    if (codigo > 0)
        observacao_ =
            RetornaValorSQL(
                QStringLiteral("select cxmvobs from cxmv where cxmvempparcod = :0 and "
                               "cxmvcod = :1"),
                VarArrayOf({QueryCxMv->FieldByName(QStringLiteral("cxmvempparcod")).Value(),
                            Variant(codigo)}))
                .AsString();
    else
        observacao_.clear();
    Mcxmvobs->SetText(observacao_);
}

// Refreshes everything on the screen that is not bound to the dataset. Besides running on scroll,
// it is called directly after a save and after a reversal.
void TFormLancCXMV::QueryCxMvAfterScroll()
{
    MostraCodigoPainel(this, QueryCxMv);
    CarregaObservacao();
    const Variant chave =
        VarArrayOf({QueryCxMv->FieldByName(QStringLiteral("cxmvempparcod")).Value(),
                    QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).Value()});
    // The five subselects stand in the same order as the five boxes in the list below; changing
    // one order means changing the other.
    CarregaControlesSQL(
        QStringLiteral("select (select tcxmvdes from tcxmv where tcxmvcod=cxmvtcxmvcod), (select "
                       "cxdes from cx where cxcod=cxmvcxcod and cxempparcod=cxmvempparcod), "
                       "(select conta_descricao from conta where conta_id=cxmv_conta_id), (select "
                       "cc_descricao from centro_custo where cc_id=cxmv_cc_id), (select pardes "
                       "from par where parcod=cxmvparcod) from cxmv where cxmvempparcod = :0 and "
                       "cxmvcod = :1"),
        chave, {EditTCxMvDes, EditCxDes, EditContaDes, EditCCDes, EditParDes});
    // Limits the account list to the side the loaded movement already has, so an edit can change
    // the account but not turn a credit into a debit. For example, an account of type E gives "C"
    // and the filter for types R and E. Any result other than "C" takes the debit filter.
    FiltroNaturezaConta.clear();
    if (QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger() > 0) {
        const QString natureza =
            RetornaValorSQL(QStringLiteral("select case when conta_tipo in ('R','E') then 'C' "
                                           "else 'D' end from conta where conta_id = :0 "),
                            QueryCxMv->FieldByName(QStringLiteral("cxmv_conta_id")).Value())
                .AsString();
        FiltroNaturezaConta = natureza == QStringLiteral("C")
                                  ? QStringLiteral(" and conta_tipo in ('R','E')")
                                  : QStringLiteral(" and not (conta_tipo in ('R','E'))");
    }
    // Without a row there is no date to show, so the picker keeps its current one.
    if (!QueryCxMv->IsEmpty())
        Dtconc->SetDate(QueryCxMv->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date());
}

// Sets which controls can be used from the dataset state and the user's rights. It runs on each
// state change, so any lock specific to one operation has to be applied after that change.
void TFormLancCXMV::DsCxMvStateChange()
{
    AtualizaBotoesToolbarPermissoes(DsCxMv, this, PodeIncluir_, PodeExcluir_, PodeAlterar_);
    const TDataSetState estado = QueryCxMv->State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    // The register is free on a new movement, but on an existing one only for users with the
    // special privilege read in FormCreate.
    const bool caixaLivre = estado == dsInsert || (estado == dsEdit && selecionaCaixa_);
    DBEditCxCod->SetReadOnly(!caixaLivre);
    DBEditCxCod->SetColor(caixaLivre ? clWhite : clInfoBk);
    bbCx->SetEnabled(caixaLivre);
    for (QWidget *w :
         std::initializer_list<QWidget *>{Mcxmvobs, bbTCxMv, bbConta, bbCC, bbPar, Dtconc})
        w->setEnabled(editando);
    // Undoes the read-only lock that tbAlterarClick puts on the party, which would otherwise carry
    // over into the next new movement.
    if (estado == dsInsert) {
        DBEditParCod->SetReadOnly(false);
        bbPar->SetEnabled(true);
    }
}

// Throws when the date is not after the latest closing of the row's register. With a last closing
// on 10 March, 10 March is refused and 11 March passes. It reads company and register from the
// current row, so those must be filled in first.
void TFormLancCXMV::ValidaCaixaFechado(const QDate &data) const
{
    const QDate fechamento =
        RetornaValorSQL(QStringLiteral("select max(cxfdfech) from cxf where "
                                       "cxfcxempparcod=:0 and cxfcxcod=:1"),
                        VarArrayOf({QueryCxMv->FieldByName(QStringLiteral("cxmvempparcod")).Value(),
                                    QueryCxMv->FieldByName(QStringLiteral("cxmvcxcod")).Value()}))
            .AsDate();
    // A closing equal to the null date counts as no closing, and then any date is accepted.
    if (fechamento != DataNula().date() && !(fechamento < data))
        throw Exception(MensagemConciliacaoFechada);
}

// Throws for a movement linked to a payable or receivable, recognised by cxmvdoccod above zero.
// The register controls are locked before the throw, so they stay locked after the message.
void TFormLancCXMV::ValidaMovimentoDocumento()
{
    if (QueryCxMv->FieldByName(QStringLiteral("cxmvdoccod")).AsInteger() <= 0)
        return;
    DBEditCxCod->SetReadOnly(true);
    bbCx->SetEnabled(false);
    throw Exception(QStringLiteral("Não será permitido alterar o caixa do movimento pois o mesmo "
                                   "pertence a um lançamento de contas pagar/receber.\r\nSe "
                                   "necessário faça o estorno de baixa"));
}

void TFormLancCXMV::tbAlterarClick(QObject *)
{
    if (!QueryCxMv->Active() || QueryCxMv->IsEmpty())
        return;
    // The first failing check decides the message. The transfer check has to precede
    // ValidaMovimentoDocumento: a paired transfer also has cxmvdoccod above zero and would
    // otherwise be reported as a payable or receivable.
    try {
        if (TransferenciaComPar(QueryCxMv))
            throw Exception(QStringLiteral("Não é possível alterar movimentos de transferência "
                                           "entre caixas"));
        ValidaCaixaFechado(
            QueryCxMv->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date());
        ValidaMovimentoDocumento();
        // A filled cxmvcheckdt marks a movement that is already reconciled; that has to be undone
        // before editing.
        if (!QueryCxMv->FieldByName(QStringLiteral("cxmvcheckdt")).IsNull())
            throw Exception(Txt("Não é possível alterar movimentos que já foram conciliados!\r\nSe "
                                "necessário faça o estorno da conciliação."));
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    QueryCxMv->Edit();
    // These locks must come after Edit, because the state change it triggers enables bbPar again.
    // The party of an existing movement therefore cannot be changed here.
    DBEditParCod->SetReadOnly(true);
    bbPar->SetEnabled(false);
}

// Last checks and derived values before the row enters the cache. An exception here stops the
// Post, and tbGravarClick shows it.
void TFormLancCXMV::QueryCxMvBeforePost()
{
    Validar::CampoPreenchidoMaiorQueZero(QueryCxMv->FieldByName(QStringLiteral("cxmv_conta_id")),
                                         QStringLiteral("Informe a Conta."));
    // Checks the date about to be saved, while tbAlterarClick checked the stored one. Without
    // this, an edit could move a movement into a closed period.
    ValidaCaixaFechado(QueryCxMv->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date());
    QueryCxMv->FieldByName(QStringLiteral("cxmvtipo"))
        .SetAsString(
            RetornaValorSQL(QStringLiteral("select case when conta_tipo in ('E','R') "
                                           "then 'C' else 'D' end from conta where "
                                           "conta_id=:0"),
                            QueryCxMv->FieldByName(QStringLiteral("cxmv_conta_id")).Value())
                .AsString());
    VerificaCamposObrigatorios(*DsCxMv);
    // The code is drawn last, so a row refused by the checks above uses up no sequence number. An
    // edited row keeps its code.
    if (QueryCxMv->State() == dsInsert)
        QueryCxMv->FieldByName(QStringLiteral("cxmvcod"))
            .SetAsInteger(
                RetornaValorSQL(QStringLiteral("Select nextval('seq_cxmv')")).AsInteger());
}

void TFormLancCXMV::tbGravarClick(QObject *)
{
    try {
        // Checks the control that still has the focus, using the same SQL as the lookups, so a
        // code just typed is held to the same conditions.
        ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int t, QString &sql) {
            RetornaSQLLookup(s, t, sql);
        });
        RegistraDigitado(QueryCxMv);
        // Has to come before Post, because the closing check in QueryCxMvBeforePost reads this
        // field and not the picker.
        QueryCxMv->FieldByName(QStringLiteral("cxmv_d_conc")).SetAsDate(Dtconc->Date());
        QueryCxMv->Post();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraFalhaGravacao(e);
        return;
    }
    // Post only changed the cache. This block sends the row, its history and the note to the
    // database in one transaction, and Confirmar is reached only when all of them succeeded.
    try {
        TEscopoTransacao transacao(this);
        if (QueryCxMv->UpdatesPending())
            QueryCxMv->ApplyUpdates();
        // Read after Post, when a new movement already has its sequence code in place of 0.
        const int empresa = QueryCxMv->FieldByName(QStringLiteral("cxmvempparcod")).AsInteger();
        const int codigo = QueryCxMv->FieldByName(QStringLiteral("cxmvcod")).AsInteger();
        // The history row at the server's moment, the previous one closed.
        TDMCxmv historico;
        historico.SetObservacaoHistorico(QStringLiteral("Lancamento no Caixa"));
        // The key goes in as code, then company. This step follows ApplyUpdates so that a new
        // movement's row is already there when its history is written.
        historico.Abrir(VarArrayOf({Variant(codigo), Variant(empresa)}));
        historico.GravaHistoricoStatus();
        // The note is written only when it differs from the loaded text. The update needs the row
        // to exist, so it too comes after ApplyUpdates.
        if (Mcxmvobs->Text() != observacao_) {
            ExecutaSQL(QStringLiteral("update cxmv set cxmvobs = :0 where cxmvempparcod = :1 and "
                                      "cxmvcod = :2"),
                       VarArrayOf({Variant(Mcxmvobs->Text()), Variant(empresa), Variant(codigo)}));
            observacao_ = Mcxmvobs->Text();
        }
        transacao.Confirmar();
        // The cached change is dropped only after the transaction is confirmed. Doing it earlier
        // would lose the pending row if the commit failed.
        QueryCxMv->CommitUpdates();
    } catch (const EAbort &) {
        VoltaEdicaoAposFalha(QueryCxMv);
        throw;
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(QueryCxMv);
        MostraFalhaGravacao(e);
        return;
    }
    // Posting does not move the cursor, so the refresh is called by hand; a movement just inserted
    // now gets its account filter.
    QueryCxMvAfterScroll();
}

// Reverses the current movement. Unlike editing, a paired transfer is allowed here, but the user
// must first accept that the other half is reversed too.
void TFormLancCXMV::tbExcluirClick(QObject *)
{
    if (!QueryCxMv->Active() || QueryCxMv->IsEmpty())
        return;
    // Uses the date in the dataset, not the one in the picker, so the stored period decides.
    ValidaCaixaFechado(QueryCxMv->FieldByName(QStringLiteral("cxmv_d_conc")).AsDateTime().date());
    // The question appears only for a paired transfer, and any answer other than yes leaves both
    // movements as they are.
    if (TransferenciaComPar(QueryCxMv) &&
        MostraMensagem(Txt("Este movimento é referente a uma transferência entre caixas.\r\nSe "
                           "estornado, o outro movimento referente a essa transferência entre "
                           "caixa também será estornado.\r\nDeseja continuar?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    MostraExclusaoComMotivo(QStringLiteral("formlanccx"), DsCxMv);
    // Reloads the descriptions and the note for whatever row is current after the dialog,
    // including when it was cancelled.
    QueryCxMvAfterScroll();
}

void TFormLancCXMV::tbBuscarClick(QObject *)
{
    // The first two columns are code and company, the same order as the parameters of QueryCxMv.
    // Movements with status "X" are left out; the condition sits in the join, but on an inner join
    // it filters just as a where clause would.
    PesquisaRegistro(Txt("select cxmvcod,cxmvempparcod,tcxmvdes as Movimentação,cxdes as "
                         "Caixa,cxmvv,cxmvparcod as Parceiro,cxmvcxcod as Caixa,cxmvnumdoc as "
                         "Documento from cxmv join tcxmv on tcxmvcod=cxmvtcxmvcod join cx on "
                         "cxcod=cxmvcxcod and cxmvsta <> 'X' where cxdes like :0 order by cxdes"),
                     DsCxMv, nullptr, true);
}
