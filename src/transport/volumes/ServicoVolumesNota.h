#pragma once

#include <QString>

#include <functional>

class TDatabase;

// The packing data of an invoice as the volumes screen shows it: the volumes are `nfnumvol`
// when `nfvol` is empty or 0.
struct TVolumesNota
{
    int Nota = 0; // nfcod; 0 when not found
    int Numero = 0;
    int Cliente = 0;
    int Pedido = 0; // nfpvcod, 0 when none
    double Volumes = 0;
    double PesoBruto = 0;
    double PesoLiquido = 0;
    QString Especie;
};

// Volumes, weights and labels of the company's own outgoing invoices, GUI-free.
class TServicoVolumesNota
{
public:
    static TVolumesNota Ler(int nfcod);

    // The record search (:0 the typed number pattern): the company's own issued invoices by
    // number.
    static QString SqlBusca(int empresa);
    // The invoice's items (:0 nfcod) by product name, with qtitem (the invoice's item rows).
    static QString SqlItens();

    // Whether the invoice is an NF-e (model "55") with an authorisation protocol: its packing
    // data can no longer be altered (TextoNotaEnviada), its labels can still be printed.
    static bool EnviadaReceita(int nfcod, TDatabase *banco = nullptr);
    static QString TextoNotaEnviada();

    // Writes volumes, weights and kind of volume (upper case) of the invoice: its row locked and
    // the protocol checked again under the lock, so an NF-e authorised on another station since
    // the screen opened it is refused (TextoNotaEnviada) and nothing is written.
    static void Gravar(const TVolumesNota &nota, TDatabase *banco = nullptr);

    // "Gráfico": the print manager's "ETIQUETA_VOLUME" with "P_PVCOD=" and the invoice's order.
    static bool ImprimirGrafico(const TVolumesNota &nota);
    // "Zebra": a layout below 1 is refused (TextoSemLayoutZebra); else the label engine gets one
    // item, the invoice's code with quantity 1, at an interval of 1000 ms.
    static bool ImprimirZebra(const TVolumesNota &nota, int layout,
                              const std::function<void(const QString &)> &log);
    static QString TextoSemLayoutZebra();
    // "Caracter": the labels per row of the text layout (fewer than one refused before the
    // printer is chosen, TextoSemEtiquetasPorLinha), the printer choice (cancelled: nothing
    // printed, nothing said), then the text labels of the invoice. True when printed: the
    // screen then clears its "1a. Impressão".
    static bool ImprimirCaracter(const TVolumesNota &nota, int layout, bool primeiraImpressao);

    // The label layout lists by print mode: 'G' graphic, 'Z' Zebra (the company's), else none.
    static QString SqlListaLayouts(QChar modo, int empresa);
};
