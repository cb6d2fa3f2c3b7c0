#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TComboBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMAjusteEst;
class TEdit;
class TGroupBox;
class TLabel;
class TPainelGRID;
class TPanel;
class TSpeedButton;

// "Manutenção de Ajustes de Estoque" (form key "formajusteest"): a stock adjustment of the
// current company, its reason and stock status ("Espécie") with its items (product, packaging,
// nature E/S, quantity in packages), typed through an item panel over the grid. Saved once:
// header, items and one stock movement per item in one transaction, every item checked again
// under its product's stock lock; changing and deleting stay disabled.
class TFormAjusteEst : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormAjusteEst(QWidget *parent = nullptr);
    ~TFormAjusteEst() override;

    TDataSource *ObtemDataSource() override;
    TDMAjusteEst *DM() const { return dm_; }

    TToolButton *tbImprimir = nullptr;
    TGroupBox *GroupAjuste = nullptr;
    TDBEdit *DBEdit3 = nullptr; // reason
    TDBRadioGroup *DBRadioGroup1 = nullptr;
    TGroupBox *GroupItens = nullptr;
    TPanel *PanelProduto = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditProDes = nullptr;
    TSpeedButton *bbPro = nullptr;
    TSpeedButton *bbseta = nullptr;
    TEdit *EditUVEDes = nullptr;
    TEdit *EditMult = nullptr;
    TEdit *EditUn = nullptr;
    TEdit *EditUVECod = nullptr;
    TComboBox *cbNatureza = nullptr;
    TEdit *EditQtde = nullptr;
    TGroupBox *GroupEstoque = nullptr;
    TEdit *EditAtual = nullptr;
    TEdit *EditUtilizado = nullptr;
    TEdit *EditDisponivel = nullptr;
    TEdit *EditPrevisto = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TPainelGRID *PainelItens = nullptr;

    void FormKeyPress(QObject *sender, QChar &key) override;
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void EditProCodEnter(QObject *sender);
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void bbsetaClick(QObject *sender);
    void EditQtdeKeyUp(QObject *sender, int &key, TShiftState shift);
    void cbNaturezaChange(QObject *sender);

    // The product typed in EditProCod by the search mode on bbPro ("Pro.", "Ref.", "C.B."):
    // fills code, packaging and description; true when a product and packaging were resolved.
    bool PesquisaProdutoAjuste();
    // Packaging data and stock figures of the product and packaging in the panel.
    void CarregaEstoqueAjuste();
    // "Disponível" and "Previsto" (packages) from the figures and the typed quantity.
    void PrevisaoEstoqueAjuste();
    // The product lookup: kind 1 the description by code, kind 2 the listing.
    void SQLLookupAjuste(QObject *sender, int tipo, QString &sql) const;

    // The save of "&Gravar" without showing its failure; true when committed.
    bool Gravar();

private:
    bool EditandoAjuste() const;
    void PainelItensAntesConfirmar();
    TDMAjusteEst *dm_ = nullptr;
    QString codigoEntrada_;
    double atual_ = 0;     // base units
    double utilizado_ = 0; // base units
};

extern QPointer<TFormAjusteEst> FormAjusteEst;
