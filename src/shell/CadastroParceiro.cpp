/*
 * Saves a party and the row of its role as one unit. Starting an insert or edit names the role,
 * and the party's events then bring the role dataset into the same state. Before the post the
 * statements are built, the role row is posted and a new code is drawn; after it both rows are
 * applied in one transaction and the role is forgotten. The named role, the party's save state and
 * the current code are shared variables, so one party is handled at a time. Role screens must be
 * registered before they can take part.
 */
#include "shell/CadastroParceiro.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/EstadoGravacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacaoParceiro.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Form.h"
#include "shell/DMComp.h"
#include "shell/SeriesEmpresa.h"

#include <QDateTime>
#include <array>
#include <optional>

namespace {

// Either function may be empty for a role that is not registered or has no dataset, so callers
// test it first; calling an empty std::function throws.
struct TelaParceiro
{
    std::function<TForm *()> form;
    std::function<TDataSource *()> fonte;
};

std::array<TelaParceiro, 9> &Telas()
{
    // Built on first use, so a registration that runs during static initialization finds it ready.
    // The enumerators index it directly from Forn at 0 to Prom at 8, and a new role needs a larger
    // array.
    static std::array<TelaParceiro, 9> telas;
    return telas;
}

TelaParceiro &Tela(TTelaParceiro tela)
{
    return Telas()[static_cast<size_t>(tela)];
}

TDataSource *Fonte(TTelaParceiro tela)
{
    // The source is asked for only while the screen is open; a registered role with a closed
    // screen gives null.
    const TelaParceiro &t = Tela(tela);
    return TelaCadastroParceiroAberta(tela) && t.fonte ? t.fonte() : nullptr;
}

struct PapelGravado
{
    TTelaParceiro tela;
    const char *tabela;
    const char *chave;
};

// The roles whose rows are saved through the party, with their tables and keys.
const PapelGravado papeis[] = {
    {TTelaParceiro::Rep, "rep", "repparcod"},    {TTelaParceiro::Cli, "cli", "cliparcod"},
    {TTelaParceiro::RCA, "rca", "rcaparcod"},    {TTelaParceiro::Mot, "mot", "motparcod"},
    {TTelaParceiro::Prom, "prom", "promparcod"}, {TTelaParceiro::Sup, "supervisor", "sup_parcod"},
};

// The party's own save state, from its before-post to its after-post (role rows posted in
// between may record theirs in EstadoGravacao).
TDataSetState estadoParceiro = dsInactive;

// The role named by the screen that put the party into insert or edit, until post or cancel.
std::optional<TTelaParceiro> papelEmEdicao;

// Whether a role takes part in the party's save: the posting role alone while one is named,
// otherwise every open role screen.
bool PapelAtivo(TTelaParceiro tela)
{
    // A named role shuts the others out: with Cli named and both Rep and Cli open, Rep is not
    // active. A named role whose screen is closed is not active either.
    if (papelEmEdicao)
        return *papelEmEdicao == tela && TelaCadastroParceiroAberta(tela);
    return TelaCadastroParceiroAberta(tela);
}

bool EditandoOuInserindo(const TDataSet *d)
{
    return d && (d->State() == dsEdit || d->State() == dsInsert);
}

TQuery &QueryPar()
{
    return *DMComp->QueryPar;
}

void QueryParNewRecord(TDataSet &dataSet)
{
    // The mask left by the party shown before is removed, since a CPF and a CNPJ have different
    // lengths and the new document is not known yet.
    TField &documento = dataSet.FieldByName(QStringLiteral("parcnpjcpf"));
    FocaCampoCodigo(&documento);
    documento.SetEditMask(QString());
    // A placeholder; the real code is drawn in QueryParBeforePost.
    dataSet.FieldByName(QStringLiteral("parcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("parsit")).SetAsString(QStringLiteral("A"));
}

void QueryParAfterScroll(TDataSet &dataSet)
{
    AplicaMascaraCPFCNPJ(dataSet.FieldByName(QStringLiteral("parcnpjcpf")));
    if (TForm *form = RetornaFormCadastroParceiro())
        MostraCodigoPainel(form, &dataSet);
}

// A valid document can be typed on insert but not changed once the party is saved.
void DsParStateChange(TDataSet &dataSet)
{
    // A closed dataset has no document to judge, so the last read-only setting stays.
    TField *documento = dataSet.FindField(QStringLiteral("parcnpjcpf"));
    if (!documento || !dataSet.Active())
        return;
    // An invalid document stays editable in edit state so it can be corrected, and in insert state
    // the field is open whatever it holds.
    const bool somenteLeitura =
        ValidaCPFCNPJ(documento->AsString(), u'A') && dataSet.State() == dsEdit;
    documento->SetReadOnly(somenteLeitura);
    if (TForm *form = RetornaFormCadastroParceiro())
        if (auto *edit = form->findChild<TDBEdit *>(QStringLiteral("DBEditParCNPJCPF")))
            edit->SetReadOnly(somenteLeitura);
}

void ParCNPJCPFChange(TField &campo)
{
    // Empty and "*" are exempt from validation.
    const QString documento = campo.AsString();
    if (!campo.IsNull() && !documento.isEmpty() && documento != QLatin1String("*"))
        ValidaCNPJCPFParceiro(DMComp->DsPar, RetornaDataSetCadastroParceiro());
}

void QueryParBeforePost(TDataSet &dataSet)
{
    // Taken now because the state has changed by the time the after-post steps need to know
    // whether this was an insert.
    EstadoGravacao = estadoParceiro = dataSet.State();
    const bool inserindo = dataSet.State() == dsInsert;
    TField &documento = dataSet.FieldByName(QStringLiteral("parcnpjcpf"));
    // "*" is kept as it is, in line with the change handler that does not validate it.
    if (inserindo && documento.AsString() != QLatin1String("*"))
        documento.SetAsString(ExtraiAlfanumericosMaiusculos(documento.AsString()));

    TField &dua = dataSet.FieldByName(QStringLiteral("pardua"));
    dua.SetAsDateTime(DataHoraServidor());
    // Copied from the field just set, so a new party has the same registration and last-change
    // value instead of two readings of the clock.
    if (inserindo)
        dataSet.FieldByName(QStringLiteral("pardcad")).SetValue(dua.Value());

    // These roles have no trade name of their own.
    for (TTelaParceiro t :
         {TTelaParceiro::Mot, TTelaParceiro::Fun, TTelaParceiro::Rep, TTelaParceiro::Prom})
        if (PapelAtivo(t)) {
            // Replaces whatever parfan held. One active role of the list is enough, so without a
            // named role a single open screen among them causes the copy.
            dataSet.FieldByName(QStringLiteral("parfan"))
                .SetValue(dataSet.FieldByName(QStringLiteral("pardes")).Value());
            break;
        }

    // Built while the party is still in insert or edit state, before the post completes.
    MontaSQLGravacao(DMComp->DsPar, QStringLiteral("par"), Variant(QStringLiteral("parcod")));

    TDataSet *papel = RetornaDataSetCadastroParceiro();
    // The role row is posted inside the party's before-post, so an exception there also stops the
    // party. Its statements have to be ready before its own post.
    if (EditandoOuInserindo(papel)) {
        PreparaGravacaoCadastroParceiro();
        papel->Post();
    }

    // Drawn last, so a role row that is refused uses up no sequence number. The value with its
    // added digits, not the raw number, becomes parcod and is kept for the role row and the
    // company's series.
    if (inserindo) {
        CodigoRegistroAtual = AcrescentaDigitosVerificadores(
            RetornaValorSQL(QStringLiteral("select nextval('seq_par')")).AsLargeInt());
        dataSet.FieldByName(QStringLiteral("parcod")).SetAsLargeInt(CodigoRegistroAtual);
    }
}

void QueryParAfterPost(TDataSet &dataSet)
{
    // Looked up before papelEmEdicao is cleared; afterwards the search could return the dataset of
    // another open screen.
    TDataSet *papel = RetornaDataSetCadastroParceiro();
    {
        // A failure rolls the party and its role row back and goes on to the caller: the
        // cached changes stay, so nothing typed is lost and the save can be tried again.
        TEscopoTransacao transacao(&dataSet);
        // The party goes first, so its row exists when the role row that carries its code is
        // written.
        dataSet.ApplyUpdates();
        GravaCadastroDependenteParceiro();
        transacao.Confirmar();
    }
    // The cached changes are dropped only once the transaction is confirmed; an exception above
    // skips this.
    dataSet.CommitUpdates();
    if (papel && papel->CachedUpdates())
        papel->CommitUpdates();
    EstadoGravacao = estadoParceiro = dataSet.State();
    // A failed save does not get here, so the role stays named for the next attempt.
    papelEmEdicao.reset();
    // Run by hand so that what depends on the role's current row is refreshed after the save.
    if (papel && papel->AfterScroll)
        papel->AfterScroll(*papel);
}

} // namespace

void DefineTelaCadastroParceiro(TTelaParceiro tela, std::function<TForm *()> form,
                                std::function<TDataSource *()> fonte)
{
    // Registering a role again replaces its earlier functions.
    Tela(tela) = TelaParceiro{std::move(form), std::move(fonte)};
}

void LimpaTelasCadastroParceiro()
{
    Telas().fill(TelaParceiro{});
}

bool TelaCadastroParceiroAberta(TTelaParceiro tela)
{
    const TelaParceiro &t = Tela(tela);
    return t.form && t.form() != nullptr;
}

void InsereParceiro(TTelaParceiro papel)
{
    // Named before the insert because the new-record and after-insert events run inside it and
    // look the role up.
    papelEmEdicao = papel;
    try {
        QueryPar().Insert();
    } catch (...) {
        // Otherwise a refused insert would leave later lookups tied to this role.
        papelEmEdicao.reset();
        throw;
    }
}

void AlteraParceiro(TTelaParceiro papel)
{
    // The after-edit event runs inside Edit and needs the role to choose the dataset it puts into
    // edit.
    papelEmEdicao = papel;
    try {
        QueryPar().Edit();
    } catch (...) {
        papelEmEdicao.reset();
        throw;
    }
}

bool PapelParceiroEmEdicao(TTelaParceiro *papel)
{
    // The output is left untouched when no role is named, so the caller's value survives.
    if (papelEmEdicao && papel)
        *papel = *papelEmEdicao;
    return papelEmEdicao.has_value();
}

TForm *RetornaFormCadastroParceiro()
{
    // A named role without an open form falls through to the search below, unlike the dataset
    // lookup, which then returns null.
    if (papelEmEdicao) {
        const TelaParceiro &t = Tela(*papelEmEdicao);
        if (t.form)
            if (TForm *f = t.form())
                return f;
    }
    TForm *form = nullptr;
    // There is no early exit, so a later screen replaces an earlier one: with Rep and Cli open,
    // Cli is returned.
    for (const TelaParceiro &t : Telas())
        if (t.form)
            if (TForm *f = t.form())
                form = f;
    return form;
}

TDataSet *RetornaDataSetCadastroParceiro()
{
    // No other role's dataset stands in for the named one, since the save would then write the row
    // of the wrong role.
    if (papelEmEdicao) {
        TDataSource *fonte = Fonte(*papelEmEdicao);
        return fonte ? fonte->DataSet() : nullptr;
    }
    TDataSet *dataSet = nullptr;
    // This order differs from that of the forms: with Cli and Sup open and no role named, it gives
    // the dataset of Cli, while the form lookup gives the screen of Sup.
    for (TTelaParceiro t : {TTelaParceiro::Rep, TTelaParceiro::Sup, TTelaParceiro::RCA,
                            TTelaParceiro::Cli, TTelaParceiro::Mot, TTelaParceiro::Prom})
        if (TDataSource *fonte = Fonte(t))
            dataSet = fonte->DataSet();
    return dataSet;
}

void SincronizaParceiro(qint64 codigo)
{
    TQuery &par = QueryPar();
    // Reopening would discard what is being typed, so the requested code is ignored in that case.
    if (EditandoOuInserindo(&par))
        return;
    par.Close();
    // The code goes into the first parameter of the query, which must be the party's.
    par.Params()[0].SetValue(Variant(codigo));
    par.Open();
    if (par.IsEmpty() && par.AfterScroll)
        par.AfterScroll(par);
}

void PreparaGravacaoCadastroParceiro()
{
    for (const PapelGravado &p : papeis) {
        // With a role named, at most one line of the table passes, and none for Forn, Emp or Fun,
        // which are not in it. Without one, every open role screen gets its statements.
        TDataSource *fonte = PapelAtivo(p.tela) ? Fonte(p.tela) : nullptr;
        if (fonte)
            MontaSQLGravacao(fonte, QString::fromLatin1(p.tabela),
                             Variant(QString::fromLatin1(p.chave)));
    }
}

void GravaCadastroDependenteParceiro()
{
    TDataSet *papel = RetornaDataSetCadastroParceiro();
    // Reads the party's own state, because EstadoGravacao may by now hold that of the role row.
    if (estadoParceiro == dsInsert) {
        if (papel) {
            // The role row was posted before the code was final, so it is opened again to receive
            // it. The code goes into the first field, so a role dataset must keep its party key
            // there.
            papel->Edit();
            papel->Fields(0).SetAsLargeInt(CodigoRegistroAtual);
            papel->Post();
        }
        // Does not depend on papel, so a company without a role dataset still gets its series.
        if (PapelAtivo(TTelaParceiro::Emp))
            CriaSeriesEmpresa(CodigoRegistroAtual);
    }
    // Outside the insert branch, so an edited role row is applied as well.
    if (papel && papel->UpdatesPending())
        papel->ApplyUpdates();
}

void LigaEventosParceiro(TDMComp &dm)
{
    // The state handler at the end keeps a reference to this query, so the query must live as long
    // as that handler can run.
    TQuery &q = *dm.QueryPar;
    // Shown with leading zeros to eight digits: 123 appears as 00000123.
    q.AddField(QStringLiteral("parcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000000"))
        .SetEditFormat(QStringLiteral("00000000"));
    q.AddField(QStringLiteral("pardes"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Razão / Nome"))
        .SetRequired(true);
    // Eighteen characters hold a CNPJ with its punctuation, 00.000.000/0000-00; a CPF with its own
    // takes fourteen.
    q.AddField(QStringLiteral("parcnpjcpf"), ftString, 18)
        .SetDisplayLabel(QStringLiteral("C.N.P.J./C.P.F."))
        .SetRequired(true);
    q.AddField(QStringLiteral("parierg"), ftString, 20)
        .SetDisplayLabel(QStringLiteral("I.E./R.G."))
        .SetRequired(true);
    q.AddField(QStringLiteral("parfan"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Nome Fantasia"))
        .SetRequired(true);
    q.AddField(QStringLiteral("parrua"), ftString, 60).SetDisplayLabel(QStringLiteral("Rua"));
    q.AddField(QStringLiteral("parbai"), ftString, 60).SetDisplayLabel(QStringLiteral("Bairro"));
    q.AddField(QStringLiteral("parmuncod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Município"))
        .SetRequired(true)
        .SetEditFormat(QStringLiteral("000000"));
    // The mask gives ten characters with punctuation, as in 12.345-678, which is the size of the
    // field.
    q.AddField(QStringLiteral("parcep"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("CEP"))
        .SetEditMask(QStringLiteral("99.999\\-999;1;_"));
    q.AddField(QStringLiteral("parfone"), ftString, 15).SetDisplayLabel(QStringLiteral("Fone"));
    q.AddField(QStringLiteral("parfax"), ftString, 15).SetDisplayLabel(QStringLiteral("Fax"));
    q.AddField(QStringLiteral("parcel"), ftString, 15).SetDisplayLabel(QStringLiteral("Celular"));
    q.AddField(QStringLiteral("paremail"), ftString, 50).SetDisplayLabel(QStringLiteral("e-mail"));
    q.AddField(QStringLiteral("parwww"), ftString, 50).SetDisplayLabel(QStringLiteral("www"));
    q.AddField(QStringLiteral("pardcad"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data de cadastro"));
    q.AddField(QStringLiteral("pardua"), ftDate)
        .SetDisplayLabel(QStringLiteral("Data da Ultima Alteração"));
    q.AddField(QStringLiteral("parsit"), ftString, 1).SetDisplayLabel(QStringLiteral("Situação"));
    q.AddField(QStringLiteral("pardianasc"), ftInteger);
    q.AddField(QStringLiteral("parmesnasc"), ftInteger);
    q.AddField(QStringLiteral("paranonasc"), ftInteger);

    q.OnNewRecord = QueryParNewRecord;
    // The role row enters insert with the party, so both are open when the party is posted.
    q.AfterInsert = [](TDataSet &) {
        if (TDataSet *papel = RetornaDataSetCadastroParceiro())
            papel->Insert();
    };
    q.AfterEdit = [](TDataSet &) {
        TDataSet *papel = RetornaDataSetCadastroParceiro();
        // A role row already in edit or insert is left alone, so its pending values are not
        // disturbed.
        if (papel && !EditandoOuInserindo(papel))
            papel->Edit();
    };
    q.AfterCancel = [](TDataSet &) {
        // Fetched while the role is still named, so the cancel reaches the dataset that was opened
        // with the party.
        TDataSet *papel = RetornaDataSetCadastroParceiro();
        papelEmEdicao.reset();
        if (papel)
            papel->Cancel();
    };
    // SincronizaParceiro also calls this handler directly when the query comes back empty.
    q.AfterScroll = QueryParAfterScroll;
    q.BeforePost = QueryParBeforePost;
    q.AfterPost = QueryParAfterPost;
    // FieldByName needs the field to exist, so this comes after the fields are added.
    q.FieldByName(QStringLiteral("parcnpjcpf")).OnChange = ParCNPJCPFChange;
    dm.DsPar->OnStateChange = [&q](QObject *) { DsParStateChange(q); };
}
