#pragma once

#include "core/forms/FormBase.h"
#include "finance/receivables/MontagemBaixa.h"

#include <QPointer>
#include <QString>

#include <memory>

class TCheckBox;
class TColumn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGradeBaixa;
class TGroupBox;
class TPanel;
class TProgressBar;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// "Custodia de Cheque" (classic item "finndepcustdescdoc", form key "formdepcustdescdoc"; one
// instance): the company's open receivable cheques listed, their cheque data completed in the
// settlement screens' grid (TGradeBaixa: amount against discount and interest, F9 "Mesmo valor"
// on the ticked rows, the code columns' lookups), ticked (TMarcacaoBaixa) and put into custody
// by TServicoCustodia, which locks them and posts the cash.
class TFormCustCheque : public TFormBase, public TTelaMarcacaoBaixa
{
    Q_OBJECT
public:
    explicit TFormCustCheque(QWidget *parent = nullptr);
    ~TFormCustCheque() override;

    TToolBar *ToolBar1;
    TToolButton *tbGravar;
    TToolButton *ToolButton3; // "&Selecionar"
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;

    // "Filtro".
    TGroupBox *GroupBoxFiltro;
    TComboBox *ComboData; // "Dt. Lançamento", "Dt. Vencimento"
    TDateTimePicker *DTPVenc1;
    TDateTimePicker *DTPVenc2;
    TCheckBox *CheckQData;
    TEdit *EditTCCod, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditNF, *EditDoc, *Editnn;
    TEdit *EditDev, *EditDevDes;
    TSpeedButton *bbDev;
    TEdit *EditGrupo, *EditGrupoDes;
    TSpeedButton *bbGrupo;
    // "Dados da Baixa".
    TGroupBox *GroupBoxBaixa;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TCheckBox *CheckAgrupLanc;
    TCheckBox *CheckOutrasCob;

    TGroupBox *GroupBoxDocumentos; // "Documentos a Baixar"
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGradeBaixa *GradeDoc;
    TProgressBar *Prgss;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // "&Selecionar": the company's open receivable cheques by the filters.
    void SelecionaDocumentos();
    void DBGrid1DblClick(QObject *sender);
    void DBGrid1TitleClick(TColumn *coluna);
    void tbGravarClick(QObject *sender);
    // The checks before saving, over the ticked rows (the dataset filtered to them); false when
    // the user declined or a check failed (its message shown).
    bool ValidaCustodia();

    // The selection statement (:empresa), before the filters' conditions.
    static QString SQLDocumentos();

private:
    void MontaTela();
    void CriaLookups();
    void ConfiguraGrade();
    void RetornaSQLPesquisa(QObject *sender, int tipo, QString &sql) const;
};

extern QPointer<TFormCustCheque> FormCustCheque;

// The toolbar both custody screens share: the save (`gravar` its caption, hint "Baixa Parcelas
// Efetivadas", disabled until a selection lists rows), "&Selecionar", "A&juda" and "&Sair".
TToolBar *NovaBarraCustodia(QWidget *tela, const QString &gravar, TToolButton *&tbGravar,
                            TToolButton *&selecionar, TToolButton *&ajuda, TToolButton *&sair);

// The lookups both custody screens share, kind 1 the description by the code, kind 2 the
// listing: "tc" the cheque collection types, "par" the debtor.
QString SQLPesquisaCustodia(const QString &tabela, int tipo);
