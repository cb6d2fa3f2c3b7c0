/*
 * Prepares, checks and saves a client from the customer-service screen, held in four cached
 * datasets: the party (par), its client row (cli), bank references and references. New rows start
 * from the defaults set here, VerificaClienteApoio stops at the first fault by throwing with the
 * field concerned, and PreparaClienteApoio completes the client row. GravaClienteApoio then sends
 * the cached changes within the caller's transaction, party first, because the other rows carry
 * its code. ConfirmaClienteApoio empties the caches and belongs after that transaction has been
 * committed.
 */
#include "crm/apoio/CadastroClienteApoio.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/text/Texto.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "core/validation/InscricaoEstadual.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "registrations/RegistroEmEdicao.h"

namespace {

TField &Campo(const TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome));
}

QString Texto(const TDataSet &d, const char *nome)
{
    return Campo(d, nome).AsString().trimmed();
}

int Inteiro(const TDataSet &d, const char *nome)
{
    return Campo(d, nome).AsInteger();
}

// Does not return. The field travels with the exception, so the caller can tell which one was
// refused.
[[noreturn]] void Recusa(const char *texto, TField &campo)
{
    throw TExcecaoDataSet(QString::fromUtf8(texto), true, &campo);
}

// The fields given all hold something (a code above 0).
bool Completo(const TDataSet &d, std::initializer_list<const char *> campos)
{
    for (const char *c : campos) {
        TField &f = Campo(d, c);
        // The field type decides the test: an integer 0 counts as empty, and so does a text of
        // blanks, but a text field holding "0" counts as filled.
        if (f.DataType() == ftInteger ? f.AsInteger() <= 0 : f.AsString().trimmed().isEmpty())
            return false;
    }
    return true;
}

// The first of the fields that is empty.
TField &PrimeiroVazio(const TDataSet &d, std::initializer_list<const char *> campos)
{
    for (const char *c : campos)
        if (!Completo(d, {c}))
            return Campo(d, c);
    // Reached only when no field is empty; VerificaEndereco calls this after Completo has failed,
    // so there the loop finds one. The list must not be empty.
    return Campo(d, *campos.begin());
}

void VerificaEndereco(const TDataSet &d, std::initializer_list<const char *> campos,
                      const char *texto)
{
    if (!Completo(d, campos))
        Recusa(texto, PrimeiroVazio(d, campos));
}

QString UfMunicipio(int muncod)
{
    return RetornaValorSQL(QStringLiteral("select munufsigla from mun where muncod = :0"), muncod)
        .AsString();
}

// Each row of a cached dataset in turn.
template <class F> void ParaCadaLinha(TDataSet &d, F &&f)
{
    // A closed or empty dataset is passed over. The function may edit and post the current row but
    // must leave the cursor on it, because Next goes on from where it stands.
    if (!d.Active() || d.IsEmpty())
        return;
    d.First();
    while (!d.Eof()) {
        f(d);
        d.Next();
    }
}

// Each call is an edit and a post of its own, so the row must not be left in the middle of another
// edit.
void EscreveNaLinha(TDataSet &d, const char *campo, const Variant &valor)
{
    d.Edit();
    Campo(d, campo).SetValue(valor);
    d.Post();
}

} // namespace

void NovoParceiroApoio(TDataSet &par)
{
    // The dataset must already be inserting or editing, since the fields are written directly.
    Campo(par, "parsit").SetAsString(QStringLiteral("A"));
    // 0 stands in until a real code is given. In the duplicate check it serves as the party's own
    // code and so excludes no numbered party.
    Campo(par, "parcod").SetAsInteger(0);
}

void NovoClienteApoio(TDataSet &cli, int parcod)
{
    Campo(cli, "cliparcod").SetAsInteger(parcod);
    // These defaults are separate from those in CriaClienteDoParceiroApoio, which uses "P" for
    // clista and "S" for clicontricms; changing one list leaves the other as it is.
    for (const auto &[campo, valor] :
         std::initializer_list<std::pair<const char *, const char *>>{{"clista", "M"},
                                                                      {"clicontricms", "N"},
                                                                      {"clibloq", "N"},
                                                                      {"clibloqauto", "S"},
                                                                      {"clientsab", "S"},
                                                                      {"cli_aceita_visita", "S"}})
        Campo(cli, campo).SetAsString(QString::fromLatin1(valor));
    Campo(cli, "clilim").SetAsFloat(0);
    for (const char *campo : {"clilpcod", "cli_av_codigo", "cli_cg_codigo"})
        Campo(cli, campo).SetAsInteger(1);
}

