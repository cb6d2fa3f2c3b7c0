#pragma once

#include "finance/receivables/FormRenDoc.h"

#include <QDate>
#include <QPointer>
#include <QString>

// "Renegocição de Títulos a Pagar": the open payable documents ("CPF", "CPO"; anticipated ones
// included) replaced by new ones, on the renegotiation base. Its differences: every new row
// proposes the label built from the ticked documents' labels (one: its own; several:
// " A, B"), a due date passes from 1900 on (no maximum term), and the save writes the values as
// typed, stores the credit cells without moving any credit and posts the "RN" movement as a
// debit. "&Baixar" on an empty list says so, and always opens a fresh settlement screen.
class TFormRenDocCPag : public TFormRenDoc
{
    Q_OBJECT
public:
    explicit TFormRenDocCPag(QWidget *parent = nullptr);

    // The label the next new row proposes, built before each new row.
    QString ModeloParcela() const { return modeloParcela_; }

protected:
    QString TituloJanela() const override;
    QString TituloPainel() const override;
    QString TipoConta() const override { return QStringLiteral("PAGAR"); }
    QString TiposDocumento() const override { return QStringLiteral("('CPF','CPO')"); }
    QStringList StatusRecusados() const override;
    TRegrasRenegociacao Regras() const override;
    QString TipoNovoDocumento() const override { return QStringLiteral("CPF"); }
    QString ProximaParcela() override { return modeloParcela_; }
    void PreparaNovaLinha() override;
    void BaixarSemDocumento() override;
    void AbreBaixa(int parceiro, const QString &numero, const QDate &lancamento) override;

private:
    QString modeloParcela_;
};

extern QPointer<TFormRenDocCPag> FormRenDocCPag;

// The payable title screen's hand-over: the screen (restored or created) preset to the party,
// the document number and the entry date, then "&Selecionar".
TFormRenDocCPag *AbreRenDocCPagPreajustada(int parceiro, const QString &numero,
                                           const QDate &lancamento);
