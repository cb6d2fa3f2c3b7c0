/*
 * Keeps a client's dependent lists in cached queries and writes them together with the client. The
 * constructor sets up the three lists of its own and hands its steps to the screen through
 * EtapasListas. Carrega opens the nine queries for one client, and the editing methods then change
 * only the cached rows. Grava puts the definitive client code on the rows and sends them to the
 * database, and Confirma clears the caches once the transaction has been committed. The book
 * checks have to run before the save, as Grava does not repeat them.
 */
#include "registrations/ListasCliente.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "registrations/DMVen.h"
#include "registrations/FormCli.h"
#include "registrations/MontagemTela.h"

#include "shell/Login.h"
#include <algorithm>

namespace {

// The reference belongs to the query and follows its current row, so a caller may take it once and
// read it again after each Next, as VerificaLivrosEmpresa does.
TField &Campo(TQuery *q, const char *nome)
{
    return q->FieldByName(Txt(nome));
}

} // namespace

TListasCliente::TListasCliente(TFormCli *tela) : QObject(tela), tela_(tela)
{
    ObtemDMVen();

    QCliPlPg = new TQuery(&dbvux(), this);
    QCliPlPg->setObjectName(QStringLiteral("QCliPlPg"));
    QCliPlPg->SQL().SetText(QStringLiteral("select * from cliplpg where cliplpgcliparcod = :0"));
    // Edits stay in memory until Grava applies them, so leaving the screen without saving sends
    // nothing to the database.
    QCliPlPg->SetCachedUpdates(true);
    UsCliPlPg = new TUpdateSQL(this);
    UsCliPlPg->setObjectName(QStringLiteral("UsCliPlPg"));
    UsCliPlPg->InsertSQL().SetText(QStringLiteral(
        "insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod, cliplpgcadusuparcod, "
        "cliplpgcadhorario, cliplpgaltusuparcod, cliplpgalthorario, cliplpgacao) values "
        "(:cliplpgcliparcod, :cliplpgplpgcod, :cliplpgcadusuparcod, :cliplpgcadhorario, "
        ":cliplpgaltusuparcod, :cliplpgalthorario, :cliplpgacao)"));
    // The cliplpgcad columns are left out on purpose, so a change keeps the user and time of the
    // insertion. The row is found by its OLD_ key, because both key columns are themselves
    // assigned here.
    UsCliPlPg->ModifySQL().SetText(QStringLiteral(
        "update cliplpg set cliplpgcliparcod = :cliplpgcliparcod, cliplpgplpgcod = "
        ":cliplpgplpgcod, cliplpgaltusuparcod = :cliplpgaltusuparcod, cliplpgalthorario = "
        ":cliplpgalthorario, cliplpgacao = :cliplpgacao where cliplpgcliparcod = "
        ":OLD_cliplpgcliparcod and cliplpgplpgcod = :OLD_cliplpgplpgcod"));
    UsCliPlPg->DeleteSQL().SetText(
        QStringLiteral("delete from cliplpg where cliplpgcliparcod = :OLD_cliplpgcliparcod and "
                       "cliplpgplpgcod = :OLD_cliplpgplpgcod"));
    QCliPlPg->SetUpdateObject(UsCliPlPg);
    DsCliPlPg = new TDataSource(this);
    DsCliPlPg->setObjectName(QStringLiteral("DsCliPlPg"));
    DsCliPlPg->SetDataSet(QCliPlPg);

    QCliLP = new TQuery(&dbvux(), this);
    QCliLP->setObjectName(QStringLiteral("QCliLP"));
    // The client is tested in the join and not in a where clause: a company without a book for
    // this client still gives a row, with lpcod null and presente "N". Moving the test to a where
    // clause would drop those companies from the grid.
    QCliLP->SQL().SetText(QStringLiteral(
        "select empparcod, parfan, lpcod, lpdes, case when clilplpcod is null then 'N' else 'S' "
        "end as presente from emp join par on parcod = empparcod left join clilp on "
        "clilpempparcod = empparcod and clilpcliparcod = :0 left join lp on lpcod = clilplpcod "
        "order by empparcod"));
    QCliLP->SetCachedUpdates(true);
    // The book's state, for the grid and the state check.
    QCliLP->AddCalcField(QStringLiteral("lpuf"), ftString, 2);
    QCliLP->OnCalcFields = {
        this, [](TDataSet &d) {
            // Derived from the row's lpcod instead of coming from the select, so it describes the
            // book the row holds now, saved or not. It costs one query for each calculation.
            d.FieldByName(QStringLiteral("lpuf"))
                .SetValue(RetornaValorSQL(QStringLiteral("select lpuf from lp where lpcod =:0"),
                                          d.FieldByName(QStringLiteral("lpcod")).Value()));
        }};
    DsCliLP = new TDataSource(this);
    DsCliLP->setObjectName(QStringLiteral("DsCliLP"));
    DsCliLP->SetDataSet(QCliLP);

    CriaOutrosEnderecos();

    // These are the points where the screen drives this object. The lambdas keep a bare `this`,
    // which relies on the object being a child of the screen and living as long as the screen
    // works with it.
    tela->EtapasListas.Carrega = [this](int codigo) { Carrega(codigo); };
    tela->EtapasListas.VerificaLivros = [this] { VerificaLivros(); };
    tela->EtapasListas.Grava = [this](int codigo) { Grava(codigo); };
    tela->EtapasListas.Confirma = [this] { Confirma(); };
    tela->EtapasListas.TiposCobrancaAlterados = [this] { return TiposCobrancaAlterados(); };
}

