#pragma once

#include "core/printing/RelatorioPrograma.h"

// The documents of the invoicing screens the program draws itself, on the band engine.

// "ov_carta_correcao_nfcce" (P_NFCOD an invoice) and "ov_carta_correcao_nfcce_serv" (P_NFCOD a
// service note), with P_EMP (the company; when sent, the document must be that company's) and
// P_USU (the trade name of the user who prints): the document's latest correction letter, with
// its issuer, number, series, issue date, access key and recipient, the letter's number and date,
// and each correction's sentence. A document that is not found, or has no letter, is refused with
// a message naming it.
class TRelatorioCartaCorrecao : public TRelatorioPrograma
{
public:
    enum class TDocumento { Nota, Servico };
    explicit TRelatorioCartaCorrecao(TDocumento documento);

    TReportDocument Documento(const TParametrosRelatorio &parametros) const override;
    // The letter's corrections: sequence, tag, value read, value to read and the sentence.
    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override;

    // The texts and statements of one kind of document.
    struct TTextos
    {
        QString Titulo;
        // "Nota Fiscal", "Nota de Serviço".
        QString Documento;
        // Code, company, number, series, issue date, access key and recipient of the document;
        // ":0" the code.
        QString SQLDocumento;
        // The column of the document's company (the P_EMP filter).
        QString CampoEmpresa;
        // The column of nfcce that names the document.
        QString CampoCarta;
    };

private:
    int CartaPedida(const TParametrosRelatorio &parametros, int &documento) const;

    TTextos textos_;
};

// "ov_rascunho_nfserv_2vias" (P_SERVCOD, the service note): the draft of a service note printed
// twice ("1ª VIA", "2ª VIA", each copy from a new page): the issuer, the note's number, series,
// dates, operation, freight and client with address, its services with provider, quantity, unit
// and total values, the total, the instalments and the observation. A note that is not found (or
// is cancelled) is refused.
class TRelatorioRascunhoNotaServico : public TRelatorioPrograma
{
public:
    TReportDocument Documento(const TParametrosRelatorio &parametros) const override;
    // The note's services.
    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override;
};

// Registers the invoicing documents with the program's reports.
void RegistrarRelatoriosNotas();
