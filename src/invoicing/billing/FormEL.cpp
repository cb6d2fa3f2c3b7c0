/*
 * Keeps the invoice numbering of the current company, with the operations that use each layout's
 * sequence. QueryEL drives the screen: when it moves, AbreOperacoes reloads QueryEOL for its key,
 * and when its state changes, AtualizaControles decides which controls may be used. An operation
 * typed in Panel1 passes through CopiaEOL, ValidaOperacao and LancaOperacao into QueryEOL's cached
 * rows. tbGravarClick writes both datasets in one transaction, so a cancel or reload before it
 * drops the operations entered.
 */
#include "invoicing/billing/FormEL.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/listings/SQLListagem.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the form is destroyed, so users of FormEL can test it
// before use.
QPointer<TFormEL> FormEL;

namespace {

const int AjudaEL = 54;

} // namespace

// The order matters: MontaTela binds its controls to DsEL and DsEOL, so both queries come first;
// the events need the widgets it creates; AtualizaControles comes last because it uses the
// controller, the widgets and QueryEL's state.
TFormEL::TFormEL(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormEL"));
    SetCaption(QStringLiteral("Sequencia de notas fiscais"));
    SetKeyPreview(true);
    resize(640, 480);

    // The layout is parameter 0 and the company parameter 1, the order in which the search in
    // tbBuscarClick returns its first two columns.
    QueryEL = NovaQueryCadastro(
        this, QStringLiteral("QueryEL"),
        QStringLiteral("select * from el where ellaycod  = :0 and elempparcod = :1"));
    NovoCampo(QueryEL, "elempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    NovoCampo(QueryEL, "ellaycod", ftInteger, 0, QStringLiteral("Layout")).SetRequired(true);
    NovoCampo(QueryEL, "elnfnum", ftInteger, 0, QStringLiteral("Numero")).SetRequired(true);
    NovoCampo(QueryEL, "elnfserie", ftString, 4, QStringLiteral("Serie"));
    DsEL =
        ConcluiQueryCadastro(this, QueryEL, UsEL, QStringLiteral("UsEL"), QStringLiteral("DsEL"));

    // Here the order is the reverse of QueryEL's: company first, then layout. AbreOperacoes fills
    // the parameters by position and depends on it.
    QueryEOL = NovaQueryCadastro(
        this, QStringLiteral("QueryEOL"),
        QStringLiteral("select * from eol where eolempparcod =:0 and eollaycod =:1"));
    NovoCampo(QueryEOL, "eolempparcod", ftInteger, 0, QStringLiteral("Cod Empresa"));
    NovoCampo(QueryEOL, "eolopnfcod", ftInteger, 0, QStringLiteral("Operação"));
    NovoCampo(QueryEOL, "eollaycod", ftInteger, 0, QStringLiteral("Cod Layout"));
    NovoCampo(QueryEOL, "eol_vende_cpf", ftString, 1, QStringLiteral("Vende p/ CPF"));
    QueryEOL->AddCalcField(QStringLiteral("opnfdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    DsEOL = ConcluiQueryCadastro(this, QueryEOL, UsEOL, QStringLiteral("UsEOL"),
                                 QStringLiteral("DsEOL"));
    // The calculated opnfdes is left out of the written columns, as it does not exist in eol.
    UsEOL->InsertSQL().SetText(QStringLiteral(
        "insert into eol (eolempparcod, eolopnfcod, eollaycod, eol_vende_cpf) values "
        "(:eolempparcod, :eolopnfcod, :eollaycod, :eol_vende_cpf)"));
    // The OLD_ parameters carry the values as read, so the row is still found when its operation
    // code itself was changed.
    UsEOL->ModifySQL().SetText(QStringLiteral(
        "update eol set eolopnfcod = :eolopnfcod, eollaycod = :eollaycod, eol_vende_cpf = "
        ":eol_vende_cpf where eolempparcod = :OLD_eolempparcod and eolopnfcod = "
        ":OLD_eolopnfcod and eollaycod = :OLD_eollaycod"));
    UsEOL->DeleteSQL().SetText(
        QStringLiteral("delete from eol where eolempparcod = :OLD_eolempparcod and eolopnfcod = "
                       ":OLD_eolopnfcod and eollaycod = :OLD_eollaycod"));
    // The description is looked up by code for each row calculated, so it also appears for
    // operations still only in the cache, which a join in the select would not cover.
    QueryEOL->OnCalcFields = {this, [](TDataSet &d) {
                                  d.FieldByName(QStringLiteral("opnfdes"))
                                      .SetAsString(VarToStr(RetornaValorSQL(
                                          QStringLiteral("select opnfdes from opnf where "
                                                         "opnfcod = :0"),
                                          d.FieldByName(QStringLiteral("eolopnfcod")).Value())));
                              }};

    TConfiguracaoCadastro c;
    c.Fonte = DsEL;
    c.Titulo = QStringLiteral("SEQUENCIA DE NOTAS FISCAIS [v23.03.23.01]");
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcBuscar | bcSair;
    c.ContextoAjuda = AjudaEL;
    c.PainelCodigo = pcBarra;
    new TControladorCadastro(this, c);

    MontaTela();

    tbNovo->OnClick = {this, &TFormEL::tbNovoClick};
    tbGravar->OnClick = {this, &TFormEL::tbGravarClick};
    tbBuscar->OnClick = {this, &TFormEL::tbBuscarClick};
    TCriadorLookup::Create(
        DBEditLayout, {EditLayDes}, bbLay,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
    bbEOL->OnClick = {this, &TFormEL::bbEOLClick};
    EditCodOPNF->OnEnter = {this, [this](QObject *s) { RegistraCodigoEntrada(s, {EditEolDes}); }};
    EditCodOPNF->OnChange = {this, [this](QObject *s) { LimpaDescricoesCodigo(s, {EditEolDes}); }};
    EditCodOPNF->OnExit = {this, &TFormEL::EditCodOPNFExit};
    // The space key may be consumed by opening the listing, which leaves the key null; only a key
    // that survives goes on to the digit filter.
    EditCodOPNF->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                   EspacoAbreListagem(s, key, nullptr, bbEOL);
                                   if (!key.isNull())
                                       FiltraTeclaNumerica(key);
                               }};
    // Enter is cleared before confirming, so that it has no further effect once ConfirmaOperacao
    // has moved the focus. FormKeyPress lets it get this far.
    EditVCPF->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                if (key == QChar(u'\r')) {
                                    key = QChar();
                                    ConfirmaOperacao();
                                }
                            }};
    DBGridCP->OnDblClick = {this, &TFormEL::DBGridCPDblClick};
    // Leaving the panel discards a half-typed operation: only Enter in EditVCPF turns the entry
    // into a row.
    Panel1->OnExit = {this, [this](QObject *) { LimpaEntrada(); }};

    DsEL->OnStateChange = {this, [this](QObject *) { AtualizaControles(); }};
    QueryEL->AfterScroll = {this, [this](TDataSet &) { AbreOperacoes(); }};
    // A new sequence starts at its layout, which the user chooses (el's key to lay).
    QueryEL->OnNewRecord = {
        this, [](TDataSet &d) {
            FocaCampoCodigo(d.FindField(QStringLiteral("ellaycod")));
            // The company has no control on this screen, yet it is half of the row's key, so it is
            // filled in here.
            d.FieldByName(QStringLiteral("elempparcod")).SetValue(Variant(Sessao.CodigoEmpresa));
        }};
    // The statements for el are prepared at each post, with company and layout named as the key,
    // unlike the fixed ones of eol.
    QueryEL->BeforePost = {this, [this](TDataSet &) {
                               MontaSQLGravacao(DsEL, QStringLiteral("el"),
                                                VarArrayOf({Variant(QStringLiteral("elempparcod")),
                                                            Variant(QStringLiteral("ellaycod"))}));
                           }};
    // The controller finishes its own cancel first; the reload then replaces the cached operations
    // with those stored for the row that is current again.
    QueryEL->AfterCancel = {this, [this](TDataSet &d) {
                                Cadastro()->AposCancelar(d);
                                AbreOperacoes();
                            }};
    AtualizaControles();
}

