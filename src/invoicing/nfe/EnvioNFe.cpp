/*
 * Finds the current company's unsent invoices and pushes them through dm_ to the tax authority,
 * under a database lock. ExecutarCiclo and Enviar both go through Processar, SobTravaEmpresa and
 * ProcessarTravado, while Consultar takes the same lock for the query step alone. No list is
 * carried from step to step: each one reopens the SQL through AbrirPendentes, so it sees what the
 * step before recorded. An empty code list means "all pending" in that SQL, which is why callers
 * test for emptiness first.
 */
#include "invoicing/nfe/EnvioNFe.h"
#include "invoicing/nfe/DMNFe.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/validation/InscricaoEstadual.h"
#include "documents/nfe/component/FisNFe.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace {

// Builds a PostgreSQL array literal, so that any number of codes travels as one parameter: 12 and
// 15 give "{12,15}", and an empty list gives "{}".
QString ListaInteirosEnvio(const QList<int> &codigos)
{
    QStringList textos;
    for (int c : codigos)
        textos << QString::number(c);
    return QStringLiteral("{") + textos.join(u',') + QStringLiteral("}");
}

QString CampoEnvio(TQuery &q, const char *nome)
{
    return q.FieldByName(QString::fromLatin1(nome)).AsString();
}

} // namespace

TEnvioNFe::TEnvioNFe(TDMNFe &dm) : dm_(dm) {}

TEnvioNFe::~TEnvioNFe() = default;

QString TEnvioNFe::TextoSQLPendentes()
{
    // The coalesce around nullable columns matters: a null nfsta compared with 'EX' would yield
    // null and drop the row. A party with a cli row takes its registration from cli_ie_ent alone,
    // and a blank one becomes 'ISENTO'; the town falls back to par.parmuncod when climuncodent is
    // null. Parameter :2 appears twice but is supplied once, and its cardinality test is what
    // makes "{}" keep all rows.
    return QStringLiteral(
        "select case when nf.nfcod = any(cast(:0 as integer[])) then 'X' else '' end as "
        "\"check\", "
        "cast(cast(nf.nfempparcod as text)||cast(nf.nfparcod as text)||cast(nf.nfnum as text)||"
        "cast(nf.nfserie as text) as varchar(40)) as nfchave, "
        "cast(cast(nf.nfnum as text)||'-'||nf.nfserie as varchar(20)) as nfnum, "
        "cast(coalesce(dest_mun.munufsigla, '') as varchar(2)) as ufsigla, "
        "cast(coalesce(nullif(trim(case when cli.cliparcod is null then par.parierg else "
        "cli.cli_ie_ent end), ''), 'ISENTO') as varchar(20)) as inscricao, "
        "nf.nfnum as numnf, nf.nfserie, nf.nfparcod, nf.nfempparcod, nf.nfcod, par.pardes, "
        "nf.nfdtemi, nf.nfvl, nf.nfsta, "
        "case when opnf.opnfesp = 'CF' then 65 else 55 end as modelo, "
        "nfe.nfechave, nfe.nfe_xml_id, nfe.nfe_infprot_dhrecbto, nfe.nfe_infprot_nprot, "
        "nfe.nfe_infprot_msg, nfe.nfe_infprot_cstat, nfe.nfe_infdeneg_dhrecbto, "
        "nfe.nfe_infdeneg_nprot, nfe.nfe_infdeneg_msg, nfe.nfe_infcanc_dhrecbto, "
        "nfe.nfe_infcanc_nprot, nfe.nfe_infcanc_msg "
        "from nf "
        "join opnf on opnf.opnfcod = nf.nfopnfcod "
        "join par on par.parcod = nf.nfparcod "
        "left join cli on cli.cliparcod = nf.nfparcod "
        "left join mun dest_mun on dest_mun.muncod = case when cli.cliparcod is null then "
        "par.parmuncod else coalesce(cli.climuncodent, par.parmuncod) end "
        "left join nfe on nfe.nfenfcod = nf.nfcod "
        "where nf.nfempparcod = :1 and nf.nfcod > 0 and nf.nftipoemissao = 'P' "
        "and coalesce(nf.nfsta, '') <> 'EX' and coalesce(opnf.opnfsta, '') <> 'G' "
        "and (opnf.opnfesp = 'NF' or (opnf.opnfesp = 'CF' and coalesce(nf.nf_numserieecf, '') "
        "= '')) "
        "and exists (select 1 from conf where conf.confempparcod = nf.nfempparcod and "
        "conf.conf_usa_nfe = 'S') "
        "and coalesce(nfe.nfe_infprot_nprot, '') = '' and coalesce(nfe.nfe_infdeneg_nprot, '') "
        "= '' and coalesce(nfe.nfe_infcanc_nprot, '') = '' and "
        "coalesce(nfe.nfe_infinut_nprot, '') = '' "
        "and (cardinality(cast(:2 as integer[])) = 0 or nf.nfcod = any(cast(:2 as integer[]))) "
        "order by nf.nfnum, nf.nfcod");
}

