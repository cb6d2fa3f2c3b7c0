#pragma once

#include "core/forms/FormBase.h"

class TBitBtn;
class TDataSet;
class TEdit;

// "Exportar": writes the product administration's grid (every row and field) to a file in the
// folder chosen, named "Adm_Produtos_" + the server's date and time, through the shared export
// dialog (spreadsheet or ";" text file). Created modal by the screen, which owns it; it stays
// open after an export until the user closes it.
class TFormAdmProdutoExporta : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmProdutoExporta(TDataSet *dados, QWidget *parent = nullptr);

    TEdit *EditLocal;
    TBitBtn *bbLocal;
    TBitBtn *bbExportar;

    // The file name without extension: folder + "/Adm_Produtos_" + "dd-mm-yyyy hhmmss".
    QString NomeBase() const;

    void bbLocalClick(QObject *sender);
    void bbExportarClick(QObject *sender);
    // Closing hides the dialog: the screen that made it releases it.
    void FormClose(QObject *sender, TCloseAction &action) override;

private:
    TDataSet *dados_;
};