TFormEL::~TFormEL() = default;

void TFormEL::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    DBEditLayout = NovoDBEdit(Cliente(), "DBEditLayout", DsEL, "ellaycod", 9, 80, false);
    bbLay = NovoBotaoLista(Cliente(), "bbLay", QStringLiteral("Listagem de Layouts"));
    EditLayDes = NovaDescricao(Cliente(), "EditLayDes");
    v->addLayout(LinhaControles(
        {new QLabel(QStringLiteral("Layout"), Cliente()), DBEditLayout, bbLay, EditLayDes}));
    auto *g = new QGridLayout();
    DBEdit1 = NovoDBEdit(Cliente(), "DBEdit1", DsEL, "elnfnum", 9, 100);
    DBEdit1->SetCharCase(ecUpperCase);
    DBEdit9 = NovoDBEdit(Cliente(), "DBEdit9", DsEL, "elnfserie", 4, 60);
    g->addWidget(new QLabel(QStringLiteral("Numero"), Cliente()), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Serie"), Cliente()), 0, 2);
    g->addWidget(DBEdit9, 0, 3);
    g->setColumnStretch(4, 1);
    v->addLayout(g);

    Panel1 = new TPanel(Cliente());
    Panel1->SetName(QStringLiteral("Panel1"));
    EditCodOPNF = new TEdit(Panel1);
    EditCodOPNF->SetName(QStringLiteral("EditCodOPNF"));
    EditCodOPNF->SetMaxLength(9);
    EditCodOPNF->setMaximumWidth(60);
    bbEOL = NovoBotaoLista(Panel1, "bbEOL", QStringLiteral("Listagem de Operações"));
    EditEolDes = NovaDescricao(Panel1, "EditEolDes");
    EditVCPF = new TEdit(Panel1);
    EditVCPF->SetName(QStringLiteral("EditVCPF"));
    EditVCPF->SetMaxLength(2);
    EditVCPF->SetCharCase(ecUpperCase);
    EditVCPF->SetHint(QStringLiteral("Vende Para CPF"));
    EditVCPF->setMaximumWidth(40);
    Panel1->setLayout(LinhaControles(
        {new QLabel(QStringLiteral("Operação"), Panel1), EditCodOPNF, bbEOL, EditEolDes,
         new QLabel(QStringLiteral("Vende Para CPF"), Panel1), EditVCPF}));
    v->addWidget(Panel1);

    DBGridCP = new TDBGrid(Cliente());
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsEOL);
    DBGridCP->SetReadOnly(true);
    DBGridCP->SetOptions(DBGridCP->Options() | dgRowSelect);
    const struct
    {
        const char *campo;
        const char *titulo;
        int largura;
    } colunas[] = {{"eolopnfcod", "Operação", 70},
                   {"opnfdes", "Descrição", 320},
                   {"eol_vende_cpf", "Vende p/ CPF", 90}};
    for (const auto &c : colunas) {
        TColumn *coluna = DBGridCP->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        // The titles carry accents and are decoded as UTF-8; the field names are plain ASCII, for
        // which Latin-1 is enough.
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
    }
    v->addWidget(DBGridCP, 1);
}

