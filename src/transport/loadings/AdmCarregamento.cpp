/*
 * Builds the invoice search of the loading administration and applies a carrier, driver, vehicle
 * and loading to chosen invoices. The search is returned as SQL text with its bound values,
 * numbered in the order they were added, and is not run here. The application works in one
 * transaction: it may post a new loading, then locks loadings, orders and invoices in that order,
 * checks the target loading, and sends the updates as one batch. The checks come before that
 * batch, so a refusal leaves the transaction unconfirmed.
 */
#include "transport/loadings/AdmCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/data/TransacaoEstacoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "products/GravacaoPreco.h"
#include "sales/DMCarregamento.h"

#include <QDateTime>

const QString TextoMarqueNotas = QStringLiteral("Marque as Notas para alteração.");
const QString TextoNotasAssociadasNovoCarregamento =
    QStringLiteral("As notas selecionadas foram associadas ao novo carregamento: ");
// This text and the next end in a colon and a space because AplicarAdmCarregamento appends the
// loading's code.
const QString TextoCarregamentoNaoEncontrado = QStringLiteral("Carregamento não encontrado: ");
const QString TextoCarregamentoOutraEmpresa =
    QStringLiteral("Notas marcadas de outra empresa que a do carregamento: ");

TConsultaAdmCarregamento ConsultaAdmCarregamento(const TFiltroAdmCarregamento &filtro)
{
    QList<Variant> parametros;
    // Stores the value and returns its placeholder, so text and values cannot drift apart: the
    // first call returns :0, the second :1.
    const auto parametro = [&parametros](const Variant &valor) {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    };
    // The left joins keep invoices without a client record, city or loading. The coalesce keeps
    // those whose status is null, which a bare comparison with 'EX' would drop.
    QString sql = QStringLiteral(
        "select cast(' ' as varchar(1)) as \"check\", nfcod, nfnum, nfserie, nfpvcarcod as "
        "nfcarcod, nfparcod, pardes, parfan, concat_ws(' ', cliruaent, clibaient) as \"end\", "
        "nfdemi as nfdtemi, opnfcod, opnftopnfcod, nfvc as nfvl, nfpvcod, mundes, munufsigla, "
        "nfempparcod, nfpesob as nfpesobruto, nfvol from nf join opnf on opnfcod = nfopnfcod "
        "join par on parcod = nfparcod left join cli on cliparcod = nfparcod left join mun on "
        "muncod = climuncodent left join car on carcod = nfpvcarcod and carempparcod = "
        "nfempparcod where coalesce(nfsta, '') <> 'EX'");
    static const char *const datas[] = {"nfdlan", "nfdemi", "nfdsai"};
    if (!filtro.QualquerDataNotas) {
        // Taken one at a time so that the start date is numbered before the end date; the
        // evaluation order of call arguments is unspecified.
        const QString de = parametro(filtro.De);
        const QString ate = parametro(filtro.Ate);
        // The array follows the order of TData. Casting to date makes the last day count in full,
        // whatever the time stored.
        sql += QStringLiteral(" and cast(%1 as date) between %2 and %3")
                   .arg(QString::fromLatin1(datas[filtro.Data]), de, ate);
    }
    // This also drops invoices without a loading, since the left join gives them a null date.
    if (!filtro.QualquerDataCarregamento)
        sql += QStringLiteral(" and cast(carcadhorario as date) = ") +
               parametro(filtro.DataCarregamento);
    // A Null value adds neither a condition nor a parameter. With both invoice dates bound as :0
    // and :1, an invoice number becomes "and nfnum = :2".
    const auto igual = [&](const char *coluna, const Variant &valor) {
        if (!valor.IsNull())
            sql +=
                QStringLiteral(" and %1 = %2").arg(QString::fromLatin1(coluna), parametro(valor));
    };
    igual("nfnum", filtro.Nota);
    igual("nfpvcod", filtro.Pedido);
    // Null and 0 both mean no loading.
    if (filtro.SemCarregamento)
        sql += QStringLiteral(" and coalesce(nfpvcarcod, 0) = 0");
    else
        igual("nfpvcarcod", filtro.Carregamento);
    igual("nfrcaparcod", filtro.Rca);
    igual("nfparcod", filtro.Cliente);
    igual("nfopnfcod", filtro.Operacao);
    igual("nfveicod", filtro.Veiculo);
    igual("nftranspcod", filtro.Transportadora);
    igual("nfmotcod", filtro.Motorista);
    static const char *const naturezas[] = {"('E')", "('S')", "('E', 'S')"};
    sql += QStringLiteral(" and opnfnat in ") + QString::fromLatin1(naturezas[filtro.Natureza]);
    static const char *const ordens[] = {"nfpvcarcod", "nfparcod", "nfnum", "nfserie"};
    const QString sentido = filtro.Decrescente ? QStringLiteral(" desc") : QString();
    // The invoice code breaks ties in the same direction, giving a stable order: by number,
    // descending, yields "order by nfnum desc, nfcod desc".
    sql += QStringLiteral(" order by ") + QString::fromLatin1(ordens[filtro.Ordem]) + sentido +
           QStringLiteral(", nfcod") + sentido;
    return {sql, VarArrayOf(parametros)};
}