bool ClienteJaCadastradoApoio(const QString &documento, const QString &produtor,
                              const QString &inscricao, int parcod)
{
    // Document, producer registration and state registration must all match: the same document
    // with another parierg is not a duplicate. Coalesce makes null equal to empty, and "is
    // distinct from" keeps rows with a null document, which "<>" would drop. Parties stored with
    // "*" never count, and :3 leaves out the party being saved.
    return RetornaValorSQL(
               QStringLiteral("select parcod from par where coalesce(parcnpjcpf,'')=:0 and "
                              "parcnpjcpf is distinct from '*' and "
                              "coalesce(par_inscr_produtor,'')=:1 and coalesce(parierg,'')=:2 "
                              "and parcod<>:3 limit 1"),
               VarArrayOf({documento, produtor, inscricao, parcod}))
               .AsInteger() != 0;
}

// Both datasets must accept writes, since the document is normalised and parsit set on the way.
// The order of the tests decides which message the user sees, because the first failure ends the
// check.
void VerificaClienteApoio(TDataSet &par, TDataSet &cli, const QString &documentoAnterior,
                          int empresa)
{
    TField &documento = Campo(par, "parcnpjcpf");
    QString doc = documento.AsString().trimmed();
    // Only a changed document is reduced to its digits: "111.222.333-44" becomes "11122233344".
    // One left as it was loaded keeps its stored form, and "*" is kept as the mark of a party
    // without a number.
    if (doc != documentoAnterior && doc != QLatin1String("*")) {
        doc = SomenteNumeros(doc);
        documento.SetAsString(doc);
    }
    Campo(par, "parsit").SetAsString(QStringLiteral("A"));

    // A client in sales area 1, the prospects' area, skips this block and needs only the basic
    // data tested further down.
    if (Inteiro(cli, "cli_av_codigo") > 1) {
        // The length only chooses the wording: a CPF has 11 digits, a CNPJ 14.
        if (doc != QLatin1String("*") && !ValidaCPFCNPJ(doc, QLatin1Char('A')))
            Recusa(doc.size() < 12 ? "CPF inválido!" : "CNPJ inválido!", documento);
        const QString uf = UfMunicipio(Inteiro(par, "parmuncod"));
        if (InscricaoEstadualInvalida(Texto(par, "parierg"), uf))
            throw TExcecaoDataSet(QStringLiteral("Inscrição Estadual Inválida para o estado ") + uf,
                                  true, &Campo(par, "parierg"));
        if (Texto(par, "parfan").isEmpty())
            Recusa("INFORME O NOME FANTASIA DO CLIENTE!", Campo(par, "parfan"));
        // The two municipalities are tested ahead of the addresses to give a message of their own.
        // By the time the delivery and billing addresses are checked, those codes are already
        // above 0.
        if (Inteiro(cli, "climuncodent") <= 0)
            Recusa("INFORME O MUNICÍPIO DO ENDEREÇO DE ENTREGA DO CLIENTE!",
                   Campo(cli, "climuncodent"));
        if (Inteiro(cli, "climuncodcob") <= 0)
            Recusa("INFORME O MUNICÍPIO DO ENDEREÇO DE COBRANÇA DO CLIENTE!",
                   Campo(cli, "climuncodcob"));
        if (Inteiro(cli, "cliracod") <= 0)
            Recusa("INFORME O RAMO DE ATIVIDADE DO CLIENTE!", Campo(cli, "cliracod"));
        VerificaEndereco(par, {"parrua", "parbai", "parcep", "parmuncod"},
                         "COMPLETE O ENDEREÇO DO CLIENTE!");
        VerificaEndereco(cli, {"cliruaent", "clibaient", "clicepent", "climuncodent"},
                         "COMPLETE O ENDEREÇO DE ENTREGA DO CLIENTE!");
        VerificaEndereco(cli, {"cliruacob", "clibaicob", "clicepcob", "climuncodcob"},
                         "COMPLETE O ENDEREÇO DE COBRANÇA DO CLIENTE!");
    }

    const QString produtor = Texto(par, "par_inscr_produtor");
    const QString inscricao = Texto(par, "parierg");
    // With all three values empty the query would match any other party that also has none of
    // them, so the check is skipped.
    if ((!doc.isEmpty() || !produtor.isEmpty() || !inscricao.isEmpty()) &&
        ClienteJaCadastradoApoio(doc, produtor, inscricao, Inteiro(par, "parcod")))
        Recusa("Cliente já cadastrado!", documento);

    // From here on the tests apply to every sales area.
    if (Texto(par, "pardes").isEmpty())
        Recusa("INFORME A RAZÃO SOCIAL OU NOME DO CLIENTE!", Campo(par, "pardes"));
    if (Texto(par, "parfone").isEmpty())
        Recusa("INFORME O TELEFONE DO CLIENTE!", Campo(par, "parfone"));
    if (Inteiro(par, "parmuncod") <= 0)
        Recusa("INFORME O MUNICÍPIO DO CLIENTE!", Campo(par, "parmuncod"));
    // Up to 11 characters means a person, but an empty document and "*" fall here too; a CNPJ does
    // not. The company's setting is read only when the birth date is missing, thanks to the order
    // of the conditions.
    if (doc.size() <= 11 && Campo(cli, "clidnasc").IsNull() &&
        RetornaValorSQL(QStringLiteral("select conf_clidtnasc_required from conf where "
                                       "confempparcod=:0"),
                        empresa)
                .AsString() == QLatin1String("S"))
        Recusa("Informe a data de nascimento.", Campo(cli, "clidnasc"));
}

