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

#include "shell/Login.h"
#include <algorithm>

namespace {

QString Txt(const char *s)
{
    return QString::fromUtf8(s);
}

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
    QCliPlPg->SetCachedUpdates(true);
    UsCliPlPg = new TUpdateSQL(this);
    UsCliPlPg->setObjectName(QStringLiteral("UsCliPlPg"));
    UsCliPlPg->InsertSQL().SetText(QStringLiteral(
        "insert into cliplpg (cliplpgcliparcod, cliplpgplpgcod, cliplpgcadusuparcod, "
        "cliplpgcadhorario, cliplpgaltusuparcod, cliplpgalthorario, cliplpgacao) values "
        "(:cliplpgcliparcod, :cliplpgplpgcod, :cliplpgcadusuparcod, :cliplpgcadhorario, "
        ":cliplpgaltusuparcod, :cliplpgalthorario, :cliplpgacao)"));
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
    QCliLP->SQL().SetText(QStringLiteral(
        "select empparcod, parfan, lpcod, lpdes, case when clilplpcod is null then 'N' else 'S' "
        "end as presente from emp join par on parcod = empparcod left join clilp on "
        "clilpempparcod = empparcod and clilpcliparcod = :0 left join lp on lpcod = clilplpcod "
        "order by empparcod"));
    QCliLP->SetCachedUpdates(true);
    DsCliLP = new TDataSource(this);
    DsCliLP->setObjectName(QStringLiteral("DsCliLP"));
    DsCliLP->SetDataSet(QCliLP);

    tela->EtapasListas.Carrega = [this](int codigo) { Carrega(codigo); };
    tela->EtapasListas.Grava = [this](int codigo) { Grava(codigo); };
    tela->EtapasListas.Confirma = [this] { Confirma(); };
    tela->EtapasListas.TiposCobrancaAlterados = [this] { return TiposCobrancaAlterados(); };
}

void TListasCliente::Carrega(int cliparcod)
{
    TDMVen *dm = ObtemDMVen();
    // References in number order and collection types in order of preference: the order the
    // renumbering keeps.
    if (!dm->QueryCliR->SQL().Text().contains(QLatin1String("order by")))
        dm->QueryCliR->SQL().SetText(dm->QueryCliR->SQL().Text() +
                                     QStringLiteral(" order by clircod"));
    if (!dm->QueryCliTC->SQL().Text().contains(QLatin1String("order by")))
        dm->QueryCliTC->SQL().SetText(dm->QueryCliTC->SQL().Text() +
                                      QStringLiteral(" order by clitcseq, clitctccod"));
    for (TQuery *q : {dm->QueryCliSoc, dm->QueryCliR, dm->QueryCliBan, dm->QueryCliRCA,
                      dm->QueryCliTC, dm->QueryCliPCred, QCliPlPg, QCliLP}) {
        q->Close();
        q->Params()[0].SetValue(Variant(cliparcod));
        q->Open();
    }
}

// Every row takes the client's code: a new client's rows hold 0, or the code of a save that
// was rolled back.
void TListasCliente::DaCodigoCliente(TQuery *lista, const char *campo, int cliparcod)
{
    for (lista->First(); !lista->Eof(); lista->Next())
        if (Campo(lista, campo).AsInteger() != cliparcod) {
            lista->Edit();
            Campo(lista, campo).SetAsInteger(cliparcod);
            lista->Post();
        }
}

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
        for (refs->First(); !refs->Eof(); refs->Next(), ++proximo) {
            const bool semCliente = Campo(refs, "clircliparcod").AsInteger() != cliparcod;
            const bool semNumero = Campo(refs, "clircod").AsInteger() <= 0;
            if (!semCliente && !semNumero)
                continue;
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
            if (semId)
                Campo(bancos, "clibanid")
                    .SetValue(RetornaValorSQL(QStringLiteral("select nextval('seq_cliban')")));
            bancos->Post();
        }
        if (bancos->UpdatesPending())
            bancos->ApplyUpdates();
    }

    // The price book per company: rewritten whole when the grid changed.
    if (QCliLP->Active() && QCliLP->UpdatesPending()) {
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
}

void TListasCliente::Confirma()
{
    TDMVen *dm = ObtemDMVen();
    for (TQuery *q : {dm->QueryCliSoc, dm->QueryCliR, dm->QueryCliBan, dm->QueryCliRCA,
                      dm->QueryCliTC, dm->QueryCliPCred, QCliPlPg, QCliLP})
        if (q->Active())
            q->CommitUpdates();
}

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

void TListasCliente::ConfirmaTipoCobranca(int tccod, int sequencia)
{
    TDMVen *dm = ObtemDMVen();
    TQuery *tipos = dm->QueryCliTC;
    tipos->DisableControls();
    try {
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
                break;
            }
        if (tipos->Locate(QStringLiteral("clitctccod"), Variant(tccod)))
            tipos->Edit();
        else
            tipos->Append();
        Campo(tipos, "clitccliparcod")
            .SetAsInteger(
                tela_->QueryCli->Active() ? Campo(tela_->QueryCli, "cliparcod").AsInteger() : 0);
        Campo(tipos, "clitctccod").SetAsInteger(tccod);
        Campo(tipos, "clitcseq").SetAsInteger(sequencia);
        tipos->Post();
        RenumeraTiposCobranca();
    } catch (...) {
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
    QList<std::pair<int, int>> ordem; // sequence, type
    for (tipos->First(); !tipos->Eof(); tipos->Next())
        ordem << std::pair{Campo(tipos, "clitcseq").AsInteger(),
                           Campo(tipos, "clitctccod").AsInteger()};
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int i = 0; i < ordem.size(); ++i)
        if (ordem[i].first != i + 1 &&
            tipos->Locate(QStringLiteral("clitctccod"), Variant(ordem[i].second))) {
            tipos->Edit();
            Campo(tipos, "clitcseq").SetAsInteger(i + 1);
            tipos->Post();
        }
    tipos->First();
}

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
