#pragma once

#include "sales/FormBuscaPedido.h"

#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TCheckBox;
class TDateTimePicker;
class TEdit;

// "Busca - v23.02.22.01": finds a counter order ('BL' and 'BR' channels) of a period by status,
// operation kind, client, seller, loading, invoice and authorisation block, newest first, every
// value bound. Typing in the grid searches the column under the cursor (the text as typed, "%",
// "_" and "\" included); a click on a column's title makes it the search column. Picking a line
// reopens the counter order screen's order dataset on it (`Pedido`) and ends with OK. Rows are
// coloured by status. A representative without the right to see other sellers' sales sees only
// his own. Writes nothing.
class TFormPVBalcaoBusca : public TFormBuscaPedido
{
    Q_OBJECT
public:
    explicit TFormPVBalcaoBusca(QWidget *parent = nullptr);
    ~TFormPVBalcaoBusca() override;

    // The caller's order dataset (parameters 0 and 1: order and company), reopened on a pick.
    TQuery *Pedido = nullptr;

    // The search by the filters ("&Selecionar", and on show). False when a filter code is not a
    // number (the user is told; nothing runs).
    bool Selecionar();
    // Picks the current line: nothing on an empty list.
    void Escolher() override;
    // The font colour of the current row, by its status text.
    TColor CorLinha() const override;
    void MontarSQLLookup(QObject *sender, int tipo, QString &sql) const;

    TEdit *EditCli;
    TBitBtn *bbCli;
    TEdit *EditCliDes;
    TEdit *EditCliFan;
    TEdit *EditRca;
    TBitBtn *bbRca;
    TEdit *EditRcaDes;
    TEdit *EditCar;
    TBitBtn *bbCar;
    TEdit *EditCarDes;
    TEdit *EditNota;
    TCheckBox *cbAA;
    TCheckBox *cbMP;
    TCheckBox *cbMT;
    TCheckBox *cbFT;
    TCheckBox *cbAP;
    TCheckBox *CBG;
    TCheckBox *CBGC;
    TCheckBox *CBC;
    TCheckBox *cbBloq;
    TDateTimePicker *DTP1;
    TDateTimePicker *DTP2;

    // The column the typed text filters on (-1: none, the order code with "%").
    int ColunaFiltro = -1;

protected:
    int NumeroColunas() const override;
    QString TituloColuna(int coluna) const override;
    bool ColunaTexto(int coluna) const override;
    void AbrePorColuna(int coluna, const QString &padrao) override;
    // Another column than the last search's: the typed text starts over.
    void TrocaColunaDigitada(int coluna) override;

private:
    bool Abre(int coluna, const QString &padrao);
    void LigaCodigo(TEdit *codigo, const QList<QWidget *> &descricoes, TBitBtn *botao);
};