bool ClienteComPendenciaApoio(int cliente)
{
    // The difference is in whole days: a document due today gives 0 and is not pending, one due
    // yesterday gives 1 and is. Only the listed types and statuses count.
    return RetornaValorSQL(
               QStringLiteral("select count(*) from doc join tc on doctccod=tccod where "
                              "docdevparcod=:0 and doctipo in ('CRC','CRO') and docsta in "
                              "('AC','AN','DD','DR','EP','LA','NE','PT','RE') and "
                              "cast(now() as date)-cast(docdvenc as date) > 0"),
               cliente)
               .AsInteger() > 0;
}

int CodigoNovoParceiroApoio()
{
    // The code is not the bare sequence number but what AcrescentaDigitosVerificadores makes of
    // it. A sequence value is used up even if the save is later rolled back, so gaps in the
    // numbering are normal.
    return int(AcrescentaDigitosVerificadores(
        RetornaValorSQL(QStringLiteral("select nextval('seq_par')")).AsInteger()));
}

void PreparaClienteApoio(TDataSource *dsCli, int parmuncod, int beneficio, int satisfacao,
                         int representantePedido, int usuario)
{
    TDataSet &cli = *dsCli->DataSet();
    // A missing location is looked up through the municipality's state, by a loc row whose
    // description equals the state's name. Without such a row the field stays as it was.
    if (Inteiro(cli, "cliloccod") <= 0) {
        const Variant local = RetornaValorSQL(
            QStringLiteral("select loccod from mun join uf on muncod=:0 and munufsigla=ufsigla "
                           "join loc on ufdes=locdes"),
            parmuncod);
        if (local.AsInteger() > 0)
            Campo(cli, "cliloccod").SetAsInteger(local.AsInteger());
    }
    if (beneficio > 0)
        Campo(cli, "clibeneficio").SetAsInteger(beneficio);
    else
        Campo(cli, "clibeneficio").Clear();
    // Unlike the benefit above, 0 is a real value here, and only a negative number clears the
    // field.
    if (satisfacao >= 0)
        Campo(cli, "cli_satisfacao").SetAsInteger(satisfacao);
    else
        Campo(cli, "cli_satisfacao").Clear();
    // An existing representative gives way to the order's; a missing one is filled with the user.
    // With 10 on the client and 20 on the order the result is 20; with none on the client, 20 on
    // the order and user 30, it is 30.
    TField &representante = Campo(cli, "clircaparcod");
    if (representante.AsInteger() > 0) {
        if (representantePedido > 0)
            representante.SetAsInteger(representantePedido);
    } else if (usuario > 0) {
        representante.SetAsInteger(usuario);
    }
    MontaSQLGravacao(dsCli, QStringLiteral("cli"), QStringLiteral("cliparcod"));
}

void CriaClienteDoParceiroApoio(int parcod)
{
    // A party that already has a client row is left untouched, so the call can be repeated.
    if (RetornaValorSQL(QStringLiteral("select cliparcod from cli where cliparcod=:0"), parcod)
            .AsInteger() > 0)
        return;
    ExecutaSQL(QStringLiteral("insert into cli (cliparcod,clibloq,clista,clicontricms,"
                              "clibloqauto,cli_aceita_visita,clilpcod,cli_av_codigo,"
                              "cli_cg_codigo) values (:0,:1,:2,:3,:4,:5,:6,:7,:8)"),
               VarArrayOf({parcod, QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("S"),
                           QStringLiteral("S"), QStringLiteral("S"), 1, 1, 1}));
}