// Builds the address list with its fields, labels, statements and events. The constructor calls it
// before handing over the steps, because Carrega opens QCliEnd along with the others.
void TListasCliente::CriaOutrosEnderecos()
{
    QCliEnd = new TQuery(&dbvux(), this);
    QCliEnd->setObjectName(QStringLiteral("QCliEnd"));
    QCliEnd->SQL().SetText(
        QStringLiteral("select  cliend.*,mundes,munufsigla,locdes from cliend left join mun on "
                       "muncod = cliendmuncod left join loc on loccod = cliendloccod where "
                       "cliendcliparcod = :0 order by cliendseq"));
    const struct
    {
        const char *Coluna;
        TFieldType Tipo;
        int Tamanho;
        const char *Rotulo;
    } campos[] = {
        {"cliendseq", ftInteger, 0, "Sequencia"},
        {"cliendtipo", ftString, 1, "Tipo"},
        {"cliendrua", ftString, 60, "Rua"},
        {"cliendnro", ftString, 10, "Nro"},
        {"cliendbai", ftString, 60, "Bairro"},
        {"cliendmuncod", ftInteger, 0, "Município"},
        {"cliendcep", ftString, 10, "CEP"},
        {"cliendfone", ftString, 20, "Fone"},
        {"cliendloccod", ftInteger, 0, "Localidade"},
        {"cliendinstituicao", ftString, 120, "Instituição"},
        {"cliendinvestidor", ftString, 120, "Investidor"},
        {"locdes", ftString, 254, "Localidade"},
        {"mundes", ftString, 254, "Município"},
        {"munufsigla", ftString, 2, "UF"},
    };
    for (const auto &c : campos)
        QCliEnd->AddField(Txt(c.Coluna), c.Tipo, c.Tamanho).SetDisplayLabel(Txt(c.Rotulo));
    QCliEnd->SetCachedUpdates(true);

    // The key comes from the database; the names of the municipality and the locality are
    // read, never written.
    const QStringList colunas = {
        QStringLiteral("cliendseq"),         QStringLiteral("cliendcliparcod"),
        QStringLiteral("cliendtipo"),        QStringLiteral("cliendrua"),
        QStringLiteral("cliendnro"),         QStringLiteral("cliendbai"),
        QStringLiteral("cliendmuncod"),      QStringLiteral("cliendcep"),
        QStringLiteral("cliendfone"),        QStringLiteral("cliendloccod"),
        QStringLiteral("cliendinstituicao"), QStringLiteral("cliendinvestidor")};
    QStringList atribuicoes;
    QStringList valores;
    // One column list feeds both statements, so they cannot drift apart: cliendrua becomes
    // "cliendrua = :cliendrua" for the update and ":cliendrua" for the insert. A new stored column
    // has to be added to this list, and to the fields above if it needs a label.
    for (const QString &coluna : colunas) {
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
        valores << u':' + coluna;
    }
    UsCliEnd = new TUpdateSQL(this);
    UsCliEnd->setObjectName(QStringLiteral("UsCliEnd"));
    UsCliEnd->InsertSQL().SetText(
        QStringLiteral("insert into cliend (") + colunas.join(QStringLiteral(", ")) +
        QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) + u')');
    // cliendcliparcod is among the assigned columns, so a client code corrected by DaCodigoCliente
    // reaches rows that already exist. cliendcod identifies the row and is not assigned.
    UsCliEnd->ModifySQL().SetText(QStringLiteral("update cliend set ") +
                                  atribuicoes.join(QStringLiteral(", ")) +
                                  QStringLiteral(" where cliendcod = :OLD_cliendcod"));
    UsCliEnd->DeleteSQL().SetText(
        QStringLiteral("delete from cliend where cliendcod = :OLD_cliendcod"));
    QCliEnd->SetUpdateObject(UsCliEnd);
    DsCliEnd = new TDataSource(this);
    DsCliEnd->setObjectName(QStringLiteral("DsCliEnd"));
    DsCliEnd->SetDataSet(QCliEnd);
    QCliEnd->OnNewRecord = {this, &TListasCliente::QCliEndNewRecord};
    QCliEnd->BeforePost = {this, &TListasCliente::QCliEndBeforePost};
}

