#pragma once

#include "core/printing/FormBaseJasper.h"

#include <QPointer>

class TCheckBox;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioGroup;
class TSpeedButton;

// The filter screen of the financial report of payables or receivables (classic items
// "FinCPRel" and "FinCRRel"; the tree key "formcprelfin" runs the first), on the report base
// screen: the filters of the financial documents, their code lookups and the value and delay
// criteria. Its kind ("PAGAR" or "RECEBER") is set by the item that creates it. "&Gerar"
// prepares the base's format and user pairs; since no report is named for these filters, it then
// says the report is not available and requests nothing. One instance (FormRelFin).
class TFormRelFin : public TFormBaseJasper
{
    Q_OBJECT
public:
    explicit TFormRelFin(QWidget *parent = nullptr);
    ~TFormRelFin() override;

    QString Tipo; // "PAGAR" or "RECEBER"

    TPanel *PanelTitulo;
    TGroupBox *GroupBoxFiltros;
    TEdit *EditObsAb;
    TComboBox *ComboData;
    TDateTimePicker *DtiAb;
    TDateTimePicker *DtfAb;
    TCheckBox *cbQualquerData;
    TEdit *EditNFAb;
    TEdit *EditDocAb;
    TEdit *EditNNAb;
    TEdit *EditArqRemessa;
    TEdit *EditParCodAb;
    TSpeedButton *bbParAb;
    TEdit *EditParDesAb;
    TComboBox *ComboStatus;
    TEdit *EditTCCodAb;
    TSpeedButton *bbTCAb;
    TEdit *EditTCDesAb;
    TComboBox *ComboTipoParceiro;
    TEdit *EditRcaCod;
    TSpeedButton *bbRca;
    TEdit *EditRcaDes;
    TComboBox *ComboTipoDocumento;
    TEdit *EditContaCod;
    TSpeedButton *bbConta;
    TEdit *EditContaDes;
    TEdit *EditGrupoCod;
    TSpeedButton *bbGrupo;
    TEdit *EditGrupoDes;
    TEdit *editRelCartCod;
    TSpeedButton *bbRelCart;
    TEdit *editRelCartDes;
    TEdit *EditMunCodAb;
    TSpeedButton *bbMunAb;
    TEdit *EditMunDesAb;
    TEdit *EditRotaCodAb;
    TSpeedButton *bbRotaAb;
    TEdit *EditRotaDesAb;
    TEdit *EditObsBol;
    TGroupBox *GroupBoxValorNF;
    TComboBox *ComboFlagVNF;
    TEdit *Edit4;
    TLabel *LabelVNFE;
    TEdit *Edit4Ate;
    TGroupBox *GroupBoxDias;
    TComboBox *ComboFlagDias;
    TEdit *Edit5;
    TLabel *LabelDiasE;
    TEdit *Edit5Ate;
    TGroupBox *GroupBoxOrdem;
    TRadioGroup *RgOrdenar;
    TCheckBox *cbCrescente;
    TComboBox *ComboSituacaoCheque; // hidden

    void FormShow(QObject *sender) override;
    void tbImprimirClick(QObject *sender) override;
    void ComboFlagVNFChange(QObject *sender);
    void ComboFlagDiasChange(QObject *sender);
    void Edit4KeyPress(QObject *sender, QChar &key);
    void Edit5KeyPress(QObject *sender, QChar &key);
    void EditNFAbEnter(QObject *sender);
    void EditNFAbExit(QObject *sender);
    void EditNFAbKeyPress(QObject *sender, QChar &key);

    // The lookups' statements by edit (or its list button): kind 1 by code, kind 2 the listing;
    // the account's by the screen's kind.
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // "Tipo de Cobrança": "Todos" and every document kind of the collection types.
    void CarregaTiposDocumento();
};

extern QPointer<TFormRelFin> FormRelFin;

// The classic items' opening: created with the kind on first use, otherwise brought to front;
// the show handler runs.
TFormRelFin *AbreRelatorioFinanceiro(const QString &tipo);
