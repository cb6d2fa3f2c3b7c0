#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TDataSet;
class TReportCanvas;

// The geometry of a sheet of labels printed on an ordinary printer (one confgetiq row): the
// paper and font, the sheet's margins, each label's size and inner margins (centimetres), the
// lines and characters a label holds and the label rows and columns of a sheet.
struct TGeometriaEtiqueta
{
    QString Impressora;
    QString Pagina;
    QString Fonte;
    double MargemSuperior = 0;
    double MargemEsquerda = 0;
    double Largura = 0; // column pitch
    double Altura = 0;  // row pitch
    double MargemSuperiorEtiqueta = 0;
    double MargemEsquerdaEtiqueta = 0;
    int LinhasPorEtiqueta = 0;
    int Caracteres = 0; // characters per label line (longer texts are cut)
    int Linhas = 0;     // label rows per sheet
    int Colunas = 0;    // label columns per sheet

    // A sheet with at least one row and one column of labels.
    bool Valida() const { return Linhas > 0 && Colunas > 0; }

    // From the current row of a dataset holding the confgetiq columns.
    static TGeometriaEtiqueta DoRegistro(const TDataSet &dados);
    // The layout of that key; none when no row has it.
    static std::optional<TGeometriaEtiqueta> Le(int id);
};

// A label's place on the sheet, counted from 0.
struct TPosicaoEtiqueta
{
    int Linha = 0;
    int Coluna = 0;
    bool operator==(const TPosicaoEtiqueta &) const = default;
};

// Draws labels one after another on a canvas in centimetres, from a starting place of the
// sheet (the labels before it stay blank): label (r, c) has its first line at
// x = c·Largura + MargemEsquerda + MargemEsquerdaEtiqueta,
// y = r·Altura + MargemSuperior + MargemSuperiorEtiqueta, each line left-aligned in the layout's
// font at 10 points, cut or padded to Caracteres, one line height below the previous. The
// columns fill a row, the rows a sheet; a new page begins when a label follows a full sheet, so
// the last label is never followed by an empty page, and a sheet of one label holds one label a
// page. A geometry without rows or columns draws nothing.
class TFolhaEtiquetas
{
public:
    TFolhaEtiquetas(TReportCanvas &canvas, const TGeometriaEtiqueta &geometria,
                    TPosicaoEtiqueta inicio = {});

    void Imprime(const QStringList &linhas);
    // The place the next label would take (on a new sheet after a full one: row 0, column 0).
    TPosicaoEtiqueta Proxima() const { return atual_; }
    int Impressas() const { return impressas_; }

private:
    TReportCanvas &canvas_;
    TGeometriaEtiqueta geometria_;
    TPosicaoEtiqueta atual_;
    bool folhaCheia_ = false;
    int impressas_ = 0;
};
