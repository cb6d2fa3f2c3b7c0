/*
 * Holds an invoice, its items and its NF-e row in three cached datasets and carries them from
 * loading to saving. Carrega opens the invoice, and QueryNFAfterScroll then brings in everything
 * that depends on it before telling the listener. Alterar puts the invoice in edit and changes
 * stay in memory until Gravar writes them in one transaction or Cancela drops them. Both end by
 * loading the dependent data again, so the screen shows what is stored. SQLLookupItem stands apart
 * and only builds the statements for checking or listing an item's codes.
 */
#include "invoicing/other/DMManNF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// With cached updates a Post reaches only memory, which is what lets Cancela undo rows already
// posted and lets Gravar send the three datasets together.
TQuery *CriaConsulta(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    return q;
}

// Auto edit is off, so typing in a bound control does not open a row for editing; the invoice
// enters edit through Alterar.
TDataSource *CriaFonte(QObject *dono, const char *nome, TDataSet *dataSet)
{
    auto *f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(dataSet);
    f->SetAutoEdit(false);
    return f;
}

// Attached to the query, this object holds the commands that ApplyUpdates runs; the BeforePost
// handlers have them built for items and NF-e.
TUpdateSQL *CriaAtualizacao(QObject *dono, const char *nome, TQuery *q)
{
    auto *u = new TUpdateSQL(dono);
    u->setObjectName(QString::fromLatin1(nome));
    q->SetUpdateObject(u);
    return u;
}

} // namespace

// sqlItens must take the invoice's code as its first parameter, because QueryNFAfterScroll fills
// Params()[0] for items and NF-e alike.
TDMManNF::TDMManNF(const QString &sqlItens, QObject *parent) : QObject(parent)
{
    QueryNF = CriaConsulta(this, "QueryNF", QStringLiteral("select * from nf where nfcod = :0"));
    UsNF = CriaAtualizacao(this, "UsNF", QueryNF);
    DsNF = CriaFonte(this, "DsNF", QueryNF);

    QueryNFI = CriaConsulta(this, "QueryNFI", sqlItens);
    UsNFI = CriaAtualizacao(this, "UsNFI", QueryNFI);
    DsNFI = CriaFonte(this, "DsNFI", QueryNFI);
    // Items are the exception to the rule in CriaFonte: typing in a bound control puts the row in
    // edit by itself.
    DsNFI->SetAutoEdit(true);

    QueryNFe =
        CriaConsulta(this, "QueryNFe", QStringLiteral("select * from nfe where nfenfcod = :0"));
    UsNFe = CriaAtualizacao(this, "UsNFe", QueryNFe);
    DsNFe = CriaFonte(this, "DsNFe", QueryNFe);

    QueryNF->AfterScroll = {this, &TDMManNF::QueryNFAfterScroll};
    // The commands are rebuilt at each post, with nfinfcod and nfiseq together as the key that
    // identifies the item.
    QueryNFI->BeforePost = [this](TDataSet &) {
        MontaComandosGravacao(DsNFI, QStringLiteral("nfi"),
                              VarArrayOf({QStringLiteral("nfinfcod"), QStringLiteral("nfiseq")}));
    };
    // Items are corrected, never added nor removed.
    QueryNFI->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryNFI->BeforeDelete = [](TDataSet &) { throw EAbort(); };
    QueryNFe->BeforePost = [this](TDataSet &) {
        MontaComandosGravacao(DsNFe, QStringLiteral("nfe"), QStringLiteral("nfenfcod"));
    };
}

TDMManNF::~TDMManNF() = default;

// Does not return: after the message it throws EAbort, so the rest of the caller's work is
// skipped.
void TDMManNF::Recusa(const QString &texto, int tipo)
{
    MostraMensagem(texto, tipo);
    throw EAbort();
}

void TDMManNF::Recusa(const QString &texto)
{
    Recusa(texto, MENS_ADVERTENCIA);
}

// Only the answer 6 counts as agreement; any other result means no.
bool TDMManNF::Confirma(const QString &texto)
{
    return MostraMensagem(texto, MENS_CONFIRMACAO) == 6;
}

