#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QStringList>

class TDataSource;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TField;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// The stored projects of the batch control sheet: up to 12 items, and more.
extern const QString ProjetoCtrlLote;
extern const QString ProjetoCtrlLote2;
// Registers both projects with the print module.
void RegistrarProjetosCtrlLote();
// The project for an invoice of `itens` items.
QString ProjetoCtrlLotePorItens(int itens);

// "Controle de Lote" (form key "frmctrllote", classic item "venCtrlLote"; a plain form with its
// own taskbar button, freed on close): the batch numbers that went out with each item of an
// invoice the company issued, typed as free text per item, and the batch control sheet.
//
// The header is read by the invoice's key (number, series, client, company: parameters 0 to
// 3) and is never changed; only the items' batch text is written, for the item's invoice key,
// product and packaging. Item rows are neither inserted nor deleted here.
class TFrmCtrlLote : public TForm
{
    Q_OBJECT
public:
    explicit TFrmCtrlLote(QWidget *parent = nullptr);
    ~TFrmCtrlLote() override;

    TQuery *QueryNF = nullptr, *QueryNFI = nullptr;
    TUpdateSQL *UsNF = nullptr, *UsNFI = nullptr;
    TDataSource *DsNF = nullptr, *DsNFI = nullptr;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbAlterar = nullptr, *tbGravar = nullptr, *tbBuscar = nullptr,
                *tbImprimir = nullptr, *tbAjuda = nullptr, *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    TDBEdit *DBEditCliente = nullptr, *DBEditNum = nullptr, *DBEditSerie = nullptr,
            *DBEditDtEmis = nullptr, *DBEditDtSaida = nullptr, *DBEditOp = nullptr,
            *DBEditPesoB = nullptr, *DBEditPesoL = nullptr, *DBEditVol = nullptr,
            *DBEditCar = nullptr, *DBEditTransp = nullptr, *DBEditVend = nullptr;
    // The names of the calculated columns Cliente, Operacao, Transportadora and Vendedor.
    TDBEdit *DBEditCliDes = nullptr, *DBEditOpDes = nullptr, *DBEditTranspDes = nullptr,
            *DBEditVendDes = nullptr;
    TDBRadioGroup *DBRadioGroupTf = nullptr;
    TDBGrid *DBGridNFIDev = nullptr;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormPaint(QObject *sender);

    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void QueryNFAfterScroll();
    void DsNFStateChange();

    // Shows the issued invoice of that key (as the search does).
    void AbreNota(int numero, const QString &serie, int cliente, int empresa);
    // The report parameters' names and values for the current company (Data, Morvane1…4).
    static void ParametrosEmpresa(QStringList &nomes, QStringList &valores);

private:
    void MontaDados();
    void MontaTela();
    TField &CampoNF(const char *nome) const;
    bool podeIncluir_ = false, podeAlterar_ = false, podeExcluir_ = false;
};

extern QPointer<TFrmCtrlLote> FrmCtrlLote;