// Gives 0 when no client is open. Rows may carry that 0 while they are being edited, since Grava
// replaces it with the real code.
int TListasCliente::CodigoCliente() const
{
    return tela_->QueryCli->Active() && !tela_->QueryCli->IsEmpty()
               ? Campo(tela_->QueryCli, "cliparcod").AsInteger()
               : 0;
}

void TListasCliente::QCliEndNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cliendcliparcod")).SetAsInteger(CodigoCliente());
}

// Stops at the first missing value, so the order of the table below is the order in which the user
// meets the messages. Taking the values through a function lets the same rules run on a row about
// to be posted or on text not yet in the dataset.
void TListasCliente::VerificaOutroEndereco(
    const std::function<QString(const QString &coluna)> &valor)
{
    const struct
    {
        const char *Coluna;
        const char *Mensagem;
        bool Codigo; // a code above 0, otherwise a text
    } obrigatorios[] = {
        {"cliendseq", "Informe a Sequencia", true},
        {"cliendtipo", "Informe o Tipo", false},
        {"cliendrua", "Informe a Rua", false},
        {"cliendbai", "Informe o Bairro", false},
        {"cliendmuncod", "Informe o Município", true},
        {"cliendloccod", "Informe a Localidade", true},
    };
    for (const auto &o : obrigatorios) {
        const QString texto = valor(Txt(o.Coluna)).trimmed();
        // Text that is not a number converts to 0, so for a code "", "abc", "0" and "-3" all count
        // as missing while "12" passes. A text column is missing when only blanks are left.
        const bool vazio = o.Codigo ? texto.toLongLong() <= 0 : texto.isEmpty();
        // The exception points at the field of QCliEnd even when the value came from elsewhere, so
        // the column names in the table must exist in that query.
        if (vazio)
            throw TExcecaoDataSet(Txt(o.Mensagem), false, &Campo(QCliEnd, o.Coluna));
    }
}

// An exception raised here stops the post, so an incomplete address does not enter the cache.
void TListasCliente::QCliEndBeforePost(TDataSet &dataSet)
{
    VerificaOutroEndereco(
        [&dataSet](const QString &coluna) { return dataSet.FieldByName(coluna).AsString(); });
}

