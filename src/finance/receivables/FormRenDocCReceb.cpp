/*
 * Adapts the renegotiation base to receivable titles by overriding its captions, its refused
 * statuses and its due-date check. FormCreate reads the user's privilege once, and the date check
 * relies on that stored answer for as long as the screen lives. The two free functions obtain the
 * screen through the shared pointer and preset it only when one was returned.
 */
#include "finance/receivables/FormRenDocCReceb.h"

#include "core/forms/FormMens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "shell/RegistroTelas.h"

QPointer<TFormRenDocCReceb> FormRenDocCReceb;

TFormRenDocCReceb::TFormRenDocCReceb(QWidget *parent) : TFormRenDoc(parent)
{
    setObjectName(QStringLiteral("FormRenDocCReceb"));
}

QString TFormRenDocCReceb::TituloJanela() const
{
    return QStringLiteral("Renegocição de Títulos a Receber");
}

QString TFormRenDocCReceb::TituloPainel() const
{
    return QStringLiteral("RENEGOCIAÇÃO DE TÍTULOS [v23.10.03.01]");
}

QStringList TFormRenDocCReceb::StatusRecusados() const
{
    return {QStringLiteral("RN"), QStringLiteral("BA"), QStringLiteral("EX"), QStringLiteral("AN")};
}

void TFormRenDocCReceb::FormCreate(QObject *sender)
{
    TFormRenDoc::FormCreate(sender);
    // Read after the base has been created and kept in a field, so a privilege changed while the
    // screen is open has no effect on it.
    permitePrazo_ = ModeloPrivAcaoUsuario::PermitirRenegociarContasReceberAcimaPrazoMaximoCliente();
}

void TFormRenDocCReceb::VerificaPrazoVencimento(TDataSet &linha)
{
    if (permitePrazo_)
        return;
    TField &emissao = linha.FieldByName(QStringLiteral("docdemi"));
    if (emissao.IsNull())
        return;
    const QDate dataEmissao = emissao.AsDateTime().date();
    const int prazo = linha.FieldByName(QStringLiteral("clipz")).AsInteger();
    // The limit day itself is accepted: emission on the 1st with a term of 10 gives the 11th, so a
    // due date on the 11th passes and the 12th is refused.
    const QDate maxima = dataEmissao.addDays(prazo);
    if (linha.FieldByName(QStringLiteral("docdvenc")).AsDateTime().date() <= maxima)
        return;
    MostraMensagem(QStringLiteral("A Data de Vencimento informada excede o prazo máximo para esse "
                                  "Cliente.\r\nDt. Emissão...:") +
                       dataEmissao.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n") +
                       QStringLiteral("Prazo.........:") + QString::number(prazo) +
                       QStringLiteral("\r\n") + QStringLiteral("Dt. Venc. Máx.:") +
                       maxima.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n"),
                   MENS_ADVERTENCIA);
    // Without the abort, control would return to the caller as if the row had been accepted.
    Abort();
}

TFormRenDocCReceb *AbreRenDocCRecebPreajustada(int parceiro, const QString &numero,
                                               const QDate &lancamento)
{
    TFormRenDocCReceb *f = MostrarForm(FormRenDocCReceb);
    if (f)
        f->Preajusta(parceiro, numero, lancamento);
    return f;
}

TFormRenDocCReceb *AbreRenDocCRecebParceiro(int parceiro)
{
    TFormRenDocCReceb *f = MostrarForm(FormRenDocCReceb);
    if (f)
        f->PreajustaParceiro(parceiro);
    return f;
}
