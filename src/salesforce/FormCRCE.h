#pragma once

#include "salesforce/FormComissaoCategoria.h"

#include <QPointer>

class TCriadorLookup;
class TDMComissao;
class TLabel;
class TSpeedButton;

// "Manutenção de Comissões" (form key "formcrce", menu item "comcomisaoprod"): the commission
// rules (comissao) of one representative category by product commission category, of every
// company, through its own TDMComissao. The entry strip takes the product category, client
// group, sigla, payment plan and company, then the six percentages; leaving the company asks
// about a rule of that product category already in the grid (alter loads it, whatever its
// company; delete is refused while a product of the current company uses the category). Enter
// in "% Máximo" checks minimum ≤ commission ≤ maximum (bounds included; a blank maximum is 0)
// and stores the row in the cache by product category and company. Saving writes the rules,
// whose trigger keeps crce, so a product becomes sellable once its rule is saved. The "Ajuda"
// button has no action (F1 opens topic 88). One instance (FormCRCE).
class TFormCRCE : public TFormComissaoCategoria
{
    Q_OBJECT
public:
    explicit TFormCRCE(QWidget *parent = nullptr);
    ~TFormCRCE() override;

    TDMComissao *DMComissao;
    TEdit *EditCatCom; // the hidden category code
    TLabel *LabelCE;
    TEdit *EditCECod;
    TSpeedButton *bbCE;
    TEdit *EditCEDes;
    TLabel *LabelGC;
    TEdit *EditGCCod;
    TSpeedButton *bbGC;
    TEdit *EditGCDes;
    TLabel *LabelSigla;
    TEdit *EditGCSigla;
    TLabel *LabelPlPg;
    TEdit *EditPlPgCod;
    TSpeedButton *bbPlPg;
    TEdit *EditPlPgDes;
    TLabel *LabelEmp;
    TEdit *EditEmpCod;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TLabel *LabelPercCom;
    TEdit *EditPercCom;
    TLabel *LabelPercDesc;
    TEdit *EditPercDesc;
    TLabel *LabelPercInter;
    TEdit *EditPercInter;
    TLabel *LabelPercDed;
    TEdit *EditPercDed;
    TLabel *LabelPercMin;
    TEdit *EditPercMin;
    TLabel *LabelPercMax;
    TEdit *EditPercMax;

    // Kind 1 by the code, kind 2 the listing, of the four lookups.
    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);
    // The four checks in order; the first failure is shown and focused.
    bool ValidaComissao();
    // The row of the typed product category already in the grid: alter, delete or cancel.
    void VerificaComissaoExistente();
    // The typed row into the cache (edited when the category and company have one).
    void GravaComissao();

protected:
    void AbreRegras() override;
    QList<QWidget *> Entradas() const override;
    QList<QWidget *> Descricoes() const override;
    QList<QWidget *> ControlesEntrada() const override;
    QWidget *UltimaEntrada() const override;
    void ConfirmaLinha() override;
    void CarregaLinhaGrade() override;

private:
    TFormCRCE(TDMComissao *dm, QWidget *parent);
    void MontaEntrada();
    QList<TEdit *> Percentuais() const;

    TCriadorLookup *lookupEmp_ = nullptr;
};

extern QPointer<TFormCRCE> FormCRCE;