// The caller owns the open query. `marcadas` only decides which rows come back with 'X'; `somente`
// decides which rows come back at all, and left empty it does not filter.
std::unique_ptr<TQuery> TEnvioNFe::AbrirPendentes(const QList<int> &marcadas,
                                                  const QList<int> &somente)
{
    auto q = std::make_unique<TQuery>(&dbvux());
    q->SetCachedUpdates(true);
    q->SQL().SetText(TextoSQLPendentes());
    // The values are bound by position, so their order must follow :0, :1 and :2 in the SQL.
    q->Params().SetValues(VarArrayOf(
        {ListaInteirosEnvio(marcadas), Sessao.CodigoEmpresa, ListaInteirosEnvio(somente)}));
    q->Open();
    return q;
}

// Greedy cut in the given order: a batch closes when it is full or the next note would push it
// over the size limit. With sizes 200000, 250000, 100000, 500000 and 10 the result is {0,1}, {2},
// {3}, {4}: 450000 fits, 550000 does not, and the oversized note shares its batch with nobody.
QList<QList<int>> TEnvioNFe::LotesPorTamanho(const QList<qsizetype> &tamanhos)
{
    QList<QList<int>> lotes;
    qsizetype soma = 0;
    for (int i = 0; i < tamanhos.size(); ++i) {
        // The isEmpty test must come first, because last() may not be called on an empty list.
        if (lotes.isEmpty() || lotes.last().size() >= MaximoNotasLote ||
            (!lotes.last().isEmpty() && soma + tamanhos.at(i) > MaximoTamanhoLote)) {
            lotes.append(QList<int>());
            soma = 0;
        }
        lotes.last().append(i);
        soma += tamanhos.at(i);
    }
    return lotes;
}

bool TEnvioNFe::TravarEmpresa()
{
    // pg_try_advisory_lock answers at once instead of waiting. The lock belongs to the database
    // session, so a rollback does not release it, and the unlock must run on the same connection.
    return RetornaValorSQL(QStringLiteral("select pg_try_advisory_lock(:0, :1)"),
                           VarArrayOf({ChaveTravaEnvio, Sessao.CodigoEmpresa}))
        .AsBoolean();
}

void TEnvioNFe::LiberarEmpresa()
{
    RetornaValorSQL(QStringLiteral("select pg_advisory_unlock(:0, :1)"),
                    VarArrayOf({ChaveTravaEnvio, Sessao.CodigoEmpresa}));
}

void TEnvioNFe::Informar(const QString &texto)
{
    // Without a window attached to dm_ the text is dropped, so the cycle can run with no screen.
    if (dm_.Tela())
        dm_.Tela()->Informar(texto);
}

bool TEnvioNFe::ExecutarCiclo()
{
    // The empty list stands for every pending invoice here, and `false` leaves the refused ones
    // out.
    return Processar({}, false);
}

bool TEnvioNFe::Enviar(const QList<int> &nfcods)
{
    // Without this return an empty choice would reach the SQL as "{}" and send everything pending.
    if (nfcods.isEmpty())
        return true;
    return Processar(nfcods, true);
}

bool TEnvioNFe::Consultar(const QList<int> &nfcods)
{
    if (nfcods.isEmpty())
        return true;
    // Capturing nfcods by reference is sound because SobTravaEmpresa runs the function before it
    // returns.
    return SobTravaEmpresa([this, &nfcods] {
        const QList<int> comChave = NotasComChave(nfcods);
        // An empty comChave must stop here, or the next list would open with all pending notes,
        // keyed or not.
        if (comChave.isEmpty()) {
            Informar(
                QStringLiteral("Nenhuma das notas escolhidas foi gerada: não há o que consultar."));
            return true;
        }
        auto lista = AbrirPendentes(comChave, comChave);
        return dm_.ConsultarSituacaoNFe(*lista);
    });
}

bool TEnvioNFe::SobTravaEmpresa(const std::function<bool()> &trabalho)
{
    if (!TravarEmpresa()) {
        Informar(QStringLiteral("Outra estação está enviando as notas desta empresa."));
        return false;
    }
    // Releases the lock on every way out of the function, including an exception thrown by
    // `trabalho`.
    struct TLiberaTravaEnvio
    {
        TEnvioNFe &e;
        ~TLiberaTravaEnvio()
        {
            // Destructors are noexcept by default, so an exception escaping from the unlock would
            // end the program.
            try {
                e.LiberarEmpresa();
            } catch (...) {
            }
        }
    } libera{*this};
    return trabalho();
}