QString SqlListaCarregamentosAdm()
{
    // The exists test gives one row per loading however many invoices it has. The code is compared
    // as text so that a pattern such as 12% finds 12 and 120.
    return QStringLiteral(
        "select carcod as \"Carregamento\", carempparcod as \"Empresa\", carnum as \"Numero\", "
        "t.pardes as \"Motorista\" from car left join par t on t.parcod = carparcod where "
        "exists (select 1 from nf where nfpvcarcod = carcod and nfempparcod = carempparcod) and "
        "cast(carcod as text) like :0 order by carcod desc");
}

namespace {

// The new invoiced loading of the session's company, posted through the loading module inside
// the caller's transaction; its code.
int PostaNovoCarregamento(const TAplicacaoCarregamento &a)
{
    TDMCarregamento dm;
    TQuery &car = *dm.QCar;
    car.Params()[0].SetAsInteger(0);
    car.Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    car.Open();
    car.Insert();
    car.FieldByName(QStringLiteral("carempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    TField &status = car.FieldByName(QStringLiteral("carsta"));
    // The status field is read-only, so it is opened just for this assignment and closed again.
    status.SetReadOnly(false);
    status.SetAsString(QStringLiteral("FT"));
    status.SetReadOnly(true);
    car.FieldByName(QStringLiteral("carmotparcod")).SetValue(a.Motorista);
    car.FieldByName(QStringLiteral("carveicod")).SetValue(a.Veiculo);
    car.Post();
    car.ApplyUpdates();
    // Settled at once rather than after the commit, because this dataset is local and ends with
    // the function.
    car.CommitUpdates();
    return car.FieldByName(QStringLiteral("carcod")).AsInteger();
}

} // namespace

int AplicarAdmCarregamento(const TAplicacaoCarregamento &a, const QList<int> &notas)
{
    if (notas.isEmpty())
        throw Exception(TextoMarqueNotas);
    TDatabase &b = dbvux();
    int novo = 0;
    // The block may run more than once, so each attempt resets the new code and opens its own
    // transaction; a loading posted by an abandoned attempt must not be reported.
    RepeteSeConflito(b, [&] {
        novo = 0;
        TEscopoTransacaoEm transacao(b);
        // SemCarregamento wins over both a given loading and a new one; a new one in turn replaces
        // the given code.
        Variant carregamento = a.SemCarregamento ? Variant::Null() : a.Carregamento;
        if (a.NovoCarregamento && !a.SemCarregamento) {
            novo = PostaNovoCarregamento(a);
            carregamento = novo;
        }
        // The whole selection travels as one bound value that the SQL casts to integer[], whatever
        // the number of invoices.
        const Variant lista = Variant(ListaInteiros(notas));
        // The loadings involved, in code order: the one applied and those the invoices leave.
        TCommandBatch travas(b);
        // Locks every loading involved but counts only the one applied. Applying 50 to invoices
        // now on 40 and 45 locks 40, 45 and 50 and returns 1; a result of 0 means that 50 does not
        // exist. The inner select is needed because PostgreSQL refuses FOR UPDATE beside an
        // aggregate.
        const int iCar = travas.Add(
            QStringLiteral("select count(*) filter (where carcod = :0) from (select carcod from "
                           "car where carcod = :0 or (carcod, carempparcod) in (select "
                           "nfpvcarcod, nfempparcod from nf where nfcod = any(cast(:1 as "
                           "integer[]))) order by carcod, carempparcod for update) t"),
            VarArrayOf({carregamento, lista}));
        const int iOutra = travas.Add(
            QStringLiteral("select count(*) from nf join car on carcod = :0 where nfcod = "
                           "any(cast(:1 as integer[])) and nfempparcod <> carempparcod"),
            VarArrayOf({carregamento, lista}));
        travas.Add(QStringLiteral("select count(*) from (select 1 from pv where (pvcod, "
                                  "pvempparcod) in (select nfpvcod, nfempparcod from nf where "
                                  "nfcod = any(cast(:0 as integer[])) and nfpvcod > 0) order by "
                                  "pvcod, pvempparcod for update) t"),
                   lista);
        travas.Add(QStringLiteral("select count(*) from (select 1 from nf where nfcod = "
                                  "any(cast(:0 as integer[])) order by nfcod for update) t"),
                   lista);
        travas.Read();
        // With no loading to apply the count is 0 by nature, so the test is skipped.
        if (!carregamento.IsNull() && travas.Value(iCar).AsInteger() == 0)
            throw Exception(TextoCarregamentoNaoEncontrado + carregamento.AsString());
        if (travas.Value(iOutra).AsInteger() > 0)
            throw Exception(TextoCarregamentoOutraEmpresa + carregamento.AsString());

        TCommandBatch escrita(b);
        // The carrier is written whether or not a loading is applied, unless the invoices are
        // leaving theirs.
        if (!a.SemCarregamento && !a.Transportadora.IsNull())
            escrita.Add(QStringLiteral("update nf set nftranspcod = :0 where nfcod = any(cast(:1 "
                                       "as integer[]))"),
                        VarArrayOf({a.Transportadora, lista}));
        if (a.SemCarregamento) {
            escrita.Add(QStringLiteral("update pv set pvcarcod = null where (pvcod, pvempparcod) "
                                       "in (select nfpvcod, nfempparcod from nf where nfcod = "
                                       "any(cast(:0 as integer[])) and nfpvcod > 0)"),
                        lista);
            // The invoices keep their order code; only the loading, vehicle and driver are
            // emptied.
            escrita.Add(QStringLiteral("update nf set nfpvcarcod = null, nfveicod = null, "
                                       "nfmotcod = null where nfcod = any(cast(:0 as "
                                       "integer[]))"),
                        lista);
        } else {
            // A loading applied without driver or vehicle gives the invoices its own.
            if (!carregamento.IsNull()) {
                escrita.Add(QStringLiteral("update pv set pvcarcod = :0 where (pvcod, "
                                           "pvempparcod) in (select nfpvcod, nfempparcod from nf "
                                           "where nfcod = any(cast(:1 as integer[])) and nfpvcod "
                                           "> 0)"),
                            VarArrayOf({carregamento, lista}));
                // A chosen driver or vehicle wins over the loading's. With no driver chosen and 8
                // on the loading, the invoices get 8, replacing what they had.
                escrita.Add(
                    QStringLiteral("update nf set nfpvcarcod = car.carcod, nfmotcod = "
                                   "coalesce(cast(:0 as integer), car.carmotparcod), nfveicod = "
                                   "coalesce(cast(:1 as integer), car.carveicod) from car where "
                                   "car.carcod = :2 and car.carempparcod = nf.nfempparcod and "
                                   "nfcod = any(cast(:3 as integer[]))"),
                    VarArrayOf({a.Motorista, a.Veiculo, carregamento, lista}));
            } else {
                // Without a loading there is nothing to fall back on, so a Null driver or vehicle
                // leaves the invoices' own value untouched.
                if (!a.Motorista.IsNull())
                    escrita.Add(QStringLiteral("update nf set nfmotcod = :0 where nfcod = "
                                               "any(cast(:1 as integer[]))"),
                                VarArrayOf({a.Motorista, lista}));
                if (!a.Veiculo.IsNull())
                    escrita.Add(QStringLiteral("update nf set nfveicod = :0 where nfcod = "
                                               "any(cast(:1 as integer[]))"),
                                VarArrayOf({a.Veiculo, lista}));
            }
        }
        // The batch stays empty when nothing was chosen, and the transaction then ends without an
        // update.
        if (escrita.Count() > 0)
            escrita.Execute();
        transacao.Confirmar();
    });
    return novo;
}
