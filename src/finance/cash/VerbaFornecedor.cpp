/*
 * Records the uses of a supplier-funding contract and turns the errors of its screens into
 * warnings. GravaUtilizacaoVerba does the main work: it locks the contract, reads the balance
 * through SaldoContratoVerba, checks the typed discounts, locks and rechecks the documents, and
 * only then writes. Amounts are compared and summed as whole ten-thousandths and turned back into
 * decimals when stored. The checks precede the inserts, and one transaction covers both.
 */
#include "finance/cash/VerbaFornecedor.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Money compared in ten-thousandths, the workstation's fixed point.
qint64 DezMilesimos(double valor)
{
    // Rounding to an integer removes binary noise: 0.3 - 0.1 is not exactly 0.2 as a double, but
    // 3000 - 1000 is exactly 2000. Halves round away from zero.
    return qint64(std::llround(valor * 10000.0));
}

// A fragment for a select over contratoverba, whose current row the inner sum refers to. Only 'LA'
// uses reduce the balance: a contract of 1000 with an 'LA' use of 300 and one of 200 in another
// status has 700 left. The coalesce around the sum gives an unused contract its full value instead
// of null.
const QString SQLSaldo = QStringLiteral(
    "coalesce(contratoverbavalortotal, 0) - coalesce((select sum(utilizacaoverbavalorutilizado) "
    "from utilizacaoverba where utilizacaoverbacontrverbacod = contratoverbacod and "
    "utilizacaoverbasta = 'LA'), 0)");

} // namespace

void MostraExcecaoComoAviso(QObject *, const Exception &e)
{
    // The pointer form of dynamic_cast yields null for other exceptions instead of throwing, so it
    // serves as a plain type test.
    if (dynamic_cast<const EAbort *>(&e))
        return;
    // In the program's Portuguese (a database refusal, a value a field refused …).
    MostraTextoExcecao(e);
}

// The handler leaves its Seguinte argument unused, so an error that reaches it is dealt with here
// and not passed on.
TAvisoExcecaoInstalado::TAvisoExcecaoInstalado()
    : TTratadorExcecaoTela([](QObject *sender, const Exception &e, const Seguinte &) {
        MostraExcecaoComoAviso(sender, e);
    })
{
}

// Takes no lock, so the figure may be outdated as soon as it is shown. GravaUtilizacaoVerba calls
// it again while holding the contract row and relies on that reading alone.
double SaldoContratoVerba(int contrato)
{
    return RetornaValorSQL(QStringLiteral("select ") + SQLSaldo +
                               QStringLiteral(" from contratoverba where contratoverbacod = :0"),
                           Variant(contrato))
        .AsFloat();
}

QString TextoTipoUsoVerba(int itemIndex)
{
    // These texts are stored as they stand, without accents, and GravaUtilizacaoVerba compares
    // with "Desconto" to recognise the money kind; changing that text here alone would make it
    // skip the documents. An index outside 0 to 2, such as -1 for no selection, gives an empty
    // text.
    switch (itemIndex) {
    case 0:
        return QStringLiteral("Desconto");
    case 1:
        return QStringLiteral("Bonificacao");
    case 2:
        return QStringLiteral("Premiacao");
    default:
        return QString();
    }
}

