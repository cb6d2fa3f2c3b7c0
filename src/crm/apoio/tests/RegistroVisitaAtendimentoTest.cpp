/*
 * Checks how an attendance is recorded as a client visit, and which date is proposed for the next
 * one. A TRegistroVisitaAtendimento is filled in, asked which further date it needs, and then
 * written by Registra, whose result is compared with the rows left in visitas and with the
 * client's last visit. The cases cross the visit status with a visit taken from the agenda, one
 * still pending, or one already performed by another station. The interval lookup, the table's own
 * check of the intervals and the statement of open titles are tested on the same fixture.
 */
#include "crm/apoio/RegistroVisitaAtendimento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Variant.h"
#include "sales/ExtratoDocumentos.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace {

using F = TFixtureVendas;
constexpr int Pedido = 700;
// The criterion group whose two intervals are inserted in SetUpTestSuite: 0 to 999.99 with a term
// of 0 days, and 1000 to 9999.99 with 7.
constexpr int Criterio = 3;

// The agenda's date and the date given in the dialogs differ, so the text made by Visitas() tells
// whether a pending visit is the old one (01/03 09:00) or the new one (20/03 10:00).
const QDateTime DataAgendada(QDate(2026, 3, 1), QTime(9, 0));
const QDateTime DataResposta(QDate(2026, 3, 20), QTime(10, 0));

// The sales fixture's client 20 and seller 10 (the agent); criterion group 3 with two
// intervals; a holiday on Monday 09/03/2026. Every case runs in a transaction rolled back.
class RegistroVisitaAtendimentoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        // The intervals are inserted together with the rest, so finding one row is enough to skip
        // the whole setup on a later run.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from crit_agendamento")))
            return;
        TFixtureVendas(dbvux()).Monta();
        for (const char *sql : {
                 "insert into crit_agendamento (cra_cva_id, cra_valor1, cra_valor2, cra_prazo) "
                 "values (3, 0, 999.99, 0), (3, 1000, 9999.99, 7), (4, 0, 99999, 30)",
                 "insert into feriadosmv (fermv_data) values (timestamp '2026-03-09 00:00')",
             })
            ExecutaSQL(QString::fromUtf8(sql));
    }

    void SetUp() override { dbvux().StartTransaction(); }
    void TearDown() override
    {
        // A test may have ended the transaction itself, and then there is nothing to roll back.
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // Creates a pending visit and returns its code. The connection is a parameter so that the
    // visit can also be made by another station, outside this test's transaction.
    static int AgendaVisita(TDatabase &banco)
    {
        TCommandBatch lote(banco);
        lote.Add(QStringLiteral("insert into visitas (visitas_cliparcod, visitas_data_agendamento, "
                                "visitas_cod_vendedor, visitas_obs, visitas_tipo, "
                                "visitas_funparcod) values (:0, :1, :2, 'AGENDADA', 'N', :2) "
                                "returning visitas_cod"),
                 VarArrayOf({F::Cliente, DataAgendada, F::Vendedor}));
        lote.Execute();
        return lote.Value(0).AsInteger();
    }

    static TRegistroVisitaAtendimento Registro(TStatusVisita status, int visita)
    {
        TRegistroVisitaAtendimento registro;
        registro.Cliente = F::Cliente;
        registro.Usuario = F::Vendedor;
        registro.VisitaAtual = visita;
        registro.Status = status;
        registro.Atendimento = QStringLiteral("A");
        registro.Texto = QStringLiteral("ATENDIDO");
        registro.Pedido = Pedido;
        const TRespostaVisita resposta{DataResposta, QStringLiteral("R"),
                                       QStringLiteral("RETORNAR")};
        // The record itself tells which date it needs, so the fields above must be filled in
        // before it is asked. The same answer serves both questions.
        if (registro.PedeReagendamento())
            registro.Reagendamento = resposta;
        if (registro.PedeProximaVisita())
            registro.ProximaVisita = resposta;
        return registro;
    }

    // The client's visits as one line: performed (count, attempt flag, order, contact, text),
    // pending (count, date, type, note), and whether the client's last visit is `ultima`.
    static std::string Visitas(int ultima)
    {
        const QString realizada =
            QStringLiteral(" filter (where visitas_data_realizacao is not null)");
        const QString pendente = QStringLiteral(" filter (where visitas_data_realizacao is null)");
        QStringList campos;
        // Each aggregate is turned into an empty string when null, because concat_ws leaves nulls
        // out and the later values would move one position to the left. With 0 as `ultima`, the
        // final field is true when the client has no last visit.
        for (const QString &campo :
             {QStringLiteral("count(*)") + realizada, "max(visitas_tentativa)" + realizada,
              "max(visitas_cod_pedido)" + realizada, "max(visitas_atend)" + realizada,
              "max(visitas_obs)" + realizada, "count(*)" + pendente,
              "to_char(max(visitas_data_agendamento)" + pendente + ", 'DD/MM HH24:MI')",
              "max(visitas_tipo)" + pendente, "max(visitas_obs)" + pendente,
              QStringLiteral("(select coalesce(cli_id_ult_visita, 0) = :0 from cli where "
                             "cliparcod = :1)")})
            campos << QStringLiteral("coalesce((%1)::text, '')").arg(campo);
        const Variant linha = RetornaValorSQL(
            QStringLiteral("select concat_ws('|', %1) from visitas where visitas_cliparcod = :1")
                .arg(campos.join(QLatin1Char(','))),
            VarArrayOf({ultima, F::Cliente}));
        return linha.AsString().toStdString();
    }
};

