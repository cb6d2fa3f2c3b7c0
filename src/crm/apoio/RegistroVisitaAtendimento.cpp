/*
 * Writes the visit step of an attendance through one-statement batches on the caller's connection,
 * and works out when the next visit should fall. Registra first tries to perform or move the
 * current visit, and the update's row count tells whether it was still pending. Zero rows turn the
 * attendance into an unscheduled one, which then takes the insert path. The next visit is inserted
 * last, when a visit just performed no longer counts as pending. The two free functions read a
 * term from crit_agendamento and carry the resulting date to a working day. No transaction is
 * begun or committed here.
 */
#include "crm/apoio/RegistroVisitaAtendimento.h"

#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"
#include "shell/Feriados.h"

namespace {

// Empty text as NULL: the letters are checked by the table.
Variant TextoOuNulo(const QString &texto)
{
    return texto.isEmpty() ? Variant::Null() : Variant(texto);
}

// Runs one statement; the rows it touched and its first returned value.
struct TExecucao
{
    int Linhas = 0;
    Variant Valor;
};

// Both results are read at index 0 because the batch holds this single statement. Callers take
// Linhas from an update and Valor from an insert with "returning".
TExecucao Executa(TDatabase &banco, const QString &sql, const Variant &parametros)
{
    TCommandBatch lote(banco);
    lote.Add(sql, parametros);
    lote.Execute();
    return {lote.RowsAffected(0), lote.Value(0)};
}

// The visit is bound as :0 and the client as :1, the reverse of this function's own parameter
// order.
void MarcaUltimaVisita(TDatabase &banco, int cliente, int visita)
{
    Executa(banco, QStringLiteral("update cli set cli_id_ult_visita=:0 where cliparcod=:1"),
            VarArrayOf({visita, cliente}));
}

} // namespace

QString TRegistroVisitaAtendimento::TextoVisitaEmAberto()
{
    return QStringLiteral("Novo Agendamento não poderá ser lançado porque este cliente já possui "
                          "visita em aberto.");
}

QString TRegistroVisitaAtendimento::TextoRealizadaPorOutro()
{
    return QStringLiteral("A visita agendada já havia sido realizada por outro usuário; o "
                          "atendimento foi registrado como nova visita.");
}

// The same condition as the branch of Registra that reads Reagendamento. Visit 57 with Reagendar
// asks for a new date; VisitaAtual 0 does not, there being no row to move.
bool TRegistroVisitaAtendimento::PedeReagendamento() const
{
    return VisitaAtual > 0 && Status == TStatusVisita::Reagendar;
}

// Foresees Registra's agendaProxima as far as the screen can. A visit lost to another station is
// not known yet, and for that case Registra reuses the Reagendamento answer.
bool TRegistroVisitaAtendimento::PedeProximaVisita() const
{
    return Status == TStatusVisita::Tentativa ||
           (VisitaAtual <= 0 && Status == TStatusVisita::Reagendar);
}