// Tells whether the sequence, not the operation list, is being inserted or edited. Operations may
// be confirmed and saved only in that state.
bool TFormEL::Editando() const
{
    const TDataSetState estado = QueryEL->State();
    return estado == dsInsert || estado == dsEdit;
}

void TFormEL::AtualizaControles()
{
    Cadastro()->AtualizaToolbar();
    bbEOL->SetEnabled(Editando());
    // The layout is part of the sequence's key (and of its operations'): set while the sequence
    // is new (also back in edit after a refused save), fixed once saved.
    const bool novo = QueryEL->State() == dsInsert ||
                      (QueryEL->State() == dsEdit && QueryEL->UpdateStatus() == usInserted);
    DBEditLayout->SetReadOnly(!novo);
    bbLay->SetEnabled(novo);
}

// Brings everything that depends on the current sequence into line with it: the code panel, the
// layout description and the operation list. Unsaved changes in QueryEOL are lost, so call it only
// when they may go.
void TFormEL::AbreOperacoes()
{
    MostraCodigoPainel(this, QueryEL);
    const bool comLayout = QueryEL->Active() && !QueryEL->IsEmpty() &&
                           !QueryEL->FieldByName(QStringLiteral("ellaycod")).IsNull();
    // Without a row or a layout an empty Variant is passed as the code, so no layout description
    // is looked up for a stale value.
    CarregaControlesSQL(QStringLiteral("select laydes from lay where laycod = :0"),
                        comLayout ? QueryEL->FieldByName(QStringLiteral("ellaycod")).Value()
                                  : Variant(),
                        {EditLayDes});
    QueryEOL->Close();
    const bool linha = QueryEL->Active() && !QueryEL->IsEmpty();
    // With no current sequence the query is opened for key 0/0 instead of staying closed, since
    // the grid and LocalizaOperacao work on an open dataset. In a row whose layout is still null,
    // the comparison with null matches nothing and the list starts empty.
    QueryEOL->Params()[0].SetValue(
        linha ? QueryEL->FieldByName(QStringLiteral("elempparcod")).Value() : Variant(0));
    QueryEOL->Params()[1].SetValue(linha ? QueryEL->FieldByName(QStringLiteral("ellaycod")).Value()
                                         : Variant(0));
    QueryEOL->Open();
}