void TListasCliente::Carrega(int cliparcod)
{
    TDMVen *dm = ObtemDMVen();
    // References in number order and collection types in order of preference: the order the
    // renumbering keeps.
    if (!dm->QueryCliR->SQL().Text().contains(QLatin1String("order by")))
        dm->QueryCliR->SQL().SetText(dm->QueryCliR->SQL().Text() +
                                     QStringLiteral(" order by clircod"));
    // The text stays in the data module between loads, so the test keeps a second load from
    // appending the clause again. The type code breaks ties, which gives rows of equal sequence a
    // fixed order.
    if (!dm->QueryCliTC->SQL().Text().contains(QLatin1String("order by")))
        dm->QueryCliTC->SQL().SetText(dm->QueryCliTC->SQL().Text() +
                                      QStringLiteral(" order by clitcseq, clitctccod"));
    for (TQuery *q : {dm->QueryCliSoc, dm->QueryCliR, dm->QueryCliBan, dm->QueryCliRCA,
                      dm->QueryCliTC, dm->QueryCliPCred, QCliPlPg, QCliLP, QCliEnd}) {
        // Closed before the parameter changes, so that Open runs the select again for the new
        // client. Each query in this list must take the client's code as its first parameter.
        q->Close();
        q->Params()[0].SetValue(Variant(cliparcod));
        q->Open();
    }
}

// Every row takes the client's code: a new client's rows hold 0, or the code of a save that
// was rolled back.
void TListasCliente::DaCodigoCliente(TQuery *lista, const char *campo, int cliparcod)
{
    // Rows that already hold the code are not edited, which keeps them out of the pending updates.
    // Saving client 42 changes rows holding 0 or 41 and leaves those holding 42 alone.
    for (lista->First(); !lista->Eof(); lista->Next())
        if (Campo(lista, campo).AsInteger() != cliparcod) {
            lista->Edit();
            Campo(lista, campo).SetAsInteger(cliparcod);
            lista->Post();
        }
}

