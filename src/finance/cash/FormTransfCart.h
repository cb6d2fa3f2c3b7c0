#pragma once

#include "core/forms/FormBase.h"
#include "finance/cash/FiltroTitulos.h"

#include <QPointer>

class TBitBtn;
class TDataSource;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;

// "Transferência de Carteira de Títulos" (form key "formtransfcart"; one instance,
// FormTransfCart): the open ("LA") receivable titles of the company that have a wallet, marked
// and moved together to another wallet (MoveDocumentosCarteira), one history row each.
class TFormTransfCart : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTransfCart(QWidget *parent = nullptr);
    ~TFormTransfCart() override;

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltro;
    TFiltroTitulos Filtro;
    TEdit *Editnn;
    TEdit *EditCartCod, *EditCartDes;
    TSpeedButton *bbCart;
    TBitBtn *bbSelecionar;
    TGroupBox *GroupBoxTitulos;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TStatusBar *StatusTitulos;
    TGroupBox *GroupBoxCarteira;
    TEdit *EditCartDestCod, *EditCartDestDes;
    TSpeedButton *bbCartDest;
    TBitBtn *bbTransferir;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void SelecionaDocumentos();
    void bbTransferirClick(QObject *sender);

private:
    void MontaTela();
    void AtualizaPaineis();
};

extern QPointer<TFormTransfCart> FormTransfCart;