// EditEolDes is not cleared here: emptying the code runs its OnChange, which takes care of the
// description.
void TFormEL::LimpaEntrada()
{
    EditCodOPNF->Clear();
    EditVCPF->Clear();
}

// ---------------------------------------------------------------- operation entry

void TFormEL::RetornaSQLLookup(QObject *sender, int tipo, QString &sql)
{
    if (sender == DBEditLayout || sender == bbLay) {
        if (tipo == 1)
            sql = QStringLiteral("select laydes from lay where laycod = :0");
        else if (tipo == 2)
            sql = QStringLiteral("select laycod, laydes from lay where laydes like :0 order by "
                                 "laydes");
        return;
    }
    // For other senders, and for kinds other than 1 and 2, sql is left as the caller passed it.
    if (sender != EditCodOPNF && sender != bbEOL)
        return;
    if (tipo == 1)
        sql = QStringLiteral("Select opnfdes as Descricao from opnf where opnfcod =:0 ");
    else if (tipo == 2)
        sql = QStringLiteral("Select opnfcod,opnfdes as Descricao from opnf where opnfdes Like "
                             ":0 Order By Descricao ");
}

// Leaving the field searches only when the code differs from the remembered one. Leading zeros are
// ignored, so 007 equals a remembered 7 and ends the lookup at once; a new code is searched, and
// CopiaEOL runs if it is found.
void TFormEL::EditCodOPNFExit(QObject *)
{
    if (RemoveZerosEsquerda(EditCodOPNF->Text()) == CodigoLookupAtual) {
        MemorizaDescricoes({EditEolDes}, u'p');
        LookupConcluido = true;
        return;
    }
    QString sqlCodigo;
    QString sqlLista;
    RetornaSQLLookup(EditCodOPNF, 1, sqlCodigo);
    RetornaSQLLookup(EditCodOPNF, 2, sqlLista);
    if (BuscaPorCodigo(nullptr, EditCodOPNF, {EditEolDes}, true, true, bbEOL, sqlLista, sqlCodigo))
        CopiaEOL();
}

