#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "core/printing/RelatorioJasper.h"

#include <QPointer>

class TDBGrid;
class TDMEntrCega;
class TEdit;
class TLabel;
class TPanel;

// "Entrada Cega" (key "formentrcega"): the blind count of a received invoice over the
// receiving's TDMEntrCega, which the screen owns. "&Buscar" lists the company's entry invoices
// with a pending blind entry; each barcode read is looked up among the invoice's items, the
// given back and counted quantities typed and the item written at once; only counted items are
// shown. "&Gravar" marks the change, "&Aprovar" approves the entry, "&Imprimir Espelho" opens
// its sheet in the report viewer. One instance.
class TFormEntrCega : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormEntrCega(QWidget *parent = nullptr);
    ~TFormEntrCega() override;

    static inline const QString Banner = QStringLiteral("ENTRADA CEGA [v18.11.06.01]");

    TEdit *EditNfNum, *EditNfSerie, *EditNfCliente, *EditNfClienteNome, *EditNfData, *EditNfValor;
    TEdit *EditNfCod; // hidden: the invoice chosen in the search
    TPanel *Panel1;
    TLabel *LabelProduto, *LabelDevol, *LabelConfer;
    TEdit *Editcodpro, *EditProDes, *EditUveDes, *EditQtdeDevol, *EditQtdeConfer;
    TEdit *EditUvecod, *EditCodBar;
    TDBGrid *DBGrid1;
    TToolButton *tbAprovar, *tbImprimir;

    TDMEntrCega *DM() const { return dm_; }
    TDataSource *ObtemDataSource() override;
    // While the quantity field is active Enter records there: the form's key handling is
    // skipped.
    void FormKeyPress(QObject *sender, QChar &key) override;

    bool PesquisarNota();
    bool LocalizarProduto();
    void VerificarItemExistente();
    bool LancarItem(int produto, int embalagem, double devolvida, double conferida);
    void LimparEntrada();
    void MostrarNota();
    TRelatorioVisualizador Espelho() const;

    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbAprovarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void EditcodproExit(QObject *sender);
    void EditQtdeConferKeyPress(QObject *sender, QChar &key);
    void DBGrid1DblClick(QObject *sender);
    void AtualizaEstado();

private:
    bool Editando() const;
    int Nota() const;

    TDMEntrCega *dm_ = nullptr;
    QString ultimoLido_;
};

extern QPointer<TFormEntrCega> FormEntrCega;
