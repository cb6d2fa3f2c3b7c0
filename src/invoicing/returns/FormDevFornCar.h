#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/returns/ServicoDevolucaoFornecedor.h"

#include <QPointer>
#include <QString>

class TButton;
class TComboBox;
class TDataSet;
class TCriadorLookup;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TMemo;
class TMemTable;
class TPageControl;
class TPanel;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// "DEVOLUÇÃO FORNECEDOR CARREGAMENTO" (form key "formdevforncar", classic item
// "codevforncar"): goods of a loading sent back to one supplier. The loading list comes from
// the loading-map XML file ("Capturar XML"); each product is traced back to the supplier's
// entry invoices, oldest first, and staged as return items with the return taxes; Gravar
// writes one return invoice per entry invoice. Allocation and save are
// TServicoDevolucaoFornecedor's; the screen holds the header, the three in-memory datasets
// (loading list, staged items, entry invoices) and the critique report.
class TFormDevFornCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevFornCar(QWidget *parent = nullptr);
    ~TFormDevFornCar() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabDevolucao, *TabImportar, *TabItens;
    TGroupBox *GroupNFDev, *GroupItensMapa, *GroupItensNF, *GroupCabecalho;
    TEdit *EditOpnfCod, *EditOpNFDes, *EditFornCod, *EditFornDes, *EdittdvnfCod, *EditTDVNFDes;
    TEdit *EditTranspCod, *EditTranspDes, *EditVeiCod, *EditVeiDes, *EditCarCod;
    TSpeedButton *bbOpNF, *bbForn, *bbTDVNF, *bbTransp, *bbVei;
    TComboBox *cbModelo, *cbTipoFrete;
    TMemo *memoObs, *RichEditXML;
    TButton *bbCarregarXML, *bbInserirManual;
    TMemTable *QueryItensCar, *QueryNFI, *QueryCab;
    TDataSource *DsItensCar, *DsNFI, *DsCab;
    TDBGrid *DBGridNFEntr, *DBGrid1, *DBGrid2;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void HabilitarEdicao(bool editar);
    void LimparTela();
    void CarregarOperacao();
    // Operation, supplier and reason filled ("Informe a operação." …); false and the edit
    // focused when one is missing.
    bool ValidarCabecalho();
    bool ValidarFornecedor();
    // Reads the map file `arquivo` into the critique report and, without critiques, the
    // loading list.
    void ImportarMapaXML(const QString &arquivo);
    // The staging rebuilt from the whole loading list (the service's allocation), shown in
    // QueryNFI and QueryCab; its warnings shown one by one.
    void DistribuirItens();
    // The manual dialog's products merged into the loading list (same product: its row
    // updated).
    void CopiarProdutosInseridos(TDataSet &produtos);
    void MontarCabecalhos();

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void bbCarregarXMLClick(QObject *sender);
    void bbInserirManualClick(QObject *sender);
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const;

    // The header and the staging as the save takes them.
    TDevolucaoFornecedor Devolucao() const;
    bool Editando() const { return editando_; }

private:
    void MontaTela();
    void MontaDados();
    // A code edit left or its list button pressed: refused while items are staged (the
    // previous code and description back), otherwise the lookup.
    void CodigoCabecalho(QObject *sender, TEdit *codigo, TEdit *descricao, TCriadorLookup *lookup,
                         const QString &recusa, QString &anterior, QString &descricaoAnterior);
    void FiltraItens();

    TCriadorLookup *lkOpnf_ = nullptr, *lkForn_ = nullptr, *lkTdvnf_ = nullptr;
    TCriadorLookup *lkTransp_ = nullptr, *lkVei_ = nullptr;
    QString opAnterior_, opDesAnterior_, fornAnterior_, fornDesAnterior_, tdvnfAnterior_,
        tdvnfDesAnterior_;
    bool editando_ = false;
    TServicoDevolucaoFornecedor servico_;
    TDevolucaoFornecedor staging_;
    std::vector<TItemCarregamento> lista_;
};

extern QPointer<TFormDevFornCar> FormDevFornCar;