// Writes the lists one after another through the caller's transaction and starts none itself. A
// list that is not open is skipped. An exception part of the way leaves earlier lists already
// sent, so the caller has to roll back.
void TListasCliente::Grava(int cliparcod)
{
    TDMVen *dm = ObtemDMVen();
    const Variant cliente(cliparcod);

    TQuery *socios = dm->QueryCliSoc;
    if (socios->Active()) {
        DaCodigoCliente(socios, "clisoccliparcod", cliparcod);
        if (socios->UpdatesPending())
            socios->ApplyUpdates();
    }

    TQuery *refs = dm->QueryCliR;
    if (refs->Active()) {
        int proximo =
            RetornaValorSQL(QStringLiteral("select max(clircod) from clir where clircliparcod=:0"),
                            cliente)
                .AsInteger() +
            1;
        // The counter starts one above the highest stored number and advances with each row, even
        // one that keeps its own. New numbers therefore differ from each other and from the stored
        // ones but may leave a gap: with 3 as the highest and rows 1, 2, 3 and an unnumbered one,
        // the last gets 7.
        for (refs->First(); !refs->Eof(); refs->Next(), ++proximo) {
            const bool semCliente = Campo(refs, "clircliparcod").AsInteger() != cliparcod;
            const bool semNumero = Campo(refs, "clircod").AsInteger() <= 0;
            if (!semCliente && !semNumero)
                continue;
            // Both corrections share one edit and one post, and a row that needs neither has
            // already been passed over, so it does not become a pending change.
            refs->Edit();
            if (semCliente)
                Campo(refs, "clircliparcod").SetAsInteger(cliparcod);
            if (semNumero)
                Campo(refs, "clircod").SetAsInteger(proximo);
            refs->Post();
        }
        if (refs->UpdatesPending())
            refs->ApplyUpdates();
    }

    TQuery *bancos = dm->QueryCliBan;
    if (bancos->Active()) {
        for (bancos->First(); !bancos->Eof(); bancos->Next()) {
            const bool semCliente = Campo(bancos, "clibancliparcod").AsInteger() != cliparcod;
            const bool semId = Campo(bancos, "clibanid").AsInteger() <= 0;
            if (!semCliente && !semId)
                continue;
            bancos->Edit();
            if (semCliente)
                Campo(bancos, "clibancliparcod").SetAsInteger(cliparcod);
            // The id is drawn from the sequence before the row is applied, so the cached row
            // already knows its key for later edits. Ids of 0 or less mark rows that have none
            // yet.
            if (semId)
                Campo(bancos, "clibanid")
                    .SetValue(RetornaValorSQL(QStringLiteral("select nextval('seq_cliban')")));
            bancos->Post();
        }
        if (bancos->UpdatesPending())
            bancos->ApplyUpdates();
    }

    // The price book per company: rewritten whole when the grid changed.
    if (QCliLP->State() == dsEdit)
        QCliLP->Post();
    if (QCliLP->Active() && QCliLP->UpdatesPending()) {
        // Deleting first means a company whose book was removed simply gets no new row: books 5,
        // none and 7 for three companies end as two inserts. The cached changes are not applied,
        // only read, and Confirma discards them. Every rewritten row takes the current user and
        // time, including those whose book did not change.
        ExecutaSQL(QStringLiteral("delete from clilp where clilpcliparcod =:0 "), cliente);
        const Variant usuario = RetornaFuncionarioUsuario();
        for (QCliLP->First(); !QCliLP->Eof(); QCliLP->Next())
            if (Campo(QCliLP, "lpcod").AsInteger() > 0)
                ExecutaSQL(QStringLiteral("insert into clilp (clilpcadusuparcod, clilpcadhorario, "
                                          "clilpacao, clilpcliparcod, clilpempparcod, "
                                          "clilplpcod) values (:0, localtimestamp(0), "
                                          "'INSERÇÃO DE CLILP', :1, :2, :3)"),
                           VarArrayOf({usuario, cliente, Campo(QCliLP, "empparcod").Value(),
                                       Campo(QCliLP, "lpcod").Value()}));
    }

    // These lists need nothing beyond the client's code, so one loop serves them all. Each name
    // must be the client column of its query.
    const std::pair<TQuery *, const char *> simples[] = {
        {dm->QueryCliRCA, "clircacliparcod"},
        {dm->QueryCliTC, "clitccliparcod"},
        {QCliPlPg, "cliplpgcliparcod"},
    };
    for (const auto &[lista, campo] : simples) {
        if (!lista->Active())
            continue;
        DaCodigoCliente(lista, campo, cliparcod);
        if (lista->UpdatesPending())
            lista->ApplyUpdates();
    }

    // A credit-protection record names a body of the register: a row without one is refused
    // rather than given a made-up code.
    TQuery *protecoes = dm->QueryCliPCred;
    if (protecoes->Active()) {
        // The code is checked before the row is touched, and the cursor stays on the refused row
        // when the exception leaves. The lists above have been sent by then, so only the rollback
        // undoes them.
        for (protecoes->First(); !protecoes->Eof(); protecoes->Next()) {
            if (Campo(protecoes, "clipcredpcredcod").AsInteger() <= 0)
                throw TExcecaoDataSet(QStringLiteral("Informe o Código."), false,
                                      &Campo(protecoes, "clipcredpcredcod"));
            if (Campo(protecoes, "clipcredcliparcod").AsInteger() != cliparcod) {
                protecoes->Edit();
                Campo(protecoes, "clipcredcliparcod").SetAsInteger(cliparcod);
                protecoes->Post();
            }
        }
        protecoes->ApplyUpdates();
    }

    if (QCliEnd->Active()) {
        DaCodigoCliente(QCliEnd, "cliendcliparcod", cliparcod);
        if (QCliEnd->UpdatesPending())
            QCliEnd->ApplyUpdates();
    }
}

// Kept apart from Grava because the commit may still fail. If the caches were cleared before it, a
// rollback would leave rows looking saved that the database never kept, and a new attempt would
// not send them.
void TListasCliente::Confirma()
{
    TDMVen *dm = ObtemDMVen();
    for (TQuery *q : {dm->QueryCliSoc, dm->QueryCliR, dm->QueryCliBan, dm->QueryCliRCA,
                      dm->QueryCliTC, dm->QueryCliPCred, QCliPlPg, QCliLP, QCliEnd})
        if (q->Active())
            q->CommitUpdates();
}

// Reads the pending state of the cache, so it has to be asked before Confirma clears it.
bool TListasCliente::TiposCobrancaAlterados() const
{
    TQuery *tipos = ObtemDMVen()->QueryCliTC;
    return tipos->Active() && tipos->UpdatesPending();
}

void TListasCliente::RenumeraReferencias()
{
    OrdenaRenumeraDataSet(ObtemDMVen()->DsCliR, QStringLiteral("clircod"),
                          QStringLiteral("clirtipo"));
}

