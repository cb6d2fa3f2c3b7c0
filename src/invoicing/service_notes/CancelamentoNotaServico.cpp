/*
 * Cancels a service note: it decides whether the note may be cancelled, then writes the
 * cancellation in one transaction. CancelaNotaServico is the way in and passes the note's code and
 * company to the other two functions. The checks read without locking anything, so the writing
 * step reads the status again under a row lock before it changes a row. Refusals travel as
 * exceptions, and the confirmation message is reached only when none was raised.
 */
#include "invoicing/service_notes/CancelamentoNotaServico.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/rules/ServicosFinanceiros.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "sales_queries/ValidacoesNFe.h"
#include "shell/ModeloPrivAcaoUsuario.h"

namespace {

// With travando the select takes a row lock that lasts until the transaction ends, so that form
// belongs inside one. A code with no row gives an empty text, which equals none of the statuses
// compared here.
QString StatusNota(int servcod, bool travando = false)
{
    return RetornaValorSQL(travando
                               ? QStringLiteral("select servsta from serv where servcod = :0 "
                                                "for update")
                               : QStringLiteral("select servsta from serv where servcod = :0 "),
                           servcod)
        .AsString();
}

const QString JaCancelada = QStringLiteral("Esta nota já está cancelada");

} // namespace

void ValidaCancelamentoServico(int servcod, int empresa)
{
    const QString status = StatusNota(servcod);
    // These three statuses leave before the title and the protocol are looked at, so a note that
    // was not billed is not refused for lacking a protocol.
    if (status == QLatin1String("AA") || status == QLatin1String("SA") ||
        status == QLatin1String("NA"))
        return;
    // The privilege is tested first, so for a user who holds it the instalments are not counted at
    // all. For the others a single instalment with status 'E' is enough to refuse.
    if (!ModeloPrivAcaoUsuario::PermitirCancelarNF() &&
        RetornaValorSQL(QStringLiteral("select count(*) from cpr join cprpg on cprpgcprcod = "
                                       "cprcod and cprpgcprempparcod = cprempparcod where "
                                       "cprservcod = :0 and cprempparcod = :1 and cprpgsta = 'E'"),
                        VarArrayOf({servcod, empresa}))
                .AsInteger() > 0)
        throw Exception(QStringLiteral("Essa nota já possui Títulos que foram efetivados.\r\nNão é "
                                       "possível realizar o cancelamento."));
    auto nfe = AbreConsultaSQL(
        QStringLiteral("select nfeserv_infprot_nprot,       nfeserv_infCanc_nprot,       "
                       "nfeserv_infinut_nprot,       nfeserv_infdeneg_nprot,        "
                       "nfeserv_infprot_dhrecbto from nfeserv where nfeservservcod = :0 "),
        servcod);
    const auto texto = [&](const char *c) {
        return nfe->FieldByName(QString::fromLatin1(c)).AsString().trimmed();
    };
    // This must come before the protocol test: a voided or denied note may have no authorisation
    // protocol and would otherwise be refused as not sent.
    if (!texto("nfeserv_infinut_nprot").isEmpty() || !texto("nfeserv_infdeneg_nprot").isEmpty())
        return;
    if (texto("nfeserv_infprot_nprot").isEmpty())
        throw Exception(
            QStringLiteral("Essa nota não foi enviada para a receita. \r\nPara cancelar "
                           "essa nota é necessário primeiramente enviá-la para "
                           "receita."));
    // The receipt time is a timestamp column: read as a value, never turned into SQL text. An
    // authorised note without one cannot be measured against the window: refused, not let
    // through.
    const TField &recebimento = nfe->FieldByName(QStringLiteral("nfeserv_infprot_dhrecbto"));
    // A null column becomes an invalid QDateTime, so a missing time and an unreadable one meet the
    // same refusal below.
    const QDateTime envio = recebimento.IsNull() ? QDateTime() : recebimento.AsDateTime();
    if (!envio.isValid())
        throw Exception(QStringLiteral("Data de recebimento do protocolo inválida: ") +
                        recebimento.AsString());
    double limite = 0, horas = 0;
    // limite and horas are filled by the call and then quoted in the refusal, so the text shows
    // the same figures the decision used.
    if (!DentroPrazo24Horas(limite, horas, envio))
        throw Exception(
            QStringLiteral("Essa nota não pode ser cancelada pois ultrapassou o limite de tempo "
                           "para cancelamento após o envio.\r\nDt. Envio: ") +
            FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), envio) +
            QStringLiteral("\r\nDiferença:") + FormatFloat(QStringLiteral("#,##0"), horas) +
            QStringLiteral(" hora(s).\r\nLimite   : ") +
            FormatFloat(QStringLiteral("#,##0"), limite) + QStringLiteral(" hora(s)."));
}

