#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TDBGrid;
class TDataSet;
class TDataSource;
class TFiltrosContagem;
class TLabel;
class TPanel;
class TQuery;
class TRadioGroup;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Controle da Contagem de Estoque" (classic item "utilctrlcontagemest", key
// "frmctrlcontagemest"): the stock count (inventory) of the current company. Opens one after
// its checks (TServicoInventario::AbreInventario), lists its items and lots with their counts
// (count 1 and the book count editable while it is open, each row written after its post, never
// below reserved + blocked + pending), and finishes it: every question first, then one
// transaction (TServicoInventario::Finaliza).
class TFrmCtrlContagemEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmCtrlContagemEst(QWidget *parent = nullptr);
    ~TFrmCtrlContagemEst() override;

    static inline const QString Banner =
        QStringLiteral("CONTROLE DA CONTAGEM DE ESTOQUE [v24.08.19.01]");

    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbAbrir = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbImpListaProdutos = nullptr;
    TToolButton *tbImprInventario = nullptr;
    TToolButton *tbSair = nullptr;
    TLabel *LabelContagem = nullptr;
    TLabel *LabelData = nullptr;
    TLabel *LabelUsuario = nullptr;
    TLabel *LabelSituacao = nullptr;
    TLabel *LabelUltCont = nullptr;
    TCheckBox *cbRotativo = nullptr;
    TRadioGroup *rgCamposVazios = nullptr;
    TFiltrosContagem *Filtros = nullptr;
    TQuery *QCtrl = nullptr;
    TDataSource *DsCtrl = nullptr;
    TQuery *QItemInv = nullptr;
    TUpdateSQL *USItemInv = nullptr;
    TDataSource *DsItemInv = nullptr;
    TQuery *QLoteInv = nullptr;
    TUpdateSQL *USLoteInv = nullptr;
    TDataSource *DsLoteInv = nullptr;
    TDBGrid *DBGridItens = nullptr;
    TDBGrid *DBGridLotes = nullptr;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void tbAbrirClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImpListaProdutosClick(QObject *sender);
    void tbImprInventarioClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void cbRotativoClick(QObject *sender);
    void DBGridItensKeyPress(QObject *sender, QChar &key);
    void DBGridLotesKeyPress(QObject *sender, QChar &key);
    void DBGridItensTitleClick(TColumn *column);
    void DBGridLotesTitleClick(TColumn *column);
    void QItemInvBeforePost(TDataSet &dataSet);
    void QItemInvAfterPost(TDataSet &dataSet);
    void QItemInvAfterScroll(TDataSet &dataSet);
    void QLoteInvBeforePost(TDataSet &dataSet);
    void QLoteInvAfterPost(TDataSet &dataSet);
    void RecusaInclusaoExclusao(TDataSet &dataSet);

    // Shows the inventory (0: none) with its items and lots.
    void MostraInventario(int codigo);
    int Inventario() const { return inventario_; }
    QString Situacao() const;
    // The finish after its questions; true when the inventory left "AB".
    bool Finaliza();

private:
    void ListaItens();
    void DefineEstado();
    void AdicionaParametrosRelatorio(class TRelatorioJasper &relatorio) const;
    int inventario_ = 0;
};

extern QPointer<TFrmCtrlContagemEst> FrmCtrlContagemEst;
