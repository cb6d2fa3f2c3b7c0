#pragma once

#include "fiscal/listings/ListagemTextoFiscal.h"

#include <QList>

// "I N S C R I C O E S   E S T A D U A I S   I N V A L I D A S": the companies, clients (by
// their delivery municipality's state) and suppliers whose state registration fails its state's
// check ("ISENTO" never does), ordered by type and state; two blanks of margin, 80 counted
// lines a page; "InscricoesInvalidas.txt".
class TListagemInscricoesInvalidas : public TListagemTextoFiscal
{
public:
    TListagemInscricoesInvalidas();

    struct TParceiro
    {
        QString Documento;
        QString Nome;
        QString Inscricao;
        QString UF;
        QString Tipo;
    };

protected:
    QString NomeArquivo() const override;
    void LeDados() override;
    QStringList LinhasCabecalho() const override;
    void ImprimeCorpo() override { ImprimeInscricoes(); }
    // The closing rule.
    QStringList LinhasTotal() const override;
    QString RegraQuebra() const override;
    void Libera() override { invalidas_.clear(); }

    // One line per invalid registration.
    void ImprimeInscricoes();

private:
    QList<TParceiro> invalidas_;
};