double TDMManNF::Campo(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

void TDMManNF::Carrega(int nfcod)
{
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(nfcod);
    QueryNF->Open();
    // Called directly so that loading the dependent data does not rest on Open having raised the
    // scroll event.
    QueryNFAfterScroll(*QueryNF);
}

// Gives 0 both when the query is closed and when it found nothing, so callers need no separate
// check.
int TDMManNF::CodigoNota() const
{
    return QueryNF->Active() && !QueryNF->IsEmpty()
               ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()
               : 0;
}

// A negative code counts as no invoice too: -603 gives false.
bool TDMManNF::PossuiNota() const
{
    return CodigoNota() > 0;
}

bool TDMManNF::Editando() const
{
    return QueryNF->EmEdicao();
}

// Brings items, NF-e row, observation, model and operation in line with the current invoice.
// Carrega and Cancela also call it directly.
void TDMManNF::QueryNFAfterScroll(TDataSet &)
{
    // If a step below moves or reloads QueryNF, the event comes back here; the flag makes that
    // inner call return at once instead of recursing.
    if (carregando_)
        return;
    carregando_ = true;
    // Clears the flag on leaving the method, also by an exception; otherwise one failed load would
    // block all later ones.
    struct TFim
    {
        bool &f;
        ~TFim() { f = false; }
    } fim{carregando_};
    const int nfcod = CodigoNota();
    // Kept as the reference that Gravar compares with, so an unchanged observation is not written.
    ObservacaoCarregada =
        nfcod > 0 ? RetornaValorSQL(QStringLiteral("select nfobs from nf where nfcod = :0 "), nfcod)
                        .AsString()
                  : QString();
    Modelo = nfcod > 0 && QueryNF->FieldByName(QStringLiteral("nfmodelo")).AsString() ==
                              QLatin1String("55")
                 ? QStringLiteral("55 - NFe")
                 : QStringLiteral("01 - Formulário");
    // Without an invoice the code is 0 and both queries are still opened, so bound controls have
    // an open dataset.
    for (TQuery *q : {QueryNFI, QueryNFe}) {
        q->Close();
        q->Params()[0].SetAsInteger(nfcod);
        q->Open();
    }
    CarregaNota(nfcod);
    // During an edit the operation held in Opnf is left as it is, not replaced by the one in the
    // row.
    if (!Editando())
        CarregaOpnf(nfcod > 0 ? QueryNF->FieldByName(QStringLiteral("nfopnfcod")).AsInteger() : 0,
                    Opnf);
    // Comes last, so the listener finds all the dependent data already loaded.
    if (AoCarregar)
        AoCarregar();
}

// Returns false and changes nothing when there is no invoice, when an edit is already open, or
// when PodeAlterar refuses.
bool TDMManNF::Alterar()
{
    if (!PossuiNota() || Editando())
        return false;
    if (!PodeAlterar())
        return false;
    QueryNF->Edit();
    EditaNFe();
    return true;
}

void TDMManNF::EditaNFe()
{
    if (QueryNFe->EmEdicao())
        return;
    // An existing NF-e row is edited; a missing one is appended only if CriaNFeAoAlterar allows
    // it, and otherwise the dataset stays out of edit.
    if (!QueryNFe->IsEmpty())
        QueryNFe->Edit();
    else if (CriaNFeAoAlterar()) {
        // A key typed for an invoice without NF-e row creates the row.
        QueryNFe->Append();
        QueryNFe->FieldByName(QStringLiteral("nfenfcod")).SetAsInteger(CodigoNota());
    }
}

// A new row whose key is blank or only spaces is cancelled, so opening an edit without typing a
// key leaves no empty NF-e row. An existing row is posted even if its key was cleared.
void TDMManNF::PostaNFe()
{
    if (!QueryNFe->EmEdicao())
        return;
    if (QueryNFe->State() == dsInsert &&
        QueryNFe->FieldByName(QStringLiteral("nfechave")).AsString().trimmed().isEmpty())
        QueryNFe->Cancel();
    else
        QueryNFe->Post();
}

void TDMManNF::Gravar(const void *dono, const QString &observacao)
{
    const auto avanca = [this](int etapa) {
        if (AoAvancarGravacao)
            AoAvancarGravacao(etapa);
    };
    // Changes still open in the current item or in the invoice are posted first, since posting is
    // what puts them in the cache and, for items, builds the commands.
    QueryNFI->CheckBrowseMode();
    if (QueryNF->EmEdicao())
        QueryNF->Post();
    avanca(1);
    const int nfcod = CodigoNota();
    try {
        // The changes are confirmed only at the end, so an exception in any step skips Confirmar
        // and the steps are not kept by halves.
        TEscopoTransacao transacao(dono);
        // The invoice's row is locked and the twin's state checked again under the lock.
        ExecutaSQL(QStringLiteral("select nfcod from nf where nfcod = :0 for update"), nfcod);
        ConfereSobTrava(nfcod);
        avanca(2);
        QueryNF->ApplyUpdates();
        avanca(3);
        QueryNFI->ApplyUpdates();
        avanca(4);
        QueryNFe->ApplyUpdates();
        avanca(5);
        // The observation is written by its own statement and only if it differs from the text
        // loaded.
        if (observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update nf set nfobs = :0 where nfcod = :1"),
                       VarArrayOf({observacao, nfcod}));
        transacao.Confirmar();
        avanca(6);
    } catch (const EDatabaseError &e) {
        // A database error with a known explanation is replaced by that text; an empty text means
        // none was found and the original error goes on. Other exceptions, such as the EAbort of a
        // Recusa, are not caught here.
        const QString texto = TextoRecusaBanco(e);
        if (texto.isEmpty())
            throw;
        throw Exception(texto);
    }
    ObservacaoCarregada = observacao;
    // The caches are emptied only after the transaction is confirmed, so after a failure the
    // changes are still in memory for another attempt.
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFe})
        q->CommitUpdates();
    Carrega(nfcod);
}