TRegistroVisitaAtendimento::TResultado TRegistroVisitaAtendimento::Registra(TDatabase &banco) const
{
    TResultado resultado;
    const bool tentativa = Status == TStatusVisita::Tentativa;
    const QString marcaTentativa = tentativa ? QStringLiteral(",visitas_tentativa='S'") : QString();
    // Cleared when an update finds the visit no longer pending; from there on the attendance is
    // handled as unscheduled.
    bool agendada = VisitaAtual > 0;
    // A local copy, because the method is const and a rescheduling that loses its visit puts its
    // own answer here.
    std::optional<TRespostaVisita> proxima = ProximaVisita;

    if (agendada && Status != TStatusVisita::Reagendar) {
        // Only a visit still pending is performed: one taken meanwhile by another station
        // keeps its record.
        if (Executa(banco,
                    QStringLiteral("update visitas set visitas_cod_vendedor_realizou=:0,"
                                   "visitas_data_realizacao=now(),visitas_cod_pedido=:1,"
                                   "visitas_atend=:2,visitas_obs=:3") +
                        marcaTentativa +
                        QStringLiteral(" where visitas_cod=:4 and visitas_data_realizacao is null"),
                    VarArrayOf({Usuario, Pedido, TextoOuNulo(Atendimento), Texto, VisitaAtual}))
                .Linhas == 0) {
            agendada = false;
            resultado.RealizadaPorOutro = true;
        } else {
            resultado.VisitaRegistrada = VisitaAtual;
        }
    } else if (agendada) {
        // A missing answer falls back to a blank one, so Reagendamento must be filled whenever
        // PedeReagendamento holds.
        const TRespostaVisita resposta = Reagendamento.value_or(TRespostaVisita{});
        if (Executa(banco,
                    QStringLiteral("update visitas set visitas_data_agendamento=:0,visitas_obs=:1,"
                                   "visitas_tipo=:2 where visitas_cod=:3 and "
                                   "visitas_data_realizacao is null"),
                    VarArrayOf({resposta.Data, resposta.Observacao, TextoOuNulo(resposta.Tipo),
                                VisitaAtual}))
                .Linhas == 0) {
            // Performed elsewhere meanwhile: the new date becomes a visit of its own.
            agendada = false;
            resultado.RealizadaPorOutro = true;
            proxima = resposta;
        } else {
            resultado.VisitaRegistrada = VisitaAtual;
        }
    }

    // A moved visit also becomes the client's last visit, although it is still pending.
    if (agendada) {
        MarcaUltimaVisita(banco, Cliente, VisitaAtual);
    } else if (Status != TStatusVisita::Reagendar) {
        // The row is born performed, both dates being now(), so it stays out of the pending-visit
        // index. :1 serves three columns: the seller, the performer and who entered the row.
        const Variant chave =
            Executa(
                banco,
                QStringLiteral("insert into visitas (visitas_cliparcod,"
                               "visitas_data_agendamento,visitas_data_realizacao,"
                               "visitas_cod_vendedor,visitas_cod_vendedor_realizou,"
                               "visitas_cod_pedido,visitas_atend,visitas_tipo,visitas_obs,"
                               "visitas_funparcod,visitas_tentativa) values "
                               "(:0,now(),now(),:1,:1,:2,:3,'N',:4,:1,:5) returning visitas_cod"),
                VarArrayOf({Cliente, Usuario, Pedido, TextoOuNulo(Atendimento), Texto,
                            tentativa ? Variant(QStringLiteral("S")) : Variant::Null()}))
                .Valor;
        resultado.VisitaRegistrada = chave.AsInteger();
        MarcaUltimaVisita(banco, Cliente, resultado.VisitaRegistrada);
    }

    // Evaluated after agendada may have been cleared: visit 57 rescheduled here but performed
    // elsewhere gives true, and proxima then holds the date meant for the move.
    const bool agendaProxima = tentativa || (!agendada && Status == TStatusVisita::Reagendar);
    if (agendaProxima && proxima) {
        // The pending-visit index decides: a client with a visit still open gets no second one.
        const Variant chave =
            Executa(banco,
                    QStringLiteral("insert into visitas (visitas_cliparcod,"
                                   "visitas_data_agendamento,visitas_cod_vendedor,visitas_obs,"
                                   "visitas_tipo,visitas_funparcod) values (:0,:1,:2,:3,:4,:2) "
                                   "on conflict (visitas_cliparcod) where visitas_data_realizacao "
                                   "is null do nothing returning visitas_cod"),
                    VarArrayOf({Cliente, proxima->Data, Usuario, proxima->Observacao,
                                TextoOuNulo(proxima->Tipo)}))
                .Valor;
        // On a conflict "do nothing" returns no row, so a null key means refused. It is not a
        // database error, and the transaction goes on.
        if (chave.IsNull())
            resultado.AgendamentoRecusado = true;
        else
            resultado.VisitaAgendada = chave.AsInteger();
    }
    return resultado;
}

// Both ends of an interval are inclusive, so a value on a shared border matches two rows and the
// descending order takes the higher one: with 0 to 1000 and 1000 to 5000, a value of 1000 gets the
// second term. A negative term also becomes 1.
int PrazoProximaVisita(TDatabase &banco, int criterio, double valorCompras)
{
    TCommandBatch lote(banco);
    lote.Add(QStringLiteral("select cra_prazo from crit_agendamento where cra_cva_id=:0 and "
                            "cra_valor1<=:1 and cra_valor2>=:1 order by cra_valor1 desc limit 1"),
             VarArrayOf({criterio, valorCompras}));
    lote.Read();
    const Variant prazo = lote.Value(0);
    const int dias = prazo.IsNull() ? 0 : prazo.AsInteger();
    return dias > 0 ? dias : 1;
}

// The term is added in calendar days and only the result is moved to a working day. As the term is
// at least 1, the search starts after `hoje`.
QDate DataProximaVisita(TDatabase &banco, int criterio, double valorCompras, const QDate &hoje)
{
    return ProximoDiaUtil(banco, true,
                          hoje.addDays(PrazoProximaVisita(banco, criterio, valorCompras)));
}
