/*
 * Holds one loading, a row of car, in a dataset with cached updates, keeps the totals of its
 * orders and answers questions about a driver. The constructor wires query, update statements,
 * events and data source; posting stamps user and time, and a new row takes its code from a
 * sequence at that point. The totals are either read from the database by CalculaTotais or moved
 * one order at a time by AdicionarPedidoTotais and RemoverPedidoTotais. ModeloMotorista is
 * independent of the dataset: it reads and writes mot and the driver's loadings through command
 * batches.
 */
#include "sales/DMCarregamento.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/MathUtils.h"

#include <QStringList>

namespace {

// The columns of a loading the module reads and writes, in the update object's order.
const char *const ColunasCarregamento[] = {"carcod",        "carcadusuparcod",
                                           "carcadhorario", "caraltusuparcod",
                                           "caralthorario", "caracao",
                                           "carempparcod",  "carsta",
                                           "cartmecod",     "cartf",
                                           "carveicod",     "carparcod",
                                           "carmotparcod",  "car_conf_cega_liberado",
                                           "carobs",        "carconferenteparcod",
                                           "carnum"};

} // namespace

TDMCarregamento::TDMCarregamento(QObject *owner) : QObject(owner)
{
    // Several screens hold one each: no component name of its own.
    setObjectName(QString());
    // The components are children of this object, which is why the destructor has nothing to
    // release.
    QCar = new TQuery(&dbvux(), this);
    QCar->setObjectName(QStringLiteral("QCar"));
    // The query stays closed here: whoever opens it supplies :0, the loading, and :1, its company.
    // The cast of caracao matches the 254 characters of its field below.
    QCar->SQL().SetText(QStringLiteral(
        "select carcod, carcadusuparcod, carcadhorario, caraltusuparcod, caralthorario, "
        "cast(caracao as varchar(254)) as caracao, carempparcod, carsta, cartmecod, cartf, "
        "carveicod, carparcod, carmotparcod, car_conf_cega_liberado, carobs, "
        "carconferenteparcod, carnum from car where carcod = :0 and carempparcod = :1"));
    // A new column has to go into the select, these fields and ColunasCarregamento together: the
    // select reads it, the field holds it and the array gets it written.
    QCar->AddField(QStringLiteral("carcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QCar->AddField(QStringLiteral("carcadusuparcod"), ftInteger);
    // Read-only keeps the screens from changing it; QCarBeforePost lifts the flag to stamp the
    // value.
    QCar->AddField(QStringLiteral("carcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data"))
        .SetReadOnly(true);
    QCar->AddField(QStringLiteral("caraltusuparcod"), ftInteger);
    QCar->AddField(QStringLiteral("caralthorario"), ftDateTime);
    QCar->AddField(QStringLiteral("caracao"), ftString, 254);
    QCar->AddField(QStringLiteral("carempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QCar->AddField(QStringLiteral("carsta"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Status"))
        .SetReadOnly(true);
    QCar->AddField(QStringLiteral("cartmecod"), ftInteger);
    QCar->AddField(QStringLiteral("cartf"), ftString, 2);
    // This and carmotparcod are the two fields marked as required.
    QCar->AddField(QStringLiteral("carveicod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Veículo"))
        .SetRequired(true);
    QCar->AddField(QStringLiteral("carparcod"), ftInteger);
    QCar->AddField(QStringLiteral("carmotparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Motorista"))
        .SetRequired(true);
    QCar->AddField(QStringLiteral("car_conf_cega_liberado"), ftString, 1);
    QCar->AddField(QStringLiteral("carobs"), ftString, 254).SetDisplayLabel(QStringLiteral("Obs"));
    QCar->AddField(QStringLiteral("carconferenteparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Conferente"));
    QCar->AddField(QStringLiteral("carnum"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Número"))
        .SetReadOnly(true);
    // A post now changes the cache alone. Inserts and edits reach the database when the saving
    // code applies the updates; deletions are applied by QCarAfterDelete.
    QCar->SetCachedUpdates(true);

    // Every column by (carcod, carempparcod) as read; carnum stays empty on insert for the
    // database to number the loading in its company's series.
    QStringList colunas, valores, atribuicoes;
    // One pass fills the three lists, so names and parameters stay in step: carcod adds "carcod",
    // ":carcod" and "carcod = :carcod".
    for (const char *c : ColunasCarregamento) {
        const QString coluna = QString::fromLatin1(c);
        colunas << coluna;
        valores << QLatin1Char(':') + coluna;
        atribuicoes << coluna + QStringLiteral(" = :") + coluna;
    }
    UsCar = new TUpdateSQL(this);
    UsCar->setObjectName(QStringLiteral("UsCar"));
    UsCar->InsertSQL().SetText(QStringLiteral("insert into car (") +
                               colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                               valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Sets every listed column, changed or not, and finds the row by the key as it was read.
    UsCar->ModifySQL().SetText(QStringLiteral("update car set ") +
                               atribuicoes.join(QStringLiteral(", ")) +
                               QStringLiteral(" where carcod = :OLD_carcod and carempparcod = "
                                              ":OLD_carempparcod"));
    UsCar->DeleteSQL().SetText(QStringLiteral("delete from car where carcod = :OLD_carcod and "
                                              "carempparcod = :OLD_carempparcod"));
    QCar->SetUpdateObject(UsCar);
    QCar->OnNewRecord = {this, [this](TDataSet &d) { QCarNewRecord(d); }};
    QCar->BeforePost = {this, [this](TDataSet &d) { QCarBeforePost(d); }};
    QCar->AfterDelete = {this, [this](TDataSet &d) { QCarAfterDelete(d); }};

    DsCar = new TDataSource(this);
    DsCar->setObjectName(QStringLiteral("DsCar"));
    DsCar->SetDataSet(QCar);
    // Typing in a bound control does not start an edit; the screen has to put QCar in edit or
    // insert itself.
    DsCar->SetAutoEdit(false);
}

TDMCarregamento::~TDMCarregamento() = default;

void TDMCarregamento::QCarNewRecord(TDataSet &dataSet)
{
    // A placeholder until QCarBeforePost draws the real code. CalculaTotais treats 0 as a loading
    // without orders.
    dataSet.FieldByName(QStringLiteral("carcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("car_conf_cega_liberado")).SetAsString(QStringLiteral("N"));
    // Clears what was summed for the loading shown before.
    ZeraTotais();
}

void TDMCarregamento::QCarBeforePost(TDataSet &dataSet)
{
    // Runs ahead of the stamps and the sequence, so a post stopped here leaves the row unstamped
    // and uses up no code.
    VerificaCamposObrigatorios(*DsCar);
    const QDateTime agora = DataHoraServidor();
    // An edit touches just the change stamps and an insert just the creation stamps, so the
    // creation data survives later edits.
    if (dataSet.State() == dsEdit) {
        dataSet.FieldByName(QStringLiteral("caraltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        dataSet.FieldByName(QStringLiteral("caralthorario")).SetAsDateTime(agora);
    } else if (dataSet.State() == dsInsert) {
        dataSet.FieldByName(QStringLiteral("carcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
        // Shown read-only on the screens, stamped here.
        TField &cadastro = dataSet.FieldByName(QStringLiteral("carcadhorario"));
        // Lifted for this one assignment and restored at once, so the field is not left open to
        // the screens.
        cadastro.SetReadOnly(false);
        cadastro.SetAsDateTime(agora);
        cadastro.SetReadOnly(true);
        // A sequence value is spent even if the insert is later cancelled, so codes may have gaps.
        // Editing the row again while it is still cached is an edit, not an insert, and keeps the
        // code.
        dataSet.FieldByName(QStringLiteral("carcod"))
            .SetAsInteger(
                RetornaValorSQL(QStringLiteral("select nextval ('car_carcod_seq')")).AsInteger());
    }
}

// Sends the deletion at once instead of leaving it in the cache, then clears the applied changes.
// Other changes pending in QCar go with it.
void TDMCarregamento::QCarAfterDelete(TDataSet &dataSet)
{
    dataSet.ApplyUpdates();
    dataSet.CommitUpdates();
}

void TDMCarregamento::CalculaTotais()
{
    // Zeroed before the tests, so each early return leaves zeros and not the figures of another
    // loading.
    ZeraTotais();
    if (!QCar->Active() || QCar->IsEmpty())
        return;
    const int carcod = QCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    if (carcod <= 0)
        return;
    // The loading's orders with a value to load, counted once each; weight and volume over
    // their items to load.
    const Variant t = RetornaValorSQL(
        QStringLiteral(
            "select count(*), coalesce(sum(pvvltotalatecar), 0), coalesce(sum(peso), 0), "
            "round(coalesce(sum(volume), 0)), coalesce(sum(entrega), 0) from (select "
            "pvvltotalatecar, case when opnftopnfcod = 'VE' then 1 else 0 end as entrega, "
            "(select sum(uvepesobruto * pviqtdeatecar) from pvi join uve on pviprocod = "
            "uveprocod and pviuvecod = uvecod where pvipvcod = pvcod and pviqtdeatecar > 0) as "
            "peso, (select sum(uvevolume * pviqtdeatecar) from pvi join uve on pviprocod = "
            "uveprocod and pviuvecod = uvecod where pvipvcod = pvcod and pviqtdeatecar > 0) as "
            "volume from pv left join opnf on opnfcod = pvopnfcod where pvcarcod = :0 and "
            "pvempparcod = :1 and pvvltotalatecar > 0) t"),
        VarArrayOf({Variant(carcod), QCar->FieldByName(QStringLiteral("carempparcod")).Value()}));
    // The indexes follow the select list: count, value, weight, volume, deliveries. Weight and
    // volume come from subqueries per order because joining the items would repeat the order's
    // value: 100 with three items would add 300. An aggregate without group by returns one row
    // even with no orders, and coalesce turns its empty sums into 0. Deliveries count the orders
    // whose opnftopnfcod is 'VE'.
    totais_.Qtde = t[0].AsInteger();
    totais_.Valor = t[1].AsFloat();
    totais_.Peso = t[2].AsFloat();
    totais_.Volume = t[3].AsFloat();
    totais_.Entregas = t[4].AsInteger();
}

// Moves the totals without reading the database. Taking the order out again needs the same figures
// in RemoverPedidoTotais.
void TDMCarregamento::AdicionarPedidoTotais(double entregas, double volume, double peso,
                                            double valor)
{
    AtualizaTotais(QLatin1Char('i'), entregas, volume, peso, valor);
}

void TDMCarregamento::RemoverPedidoTotais(double entregas, double volume, double peso, double valor)
{
    AtualizaTotais(QLatin1Char('r'), entregas, volume, peso, valor);
}

void TDMCarregamento::AtualizaTotais(QChar operacao, double entregas, double volume, double peso,
                                     double valor)
{
    // Only 'r' subtracts; any other letter adds.
    const int sinal = operacao == QLatin1Char('r') ? -1 : 1;
    // The counts and the volume are whole numbers: each step is rounded on its own.
    totais_.Qtde = int(Round(totais_.Qtde + sinal));
    totais_.Entregas = int(Round(totais_.Entregas + sinal * entregas));
    // Rounding at each step can drift from a fresh CalculaTotais, which rounds the sum once: from
    // 10, adding 2.4 twice gives 12 and then 14, while the single sum 14.8 gives 15.
    totais_.Volume = double(Round(totais_.Volume + sinal * volume));
    // Weight and value keep their decimals, and nothing stops them from going below zero.
    totais_.Peso += sinal * peso;
    totais_.Valor += sinal * valor;
}

// Runs one statement as its own batch, on banco_ when set and otherwise on the shared connection.
// Add returns the index under which the result is fetched once Read has run.
Variant ModeloMotorista::Valor(const QString &sql, const Variant &params) const
{
    TCommandBatch leitura(banco_ ? *banco_ : dbvux());
    const int i = leitura.Add(sql, params);
    leitura.Read();
    return leitura.Value(i);
}

// Looks for a loading older than dias that is not fully effectivated; with dias 5, one created 5
// days ago is ignored and one of 6 days counts. Groups without a cpr row compare invoice values:
// 300 and 200 with just the 300 effectivated is 500 against 300, so pending. Groups with one
// compare instalments, because there the join repeats nfvl for each instalment and the invoice
// sums cannot be used. The returned code serves merely as a sign that one exists.
bool ModeloMotorista::PossuiCarregamentoPendente(int dias) const
{
    // Zero or fewer days turns the check off without a query.
    if (dias <= 0)
        return false;
    const Variant carregamento = Valor(
        QStringLiteral(
            "select coalesce(max(carcod), 0) from (select carcod, cprcod, sum(nfvl) as notas, "
            "sum(case when coalesce(nfefetusuparcod, 0) <> 0 then nfvl else 0 end) as "
            "notasefetivadas, sum(cprpgv) as parcelas, sum(case when cprpgsta = 'E' then cprpgv "
            "else 0 end) as parcelasefetivadas from car join nf on nfcarcod = carcod and "
            "nfempparcod = carempparcod join opnf on opnfcod = nfopnfcod left join cpr on "
            "cprnfcod = nfcod and cprempparcod = nfempparcod left join cprpg on "
            "cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod where carmotparcod = :0 "
            "and carsta <> 'EX' and cast(now() as date) - cast(carcadhorario as date) > :1 and "
            "opnfnat = 'S' and coalesce(nfsta, '') <> 'EX' group by carcod, cprcod) g where "
            "(cprcod is null and coalesce(notas, 0) > coalesce(notasefetivadas, 0)) or (cprcod "
            "is not null and coalesce(parcelas, 0) > coalesce(parcelasefetivadas, 0))"),
        VarArrayOf({Variant(motorista_), Variant(dias)}));
    return !carregamento.IsNull() && carregamento.AsInteger() > 0;
}

// An empty column or a driver without a row counts as no.
bool ModeloMotorista::UsaBloqueioAutomatico() const
{
    return Valor(QStringLiteral("select motbloqauto from mot where motparcod = :0"), motorista_)
               .AsString() == QLatin1String("S");
}

// Sets the same column that UsaBloqueioAutomatico reads, so that method answers true afterwards.
// Add only queues the statement; Execute sends it. For a driver without a row nothing changes.
void ModeloMotorista::Bloquear() const
{
    TCommandBatch escrita(banco_ ? *banco_ : dbvux());
    escrita.Add(QStringLiteral("update mot set motbloqauto = 'S' where motparcod =:0"), motorista_);
    escrita.Execute();
}

// The comparison is strict, so a licence is still valid on its last day. A missing date is
// replaced by one far in the past and counts as expired.
bool ModeloMotorista::CnhVencida() const
{
    const Variant vencida =
        Valor(QStringLiteral("select coalesce(motcnhvalidade, date '1500-01-01') < "
                             "cast(now() as date) from mot where motparcod = :0"),
              motorista_);
    // No result, as for a driver without a row, also counts as expired.
    return vencida.IsNull() || vencida.AsBoolean();
}