void TFormEL::bbEOLClick(QObject *)
{
    QString sqlLista;
    RetornaSQLLookup(bbEOL, 2, sqlLista);
    if (MostraListagem(nullptr, {EditCodOPNF}, true, true, true, sqlLista, {EditEolDes}))
        CopiaEOL();
}

// Besides answering, this leaves QueryEOL on the row found, and the callers edit, delete or read
// that current row. The comparison is by text, so the code must come without leading zeros: 7
// matches a stored 7, 007 would not. A failed search ends past the last row.
bool TFormEL::LocalizaOperacao(const QString &codigo)
{
    if (!QueryEOL->Active() || codigo.isEmpty())
        return false;
    for (QueryEOL->First(); !QueryEOL->Eof(); QueryEOL->Next())
        if (QueryEOL->FieldByName(QStringLiteral("eolopnfcod")).AsString() == codigo)
            return true;
    return false;
}

// An operation not yet listed needs nothing here: the user goes on to the CPF answer. For a listed
// one the answer decides between loading it for change, deleting it and dropping the entry.
void TFormEL::CopiaEOL()
{
    if (EditCodOPNF->Text().isEmpty())
        return;
    const QString codigo = RemoveZerosEsquerda(ExtraiDigitos(EditCodOPNF->Text()));
    if (!LocalizaOperacao(codigo))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The code is rewritten as stored, so a typed 007 becomes 7.
        EditCodOPNF->SetText(QueryEOL->FieldByName(QStringLiteral("eolopnfcod")).AsString());
        EditVCPF->SetText(QueryEOL->FieldByName(QStringLiteral("eol_vende_cpf")).AsString());
        EditVCPF->SetFocus();
        return;
    }
    // LocalizaOperacao left the cursor on this row. The deletion stays in the cache until
    // tbGravarClick applies it.
    if (resposta == QLatin1String("mrExcluir"))
        QueryEOL->Delete();
    LimpaEntrada();
}

