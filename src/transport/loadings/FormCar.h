#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "transport/loadings/ServicoMontagemCarregamento.h"

#include <QHash>
#include <QPointer>

class QGroupBox;
class TCriadorLookup;
class TDBEdit;
class TDBMemo;
class TEdit;
class TImageList;
class TLabel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TTreeNode;
class TTreeView;

// Orders, deliveries, value, weight and volume of a set of orders (a group of the tree, the
// free orders, the loading).
struct TTotaisMontagem
{
    int Pedidos = 0;
    int Entregas = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;

    // sinal +1 adds, -1 takes away.
    void Soma(const TTotaisMontagem &outro, int sinal = 1);
};

// "Montagem de Carregamento" (form key "formcar"): a loading (car) assembled from sales orders.
// "&Novo" asks the filter (TFormCarNovo) and lists the free orders in a tree by route, locality,
// client and order; the user marks orders (space or double click) while the loading's totals
// and the capacity bar follow; "&Gravar" checks the count, weight and volume, asks about cut
// items, locks and re-checks the marked orders and writes the loading with them in one
// transaction (TServicoMontagemCarregamento). "&Alterar" adds free orders to a saved loading;
// "&Buscar", "&Impr.Mapa", "&Excluir" (with a reason) and "Faturar Carregamento" as usual.
//
// The loading is the sales data module's QueryCar, which this screen subscribes to with the
// by-orders context while open. One instance (FormCar).
class TFormCar : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCar(QWidget *parent = nullptr);
    ~TFormCar() override;

    TToolButton *tbImprimir;
    TToolButton *tbFaturarCarregamento;
    TDBEdit *DBEditCarNum;
    TDBEdit *DBEditVei;
    TSpeedButton *bbVei;
    TEdit *EditVeiDes;
    TDBEdit *DBEdit10; // the driver
    TSpeedButton *bbMot;
    TEdit *EditMotDes;
    TDBEdit *DBEditTransp;
    TSpeedButton *bbTransp;
    TEdit *EditTranspDes;
    TDBEdit *DBEditConferente;
    TSpeedButton *bbConferente;
    TEdit *EditConferenteDes;
    TDBMemo *DBMemoObs;
    TLabel *LabelCapacidade;
    TEdit *EditCapacidade;
    TLabel *LabelVolumeTotal;
    TEdit *EditVolume;
    TProgressBar *ProgressBar1;
    TTreeView *TreeView1;
    TImageList *ImageList1;
    QGroupBox *GroupBox3; // "Totalização de Pedidos Livres"
    TLabel *LabelLivresQtde;
    TLabel *LabelLivresValor;
    TLabel *LabelLivresPeso;
    TLabel *LabelLivresVolume;
    TLabel *LabelLivresEntregas;
    QGroupBox *GroupBoxCarregamento;
    TLabel *LabelCarQtde;
    TLabel *LabelCarValor;
    TLabel *LabelCarPeso;
    TLabel *LabelCarVolume;
    TLabel *LabelCarEntregas;
    QGroupBox *GroupBoxNo;
    TLabel *LabelNoTitulo;
    TLabel *LabelNoCodigo;
    TLabel *LabelNoQtdeTitulo;
    TLabel *LabelNoQtde;
    TLabel *LabelNoEntregas;
    TLabel *LabelNoValor;
    TLabel *LabelNoPeso;
    TLabel *LabelNoVolume;
    TLabel *LabelQtdeClientes;
    TQuery *QueryPV;

    TQuery *QueryCar() const;
    const TTotaisMontagem &TotaisCarregamento() const { return car_; }
    const TTotaisMontagem &TotaisLivres() const { return livres_; }
    // The order node of a listed order (null when not listed).
    TTreeNode *NoPedido(int pvcod) const { return nosPedido_.value(pvcod); }

    // What the sales data module calls on the open screen.
    void MostrarDetalhesNo(bool visivel);
    void MostrarTotais(bool visivel);
    bool VerificarCarregamento();
    void HabilitarCapacidade(bool habilitar, TColor cor);
    void MontarArvorePedidos(const QString &carcod);

    void AbrirPedidos();
    void AlternarMarca(TTreeNode *no);
    void AjustarTotais(TTreeNode *no, int sinal);
    static int NumeroDoNo(const TTreeNode *no);
    void MostrarInformacoesNo();
    void AtualizarProgresso();
    bool ValidarMotorista();
    bool ConfirmarCortes();
    // The marked orders (image 1) in code order.
    QList<int> PedidosMarcados() const;

    void FormCreate(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbFaturarCarregamentoClick(QObject *sender);
    void TreeView1Change(QObject *sender, TTreeNode *node);
    void TreeView1KeyDown(QObject *sender, int &key, TShiftState shift);
    void TreeView1DblClick(QObject *sender);
    void DBEdit10Exit(QObject *sender);
    void bbMotClick(QObject *sender);

private:
    void LimparCarregamento();
    void MostraTotaisCarregamento();
    void MostraTotaisLivres();
    void LeTotaisCarregamento();
    // The orders refused at the save: out of the marking and the totals, drawn unavailable.
    void RetiraPedidos(const QList<int> &pedidos);
    void ReabreCarregamento(int carcod);
    void AvisarPedidosBloqueados(const QList<int> &pedidos);

    struct TPedidoLista
    {
        TTotaisMontagem Totais; // one order
        int Carregamento = 0;   // its listed loading (0: free)
    };

    TFiltroMontagem filtro_;
    bool conferenciaCega_ = false;
    bool gravando_ = false;
    TTotaisMontagem car_;
    TTotaisMontagem livres_;
    QHash<qint64, TTotaisMontagem> grupos_; // by level and code
    QHash<int, TPedidoLista> pedidos_;      // by order code
    QHash<int, TTreeNode *> nosPedido_;
    TCriadorLookup *lookupMotorista_ = nullptr;
};

extern QPointer<TFormCar> FormCar;