int GravaUtilizacaoVerba(int contrato, const QString &tipoUso,
                         const QList<TDescontoVerba> &documentos)
{
    // The other kinds ignore the document list and leave a use row with value 0, which does not
    // lower the balance.
    const bool dinheiro = tipoUso == QStringLiteral("Desconto");
    TEscopoTransacao transacao(&contrato);
    // The contract first (a document of its own), then the documents in the program's order.
    // The balance is read by a statement of its own after the lock, so that it sees the uses
    // of whoever held the contract before.
    if (!ExisteRegistroSQL(QStringLiteral("select 1 from contratoverba where contratoverbacod = "
                                          ":0 for update"),
                           Variant(contrato)))
        throw Exception(QStringLiteral("Contrato de verba não encontrado."));
    // The contract lock stays until the transaction ends, so two users cannot both spend the same
    // remainder: the second reads the balance after the first has committed.
    const double saldo = SaldoContratoVerba(contrato);
    qint64 total = 0;
    QList<qint64> partes;
    if (dinheiro) {
        for (const TDescontoVerba &d : documentos) {
            // Only the increase is charged to the contract. A document listed with 50.00 and typed
            // as 80.00 gives 800000 - 500000 = 300000, that is 30.00; an unchanged or lowered
            // discount gives zero or less and is refused.
            const qint64 parte = DezMilesimos(d.Digitado) - DezMilesimos(d.Anterior);
            if (parte <= 0)
                throw Exception(QStringLiteral("Informe o desconto do documento ") + d.Numero +
                                QLatin1Char('.'));
            // Kept in the order of the documents, because the writing loop below pairs the two
            // lists by index.
            partes << parte;
            total += parte;
        }
        // Using up the balance exactly is allowed: with 30.00 left, a total of 300000 passes and
        // 300001 does not.
        if (total > DezMilesimos(saldo))
            throw Exception(QStringLiteral(
                "O total de desconto selecionado excede o saldo disponível da verba!"));
        // The codes are gathered first so that one call locks them all and the lock order remains
        // the business of TravaDocumentos, not of the order in which the user marked them.
        QList<int> codigos;
        for (const TDescontoVerba &d : documentos)
            codigos << d.Documento;
        const auto situacao = TDMDoc::TravaDocumentos(codigos);
        for (const TDescontoVerba &d : documentos) {
            const auto s = situacao.constFind(d.Documento);
            const QString status = s == situacao.cend() ? QString() : s->Status.trimmed();
            // The end test must stay first, since the iterator may be read only when the document
            // was found. A document absent from the result is refused just like a closed one.
            if (s == situacao.cend() || s->Baixado || status == QStringLiteral("RN") ||
                status == QStringLiteral("BA") || status == QStringLiteral("EX"))
                throw Exception(QStringLiteral("O documento ") + d.Numero +
                                QStringLiteral(" não está mais em aberto."));
            // Read after the lock, so the value cannot change again before the update below; a
            // null discount counts as 0.
            const double atual =
                RetornaValorSQL(QStringLiteral("select coalesce(docdesc, 0) from doc where "
                                               "doccod = :0"),
                                Variant(d.Documento))
                    .AsFloat();
            // The update stores the typed discount as an absolute value, so a stale starting point
            // would wipe out another user's change. If the document was listed at 50.00 and now
            // holds 60.00, the share worked out from 50.00 is wrong and the use is refused.
            if (DezMilesimos(atual) != DezMilesimos(d.Anterior))
                throw Exception(QStringLiteral("O desconto do documento ") + d.Numero +
                                QStringLiteral(" foi alterado por outro usuário. Liste os "
                                               "documentos novamente."));
        }
    }
    // Drawn before the insert because the document links and the final total refer to the use by
    // this code.
    const int uso =
        RetornaValorSQL(QStringLiteral("select nextval('utilizacaoverba_utilizacaoverbacod_seq')"))
            .AsInteger();
    // Starts with value 0; the money kind fills in the total at the end. Other sessions do not see
    // the interim 0, as the row becomes visible only on commit.
    ExecutaSQL(
        QStringLiteral("INSERT INTO public.utilizacaoverba (utilizacaoverbacod, "
                       "utilizacaoverbacontrverbacod, utilizacaoverbanfcod, "
                       "utilizacaoverbavalorutilizado, utilizacaoverbatipouso,  "
                       "utilizacaoverbadtutilizacao, utilizacaoverbafunparcod, utilizacaoverbaobs, "
                       "utilizacaoverbasta, utilizacaoverbadtlan, utilizacaoverbadtsta) VALUES(:0, "
                       ":1, :2, :3, :4, :5, :6, :7, 'LA', CURRENT_DATE, CURRENT_DATE);"),
        VarArrayOf({Variant(uso), Variant(contrato), Variant(0), Variant(0.0), Variant(tipoUso),
                    Variant(DataHoraServidor()), Variant(Sessao.CodigoUsuario),
                    Variant(QStringLiteral("Utilização gerada automaticamente"))}));
    if (dinheiro) {
        for (int i = 0; i < documentos.size(); ++i) {
            const TDescontoVerba &d = documentos.at(i);
            // Back from ten-thousandths to currency, 300000 becoming 30.00. This share goes into
            // the link and the note, while docdesc receives the whole typed discount, 80.00 in the
            // same example.
            const double parte = double(partes.at(i)) / 10000.0;
            ExecutaSQL(QStringLiteral("INSERT INTO public.utilizacaodoc (utilizacaodoccod, "
                                      "utilizacaodocutilizacaoverbacod, utilizacaodocdoccod, "
                                      "utilizacaodocvalor) VALUES(nextval('utilizacaodoc_"
                                      "utilizacaodoccod_seq'), :0, :1, :2);"),
                       VarArrayOf({Variant(uso), Variant(d.Documento), Variant(parte)}));
            // The note is appended to the stored observation (the column's 254 characters).
            ExecutaSQL(QStringLiteral("UPDATE doc SET docdesc =:0 ,docdsta = now(), docobs = "
                                      "left(coalesce(docobs, '') || :1, 254) WHERE doccod = :2 "
                                      "AND docempparcod = :3"),
                       VarArrayOf({Variant(d.Digitado),
                                   Variant(QStringLiteral(" - Desconto de R$") +
                                           FormatFloat(QStringLiteral("#,##0.00"), parte) +
                                           QStringLiteral(" referente ao contrato de verba cód:") +
                                           QString::number(contrato)),
                                   Variant(d.Documento), Variant(Sessao.CodigoEmpresa)}));
        }
        // The total is the sum of the shares written to the links, and from here on it counts
        // against the balance: 1000.00 available becomes 970.00 after a use of 30.00.
        ExecutaSQL(QStringLiteral("UPDATE utilizacaoverba SET utilizacaoverbavalorutilizado = :0 "
                                  "WHERE utilizacaoverbacod = :1"),
                   VarArrayOf({Variant(double(total) / 10000.0), Variant(uso)}));
    }
    // An exception before this point leaves the use, its links and the document changes
    // unconfirmed together.
    transacao.Confirmar();
    return uso;
}