bool TFormEL::ValidaOperacao()
{
    // Both tests trim first, so an entry of blanks counts as missing.
    if (EditCodOPNF->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o código da operação."), MENS_ADVERTENCIA);
        return false;
    }
    if (EditVCPF->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe se o cliente é CPF."), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

// Adds or changes according to whether the code is already listed, so one operation never gets two
// rows in the same sequence. Call it after ValidaOperacao; the post reaches only the cache.
void TFormEL::LancaOperacao()
{
    const QString codigo = RemoveZerosEsquerda(ExtraiDigitos(EditCodOPNF->Text()));
    if (LocalizaOperacao(codigo))
        QueryEOL->Edit();
    else
        QueryEOL->Append();
    QueryEOL->FieldByName(QStringLiteral("eollaycod"))
        .SetValue(QueryEL->FieldByName(QStringLiteral("ellaycod")).Value());
    QueryEOL->FieldByName(QStringLiteral("eolempparcod")).SetValue(Variant(Sessao.CodigoEmpresa));
    QueryEOL->FieldByName(QStringLiteral("eolopnfcod")).SetAsString(codigo);
    // The field holds one character while the edit accepts two, so SI is stored as S.
    QueryEOL->FieldByName(QStringLiteral("eol_vende_cpf")).SetAsString(EditVCPF->Text().left(1));
    QueryEOL->Post();
    LimpaEntrada();
}

// The focus returns to the code whether the operation was accepted or refused, ready for the next
// one or for a correction.
void TFormEL::ConfirmaOperacao()
{
    if (!Editando())
        return;
    if (ValidaOperacao())
        LancaOperacao();
    EditCodOPNF->SetFocus();
}

// With key preview on, the form sees a key before the control does. Returning with the key
// untouched lets Enter reach EditVCPF's own handler instead of moving the focus; the base handling
// is skipped for every key typed there.
void TFormEL::FormKeyPress(QObject *sender, QChar &key)
{
    if (ActiveControl() == EditVCPF)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormEL::DBGridCPDblClick(QObject *)
{
    // Only while an existing sequence is altered.
    if (QueryEL->State() != dsEdit || QueryEOL->IsEmpty())
        return;
    // The CPF answer is not copied here; CopiaEOL loads it when the user chooses to alter.
    CarregaRegistroGridEdits(DsEOL, {EditCodOPNF}, true, {QStringLiteral("eolopnfcod")});
}

// ---------------------------------------------------------------- toolbar

void TFormEL::tbNovoClick(QObject *)
{
    // Before any search the sequence dataset is still closed: open it empty first.
    if (!QueryEL->Active()) {
        QueryEL->Params()[0].SetValue(Variant(0));
        QueryEL->Params()[1].SetValue(Variant(0));
        QueryEL->Open();
    }
    Cadastro()->Novo();
}

void TFormEL::tbBuscarClick(QObject *)
{
    // The search dialog, when it shows, sorts by the search column last chosen in any search
    // (the first one, the layout, by default) and reverses that column's order, whatever the
    // statement's own order. The sequences are listed by number, ascending: the search starts
    // on the number column, whose descending order the opening reverses.
    ColunaBuscaAtual = 3;
    // Counting from 0, column 3 is elnfnum. The typed text is matched against the number as text.
    // The inner join leaves out sequences whose layout is not in lay, and a company setting that
    // is not defined yields null, which matches no row instead of raising an error.
    PesquisaRegistro(
        QStringLiteral("select ellaycod as cod,elempparcod, laydes as descrição,elnfnum as "
                       "sequência from el join lay on ellaycod = laycod where cast(elnfnum as "
                       "varchar) like :0 and elempparcod = cast(nullif(current_setting("
                       "'orvalek.empresa', true), '') as integer) order by elnfnum desc"),
        DsEL, QueryEL->FindField(QStringLiteral("elnfnum")), true);
}

// Example: the number was read as 100 and a billing has since moved it to 101. If only operations
// were changed, 100 still equals the old value, the result is false, and 101 is not overwritten
// with 100.
bool TFormEL::SequenciaAlterada() const
{
    if (QueryEL->UpdateStatus() == usInserted)
        return true;
    // The key fields need no comparison, since the layout is fixed once the sequence is saved.
    for (const char *campo : {"elnfnum", "elnfserie"}) {
        const TField &f = QueryEL->FieldByName(QString::fromLatin1(campo));
        if (!SameFieldValue(f.Value(), f.OldValue()))
            return true;
    }
    return false;
}

void TFormEL::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    // Handlers are tried in order, so the specific ones must stay above the general Exception. An
    // EAbort ends the save without a message.
    try {
        {
            // The inner braces end the transaction object before the caches are settled, and also
            // before any handler below shows its message.
            TEscopoTransacao transacao(this);
            // The sequence row first: its update waits for a billing that holds the row.
            Cadastro()->Posta();
            // A row whose number and series were left as read is not written: a number a
            // billing drew meanwhile stays.
            if (QueryEL->UpdatesPending() && SequenciaAlterada())
                QueryEL->ApplyUpdates();
            if (QueryEOL->UpdatesPending())
                QueryEOL->ApplyUpdates();
            transacao.Confirmar();
        }
        // The caches are settled only after the transaction is confirmed, so a failed save keeps
        // its pending rows for another try. This also clears a sequence update that was
        // deliberately not written.
        if (QueryEL->UpdatesPending())
            QueryEL->CommitUpdates();
        if (QueryEOL->UpdatesPending())
            QueryEOL->CommitUpdates();
        // Reads the operations back as stored.
        AbreOperacoes();
    } catch (const EAbort &) {
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
    } catch (const Exception &e) {
        // Nothing was written: the sequence row back in edit with what was typed.
        VoltaEdicaoAposFalha(QueryEL, nullptr);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}
