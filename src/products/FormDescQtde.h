#pragma once

#include "products/FormPoliticaPreco.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDMDescQtde;
class TEdit;
class TGroupBox;

// "Política de Desconto por Quantidade": a product's packaging with quantity ranges, each with a
// discount percentage or value, through its own TDMDescQtde. One active policy per product,
// packaging and price book; a policy an order uses (any status but "EX") is neither altered nor
// deleted, but can be activated, deactivated and duplicated. Ranges are entered in PanelItens
// (Enter in "R$ Valor" confirms one) and saved with the policy in one transaction. Opened by
// the form key "formdescqtde"; one instance (FormDescQtde). Its header, validity, status,
// save, deletion and copy stand on TFormPoliticaPreco.
class TFormDescQtde : public TFormPoliticaPreco
{
    Q_OBJECT
public:
    explicit TFormDescQtde(QWidget *parent = nullptr);
    ~TFormDescQtde() override;

    TToolButton *tbDuplicar;
    TDBRadioGroup *DBRadioGroup1; // dqsta
    TDBRadioGroup *DBRadioGroup2; // dqtipo
    TDBCheckBox *DBCheckLivro;    // dqfv
    TDBEdit *DBEditProcod;
    TBitBtn *bbPro;
    TEdit *EditProDes;
    TEdit *EditUveDes;
    TDBEdit *DBEditEmb; // hidden: dquvecod
    TDBEdit *DBEditEmpCod;
    TBitBtn *bbEmp;
    TEdit *EditEmpDes;
    TDBEdit *DBEditPPCod;
    TBitBtn *bbPP;
    TEdit *EditPPDes;
    TDBEdit *DBEditLocCod;
    TBitBtn *bbLoc;
    TEdit *EditLocDes;
    TDBEdit *DBEditLPCod;
    TBitBtn *bbLP;
    TEdit *EditLPDes;
    TDBEdit *DBEditPracCod; // hidden with its button and description
    TBitBtn *bbPrac;
    TEdit *EditPracDes;
    TDBEdit *DBEdit2; // dqatepzmedio
    TGroupBox *PanelItens;
    TEdit *EditQtDE;
    TEdit *EditQtAte;
    TEdit *EditTaxa;
    TEdit *EditVl;
    TDBGrid *DBGridItens;

    TDMDescQtde *DMDescQtde() const { return dm_; }
    TDataSource *ObtemDataSource() override;
    // Whether the current policy is used by an order (computed on every record change).
    bool EmUso() const { return emUso_; }

    // The product typed in DBEditProcod: its packaging (the only one, or chosen in a list).
    void ResolverProduto();
    // Checks the range typed in the four edits; false (after the warning) when refused.
    bool ConfirmarIntervalo();
    // Enter in EditVl: the range written by its pair of bounds.
    void GravaIntervalo();
    // Leaving EditQtAte: a pair already in the list asks what to do with it.
    void VerificaIntervaloExistente();

    void tbNovoClick(QObject *sender) override;
    void tbAlterarClick(QObject *sender) override;
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender);
    void tbAtivarDesativarClick(QObject *sender) override;
    void tbDuplicarClick(QObject *sender);
    void EstadoCRUD1aoMudarDeEstado(TEstadoTela estado);
    void EstadoCRUD1aoMudarDeRegistro(TDataSet &dataSet);

protected:
    // The focused code edit of the company or the product must name an existing row.
    void ValidaAntesDeGravar() override;
    // Applies the header and the ranges in one transaction; a policy already saved is locked
    // and tested for use first when `testaUso`. Shows a failure as a warning; true when saved.
    bool AplicaPolitica(bool testaUso) override;

private:
    void LimpaIntervalo();

    TDMDescQtde *dm_ = nullptr;
    TCriadorLookup *lookupPro_ = nullptr;
    bool emUso_ = false;
    QString mensagemUso_;
    QString produtoResolvido_;
};

extern QPointer<TFormDescQtde> FormDescQtde;
