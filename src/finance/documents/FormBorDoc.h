#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBEdit;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Borderô de Documentos" (classic item "FinCRBordDoc", tree key "formbordero"; kind "RECEBER",
// any other payables): a new bordereau gets its recipient (a representative or a driver) and
// remarks, the documents without bordereau are selected and marked, and the save writes the
// bordereau (QBordero, statements by MontaSQLGravacao) and links the marked documents
// (VinculaDocumentosBordero) in one transaction. A bordereau found again ("&Buscar") lists its
// documents, prints ("BorderoDoc.RAV") and can be deleted (ExcluiBordero).
class TFormBorDoc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBorDoc(QWidget *parent = nullptr);
    ~TFormBorDoc() override;

    QString TipoConta = QStringLiteral("RECEBER");

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbBuscar, *tbImprimir, *tbSair;
    TPanel *PanelCodigo;
    TGroupBox *GroupBoxBordero;
    TDBEdit *DBEdit1, *DBEdit3;
    TSpeedButton *bbRCA;
    TEdit *EditRCADes;
    TGroupBox *GroupBoxFiltro;
    TEdit *EditDoc, *EditNF, *Editnn, *EditValor;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TComboBox *ComboSituacao, *ComboData;
    TDateTimePicker *DTPIni, *DTPFim;
    TCheckBox *CheckQData;
    TSpeedButton *bbSel;
    TQuery *QBordero;
    TUpdateSQL *UsBordero;
    TDataSource *DsBordero;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TLabel *LabelLegenda;
    TStatusBar *StatusDoc;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void bbSelClick(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void DsBorderoStateChange(QObject *sender);
    void QBorderoAfterScroll(TDataSet &dataSet);
    // The grid after its list changed: editable with the mark white when it has rows,
    // otherwise read-only with row selection.
    void ConfiguraGridBordero();
    // Shows the bordereau of that code (what "&Buscar" does once one is chosen).
    void MostraBordero(int codigo);

private:
    void MontaTela();
    void AbreDocumentos(const QString &condicao, const class TFiltroSelecao &filtro);
    void AtualizaTotais();
    void Grava();

    bool incluir_ = false, alterar_ = false, excluir_ = false;
};

extern QPointer<TFormBorDoc> FormBorDoc;

// The stored project "BorderoDoc.RAV": the company header, the bordereau (code, recipient,
// creating user, remarks) and one line per document, with the count and the total.
void RegistrarProjetoBorderoDoc();