// With A 1, B 2, C 3, putting C at 1 moves A to 2, and the renumbering gives C 1, A 2, B 3.
// Putting A at 3 instead moves C down to 2 and gives B 1, C 2, A 3. A new D at 2 moves B to 1,
// beside A, and the result is A 1, B 2, D 3, C 4.
void TListasCliente::ConfirmaTipoCobranca(int tccod, int sequencia)
{
    TDMVen *dm = ObtemDMVen();
    TQuery *tipos = dm->QueryCliTC;
    tipos->DisableControls();
    try {
        // The old place has to be read before the loop below moves the cursor; 0 stands for a type
        // not yet in the list.
        const bool existe = tipos->Locate(QStringLiteral("clitctccod"), Variant(tccod));
        const int atual = existe ? Campo(tipos, "clitcseq").AsInteger() : 0;
        // The row holding the place moves one step towards the type's old place; for a new
        // type (old place 0) it moves below, so the new one lands right after it.
        for (tipos->First(); !tipos->Eof(); tipos->Next())
            if (Campo(tipos, "clitctccod").AsInteger() != tccod &&
                Campo(tipos, "clitcseq").AsInteger() == sequencia) {
                tipos->Edit();
                Campo(tipos, "clitcseq")
                    .SetAsInteger(sequencia < atual ? sequencia + 1 : sequencia - 1);
                tipos->Post();
                // One row at most gives way. Rows left with equal sequences are separated by
                // RenumeraTiposCobranca.
                break;
            }
        if (tipos->Locate(QStringLiteral("clitctccod"), Variant(tccod)))
            tipos->Edit();
        else
            tipos->Append();
        // A client that is not open gives 0 here, which the save replaces with the real code.
        Campo(tipos, "clitccliparcod")
            .SetAsInteger(
                tela_->QueryCli->Active() ? Campo(tela_->QueryCli, "cliparcod").AsInteger() : 0);
        Campo(tipos, "clitctccod").SetAsInteger(tccod);
        Campo(tipos, "clitcseq").SetAsInteger(sequencia);
        tipos->Post();
        RenumeraTiposCobranca();
    } catch (...) {
        // A failure between Edit or Append and Post would leave the row half filled, so it is
        // cancelled before the controls come back and the exception goes on.
        if (tipos->State() == dsEdit || tipos->State() == dsInsert)
            tipos->Cancel();
        tipos->EnableControls();
        throw;
    }
    tipos->EnableControls();
}

// The types numbered 1 … n in their order of preference (a tie keeps the list's order). Only
// the sequences change: each row keeps its type, so the save updates every row by its own key.
void TListasCliente::RenumeraTiposCobranca()
{
    TQuery *tipos = ObtemDMVen()->QueryCliTC;
    // The order is collected before anything is changed, so the edits cannot disturb the walk over
    // the rows or the comparison of sequences.
    QList<std::pair<int, int>> ordem; // sequence, type
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        ordem << std::pair{Campo(tipos, "clitcseq").AsInteger(),
                           Campo(tipos, "clitctccod").AsInteger()};
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // Only rows whose number differs are edited. After the removal of 2 from 1, 2, 3, 4, the rows
    // holding 3 and 4 become 2 and 3 and the first stays untouched. Rows are found again by type,
    // so a type may appear only once in the list.
    for (int i = 0; i < ordem.size(); ++i)
        if (ordem[i].first != i + 1 &&
            tipos->Locate(QStringLiteral("clitctccod"), Variant(ordem[i].second))) {
            tipos->Edit();
            Campo(tipos, "clitcseq").SetAsInteger(i + 1);
            tipos->Post();
        }
    tipos->First();
}

// A type that is not in the list changes nothing, and no renumbering takes place.
void TListasCliente::ExcluiTipoCobranca(int tccod)
{
    TDMVen *dm = ObtemDMVen();
    if (dm->QueryCliTC->Locate(QStringLiteral("clitctccod"), Variant(tccod))) {
        dm->QueryCliTC->Delete();
        RenumeraTiposCobranca();
    }
}