void GravaClienteApoio(const TDadosClienteApoio &d, bool parInserido, int usuario,
                       std::vector<TMemoClienteApoio> memos)
{
    TQuery &par = *d.Par;
    const QString doc = Texto(par, "parcnpjcpf");
    // Two stations registering one document both passed the check before the save: the
    // document's lock (the client register's key too), held to the end of the transaction, lets
    // one write at a time, and the check runs again under it.
    if (!doc.isEmpty() && doc != QLatin1String("*")) {
        // Needs an open transaction, because the lock lasts only as long as that. The two hashes
        // form its key, so two documents with the same hash merely wait for each other. Taking it
        // after the check would let both stations pass again.
        RetornaValorSQL(QStringLiteral("select 1 from pg_advisory_xact_lock(hashtext("
                                       "'par.parcnpjcpf'), hashtext(:0))"),
                        Variant(doc));
        if (ClienteJaCadastradoApoio(doc, Texto(par, "par_inscr_produtor"), Texto(par, "parierg"),
                                     Inteiro(par, "parcod")))
            throw TExcecaoDataSet(QStringLiteral("Cliente já cadastrado!"), true,
                                  &Campo(par, "parcnpjcpf"));
    }
    // The party is written before the rows that refer to it, and its code is read from the dataset
    // afterwards.
    if (par.UpdatesPending())
        par.ApplyUpdates();
    const int codigo = Inteiro(par, "parcod");
    TQuery &cli = *d.Cli;
    // A new party's client row takes its code (also when an earlier attempt was refused after
    // the row had been prepared).
    if (cli.Active() && !cli.IsEmpty() && (parInserido || Inteiro(cli, "cliparcod") != codigo)) {
        cli.Edit();
        Campo(cli, "cliparcod").SetAsInteger(codigo);
        Campo(cli, "cliparcodm").SetAsInteger(codigo);
        cli.Post();
    }
    // New bank references and references take the client and their numbers; the numbering
    // also serves an existing client's new rows.
    ParaCadaLinha(*d.CliBan, [&](TDataSet &b) {
        // Only missing keys are filled, so rows numbered by an earlier attempt keep their numbers.
        // Each new bank reference takes its own value from the sequence.
        if (Inteiro(b, "clibancliparcod") <= 0)
            EscreveNaLinha(b, "clibancliparcod", codigo);
        if (Inteiro(b, "clibanid") <= 0)
            EscreveNaLinha(b, "clibanid",
                           RetornaValorSQL(QStringLiteral("select nextval('seq_cliban')")));
    });
    int proximo = 0;
    ParaCadaLinha(*d.CliR, [&](TDataSet &r) {
        if (Inteiro(r, "clircliparcod") <= 0)
            EscreveNaLinha(r, "clircliparcod", codigo);
        // Leaves the lambda only; the walk goes on with the next row.
        if (Inteiro(r, "clircod") > 0)
            return;
        // The highest number is read once, at the first row that needs one, and then counted on in
        // memory: the new rows are not in the table yet, so a second query would return the same
        // number. With 3 as the highest, two new rows get 4 and 5. A client without references
        // starts at 1.
        if (proximo == 0)
            proximo = RetornaValorSQL(QStringLiteral("select coalesce(max(clircod),0) from clir "
                                                     "where clircliparcod=:0"),
                                      codigo)
                          .AsInteger() +
                      1;
        EscreveNaLinha(r, "clircod", proximo++);
    });
    // The client row goes before its bank references and references, for the same reason as the
    // party above.
    for (TQuery *q : {d.Cli, d.CliBan, d.CliR})
        if (q->Active() && q->UpdatesPending())
            q->ApplyUpdates();
    MarcaRegistroEmEdicao(false, QStringLiteral("cliente"), codigo, usuario);
    for (TMemoClienteApoio &m : memos) {
        // Unchanged texts cost no update. Lembrado points to a value the caller keeps, so it must
        // be valid; it takes the new text after the update, and the next save can compare against
        // it.
        if (m.Texto == *m.Lembrado)
            continue;
        // Runs after the client row has been applied, since the update would find no row for a new
        // client before that. The column name becomes part of the statement text and must come
        // from code, not from input; the text itself is bound.
        ExecutaSQL(QStringLiteral("update cli set %1 = :0 where cliparcod = :1")
                       .arg(QString::fromLatin1(m.Coluna)),
                   VarArrayOf({m.Texto, codigo}));
        *m.Lembrado = m.Texto;
    }
}

void ConfirmaClienteApoio(const TDadosClienteApoio &d)
{
    // With cached updates, applying sends the changes but keeps them pending; this drops them.
    // Called before the commit, it would leave nothing to send again if the transaction failed.
    for (TQuery *q : {d.Par, d.Cli, d.CliBan, d.CliR})
        if (q->Active())
            q->CommitUpdates();
}
