#pragma once

#include "platform/ui/Form.h"

class TDataSet;
class TDBEdit;
class TDBGrid;
class TDataSource;
class TEdit;
class TQuery;
class TStatusBar;

// "Simulação de Preço [v15.03.10.01]": what a base price of one product in one price book
// becomes in each sellable packaging and each of the eight price columns. The opener sets
// EditPrecoBase, CodLivro and CodProduto, runs Simular and shows it modally; Enter in
// EditPrecoBase simulates the typed price again. Nothing is written.
class TFormPrecoSimulacao : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrecoSimulacao(QWidget *parent = nullptr);

    int CodLivro = 0;
    int CodProduto = 0;

    TQuery *QuerySim;
    TDataSource *dsSim;
    TDBEdit *DBEditLPCod, *DBEditLPDes, *DBEditProCod, *DBEditProDes;
    TEdit *EditPrecoBase;
    TDBGrid *DBGridSim;
    TStatusBar *StatusBar1;

    // The rows again for the base price of EditPrecoBase (ExtraiValor: an empty text is 0).
    void Simular();

    void EditPrecoBaseKeyPress(QObject *sender, QChar &key);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
};

// F1 of the pricing screens: the simulation dialog for the current row of `precos` (its current
// price "#,##0.00" as the base, its book and product), simulated and shown modally, released
// when it closes (also after an error). Nothing without a row or with a product not above 0.
void AbreSimulacaoPreco(TDataSet &precos);
