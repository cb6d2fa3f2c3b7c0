#pragma once

#include "salesforce/FormComissaoCategoria.h"

#include <QPointer>

class TCriadorLookup;
class TLabel;
class TSpeedButton;

// "Manutenção de Comissões por Tipo de Cobrança" (form key "formcrtc", menu item
// "comcomissaoTC"): the commissions of one representative category by collection type in the
// current company (crtc), over the sales data module's QueryCRTC. The entry strip takes the
// collection type (Edit1, resolved on leaving it or by its list button, asking about a row of
// that type already in the grid) and the three percentages (Edit2 "% Comissão", Edit3
// "% Desconto", Edit4 "% Dedução"; empty is 0); Enter in Edit4 stores the row in the cache.
// The editing mode holds no transaction (see the base). Help topic 88. One instance (FormCRTC).
class TFormCRTC : public TFormComissaoCategoria
{
    Q_OBJECT
public:
    explicit TFormCRTC(QWidget *parent = nullptr);
    ~TFormCRTC() override;

    TEdit *EditAux; // the hidden category code
    TLabel *LabelTC;
    TEdit *Edit1;
    TSpeedButton *bbTC;
    TEdit *EditCEDes; // the collection type's description
    TLabel *LabelPercCom;
    TEdit *Edit2;
    TLabel *LabelPercDesc;
    TEdit *Edit3;
    TLabel *LabelPercDed;
    TEdit *Edit4;

    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);
    // The row of the typed collection type already in the grid: alter, delete or cancel.
    void VerificaTipoCobrancaExistente();
    // The typed row into the cache (edited when the collection type has one).
    void GravaTipoCobranca();

protected:
    void AbreRegras() override;
    QList<QWidget *> Entradas() const override;
    QList<QWidget *> Descricoes() const override;
    QList<QWidget *> ControlesEntrada() const override;
    QWidget *UltimaEntrada() const override;
    void ConfirmaLinha() override;
    void CarregaLinhaGrade() override;

private:
    void MontaEntrada();

    TCriadorLookup *lookupTC_ = nullptr;
};

extern QPointer<TFormCRTC> FormCRTC;
