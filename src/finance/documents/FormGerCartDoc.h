#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TProgressBar;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Gerenciamento de carteira de contas a Receber" / "… a Pagar" (classic items "GerDocConRec"
// and "GerDocConPagar"; one instance, FormGerCartDoc, keeping the kind it was created with):
// the open documents of the kind filtered, marked and sent to another wallet
// (MoveDocumentosCarteira), one history row each with the unchanged status.
class TFormGerCartDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormGerCartDoc(QWidget *parent = nullptr);
    ~TFormGerCartDoc() override;

    // "RECEBER" (documents "CRC", "CRO") or "PAGAR" ("CPF", "CPO"); set by the opener.
    QString TipoConta = QStringLiteral("RECEBER");

    TToolBar *ToolBar1;
    TToolButton *tbGravar, *ToolButton3, *tbSair;
    TGroupBox *GroupBoxEnviar;
    TComboBox *ComboCarteiras;
    TGroupBox *GroupBoxFiltro;
    TEdit *EditDoc, *EditNF, *Editnn, *EditValor, *EditObs, *EditObsBol;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditDev, *EditFan, *EditDevDes;
    TSpeedButton *bbDev;
    TEdit *EditCart, *EditCartDes;
    TSpeedButton *bbCart;
    TComboBox *ComboSituacao;
    TRadioGroup *RGData;
    TDateTimePicker *DTPIni, *DTPFim;
    TCheckBox *CheckQData;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TProgressBar *Prgss;
    TLabel *LabelLegenda;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // "&Selecionar".
    void Seleciona();
    void tbGravarClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    // A destination wallet chosen; otherwise says so and gives false.
    bool VerificaCarteiraDestino();

private:
    void MontaTela();
    void AtualizaContagem();
};

extern QPointer<TFormGerCartDoc> FormGerCartDoc;

// The classic items: an open screen comes to front with its own kind; a new one takes this.
TFormGerCartDoc *AbreGerenciaCarteira(const QString &tipoConta);
