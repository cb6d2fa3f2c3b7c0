#pragma once

#include <QString>

class TRawPrinter;

// What a volume label of an invoice shows: the invoice's number and the client's trade name and
// delivery address.
struct TEtiquetaVolume
{
    int NumeroNota = 0;
    QString Fantasia, Rua, Bairro, Municipio;
};

// The label data of the invoice `nfnum` for the client `cliente` ("municipality-UF").
TEtiquetaVolume DadosEtiquetaVolume(int nfnum, int cliente);

// The labels per row of a text label layout (confgetiq.confgetiqce); 0 when the layout is
// unknown or gives none.
int EtiquetasPorLinha(int layout);

// Writes `volumes` labels, `porLinha` side by side, each field 56 characters (cut or padded):
// the invoice number, trade name, street, then district and municipality on lines of their own,
// or (`primeiraImpressao`, only for the first row) on one line. Each row starts with SO
// (expanded print); a printer port (`porta`) gets the set-up bytes first. The labels of the last
// row past `volumes` are blank.
void EscreveEtiquetasVolume(TRawPrinter &saida, bool porta, const TEtiquetaVolume &dados,
                            int volumes, int porLinha, bool primeiraImpressao);

// The text labels to a destination of the printer choice ("<Arquivo>" is "Volume.txt" on the
// desktop, opened afterwards with the system's viewer); an empty destination (the choice
// cancelled) prints nothing. Fewer than one label per row is refused (TextoSemEtiquetasPorLinha)
// before anything is written.
void ImprimirEtiquetasTexto(const QString &destino, const TEtiquetaVolume &dados, int volumes,
                            int porLinha, bool primeiraImpressao);

QString TextoSemEtiquetasPorLinha();
