/*
 * Turns a title's total into instalment rows in the dataset behind a data source. The caller fills
 * a TDivisaoParcelas, partly through LeDialogo when the dialog is used, and passes it to
 * DividirParcelas. That function puts the client's term to the user if needed, gets the schedule
 * from GeraParcelas, and only then swaps the old rows for the new ones.
 */
#include "finance/receivables/DivisaoParcelas.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "finance/receivables/FormDivParc.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "sales/Parcelas.h"

#include <QTime>

// Quantidade, Total, Competencia and Parceiro keep their values, so the caller has to set them
// itself.
void TDivisaoParcelas::LeDialogo(const TFormDivParc &dialogo)
{
    TipoCobranca = dialogo.TipoCobranca();
    PrimeiroVencimento = dialogo.DtVenc->Date();
    Intervalo = dialogo.Intervalo();
    MesmoDia = dialogo.CheckMesmodia->Checked();
}

namespace {

// The client's question about a schedule longer than its maximum term; true to go on.
bool PrazoClienteAceito(const TDivisaoParcelas &d)
{
    const Variant parceiro(d.Parceiro);
    // A partner without a cli row has no term to respect and passes without a question.
    if (!ExisteRegistroSQL(QStringLiteral("select cliparcod from cli where cliparcod=:0"),
                           parceiro))
        return true;
    const int prazoMaximo =
        RetornaValorSQL(QStringLiteral("Select clipz from cli where cliparcod=:0"), parceiro)
            .AsInteger();
    // MesmoDia and the first due date play no part here: 3 instalments at 30 days give 90, so a
    // maximum of 90 passes silently and one of 60 asks.
    const int prazo = d.Quantidade * d.Intervalo;
    if (prazoMaximo >= prazo)
        return true;
    const QString texto =
        QStringLiteral("O prazo dado excede o prazo máximo do cliente.\r\nPrazo dado em cada "
                       "pracela: ") +
        QString::number(d.Intervalo) + QStringLiteral(" dias") + QStringLiteral("\r\n") +
        QStringLiteral("Quantidade de Parcelas: ") + QString::number(d.Quantidade) +
        QStringLiteral(" dias") + QStringLiteral("\r\n") + QStringLiteral("Prazo calculado : ") +
        QString::number(prazo) + QStringLiteral(" dias") + QStringLiteral("\r\n") +
        QStringLiteral("Prazo máximo do cliente: ") + QString::number(prazoMaximo) +
        QStringLiteral(" dias");
    return MostraMensagem(texto, MENS_CONFIRMACAO) == mrYes;
}

} // namespace

bool DividirParcelas(TDataSource &fonte, const TDivisaoParcelas &divisao)
{
    TDataSet &parcelas = *fonte.DataSet();
    // Tested before the client's term, so clearing the instalments never asks anything.
    if (divisao.Quantidade <= 0) {
        ExcluiTodosRegistros(&fonte);
        return true;
    }
    if (!PrazoClienteAceito(divisao))
        return false;
    const QList<TParcelaInfo> geradas =
        GeraParcelas(divisao.Quantidade, divisao.MesmoDia, divisao.Intervalo, divisao.Total,
                     QDateTime(divisao.PrimeiroVencimento, QTime(0, 0)));
    ExcluiTodosRegistros(&fonte);
    for (const TParcelaInfo &p : geradas) {
        parcelas.Append();
        parcelas.FieldByName(QStringLiteral("cprpgcod")).SetAsInteger(p.Numero);
        parcelas.FieldByName(QStringLiteral("cprpgv")).SetAsFloat(p.Valor);
        parcelas.FieldByName(QStringLiteral("cprpg_d_competencia"))
            .SetValue(Variant(divisao.Competencia));
        parcelas.FieldByName(QStringLiteral("cprpgtccod")).SetAsInteger(divisao.TipoCobranca);
        // Only the date is stored; the midnight given to GeraParcelas just completes its QDateTime
        // argument.
        parcelas.FieldByName(QStringLiteral("cprpgdvenc")).SetValue(Variant(p.Vencimento.date()));
        parcelas.Post();
    }
    return true;
}
