#include "sales/DMCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

TDMCarregamento::TDMCarregamento(QObject *owner) : QObject(owner)
{
    setObjectName(QString());
    QCar = new TQuery(&dbvux(), this);
    QCar->setObjectName(QStringLiteral("QCar"));
    QCar->SQL().SetText(QStringLiteral("select * from car where carcod = :0       and "
                                       "carempparcod = :1"));
    QCar->AddField(QStringLiteral("carcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QCar->AddField(QStringLiteral("carempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QCar->AddField(QStringLiteral("carnum"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Número"))
        .SetReadOnly(true);
    QCar->AddField(QStringLiteral("carsta"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Sta"))
        .SetReadOnly(true);
    QCar->AddField(QStringLiteral("carcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data"))
        .SetReadOnly(true);
    QCar->AddField(QStringLiteral("caracao"), ftString, 50);
    QCar->AddField(QStringLiteral("cartf"), ftString, 1);
    QCar->AddField(QStringLiteral("carobs"), ftMemo).SetDisplayLabel(QStringLiteral("Obs"));
    QCar->AddField(QStringLiteral("carveicod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Veículo"));
    QCar->AddField(QStringLiteral("carmotparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Motorista"));
    QCar->AddField(QStringLiteral("carconferenteparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Conferente"));
    QCar->AddField(QStringLiteral("car_conf_cega_liberado"), ftString, 1);
    QCar->SetCachedUpdates(true);
    QCar->OnNewRecord = {this, [this](TDataSet &d) { QCarNewRecord(d); }};

    DsCar = new TDataSource(this);
    DsCar->setObjectName(QStringLiteral("DsCar"));
    DsCar->SetDataSet(QCar);
}

TDMCarregamento::~TDMCarregamento() = default;

void TDMCarregamento::QCarNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("carcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("car_conf_cega_liberado")).SetAsString(QStringLiteral("N"));
    ZeraTotais();
}

void TDMCarregamento::CalculaTotais()
{
    ZeraTotais();
    if (!QCar->Active() || QCar->IsEmpty())
        return;
    const int carcod = QCar->FieldByName(QStringLiteral("carcod")).AsInteger();
    if (carcod <= 0)
        return;
    // The orders of the loading (codes are unique across companies), each counted once.
    const Variant t = RetornaValorSQL(
        QStringLiteral("select count(*), coalesce(sum(pvvltotal), 0), coalesce(sum(peso), 0), "
                       "coalesce(sum(volume), 0), coalesce(sum(entrega), 0) from (select "
                       "pvvltotal, case when opnftopnfcod in ('VE') then 1 else 0 end as "
                       "entrega, (select coalesce(sum(uvepesobruto * coalesce(pviqtdeatecar, 0)), "
                       "0) from pvi join uve on pviprocod = uveprocod and pviuvecod = uvecod "
                       "where pvipvcod = pvcod and pvipvempparcod = pvempparcod) as peso, "
                       "(select coalesce(sum(uvevolume * coalesce(pviqtdeatecar, 0)), 0) from "
                       "pvi join uve on pviprocod = uveprocod and pviuvecod = uvecod where "
                       "pvipvcod = pvcod and pvipvempparcod = pvempparcod) as volume from pv "
                       "left join opnf on opnfcod = pvopnfcod where pvcarcod = :0) t"),
        carcod);
    totais_.Qtde = t[0].AsInteger();
    totais_.Valor = t[1].AsFloat();
    totais_.Peso = t[2].AsFloat();
    totais_.Volume = t[3].AsFloat();
    totais_.Entregas = t[4].AsInteger();
}

void TDMCarregamento::AdicionarPedidoTotais(int entregas, double volume, double peso, double valor)
{
    ++totais_.Qtde;
    totais_.Entregas += entregas;
    totais_.Volume += volume;
    totais_.Peso += peso;
    totais_.Valor += valor;
}

void TDMCarregamento::RemoverPedidoTotais(int entregas, double volume, double peso, double valor)
{
    --totais_.Qtde;
    totais_.Entregas -= entregas;
    totais_.Volume -= volume;
    totais_.Peso -= peso;
    totais_.Valor -= valor;
}

bool ModeloMotorista::PossuiCarregamentoPendente(int dias) const
{
    if (dias <= 0)
        return false;
    return ExisteRegistroSQL(
        QStringLiteral(
            "select 1 from car join nf on nfcarcod = carcod and nfempparcod = "
            "carempparcod where carmotparcod = :0 and carsta <> 'EX' and "
            "carcadhorario < now() - cast(:1 as integer) * interval '1 day' and nfsta = 'FT' and "
            "nfefetdt is null limit 1"),
        VarArrayOf({Variant(motorista_), Variant(dias)}));
}

bool ModeloMotorista::UsaBloqueioAutomatico() const
{
    return RetornaValorSQL(QStringLiteral("select motbloqauto from mot where motparcod = :0"),
                           motorista_)
               .AsString() == QLatin1String("S");
}