QList<int> TEnvioNFe::NotasComChave(const QList<int> &somente)
{
    QList<int> comChave;
    auto lista = AbrirPendentes({}, somente);
    for (lista->First(); !lista->Eof(); lista->Next())
        if (!CampoEnvio(*lista, "nfechave").trimmed().isEmpty())
            comChave << lista->FieldByName(QStringLiteral("nfcod")).AsInteger();
    return comChave;
}

bool TEnvioNFe::Processar(const QList<int> &somente, bool manual)
{
    // Cleared before the lock is tried, so a cycle skipped for another workstation reports no sent
    // notes.
    enviados_.clear();
    return SobTravaEmpresa([this, &somente, manual] { return ProcessarTravado(somente, manual); });
}

bool TEnvioNFe::ProcessarTravado(const QList<int> &somente, bool manual)
{
    // 1. Notes with a key and no protocol: the authority may hold them already.
    const QList<int> comChave = NotasComChave(somente);
    QList<int> semConsulta; // keyed notes whose situation could not be learnt: never resent
    if (!comChave.isEmpty()) {
        try {
            auto lista = AbrirPendentes(comChave, comChave);
            dm_.ConsultarSituacaoNFe(*lista);
        } catch (const std::exception &e) {
            Informar(QStringLiteral("Consulta das notas já geradas não concluída: ") +
                     MensagemExcecao(e) +
                     QStringLiteral(". Elas não serão enviadas de novo antes da consulta."));
            // Sending these again could duplicate a note the authority already holds, so they sit
            // out this run and are queried again in the next.
            semConsulta = comChave;
        }
    }

    // 2. What is still pending; the automatic cycle leaves refused notes to "Enviar".
    QList<int> aEnviar;
    {
        // The list is opened again after the query, so notes that now have a protocol recorded
        // have left it.
        auto lista = AbrirPendentes({}, somente);
        for (lista->First(); !lista->Eof(); lista->Next()) {
            const int nfcod = lista->FieldByName(QStringLiteral("nfcod")).AsInteger();
            if (semConsulta.contains(nfcod))
                continue;
            // Any stored status code counts as an answer already received. Without this test the
            // timer would resend a refused note on each cycle.
            if (!manual && !CampoEnvio(*lista, "nfe_infprot_cstat").trimmed().isEmpty())
                continue;
            const QString uf = CampoEnvio(*lista, "ufsigla");
            if (InscricaoEstadualInvalida(CampoEnvio(*lista, "inscricao"), uf)) {
                Informar(QStringLiteral("A Nota : ") + CampoEnvio(*lista, "nfnum") +
                         QStringLiteral(" possui inscrição estadual inválida para entrega no "
                                        "estado ") +
                         uf + QStringLiteral(": não enviada."));
                // A skipped note does not make the result false.
                continue;
            }
            aEnviar << nfcod;
        }
    }

    // 3. Generated and sent in batches.
    bool ok = true;
    for (qsizetype i = 0; i < aEnviar.size(); i += MaximoNotasLote) {
        // mid() shortens the last slice: 120 notes go as 50, 50 and 20.
        const QList<int> lote = aEnviar.mid(i, MaximoNotasLote);
        try {
            auto lista = AbrirPendentes(lote, lote);
            if (!dm_.GerarNFe(*lista, 0, false, QDateTime(), QString())) {
                ok = false;
                continue;
            }
            // The generated notes by size: a batch of large notes goes in several sends.
            QList<qsizetype> tamanhos;
            TNotasFiscais &notas = dm_.FisNFe1->NotasFiscais();
            for (int n = 0; n < notas.Count(); ++n)
                tamanhos << notas.Items(n)->XMLAssinado().size();
            // Copied before the sends, so the positions keep their meaning whatever dm_ does to
            // its own list later. The code relies on NfcodNotas following the order of the
            // component's notes, since one position indexes both.
            const QList<int> geradas = dm_.NfcodNotas;
            for (const QList<int> &posicoes : LotesPorTamanho(tamanhos)) {
                QList<int> envio;
                for (int p : posicoes)
                    envio << geradas.value(p);
                auto parte = AbrirPendentes(envio, envio);
                // Recorded before the call, so notes whose send fails or throws are listed too.
                enviados_ << envio;
                // A false result lets the remaining parts go on; an exception abandons the rest of
                // this batch of up to 50 and moves to the next.
                if (!dm_.EnviarNFe(*parte, 0, false, QDateTime(), QString()))
                    ok = false;
            }
        } catch (const std::exception &e) {
            // A note the component refuses (schema, signature) stops its batch, not the cycle.
            Informar(QStringLiteral("Notas não enviadas: ") + MensagemExcecao(e));
            ok = false;
        }
    }
    return ok;
}