void ExecutaCancelamentoServico(int servcod, int empresa)
{
    TEscopoTransacao transacao(&servcod);
    // The lock comes before any write. Of two users cancelling the same note, the second waits
    // here, then reads "EX" and is refused, so the title is not cancelled twice.
    const QString anterior = StatusNota(servcod, true);
    if (anterior == QLatin1String("EX"))
        throw Exception(JaCancelada);
    auto nota = AbreConsultaSQL(QStringLiteral("select servnfnum,servnfserie,servcliparcod from "
                                               "serv where servcod = :0 "),
                                servcod);
    const int cliente = nota->FieldByName(QStringLiteral("servcliparcod")).AsInteger();
    // Run only for its lock: the client's row is held before the title is touched, and the value
    // selected is not used.
    ExecutaSQL(QStringLiteral("select 1 from cli where cliparcod = :0 for update"), cliente);
    ExecutaSQL(QStringLiteral("update serv set servsta =:0 ,servacao =:1 ,servalthorario = :2 "
                              ",servaltusuparcod = :3 where servcod = :4 and servempparcod = :5"),
               VarArrayOf({QStringLiteral("EX"), QStringLiteral("UPDATE - EXCLUSAO DE SERVICO "),
                           DataHoraServidor(), Sessao.CodigoUsuario, servcod, empresa}));
    // The status read before the update is the one that counts; the row itself already says "EX"
    // by now.
    if (anterior == QLatin1String("FT")) {
        const int conta = RetornaValorSQL(QStringLiteral("select cprcod from cpr where cprservcod "
                                                         "= :0 and cprempparcod = :1 order by "
                                                         "cprcod limit 1"),
                                          VarArrayOf({servcod, empresa}))
                              .AsInteger();
        // No title gives 0 and there is nothing to cancel. Otherwise the lowest cprcod of the note
        // is taken.
        if (conta > 0)
            ServicosFinanceiros().CancelarConta(conta, empresa);
        if (nota->FieldByName(QStringLiteral("servnfnum")).AsInteger() != 0)
            ExecutaSQL(
                QStringLiteral("update cli set cliultnfnum = :0,cliultnfserie=:1 where "
                               "cliparcod=:2 "),
                VarArrayOf({nota->FieldByName(QStringLiteral("servnfnum")).AsInteger(),
                            nota->FieldByName(QStringLiteral("servnfserie")).AsString(), cliente}));
    }
    // the invoices last, after the title's rows (the program's lock order)
    ExecutaSQL(QStringLiteral("update nf set nfservcod = null where nfservcod =:0"), servcod);
    transacao.Confirmar();
}

void CancelaNotaServico(int servcod)
{
    RegistroOpnf opnf;
    CarregaOpnf(
        RetornaValorSQL(QStringLiteral("select servopnfcod from serv where servcod = :0 "), servcod)
            .AsInteger(),
        opnf);
    // A quick answer for the usual case, read without a lock; ExecutaCancelamentoServico repeats
    // the test under one.
    if (StatusNota(servcod) == QLatin1String("EX"))
        throw Exception(JaCancelada);
    const int empresa =
        RetornaValorSQL(QStringLiteral("select servempparcod from serv where servcod =:0"), servcod)
            .AsInteger();
    if (opnf.Status != QLatin1String("G"))
        ValidaCancelamentoServico(servcod, empresa);
    try {
        ExecutaCancelamentoServico(servcod, empresa);
    } catch (const EAbort &) {
        // An abort goes on unchanged, with its own type. This handler has to stand before the
        // general one, which would turn it into an error with the prefix below.
        throw;
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao cancelar Nota Fiscal: ") + e.Message());
    }
    MostraMensagem(QStringLiteral("Nota Fiscal cancelada.\r\n"), MENS_INFORMACAO);
}
