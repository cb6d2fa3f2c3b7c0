#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TReportCanvas;

// The loading closing report (the delivery manifest): the invoices of the chosen loadings by
// delivery locality, each with its client, instalments, payment plan and representative, with
// locality and loading totals. Reading and drawing are GUI-free; TFormRelFechCarga asks for it.

struct TParcelaRomaneio
{
    QString Documento; // the collection type's document kind
    QDate Vencimento;
    double Valor = 0;
};

struct TNotaRomaneio
{
    int Carregamento = 0;
    int Localidade = 0;
    QString NomeLocalidade;
    int Cliente = 0;
    QString NomeCliente;
    QString Telefone;
    int Numero = 0;
    QString Serie;
    QString Plano;
    int Representante = 0;
    QString FantasiaRepresentante;
    QString CelularRepresentante;
    QList<TParcelaRomaneio> Parcelas;
};

struct TCarregamentoRomaneio
{
    int Codigo = 0;
    QDateTime Data;    // start of its earliest FT history row
    QString Motorista; // the driver of its first invoice
    QList<TNotaRomaneio> Notas;
};

namespace TRelatorioFechamentoCarga {

inline const QString TextoNadaImpresso = QStringLiteral("Não existe nada a ser impresso.");

// The loadings the formula items select (nfpvcarcod ranges), each with its invoices not
// cancelled of `empresa` in delivery order, locality, client, number and series; loadings in
// code order. Every value is bound; the items are digits only (MontaCondicaoFaixas).
QList<TCarregamentoRomaneio> Ler(int empresa, const QStringList &itens);

// Draws the report on an A4 landscape canvas in centimetres: each loading from a new page.
void Desenhar(TReportCanvas &canvas, const QList<TCarregamentoRomaneio> &carregamentos);

// The screen's "Imprimir": the formula normalised and checked (its texts as warnings; the
// normalised text returned in `formula`), the report read and shown in the preview, or
// TextoNadaImpresso (information) when nothing is selected. False when nothing was printed.
bool Imprimir(int empresa, QString &formula);

} // namespace TRelatorioFechamentoCarga
