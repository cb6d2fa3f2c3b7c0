/*
 * Sets up the program's main data module: it opens the shared database connection, builds the
 * cached datasets for representatives, departments, sections and parties, and installs the
 * exception handler. Each dataset is paired with a TUpdateSQL that writes it and a TDataSource
 * that exposes it, and its events lead to the rules here or in the party routines. Department and
 * section posts go straight on to the database, with the number assigned just before. The last
 * part keeps a client's stock links in step with a list of marked rows, using direct SQL instead
 * of cached updates.
 */
#include "shell/DMComp.h"

#include "core/controls/CompCtrl.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/AliasSettings.h"
#include "platform/ui/Application.h"
#include "shell/CadastroParceiro.h"
#include "shell/ConexaoDados.h"
#include "shell/Login.h"

#include <QLocale>

#include <utility>

// Set by the constructor and cleared by the destructor; being a QPointer, it also turns null by
// itself once the object is destroyed. Code that may run outside the module's lifetime has to test
// it first.
QPointer<TDMComp> DMComp;

void DefineFormatosPrograma()
{
    // The program's own routines always use the Brazilian settings (DefaultFormatSettings);
    // this brings Qt's controls in line with them.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// The datasets and the exception handler are in place before DataModuleCreate tries the
// connection, and a failed connection does not stop the construction. The module therefore exists
// complete even when the database cannot be reached.
TDMComp::TDMComp(const QStringList &argumentos, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMComp"));
    DMComp = this;
    CriaRepresentantes();
    CriaDepartamentos();
    CriaSecoes();
    CriaParceiro();
    InstalaTratadorExcecoes();
    DataModuleCreate(argumentos);
}

TDMComp::~TDMComp()
{
    // The datasets are freed after this object is gone (as its children): their sources must not
    // call back into it then.
    if (DsRep)
        DsRep->OnStateChange = nullptr;
    DataModuleDestroy();
    // The test leaves the global alone when another instance has registered itself in the
    // meantime.
    if (DMComp == this)
        DMComp = nullptr;
}

void TDMComp::DataModuleCreate(const QStringList &argumentos)
{
    // The connection is shared by the whole program, so one left open is closed before its
    // parameters change.
    TDatabase &banco = dbvux();
    if (banco.Connected())
        banco.Close();
    // Only the presence of a non-empty first argument counts, not its text: any such value selects
    // "Orvalek_Ext", while an empty string or no argument selects "Orvalek".
    alias_ = !argumentos.isEmpty() && !argumentos.first().isEmpty() ? QStringLiteral("Orvalek_Ext")
                                                                    : QStringLiteral("Orvalek");
    // Comes before the settings are read so that the companion programs and this connection use
    // the same alias.
    DefineAliasBanco(alias_);
    try {
        // The settings as they stand first, so that a later access retries the connection
        // with them; then the checked read, whose message names what is missing.
        const TAliasSettings parcial = TAliasSettings::ReadUnchecked(alias_);
        banco.SetParams(TDatabaseParams{parcial.Database, parcial.Servername, parcial.UID,
                                        parcial.Password, parcial.Port});
        const TAliasSettings fonte = TAliasSettings::Read(alias_);
        banco.SetParams(TDatabaseParams{fonte.Database, fonte.Servername, fonte.UID, fonte.Password,
                                        fonte.Port});
        // The setting is multiplied by a thousand, so 5 becomes 5000. It is applied before Open.
        banco.SetLockTimeout(fonte.LockTimeout * 1000);
        banco.Open();
    } catch (const Exception &e) {
        // The start-up goes on; every later access tries the connection again.
        ApplicationEvents1Exception(this, e);
    }
    DefineFormatosPrograma();
}

void TDMComp::DataModuleDestroy()
{
    dbvux().Close();
}

void TDMComp::InstalaTratadorExcecoes()
{
    // The handler stays installed in the application after this module is destroyed. The guarded
    // pointer lets it notice that and fall back to the plain ShowException.
    QPointer<TDMComp> self(this);
    Application().OnException = [self](QObject *sender, const Exception &e) {
        if (self)
            self->ApplicationEvents1Exception(sender, e);
        else
            Application().ShowException(e);
    };
}

// Serves both the application-wide handler and DataModuleCreate, which calls it directly when the
// connection fails. The steps go from the most specific to the most general: a lost connection
// ends the handling once TrataPerdaConexao reports it dealt with, then comes a database refusal,
// shown with flag 4, and last the general translation, which brings its own flag.
void TDMComp::ApplicationEvents1Exception(QObject *sender, const Exception &e)
{
    (void)sender;
    try {
        if (TrataPerdaConexao(e))
            return;
        // Database refusals (keys, required columns, locks) in Portuguese first.
        const QString recusa = TextoRecusaBanco(e);
        const TTraducaoExcecao traducao =
            recusa.isEmpty() ? TraduzExcecao(e.Message()) : TTraducaoExcecao{recusa, 4};
        MostraMensagem(traducao.Mensagem, traducao.Flag);
    } catch (...) {
        // The handler never raises: a failure to show the message is not a new error.
    }
}

// Supplier representative: table rep, by repparcod.
void TDMComp::CriaRepresentantes()
{
    // Having this module as parent means the dataset is deleted after the destructor's body has
    // finished, which is why the destructor detaches the source's event first.
    QueryRep = new TQuery(&dbvux(), this);
    QueryRep->setObjectName(QStringLiteral("QueryRep"));
    QueryRep->SQL().SetText(QStringLiteral("select repparcod\nfrom rep\nwhere (repparcod = :0)"));
    QueryRep->Params().Items(0).SetDataType(ftInteger);
    QueryRep->AddField(QStringLiteral("repparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"));
    // With cached updates a Post or Delete changes only the rows in memory. The database sees the
    // change when the pending updates are applied through the update object.
    QueryRep->SetCachedUpdates(true);

    USRep = new TUpdateSQL(this);
    USRep->setObjectName(QStringLiteral("USRep"));
    USRep->InsertSQL().SetText(QStringLiteral("insert into rep (repparcod) values (:repparcod)"));
    // The OLD_ parameters carry the values the row had when it was read, so the row is still found
    // when the key itself has been changed.
    USRep->ModifySQL().SetText(
        QStringLiteral("update rep set repparcod = :repparcod where repparcod = :OLD_repparcod"));
    USRep->DeleteSQL().SetText(QStringLiteral("delete from rep where repparcod = :OLD_repparcod"));
    QueryRep->SetUpdateObject(USRep);

    DsRep = new TDataSource(this);
    DsRep->setObjectName(QStringLiteral("DsRep"));
    // Typing in a bound control does not put the dataset in edit mode; the screen has to call Edit
    // or Insert explicitly.
    DsRep->SetAutoEdit(false);
    DsRep->SetDataSet(QueryRep);

    // The events are connected once the query, its update object and its source all exist, since
    // the handlers work with them.
    QueryRep->OnNewRecord = [this](TDataSet &d) { QueryRepNewRecord(d); };
    QueryRep->AfterScroll = [this](TDataSet &d) { QueryRepAfterScroll(d); };
    QueryRep->AfterCancel = [this](TDataSet &d) { QueryRepAfterCancel(d); };
    QueryRep->AfterDelete = [this](TDataSet &d) { QueryRepAfterDelete(d); };
    DsRep->OnStateChange = [this](QObject *s) { DsRepStateChange(s); };
}

// Company department: table depe, numbered by seq_depe.
void TDMComp::CriaDepartamentos()
{
    QueryDepE = new TQuery(&dbvux(), this);
    QueryDepE->setObjectName(QStringLiteral("QueryDepE"));
    QueryDepE->SQL().SetText(QStringLiteral("select * from depe where depecod = :0"));
    QueryDepE->AddField(QStringLiteral("depecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    QueryDepE->AddField(QStringLiteral("depedes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryDepE->SetCachedUpdates(true);

    UsDepE = new TUpdateSQL(this);
    UsDepE->setObjectName(QStringLiteral("UsDepE"));
    UsDepE->InsertSQL().SetText(
        QStringLiteral("insert into depe (depecod, depedes) values (:depecod, :depedes)"));
    UsDepE->ModifySQL().SetText(QStringLiteral(
        "update depe set depecod = :depecod, depedes = :depedes where depecod = :OLD_depecod"));
    UsDepE->DeleteSQL().SetText(QStringLiteral("delete from depe where depecod = :OLD_depecod"));
    QueryDepE->SetUpdateObject(UsDepE);

    DsDepE = new TDataSource(this);
    DsDepE->setObjectName(QStringLiteral("DsDepE"));
    DsDepE->SetAutoEdit(false);
    DsDepE->SetDataSet(QueryDepE);

    // The order of events for a save: OnNewRecord fills in a provisional code, BeforePost
    // validates and draws the real one, and AfterPost sends the cached row to the database at
    // once. A delete is likewise applied as soon as it is made.
    QueryDepE->OnNewRecord = [this](TDataSet &d) { QueryDepENewRecord(d); };
    QueryDepE->BeforePost = [this](TDataSet &d) { QueryDepEBeforePost(d); };
    QueryDepE->AfterPost = [this](TDataSet &) { AplicaAtualizacoesPendentes(*DsDepE, false); };
    QueryDepE->AfterDelete = [this](TDataSet &) { AplicaAtualizacoesTransacao(*DsDepE); };
}

namespace {
// Declared ahead because CriaSecoes uses it in an event, while the definition sits further down
// beside the numbering helpers it needs.
void AplicaSecaoNumerada(TDataSource &fonte, TDataSet &dataSet);
}

// Company section: table sece, keyed by department and a number restarting at 1 in each one.
void TDMComp::CriaSecoes()
{
    QuerySecE = new TQuery(&dbvux(), this);
    QuerySecE->setObjectName(QStringLiteral("QuerySecE"));
    QuerySecE->SQL().Add(QStringLiteral("select *"));
    QuerySecE->SQL().Add(QStringLiteral("from sece"));
    QuerySecE->SQL().Add(QStringLiteral("where secedepecod=:0 and sececod=:1"));
    QuerySecE->AddField(QStringLiteral("sececod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    QuerySecE->AddField(QStringLiteral("secedes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QuerySecE->AddField(QStringLiteral("secedepecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Dep."))
        .SetDisplayFormat(QStringLiteral("0000"))
        .SetRequired(true);
    QuerySecE->SetCachedUpdates(true);

    UsSecE = new TUpdateSQL(this);
    UsSecE->setObjectName(QStringLiteral("UsSecE"));
    UsSecE->InsertSQL().SetText(QStringLiteral("insert into sece (secedepecod, sececod, secedes) "
                                               "values (:secedepecod, :sececod, :secedes)"));
    // Both key columns are needed to find the row, because section numbers repeat between
    // departments: section 1 exists in each department that has sections.
    UsSecE->ModifySQL().SetText(QStringLiteral(
        "update sece set secedepecod = :secedepecod, sececod = :sececod, secedes = :secedes "
        "where secedepecod = :OLD_secedepecod and sececod = :OLD_sececod"));
    UsSecE->DeleteSQL().SetText(QStringLiteral(
        "delete from sece where secedepecod = :OLD_secedepecod and sececod = :OLD_sececod"));
    QuerySecE->SetUpdateObject(UsSecE);

    DsSecE = new TDataSource(this);
    DsSecE->setObjectName(QStringLiteral("DsSecE"));
    DsSecE->SetAutoEdit(false);
    DsSecE->SetDataSet(QuerySecE);

    QuerySecE->OnNewRecord = [this](TDataSet &d) { QuerySecENewRecord(d); };
    QuerySecE->BeforePost = [this](TDataSet &d) { QuerySecEBeforePost(d); };
    // Unlike departments, which draw from a sequence, a section's number can collide with one
    // saved at the same moment, so the write goes through the routine that retries.
    QuerySecE->AfterPost = [this](TDataSet &d) { AplicaSecaoNumerada(*DsSecE, d); };
    QuerySecE->AfterDelete = [this](TDataSet &) { AplicaAtualizacoesTransacao(*DsSecE); };
}

// The party record (table par); its fields and rules are those of the party routines.
void TDMComp::CriaParceiro()
{
    QueryPar = new TQuery(&dbvux(), this);
    QueryPar->setObjectName(QStringLiteral("QueryPar"));
    QueryPar->SQL().SetText(QStringLiteral("select * from par where parcod = :0"));
    QueryPar->SetCachedUpdates(true);

    USPar = new TUpdateSQL(this);
    USPar->setObjectName(QStringLiteral("USPar"));
    QueryPar->SetUpdateObject(USPar);

    DsPar = new TDataSource(this);
    DsPar->setObjectName(QStringLiteral("DsPar"));
    DsPar->SetAutoEdit(false);
    DsPar->SetDataSet(QueryPar);

    // The party CNPJ/CPF edits drop this dataset's document mask while it is being edited.
    DefineDataSetParceiro([]() -> TDataSet * { return DMComp ? DMComp->QueryPar : nullptr; });
    // Called last, when QueryPar, USPar and DsPar are already created and linked to one another.
    LigaEventosParceiro(*this);
}

// The party chosen on the open representative screen comes first; otherwise the current party
// record is used. With neither available the code is left as it was.
void TDMComp::QueryRepNewRecord(TDataSet &dataSet)
{
    TField &codigo = dataSet.FieldByName(QStringLiteral("repparcod"));
    if (TelaRepresentanteAberta() && telaRep_.CodigoParceiro)
        codigo.SetValue(telaRep_.CodigoParceiro());
    else if (QueryPar->Active() && !QueryPar->IsEmpty())
        codigo.SetValue(QueryPar->FieldByName(QStringLiteral("parcod")).Value());
}

// Runs each time the current row changes, but does its work only while the representative screen
// is open, as it exists to refresh that screen. An empty dataset is treated as code 0.
void TDMComp::QueryRepAfterScroll(TDataSet &dataSet)
{
    if (!TelaRepresentanteAberta())
        return;
    const Variant codigo =
        dataSet.IsEmpty() ? Variant(0) : dataSet.FieldByName(QStringLiteral("repparcod")).Value();
    // The city name and state come from subqueries instead of a join, so a party without a
    // matching city still returns a row, with both values null.
    CarregaControlesSQL(QStringLiteral("Select (select mundes from mun where muncod = parmuncod) "
                                       "as mundes, (select munufsigla from mun where muncod = "
                                       "parmuncod) as munufsigla From rep join par on parcod = "
                                       "repparcod and repparcod = :0"),
                        codigo, telaRep_.DescricoesMunicipio);
    // A screen that supplies its own synchronisation replaces the module's; the two never run
    // together.
    if (telaRep_.SincronizaParceiro)
        telaRep_.SincronizaParceiro(codigo);
    else
        SincronizaParceiro(codigo.AsLargeInt());
}

// The callback is tested as well as the screen, because a screen may be open without having
// supplied it.
void TDMComp::AtualizaTelaRepresentante()
{
    if (TelaRepresentanteAberta() && telaRep_.AtualizaBotoes)
        telaRep_.AtualizaBotoes();
}

void TDMComp::DsRepStateChange(QObject *)
{
    AtualizaTelaRepresentante();
}

void TDMComp::QueryRepAfterCancel(TDataSet &dataSet)
{
    if (TelaRepresentanteAberta() && telaRep_.AposCancelar)
        telaRep_.AposCancelar(dataSet);
    // Comes after the screen's own callback so that the buttons reflect whatever that callback
    // changed.
    AtualizaTelaRepresentante();
}

void TDMComp::QueryRepAfterDelete(TDataSet &dataSet)
{
    // A delete the database refuses keeps the row.
    AplicaExclusaoCadastro(*DsRep, dataSet, [this] { AtualizaTelaRepresentante(); });
}

void TDMComp::QueryDepENewRecord(TDataSet &dataSet)
{
    FocaCampoCodigo(&dataSet.FieldByName(QStringLiteral("depedes")));
    // The 0 is a placeholder until QueryDepEBeforePost draws the real code, which is why the focus
    // goes to the description instead.
    dataSet.FieldByName(QStringLiteral("depecod")).SetAsInteger(0);
}

void TDMComp::QueryDepEBeforePost(TDataSet &dataSet)
{
    // Required fields first; an update writes only the changed columns.
    MontaSQLGravacao(DsDepE, QStringLiteral("depe"), Variant(QStringLiteral("depecod")));
    // Only a new row draws a number; an edited one keeps its code. Drawing it after the checks
    // matters because a sequence value is not given back: a record refused by the checks uses up
    // none.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("depecod"))
            .SetAsInteger(RetornaValorSQL(QStringLiteral("select nextval ('seq_depe')"), QString())
                              .AsInteger());
}

// The focus goes to the department because the section number depends on it; the 0 stands until
// QuerySecEBeforePost works out the number.
void TDMComp::QuerySecENewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("sececod")).SetAsInteger(0);
    FocaCampoCodigo(&dataSet.FieldByName(QStringLiteral("secedepecod")));
}

namespace {

// The department's next section number: its highest plus 1 (1 for its first section).
int ProximaSecao(TDataSet &dataSet)
{
    // The department must already be filled in. Only the highest number counts, so gaps are not
    // reused: with sections 1, 2 and 5 the next is 6. If section 5 is deleted first, the next one
    // is 3.
    const Variant departamento = dataSet.FieldByName(QStringLiteral("secedepecod")).Value();
    return RetornaValorSQL(QStringLiteral("select max(sececod) from sece where secedepecod=:0"),
                           departamento)
               .AsInteger() +
           1;
}

bool NumeroSecaoTomado(const EDatabaseError &e)
{
    // 23505 is PostgreSQL's code for a unique violation. Checking the constraint name too keeps a
    // duplicate in some other unique key from being mistaken for a taken section number.
    return e.SqlState() == QLatin1String("23505") &&
           e.ConstraintName() == QLatin1String("sece_pkey");
}

// Gives the cached new section another number without running the save rules again.
void RenumeraSecao(TDataSet &dataSet)
{
    // Both handlers are taken off for the inner Post. With AfterPost in place that Post would call
    // AplicaSecaoNumerada again from inside its own retry loop, and BeforePost would repeat the
    // save checks.
    const auto antes = std::exchange(dataSet.BeforePost, nullptr);
    const auto depois = std::exchange(dataSet.AfterPost, nullptr);
    dataSet.DisableControls();
    try {
        dataSet.Edit();
        // The maximum is read again from the database, so it now includes the section that took
        // the earlier number.
        dataSet.FieldByName(QStringLiteral("sececod")).SetAsInteger(ProximaSecao(dataSet));
        dataSet.Post();
    } catch (...) {
        // Edit or Post may be what failed, so Cancel is called only if the row is still being
        // edited. The controls and both handlers are then restored before the error goes on, or
        // later saves would skip their rules.
        if (dataSet.State() == dsEdit)
            dataSet.Cancel();
        dataSet.EnableControls();
        dataSet.BeforePost = antes;
        dataSet.AfterPost = depois;
        throw;
    }
    dataSet.EnableControls();
    dataSet.BeforePost = antes;
    dataSet.AfterPost = depois;
}

// The number is read apart from the write, so another workstation adding to the same
// department may take it first: the key refuses the write, and the number is drawn again.
void AplicaSecaoNumerada(TDataSource &fonte, TDataSet &dataSet)
{
    // At most ten writes are tried, with up to nine renumberings between them; the tenth refusal
    // reaches the caller.
    constexpr int tentativas = 10;
    for (int tentativa = 1;; ++tentativa) {
        try {
            AplicaAtualizacoesPendentes(fonte, false);
            return;
        } catch (const EDatabaseError &e) {
            // Only a newly inserted row may change its number. An existing section that collides,
            // for instance after being moved to a department where its number is in use, raises
            // the error instead of being renumbered silently.
            if (tentativa == tentativas || dataSet.UpdateStatus() != usInserted ||
                !NumeroSecaoTomado(e))
                throw;
        }
        // Example: two workstations both read 7 as the highest and try 8. The one refused reads 8
        // as the new highest here and tries again with 9. An error raised by the renumbering
        // itself is not caught by this loop.
        RenumeraSecao(dataSet);
    }
}

} // namespace

void TDMComp::QuerySecEBeforePost(TDataSet &dataSet)
{
    // The key is passed as an array because it has two columns, department and number.
    MontaSQLGravacao(
        DsSecE, QStringLiteral("sece"),
        VarArrayOf({Variant(QStringLiteral("secedepecod")), Variant(QStringLiteral("sececod"))}));
    // Insertions only: an edited section keeps its number even when its department changes.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("sececod")).SetAsInteger(ProximaSecao(dataSet));
}

// ---------------------------------------------------------------- client stock links

namespace {

// A link is identified by these three columns together, so deleting one row's link leaves the
// client's other links untouched.
const QString SQLExcluiEstoqueCliente = QStringLiteral(
    "delete from estcli where estcliparcod=:0 and estcliprocod=:1 and estcliuvessegcod =:2");
// The parameters are positional: the values InsereVinculoEstoque passes must keep the order of
// this column list.
const QString SQLInsereEstoqueCliente =
    QStringLiteral("insert into estcli (estcliparcod ,estcliprocod ,estcliuvessegcod "
                   ",estcliestmin ,estcliest,estclipercmax) Values (:0,:1,:2,:3,:4,:5)");

// The list posted, walked from its first row with its controls disabled; they come back
// (and a filter set for the walk goes) whatever happens.
class TPercursoEstoqueCliente
{
public:
    // The filter text and its on/off state are saved in the initialiser list, before the body can
    // change them, so that the destructor can put them back.
    explicit TPercursoEstoqueCliente(TDataSet &lista, const QString &filtro = QString())
        : lista_(lista), filtro_(lista.Filter()), filtrado_(lista.Filtered())
    {
        // Posting first makes a value still being typed count in the walk. If the Post fails, the
        // constructor ends before the controls are disabled, so there is nothing to undo.
        if (lista_.State() == dsEdit || lista_.State() == dsInsert)
            lista_.Post();
        lista_.DisableControls();
        // A filter given here replaces the list's own for the walk. Without one, the list's
        // current filter stays in force and the rows it hides are not visited.
        if (!filtro.isEmpty()) {
            lista_.SetFilter(filtro);
            lista_.SetFiltered(true);
        }
        lista_.First();
    }
    ~TPercursoEstoqueCliente()
    {
        // Errors are swallowed because this destructor may run while another exception is
        // unwinding, and a second one escaping would end the program.
        try {
            if (lista_.Filter() != filtro_ || lista_.Filtered() != filtrado_) {
                // Filtering is switched off while the text is exchanged and returns to its earlier
                // state only once the old text is back.
                lista_.SetFiltered(false);
                lista_.SetFilter(filtro_);
                lista_.SetFiltered(filtrado_);
            }
        } catch (...) {
        }
        // Placed outside the try block so that it also runs when restoring the filter fails; it
        // balances the constructor's DisableControls.
        lista_.EnableControls();
    }
    // A copy would restore the filter and enable the controls a second time.
    TPercursoEstoqueCliente(const TPercursoEstoqueCliente &) = delete;
    TPercursoEstoqueCliente &operator=(const TPercursoEstoqueCliente &) = delete;

private:
    // Held by reference, so the list must outlive the walk.
    TDataSet &lista_;
    QString filtro_;
    bool filtrado_;
};

Variant ValorLista(const TDataSet &lista, const char *campo)
{
    return lista.FieldByName(QString::fromLatin1(campo)).Value();
}

bool Marcado(const TDataSet &lista)
{
    // Blanks around the mark are ignored, but the letter must be a capital: a lowercase x counts
    // as unmarked.
    return lista.FieldByName(QStringLiteral("x")).AsString().trimmed() == QLatin1String("X");
}

void ExcluiVinculoEstoque(const TDataSet &lista)
{
    // A row without a link has nothing to delete: no statement for it.
    const Variant cliente = ValorLista(lista, "estcliparcod");
    if (cliente.IsNull())
        return;
    ExecutaSQL(SQLExcluiEstoqueCliente, VarArrayOf({cliente, ValorLista(lista, "estcliprocod"),
                                                    ValorLista(lista, "estcliuvessegcod")}));
}

void InsereVinculoEstoque(const TDataSet &lista, int cliparcod)
{
    // The product and packaging come from the row's own columns, estprocod and uvessegcod, not
    // from the estcli ones, which belong to an existing link and may be null here.
    ExecutaSQL(SQLInsereEstoqueCliente,
               VarArrayOf({Variant(cliparcod), ValorLista(lista, "estprocod"),
                           ValorLista(lista, "uvessegcod"), ValorLista(lista, "estcliestmin"),
                           ValorLista(lista, "estcliest"), ValorLista(lista, "estclipercmax")}));
}

// The packaging of the row's link; a row shown without one (linked meanwhile by another
// workstation) is looked up by its own packaging, so the link is updated, not inserted twice.
Variant PacoteLink(const TDataSet &lista)
{
    const Variant link = ValorLista(lista, "estcliuvessegcod");
    return link.IsNull() ? ValorLista(lista, "uvessegcod") : link;
}

QString DuasCasas(const Variant &valor)
{
    // Null is treated as zero, and values that agree to two decimals give the same text, so 1.001
    // and 1 compare as equal.
    return FormatFloat(QStringLiteral("#,##0.00"), valor.IsNull() ? 0.0 : valor.AsFloat());
}

} // namespace

void TDMComp::ExcluiEstoqueCliente(TDataSet &lista)
{
    // Deletes the link of each row visited, marked or not. The rows themselves stay in the list.
    TPercursoEstoqueCliente percurso(lista);
    for (; !lista.Eof(); lista.Next())
        ExcluiVinculoEstoque(lista);
}

void TDMComp::InsereEstoqueCliente(TDataSet &lista, int cliparcod)
{
    // Inserts without looking for an existing link, unlike GravaEstoqueCliente, so it suits a
    // client whose marked rows have none yet.
    TPercursoEstoqueCliente percurso(lista, QStringLiteral(" x = 'X' "));
    for (; !lista.Eof(); lista.Next())
        InsereVinculoEstoque(lista, cliparcod);
}

// Brings the stored links in line with the marks: an unmarked row loses its link, a marked row
// without one gets it, and a marked row that has one is updated only if a value differs.
void TDMComp::GravaEstoqueCliente(TDataSet &lista, int cliparcod)
{
    TPercursoEstoqueCliente percurso(lista);
    for (; !lista.Eof(); lista.Next()) {
        if (!Marcado(lista)) {
            ExcluiVinculoEstoque(lista);
            continue;
        }
        // The link is looked up in the database for each marked row instead of relying on what the
        // list showed, since it may have changed after the list was loaded.
        auto vinculo = AbreConsultaSQL(
            QStringLiteral("select estcliparcod, estcliprocod, estcliuvessegcod, estcliestmin, "
                           "estcliest,estclipercmax from estcli where estcliparcod=:0 and "
                           "estcliprocod=:1 and estcliuvessegcod =:2 "),
            VarArrayOf({Variant(cliparcod), ValorLista(lista, "estprocod"), PacoteLink(lista)}));
        if (vinculo->IsEmpty()) {
            InsereVinculoEstoque(lista, cliparcod);
            continue;
        }
        // The three values are compared as two-decimal text, so a stored null against a 0 in the
        // list causes no update, while 10.00 against 12.50 does.
        bool igual = true;
        for (const char *campo : {"estcliestmin", "estcliest", "estclipercmax"})
            igual = igual && DuasCasas(vinculo->FieldByName(QString::fromLatin1(campo)).Value()) ==
                                 DuasCasas(ValorLista(lista, campo));
        if (igual)
            continue;
        // The key comes from the record just read, through Fields(0) to Fields(2), so the first
        // three columns of the select above must keep their order.
        ExecutaSQL(QStringLiteral("update estcli set estcliestmin=:0,estcliest=:1,estclipercmax "
                                  "= :2 where estcliparcod=:3 and estcliprocod=:4 and "
                                  "estcliuvessegcod =:5 "),
                   VarArrayOf({ValorLista(lista, "estcliestmin"), ValorLista(lista, "estcliest"),
                               ValorLista(lista, "estclipercmax"), vinculo->Fields(0).Value(),
                               vinculo->Fields(1).Value(), vinculo->Fields(2).Value()}));
    }
}