// Cancel drops the row being typed and CancelUpdates the rows already posted to the cache, so both
// are needed. The invoice leaves edit before the reload, which therefore loads the operation again
// too.
void TDMManNF::Cancela()
{
    QueryNFI->Cancel();
    QueryNFI->CancelUpdates();
    QueryNFe->Cancel();
    QueryNFe->CancelUpdates();
    QueryNF->Cancel();
    QueryNF->CancelUpdates();
    QueryNFAfterScroll(*QueryNF);
}

// Gives the CFOP origin letter by comparing the two states, fetched in one query as
// "partner|company". "GO|GO" gives "E", "SP|GO" gives "I", and an empty or "EX" partner gives "F".
// The coalesce calls matter, because a null on either side would make the joined text null and
// lose the other state.
QString TDMManNF::OrigemCFOP(int parceiro, int empresa)
{
    const QString ufs =
        RetornaValorSQL(
            QStringLiteral("select coalesce((select munufsigla from par join mun on muncod = "
                           "parmuncod where parcod = :0), '') || '|' || coalesce((select "
                           "munufsigla from par join mun on muncod = parmuncod where parcod = "
                           ":1), '')"),
            VarArrayOf({parceiro, empresa}))
            .AsString();
    const QString doParceiro = ufs.section(QLatin1Char('|'), 0, 0).trimmed();
    const QString daEmpresa = ufs.section(QLatin1Char('|'), 1, 1).trimmed();
    if (doParceiro.isEmpty() || doParceiro == QLatin1String("EX"))
        return QStringLiteral("F");
    return doParceiro == daEmpresa ? QStringLiteral("E") : QStringLiteral("I");
}

// Tipo 1 returns a statement that checks one exact code; any other value returns the list to
// choose from, filtered with like. Each statement takes the typed text as :0.
QString TDMManNF::SQLLookupItem(TColunaLookup coluna, const QString &natureza, int tipo,
                                int parceiro, int empresa)
{
    // Only fixed codes are written into the statements: the nature ("S"/"E") and the origin
    // letter; what the user types is a parameter.
    const QString nat = natureza == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("S");
    switch (coluna) {
    case TColunaLookup::CST:
        return tipo == 1 ? QStringLiteral("select cstcod from cst where cstcod=:0")
                         : QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,"
                                          "cstorigem AS ORIGEM from cst where cast(cstorigem as "
                                          "varchar(254)) like :0 order by csttributacao;");
    // Only codes of the session company's tax regime are found. If the setting is absent or blank
    // it becomes null and the join matches nothing, instead of failing on the cast. Codes of
    // nature 'A' are accepted for both "S" and "E".
    case TColunaLookup::PisCofins: {
        const QString base =
            QStringLiteral(" from cstpiscofins join emp on empparcod = cast(nullif(current_"
                           "setting('orvalek.empresa', true), '') as integer) and "
                           "cstpiscofins_regtribcod = empregtribcod where cstpiscofins_nat in ('") +
            nat + QStringLiteral("', 'A') and ");
        return tipo == 1 ? QStringLiteral("select cstpiscofinscod") + base +
                               QStringLiteral("cstpiscofinscod = :0")
                         : QStringLiteral("select cstpiscofinscod as CST, cstpiscofins_descricao "
                                          "as DESCRICAO") +
                               base +
                               QStringLiteral("cstpiscofins_descricao like :0 order by "
                                              "cstpiscofins_descricao");
    }
    case TColunaLookup::IPI: {
        // The range applies to the exact check as well, so typing 50 on an "E" operation finds
        // nothing even if the code exists.
        const QString faixa =
            nat == QLatin1String("E") ? QStringLiteral("< 50") : QStringLiteral(">= 50");
        return tipo == 1 ? QStringLiteral("select cst_ipicod from cst_ipi where cst_ipicod=:0 "
                                          "and cast(cst_ipicod as integer) ") +
                               faixa + QStringLiteral(" ")
                         : QStringLiteral("select cst_ipicod as CST,cst_ipides AS DESCRICAO  from "
                                          "cst_ipi where cst_ipides like :0 and cast(cst_ipicod as "
                                          "integer) ") +
                               faixa + QStringLiteral(" order by cst_ipides;");
    }
    // The only column that uses parceiro and empresa; OrigemCFOP runs a query of its own each time
    // this statement is built. The code is cast to text so that like can match part of it.
    case TColunaLookup::CFOP: {
        const QString base = QStringLiteral(" from cfop where cfopnat = '") + nat +
                             QStringLiteral("' and cfoporig = '") + OrigemCFOP(parceiro, empresa) +
                             QStringLiteral("' and ");
        return tipo == 1
                   ? QStringLiteral("select cfopcod") + base + QStringLiteral("cfopcod = :0")
                   : QStringLiteral("select cfopcod as CFOP, substr(cfopdes, 1, 200) as "
                                    "DESCRICAO") +
                         base +
                         QStringLiteral("cast(cfopcod as varchar(20)) like :0 order by cfopcod");
    }
    case TColunaLookup::Beneficio:
        return tipo == 1 ? QStringLiteral("select ben_id from beneficios where ben_id=:0  ")
                         : QStringLiteral("select ben_id as Cod,ben_des AS DESCRICAO  from "
                                          "beneficios where ben_des like :0 order by ben_des;");
    }
    return QString();
}