// Registers the attendance for each combination of visit status and agenda, and compares the
// counters of the result with what the table then holds.
TEST_F(RegistroVisitaAtendimentoTest, CasosDoRegistro)
{
    struct Caso
    {
        const char *nome;
        bool agendada;      // the attendance is of a visit taken from the agenda
        bool outraPendente; // the client has a pending visit not taken
        TStatusVisita status;
        bool registraVisita; // VisitaRegistrada is set (and is the last visit)
        bool recusado;
        const char *visitas; // Visitas(): performed | pending | last visit
    };
    using S = TStatusVisita;
    // In "1||700|A|ATENDIDO|0||||true" one visit is performed, without the attempt flag, for order
    // 700, and none is pending. A client keeps one open visit: when another is pending, the new
    // date is refused and 01/03 stays, but an attempt is still recorded as performed.
    const Caso casos[] = {
        {"avulsa realizada", false, false, S::Realizada, true, false,
         "1||700|A|ATENDIDO|0||||true"},
        {"avulsa tentativa", false, false, S::Tentativa, true, false,
         "1|S|700|A|ATENDIDO|1|20/03 10:00|R|RETORNAR|true"},
        {"avulsa reagendar", false, false, S::Reagendar, false, false,
         "0|||||1|20/03 10:00|R|RETORNAR|true"},
        {"avulsa reagendar com visita em aberto", false, true, S::Reagendar, false, true,
         "0|||||1|01/03 09:00|N|AGENDADA|true"},
        {"avulsa tentativa com visita em aberto", false, true, S::Tentativa, true, true,
         "1|S|700|A|ATENDIDO|1|01/03 09:00|N|AGENDADA|true"},
        {"agendada realizada", true, false, S::Realizada, true, false,
         "1||700|A|ATENDIDO|0||||true"},
        {"agendada tentativa", true, false, S::Tentativa, true, false,
         "1|S|700|A|ATENDIDO|1|20/03 10:00|R|RETORNAR|true"},
        {"agendada reagendar", true, false, S::Reagendar, true, false,
         "0|||||1|20/03 10:00|R|RETORNAR|true"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The savepoint gives each case a client without the visits of the case before, while the
        // transaction opened by SetUp stays open for TearDown.
        dbvux().Execute(QStringLiteral("savepoint caso"));
        // A pending visit is created in both situations, but its code is handed to the record only
        // when the attendance was taken from the agenda.
        const int visita = caso.agendada || caso.outraPendente ? AgendaVisita(dbvux()) : 0;
        const auto resultado = Registro(caso.status, caso.agendada ? visita : 0).Registra(dbvux());
        EXPECT_EQ(resultado.VisitaRegistrada > 0, caso.registraVisita);
        if (caso.agendada) {
            EXPECT_EQ(resultado.VisitaRegistrada, visita);
        }
        EXPECT_EQ(resultado.AgendamentoRecusado, caso.recusado);
        // An attempt creates a new pending visit. A rescheduled agenda visit has its own date
        // moved, so no new code is returned; without an agenda visit, rescheduling has to create
        // one.
        EXPECT_EQ(resultado.VisitaAgendada > 0,
                  !caso.recusado && (caso.status == S::Tentativa ||
                                     (!caso.agendada && caso.status == S::Reagendar)));
        EXPECT_FALSE(resultado.RealizadaPorOutro);
        EXPECT_EQ(Visitas(resultado.VisitaRegistrada), caso.visitas);
        dbvux().Execute(QStringLiteral("rollback to savepoint caso"));
    }
}

// The agenda's visit performed by another station after the agent took it: its record stays,
// the attendance becomes a visit of its own and the client's last visit.
TEST_F(RegistroVisitaAtendimentoTest, VisitaRealizadaPorOutraEstacao)
{
    // Ends the transaction opened by SetUp, as each status below runs in one of its own.
    dbvux().Rollback();
    TDatabase &outra = TestDatabase::OutraEstacao();
    const int visita = AgendaVisita(outra);
    // The performer gets the company's number, which differs from the agent's, so the check below
    // can see that this record was not overwritten.
    outra.Execute(QStringLiteral("update visitas set visitas_data_realizacao = now(), "
                                 "visitas_cod_vendedor_realizou = :0, visitas_obs = 'OUTRO' "
                                 "where visitas_cod = :1"),
                  VarArrayOf({F::Empresa, visita}));

    for (const TStatusVisita status : {TStatusVisita::Realizada, TStatusVisita::Reagendar}) {
        dbvux().StartTransaction();
        const auto resultado = Registro(status, visita).Registra(dbvux());
        EXPECT_TRUE(resultado.RealizadaPorOutro);
        EXPECT_NE(resultado.VisitaRegistrada, visita);
        EXPECT_EQ(RetornaValorSQL(QStringLiteral("select concat_ws('|', visitas_obs, "
                                                 "visitas_cod_vendedor_realizou) from visitas "
                                                 "where visitas_cod = :0"),
                                  visita)
                      .AsString(),
                  QStringLiteral("OUTRO|%1").arg(F::Empresa));
        if (status == TStatusVisita::Realizada) {
            // Two visits are performed now, with the texts ATENDIDO and OUTRO; Visitas() takes the
            // maximum, which is OUTRO by alphabetical order.
            EXPECT_EQ(Visitas(resultado.VisitaRegistrada), "2||700|A|OUTRO|0||||true");
        } else { // the new date scheduled as a visit of its own
            EXPECT_EQ(Visitas(0), "1||||OUTRO|1|20/03 10:00|R|RETORNAR|true");
        }
        dbvux().Rollback();
    }
    // The visit was written through the other connection, so the rollbacks here don't remove it
    // and it has to be deleted by hand. The transaction started afterwards restores the state that
    // SetUp left.
    outra.Execute(QStringLiteral("delete from visitas where visitas_cod = :0"), visita);
    dbvux().StartTransaction();
}

// The date the next-visit dialog proposes: today plus the interval of the seller's group for
// the client's value, moved to a working day (Saturday, Sunday and the holiday skipped).
TEST_F(RegistroVisitaAtendimentoTest, DataDaProximaVisita)
{
    struct Caso
    {
        int criterio;
        double valor;
        QDate hoje;
        int prazo;
        QDate data;
    };
    // For the value 500 the term of 0 is raised to one day: Friday 06/03 plus 1 is a Saturday,
    // then come Sunday and the holiday on Monday, so Tuesday 10/03 is proposed. Without a matching
    // interval the term is also 1.
    const Caso casos[] = {
        {Criterio, 5000, QDate(2026, 3, 2), 7, QDate(2026, 3, 10)},  // Monday + 7 is the holiday
        {Criterio, 5000, QDate(2026, 3, 3), 7, QDate(2026, 3, 10)},  // on the day itself
        {Criterio, 500, QDate(2026, 3, 6), 1, QDate(2026, 3, 10)},   // term 0: one day, Fri → Tue
        {Criterio, 99999, QDate(2026, 3, 4), 1, QDate(2026, 3, 5)},  // no interval for the value
        {99, 5000, QDate(2026, 3, 4), 1, QDate(2026, 3, 5)},         // nor for the group
        {Criterio, 999.99, QDate(2026, 3, 4), 1, QDate(2026, 3, 5)}, // upper bound included
        {Criterio, 1000, QDate(2026, 3, 4), 7, QDate(2026, 3, 11)},  // lower bound included
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor);
        // The term is in calendar days, before the move to a working day; DataProximaVisita adds
        // it to the given day and only then looks for a working day.
        EXPECT_EQ(PrazoProximaVisita(dbvux(), caso.criterio, caso.valor), caso.prazo);
        EXPECT_EQ(DataProximaVisita(dbvux(), caso.criterio, caso.valor, caso.hoje), caso.data);
    }
}

