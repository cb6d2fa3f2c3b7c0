/*
 * Loads one vehicle with its driver's name, checks it on post and prepares the commands that write
 * it. A post passes through required fields, plate clean-up, plate uniqueness and key drawing, in
 * that order, since each step relies on the one before. The uniqueness check is used twice: before
 * the write, and again by TraduzRecusaPlaca to turn a refusal by the database's constraint into a
 * message naming the vehicle.
 */
#include "transport/fleet/DMVei.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/forms/RotinasCadastro.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The columns of vei that are written; the insert and update are both generated from this list. A
// new column needs an entry here as well as a field in the constructor. The driver's name, pardes,
// stays out because it belongs to the joined table.
const char *const ColunasVei[] = {
    "veicod",          "veides",         "veiplaca",         "veimotcod",
    "vei_capacidade",  "vei_volume",     "veiufplaca",       "vei_rntc",
    "veiativo",        "veiempparcod",   "veicategfrotacod", "veitipofrota",
    "veimodelo",       "veirenavam",     "veichassi",        "veimaxqtdeentrega",
    "veimaxqtdepalet", "veicombustivel", "veiaditivo"};

} // namespace

TDMVei::TDMVei(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QVei = new TQuery(&dbvux(), this);
    QVei->setObjectName(QStringLiteral("QVei"));
    // A left join, so a vehicle with no driver is still found, with pardes null.
    QVei->SQL().SetText(QStringLiteral(
        "select vei.*, pardes from vei left join par on parcod = veimotcod where veicod = :0"));
    auto campo = [this](const char *nome, TFieldType tipo, int tamanho, const char *rotulo,
                        bool obrigatorio = false) {
        QVei->AddField(QLatin1String(nome), tipo, tamanho)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetRequired(obrigatorio);
    };
    campo("veicod", ftInteger, 0, "Código");
    campo("veides", ftString, 40, "Descrição", true);
    campo("veiplaca", ftString, 10, "Placa", true);
    campo("veimotcod", ftInteger, 0, "Motorista");
    campo("vei_capacidade", ftFloat, 0, "Capacidade");
    campo("vei_volume", ftFloat, 0, "Volume");
    campo("veiufplaca", ftString, 2, "UF", true);
    campo("vei_rntc", ftString, 50, "RNTC");
    campo("veiativo", ftString, 1, "Ativo");
    campo("veiempparcod", ftInteger, 0, "Empresa", true);
    campo("veicategfrotacod", ftInteger, 0, "Categoria Frota");
    campo("veitipofrota", ftString, 1, "Tipo de Frota");
    campo("veimodelo", ftString, 80, "Modelo");
    campo("veirenavam", ftString, 80, "Renavam");
    campo("veichassi", ftString, 80, "Chassi");
    campo("veimaxqtdeentrega", ftInteger, 0, "Max Entregas");
    campo("veimaxqtdepalet", ftInteger, 0, "Max Palets");
    campo("veicombustivel", ftInteger, 0, "Combustivel");
    campo("veiaditivo", ftString, 80, "Aditivo");
    campo("pardes", ftString, 100, "Motorista");
    QVei->SetCachedUpdates(true);

    QStringList colunas, parametros, atribuicoes;
    // One pass fills three parallel lists, which keeps columns and parameters in the same order.
    // For veides it adds "veides", ":veides" and "veides = :veides".
    for (const char *c : ColunasVei) {
        const QString nome = QLatin1String(c);
        colunas << nome;
        parametros << u':' + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    USVei = new TUpdateSQL(this);
    USVei->setObjectName(QStringLiteral("USVei"));
    USVei->InsertSQL().SetText(QStringLiteral("insert into vei (%1) values (%2)")
                                   .arg(colunas.join(u','), parametros.join(u',')));
    // The assignments include veicod itself, so the row is located by OLD_veicod, the value it had
    // when read.
    USVei->ModifySQL().SetText(
        QStringLiteral("update vei set %1 where veicod = :OLD_veicod").arg(atribuicoes.join(u',')));
    USVei->DeleteSQL().SetText(QStringLiteral("delete from vei where veicod = :OLD_veicod"));
    QVei->SetUpdateObject(USVei);

    DsVei = new TDataSource(this);
    DsVei->setObjectName(QStringLiteral("DsVei"));
    DsVei->SetDataSet(QVei);

    QVei->OnNewRecord = {this, [this](TDataSet &d) { QVeiNewRecord(d); }};
    QVei->BeforePost = {this, [this](TDataSet &d) { QVeiBeforePost(d); }};
    QVei->AfterDelete = {this, [this](TDataSet &d) { QVeiAfterDelete(d); }};
}

TDMVei::~TDMVei() = default;

void TDMVei::QVeiNewRecord(TDataSet &dataSet)
{
    // 0 stands in until the post draws the real code; the uniqueness query also uses it while the
    // row is new.
    dataSet.FieldByName(QStringLiteral("veicod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("veiativo")).SetAsString(QStringLiteral("A"));
}

void TDMVei::QVeiBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsVei);
    TField &placa = dataSet.FieldByName(QStringLiteral("veiplaca"));
    // Cleaned before the uniqueness check, so that differences in case or punctuation do not hide
    // a match: "abc-1d23" becomes "ABC1D23". The check compares exact text, so it depends on
    // stored plates having the same form.
    placa.SetAsString(ExtraiAlfanumericos(placa.AsString()).toUpper());
    ValidarPlacaUnica(dataSet);
    // Drawn after the checks, so a refused vehicle uses up no code. On an edit the code stays as
    // it is.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("veicod"))
            .SetValue(ProximoValorSequencia(QStringLiteral("seq_vei")));
}

// Reads the plate from the row as it stands and does no clean-up of its own, so the caller must
// have normalised it.
void TDMVei::ValidarPlacaUnica(TDataSet &dataSet)
{
    TField &placa = dataSet.FieldByName(QStringLiteral("veiplaca"));
    // The row's own code is excluded, so saving vehicle 12 with its plate unchanged does not clash
    // with itself. A new row sends 0, which excludes no vehicle holding a drawn, positive code.
    // The same plate under another state is not a match.
    std::unique_ptr<TQuery> outro = AbreConsultaSQL(
        QStringLiteral("select veicod,veides from vei where veicod <> :0 and veiplaca = :1 "
                       "and veiufplaca = :2"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("veicod")).AsInteger(), placa.AsString(),
                    dataSet.FieldByName(QStringLiteral("veiufplaca")).AsString()}));
    if (!outro->Eof() && outro->FieldByName(QStringLiteral("veicod")).AsInteger() > 0)
        throw TExcecaoDataSet(QStringLiteral("A placa informada já está sendo utilizada no "
                                             "veículo: \r\n") +
                                  outro->FieldByName(QStringLiteral("veides")).AsString(),
                              true, &placa);
}

// Meant to be called from a failed write. It returns normally when the error is of another kind,
// or when no other vehicle is found with the plate, so the caller must still deal with the
// original exception.
void TDMVei::TraduzRecusaPlaca(const Exception &e)
{
    // The pointer form of dynamic_cast yields null instead of throwing when the error did not come
    // from the database.
    const auto *d = dynamic_cast<const EDatabaseError *>(&e);
    if (d && d->ConstraintName() == QLatin1String("vei_placa_key"))
        ValidarPlacaUnica(*QVei);
}

void TDMVei::QVeiAfterDelete(TDataSet &dataSet)
{
    AplicaExclusaoCadastro(*DsVei, dataSet, [] {});
}
