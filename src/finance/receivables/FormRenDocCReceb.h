#pragma once

#include "finance/receivables/FormRenDoc.h"

#include <QDate>
#include <QPointer>
#include <QString>

// "Renegocição de Títulos a Receber": the open receivable documents ("CRC", "CRO") replaced by
// new ones, on the renegotiation base: the instalment counter numbers the new rows, a due date
// may not pass the client's maximum term (clipz days after the emission) unless the user holds
// the maximum-term privilege, and the save moves the client's credit and writes the net value.
class TFormRenDocCReceb : public TFormRenDoc
{
    Q_OBJECT
public:
    explicit TFormRenDocCReceb(QWidget *parent = nullptr);

    void FormCreate(QObject *sender) override;

    bool PermitePrazoAcimaMaximo() const { return permitePrazo_; }

protected:
    QString TituloJanela() const override;
    QString TituloPainel() const override;
    QString TipoConta() const override { return QStringLiteral("RECEBER"); }
    QString TiposDocumento() const override { return QStringLiteral("('CRC','CRO')"); }
    QStringList StatusRecusados() const override;
    TRegrasRenegociacao Regras() const override { return TRegrasRenegociacao{}; }
    QString TipoNovoDocumento() const override { return QStringLiteral("CRC"); }
    QString ProximaParcela() override { return QString::number(++contadorParcelas_); }
    void VerificaPrazoVencimento(TDataSet &linha) override;

private:
    bool permitePrazo_ = false;
};

extern QPointer<TFormRenDocCReceb> FormRenDocCReceb;

// The receivable title screen's hand-over: the screen (restored or created) preset to the party,
// the document number and the entry date, then "&Selecionar".
TFormRenDocCReceb *AbreRenDocCRecebPreajustada(int parceiro, const QString &numero,
                                               const QDate &lancamento);
// The receivables browser's "Renegociar (F3)": the screen (restored or created) listing the
// party's open documents of any date.
TFormRenDocCReceb *AbreRenDocCRecebParceiro(int parceiro);