void TListasCliente::ConfirmaPlano(int plpgcod)
{
    const Variant usuario = RetornaFuncionarioUsuario();
    const Variant agora(DataHoraServidor());
    // The search by plan decides between change and insertion, which keeps a plan from entering
    // the list twice. A change touches only the cliplpgalt columns and an insertion only the
    // cliplpgcad ones, while cliplpgacao is rewritten by both.
    if (QCliPlPg->Locate(QStringLiteral("cliplpgplpgcod"), Variant(plpgcod))) {
        QCliPlPg->Edit();
        Campo(QCliPlPg, "cliplpgaltusuparcod").SetValue(usuario);
        Campo(QCliPlPg, "cliplpgalthorario").SetValue(agora);
        Campo(QCliPlPg, "cliplpgacao").SetAsString(QStringLiteral("Alteracao de plano"));
    } else {
        QCliPlPg->Append();
        Campo(QCliPlPg, "cliplpgcadusuparcod").SetValue(usuario);
        Campo(QCliPlPg, "cliplpgcadhorario").SetValue(agora);
        Campo(QCliPlPg, "cliplpgacao").SetAsString(QStringLiteral("Insercao de plano"));
    }
    Campo(QCliPlPg, "cliplpgcliparcod")
        .SetAsInteger(tela_->QueryCli->Active() ? Campo(tela_->QueryCli, "cliparcod").AsInteger()
                                                : 0);
    Campo(QCliPlPg, "cliplpgplpgcod").SetAsInteger(plpgcod);
    QCliPlPg->Post();
}

// Asks the database once for each row with a book; rows without one pass. An edit still open is
// posted first so that the check sees the book just chosen.
void TListasCliente::VerificaLivrosEmpresa()
{
    if (!QCliLP->Active())
        return;
    if (QCliLP->State() == dsEdit)
        QCliLP->Post();
    // The row is restored only when all books pass. On a refusal the cursor stays on the offending
    // row, which is the one the exception's field then shows.
    const int atual = QCliLP->RecNo();
    TField &livro = Campo(QCliLP, "lpcod");
    for (QCliLP->First(); !QCliLP->Eof(); QCliLP->Next())
        if (livro.AsInteger() > 0 &&
            !ExisteRegistroSQL(
                QStringLiteral("select lpcod from lp where lpcod = :0 and lpempparcod = :1"),
                VarArrayOf({livro.Value(), Campo(QCliLP, "empparcod").Value()})))
            throw TExcecaoDataSet(
                QStringLiteral("o livro selecionado não esta disponível para a empresa"), true,
                &livro);
    QCliLP->SetRecNo(atual);
}

void TListasCliente::VerificaLivros()
{
    // Runs first so that a book of the wrong company is reported before any difference of UF. It
    // also puts the cursor back where it was, which the next test needs because it reads the
    // current row.
    VerificaLivrosEmpresa();
    if (!QCliLP->Active() || QCliLP->IsEmpty() || Campo(QCliLP, "lpuf").AsString().isEmpty())
        return;
    const QString ufCadastro = VarToStr(
        RetornaValorSQL(QStringLiteral("select munufsigla from mun where muncod = :0"),
                        tela_->QueryPar->FieldByName(QStringLiteral("parmuncod")).Value()));
    const int atual = QCliLP->RecNo();
    for (QCliLP->First(); !QCliLP->Eof(); QCliLP->Next()) {
        const QString ufLivro = Campo(QCliLP, "lpuf").AsString();
        // With the party in SP and books of SP, none and RJ, the first two rows pass and the third
        // is refused. A book without a UF differs from SP and is refused as well.
        if (Campo(QCliLP, "lpcod").AsInteger() > 0 && ufLivro != ufCadastro)
            throw TExcecaoDataSet(QStringLiteral("A UF do Livro é diferente da UF de "
                                                 "cadastro.\r\nLivro      : ") +
                                      Campo(QCliLP, "lpdes").AsString() +
                                      QStringLiteral("\r\nUF Livro   : ") + ufLivro +
                                      QStringLiteral("\r\nUF Cadastro: ") + ufCadastro,
                                  true, &tela_->QueryCli->FieldByName(QStringLiteral("clilpcod")));
    }
    QCliLP->SetRecNo(atual);
}
