#pragma once

#include "core/forms/FormCRUD.h"

#include <QPointer>

class TDBEdit;
class TDMDepp;
class TLabel;
class TPanel;

// "Manutenção de Departamentos de Produtos": the product departments, top of the product
// classification, through its own TDMDepp, with the standard CRUD toolbar (no print of its
// own, so the print button is hidden). Opened by the form key "formdepp"; one instance
// (FormDepP), cleared when it goes.
class TFormDepP : public TFormCRUD
{
    Q_OBJECT
public:
    explicit TFormDepP(QWidget *parent = nullptr);
    ~TFormDepP() override;

    TPanel *PanelTitulo;
    TLabel *LabelCodigo;
    TDBEdit *DBEdit1; // code (deppcod), drawn from the sequence
    TLabel *LabelDescricao;
    TDBEdit *DBEdit3; // description (deppdes)

    TDMDepp *DMDepp() const { return dmDepp_; }

    // Creates the screen's data module (once) and returns its DsDepp.
    TDataSource *ObtemDataSource() override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbCopiarClick(QObject *sender);
    // A department can be copied while one is shown and nothing is being edited.
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);

private:
    TDMDepp *dmDepp_ = nullptr;
};

extern QPointer<TFormDepP> FormDepP;
