#pragma once

#include "printing/invoice_layouts/LayoutsFormulario.h"

#include <QChar>
#include <QList>
#include <QStringList>

// Layout 18: layout 25's rules (the recipient with both addresses, the producer's registration
// for "AC", the discount before the observation, nfobs and the company message) on an 88-line
// form without margin. The number in double width at lines 2 and 83; the receivable documents
// four by four from line 20 and two lines of the delivery address from line 24 on every page;
// items from line 29 with the segment and packaging description, the sold values and the letter
// of their fiscal classification; the RENASEM numbers after the observation; on the last page
// the legend of the first six letters beside the order lines.
TQuadroNota QuadroLayout18();

class TLayoutNota18 : public TLayoutNota25
{
public:
    TLayoutNota18();

    // One fiscal classification of the invoice and the letter it got (record `n`).
    struct TClassificacao
    {
        QChar Letra;
        QString Classificacao;
    };

    // The letter of a classification: the one it got on this invoice, else the next letter
    // (from "A", on past "Z" through the character set), given to it now.
    QChar LetraClassificacao(const QString &classificacao);
    // The entry of a classification (exact text); null when it has none yet.
    const TClassificacao *LocalizaClassificacao(const QString &classificacao) const;
    void LiberaClassificacoes();
    // The next legend entry of the last page ("A - " + classification, 16 columns); empty once
    // the list is exhausted.
    QString ProximaLegenda();

    // The RENASEM numbers of the invoice's items, the latest first appearance in front (record
    // `re`): gathered, looked up, added as observation lines, emptied.
    void ColetaRenasem();
    void AcumulaRenasem(const QString &renasem);
    bool LocalizaRenasem(const QString &renasem) const;
    QStringList AdicionaRenasem() const;
    void LiberaRenasem();

protected:
    void AoAbrirItens() override;
    QStringList LinhasAposObservacao() override;
    // The delivery lines after the instalments (ImprimeEntrega).
    void AposCabecalho() override;
    void ImprimeItem() override;
    void ImprimeRodape(int modo) override;
    void LiberaListasProprias() override;
    // At most two lines of the delivery address from line 24, after 72 blanks.
    void ImprimeEntrega();

private:
    QList<TClassificacao> classificacoes_;
    int contadorLegenda_ = 'A';
    int legenda_ = 0;
    QStringList renasem_;
    QStringList entrega_;
};

// The entry of layout code 18.
void ImprimeNFLayout18(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