// The refusal comes from the database, not from the program. PostgreSQL rejects further commands
// in a transaction after an error, so nothing else may run here before TearDown rolls back.
TEST_F(RegistroVisitaAtendimentoTest, IntervaloComValoresInvertidosRecusado)
{
    EXPECT_ANY_THROW(ExecutaSQL(QStringLiteral(
        "insert into crit_agendamento (cra_cva_id, cra_valor1, cra_valor2, cra_prazo) values "
        "(9, 100, 50, 3)")));
}

// The customer-service statement of open titles: receivable titles of the client in the nine
// open statuses, each with the interest and amount of f_calc_juros.
TEST_F(RegistroVisitaAtendimentoTest, TitulosAbertosDoAtendimento)
{
    // Seven titles, all ten days overdue, with different values so that each has its own interest.
    // The ones in EX and PG and the one of type CPG must not come back; NE shows that CRO titles
    // count as receivable too.
    ExecutaSQL(QStringLiteral(
        "insert into doc (docempparcod, docdevparcod, doctipo, docsta, docdvenc, docv, doctccod) "
        "select 1, 20, t, s, current_date - 10, v, 1 from (values ('CRC', 'AC', 1), "
        "('CRO', 'NE', 2), ('CRC', 'AN', 4), ('CRC', 'RE', 8), ('CRC', 'EX', 16), "
        "('CRC', 'PG', 32), ('CPG', 'LA', 64)) as x(t, s, v)"));
    const auto extrato =
        AbreConsultaSQL(SQLExtratoDocumentos(TExtratoDocumentos::AtendimentoCliente), F::Cliente);
    QStringList status;
    for (; !extrato->Eof(); extrato->Next()) {
        status << extrato->FieldByName(QStringLiteral("docsta")).AsString();
        EXPECT_EQ(extrato->FieldByName(QStringLiteral("juros")).AsFloat(),
                  RetornaValorSQL(QStringLiteral("select f_calc_juros(1, current_date - 10, "
                                                 ":0, 'J')"),
                                  extrato->FieldByName(QStringLiteral("docv")).AsFloat())
                      .AsFloat());
    }
    // The order of the statement's rows is not part of this check, so the statuses are sorted
    // before the comparison.
    status.sort();
    EXPECT_EQ(status.join(QLatin1Char(',')).toStdString(), "AC,AN,NE,RE");
}

} // namespace
