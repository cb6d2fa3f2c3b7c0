#pragma once

#include "core/forms/FormBase.h"

class TButton;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemTable;
class TPanel;
class TSpeedButton;

// "Inserir Produtos Manualmente": the modal list of products typed by the supplier's code (or
// chosen in the listing), each with the quantity to return, checked against the free stock
// and what the supplier's entry invoices still allow. OK hands QueryProd to the
// supplier-return screen.
class TFormDevFornCarInserir : public TFormBase
{
    Q_OBJECT
public:
    TFormDevFornCarInserir(int fornecedor, QWidget *parent = nullptr);

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxProd, *GroupBoxInseridos;
    TEdit *EditProCod, *EditProDes, *EditRef, *EditCodForn, *EditEmbalagem, *EditQtdeDisp,
        *EditQtdeDispDevol, *EditQtdeEntr;
    TSpeedButton *bbPro;
    TButton *bbLimpar, *bbOK, *bbCancel;
    TMemTable *QueryProd;
    TDataSource *DsProd;
    TDBGrid *DBGridNFEntr;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    // The typed code looked up as the supplier's code (or the product chosen in the listing).
    void BuscarProdutoFornecedor();
    bool ELookUP();
    void CopiaPro();
    void MostraDados();
    // The quantity typed added to (or replacing it in) QueryProd, after its checks.
    void IncluiPro();
    void bbLimparClick(QObject *sender);

    int Fornecedor() const { return fornecedor_; }

private:
    void LimpaEdits();
    int fornecedor_;
    QString codigoEntrada_;
};
