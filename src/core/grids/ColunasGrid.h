#pragma once

#include <QList>
#include <QString>

class TDBGrid;

// One saved grid column.
struct TDadosColuna
{
    int IndexColuna = 0;
    QString NomeCampo;
    QString Descricao;
    int Tamanho = 0;
    bool Visivel = true;
};

// The column data of a grid and the name of the file that keeps them (without ".xml").
struct TDadosGrid
{
    QString NomeArquivo;
    QList<TDadosColuna> DadosColunas;
};

// What a screen hands over to keep its grid's layout: the grid and its column data.
struct TColunasGrid
{
    TDBGrid *Grid = nullptr;
    TDadosGrid Dados;
};

// The file name (without ".xml") under which the logged user keeps the layout of a screen's
// grid: a folder of the user's own under the program folder, so each login finds its own
// layout and never another's.
QString NomeArquivoColunasUsuario(const QString &nomeGrid);

void AdicionaDadosColuna(TDadosGrid &dados, int indice, int largura, bool visivel,
                         const QString &titulo, const QString &nomeCampo);

// The XML storage of a column-data object on "<arquivo>.xml": the existing file is deleted
// first when `apagar`; Salvar writes the object under "DadosGrid" (its columns under
// "DadosColunas", items "Item0", "Item1" …) and saves the file whole (never a partial file).
class TArmazenamentoXML
{
public:
    TArmazenamentoXML(TDadosGrid &dados, const QString &arquivo, bool apagar);
    QString Arquivo() const { return arquivo_; }
    void Salvar();
    // Reads the file back into the object; false (object untouched) when there is no file.
    bool Carregar();

private:
    TDadosGrid &dados_;
    QString arquivo_;
};
TArmazenamentoXML CriaArmazenamentoXML(TDadosGrid &dados, const QString &arquivo, bool apagar);

// Saves the grid's columns, in column order (index, width, visibility, title, field name), to
// the object's file. File errors raise Exception.
void SalvaColunasGrid(TColunasGrid &colunas);
// Reads the object's file and lays the grid's columns out as saved (order, width, visibility,
// title), matched by field name; columns the file does not name stay as they are. False when
// there is no saved layout.
bool CarregaColunasGrid(TColunasGrid &colunas);
