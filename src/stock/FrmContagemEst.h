#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCheckBox;
class TColumn;
class TComboBox;
class TDBGrid;
class TDataSet;
class TDataSource;
class TFiltrosContagem;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;

// "Contagem de Estoque" (classic item "utilcontagemest", key "frmcontagemest"): count 1 or 2
// of the company's open inventory typed by one user at a time (the counting slot is taken by
// one conditional update and freed only by its holder), saved in one transaction; also the
// count sheets "ContagemEst.RAV" (with the stock) and "Contagem.RAV", without an inventory too.
class TFrmContagemEst : public TFormBase
{
    Q_OBJECT
public:
    explicit TFrmContagemEst(QWidget *parent = nullptr);
    ~TFrmContagemEst() override;

    static inline const QString Banner = QStringLiteral("CONTAGEM DE ESTOQUE [V24.05.02.01]");

    TPanel *PanelTitulo = nullptr;
    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbSair = nullptr;
    TComboBox *cbContagens = nullptr;
    TComboBox *cbOrdem = nullptr;
    TCheckBox *cbCrescente = nullptr;
    TCheckBox *cbImprimeEstoque = nullptr;
    TFiltrosContagem *Filtros = nullptr;
    TQuery *QContagem = nullptr;
    TDataSource *DsContagem = nullptr;
    TDBGrid *DBGrid1 = nullptr;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void FormClose(QObject *sender, TCloseAction &action) override;
    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void DBGrid1TitleClick(TColumn *column);
    void QContagemBeforePost(TDataSet &dataSet);

    // 1 or 2, from cbContagens.
    int Contagem() const;
    bool Contando() const { return contando_; }
    int Inventario() const { return inventario_; }
    // Lists the products of the inventory (0: the plain product list, without counts).
    void ListaProdutos(int inventario);
    // The save after its question; true when it was written.
    bool Grava();

private:
    void DefineModo(bool contando);
    bool contando_ = false;
    int inventario_ = 0;
};

extern QPointer<TFrmContagemEst> FrmContagemEst;

// The count sheets "ContagemEst.RAV" and "Contagem.RAV", drawn from the list of the count screen
// being printed.
void RegistrarFolhasContagem();
