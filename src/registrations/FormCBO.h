#pragma once

#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMCBO;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações": the occupation codes that job
// functions refer to, one code at a time through its own TDMCBO. Opened by the form key
// "formcbo"; one instance (FormCBO), cleared when it goes.
class TFormCBO : public TFormCRUDDataSet
{
    Q_OBJECT
public:
    explicit TFormCBO(QWidget *parent = nullptr);
    ~TFormCBO() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TLabel *LabelCBOCod;
    TDBEdit *DBEditCBOCod;
    TLabel *LabelCBODes;
    TDBEdit *DBEditCBODes;

    TDMCBO *DMCBO() const { return dmCBO_; }

    // Creates the screen's data module (once) and returns its DsCBO.
    TDataSource *ObtemDataSource() override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);

private:
    TDMCBO *dmCBO_ = nullptr;
};

extern QPointer<TFormCBO> FormCBO;
