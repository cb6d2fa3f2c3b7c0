#pragma once

#include "core/forms/FormBase.h"
#include "core/forms/TratadorExcecaoTela.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/cash/ConsultaConcCartao.h"
#include "finance/cash/FiltroTitulos.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class TBitBtn;
class TColumn;
class TComboBox;
class TDataSource;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TQuery;
class TSpeedButton;
class TStatusBar;
class TTabSheet;

// "Conciliação de Documentos" (form key "formconccartao"; one instance, FormConcCartao): the
// open card (or factoring) documents of the company, marked as the administrator pays them,
// their fee adjusted, and reconciled into a bank account (ConciliaDocumentos); the documents
// already reconciled on the second page; the two listings of the report viewer.
class TFormConcCartao : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormConcCartao(QWidget *parent = nullptr);
    ~TFormConcCartao() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetConciliar, *TabSheetConciliados;

    // "Documentos a Conciliar".
    TGroupBox *GroupBoxFiltro;
    TFiltroTitulos Filtro;
    TComboBox *ComboOrdem, *ComboTipo;
    TBitBtn *bbSelecionar;
    TQuery *QueryDoc;
    TDataSource *DsDoc;
    TDBGrid *DBGrid1;
    TGridCustomizado *GradeDoc;
    TStatusBar *StatusDoc;
    TGroupBox *GroupBoxConciliacao;
    TEdit *EditCxCod, *EditCxDes;
    TSpeedButton *bbCx;
    TBitBtn *bbConciliar, *bbImprimir;
    TLabel *LabelF5;

    // "Documentos Conciliados".
    TGroupBox *GroupBoxFiltroConc;
    TFiltroTitulos FiltroConc;
    TComboBox *ComboOrdemConc;
    TEdit *EditCxBaixaCod, *EditCxBaixaDes, *EditFunCod, *EditFunDes;
    TSpeedButton *bbCxBaixa, *bbFun;
    TBitBtn *bbSelecionarConc, *bbImprimirConc;
    TQuery *QueryDocConc;
    TDataSource *DsDocConc;
    TDBGrid *DBGrid2;
    TGridCustomizado *GradeDocConc;

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    // "&Selecionar" of each page: the list rebuilt from the page's filters (marks, corrections
    // and counters start again).
    void SelecionaDocumentos();
    void SelecionaConciliados();
    // "Conciliar".
    void bbConciliarClick(QObject *sender);
    // F5: the payment and settlement dates asked and given to every marked row.
    void AplicaDatas();
    // The fee of the current row worked out from the column being left (field name).
    void CalculaTaxa(const QString &coluna);
    // What narrows the page's list, from its filter boxes (a code that is not a whole number
    // refuses with "Código inválido: …"): the statement comes from ConsultaConcCartao.
    TFiltroConcCartao FiltroLista(bool conciliados) const;
    // The request of the page's "&Imprimir".
    TRelatorioVisualizador Relatorio(bool conciliados) const;

private:
    void MontaTela();
    void MontaPaginaConciliar();
    void MontaPaginaConciliados();
    void PreparaCampos(TQuery &q, bool pendentes);
    void AtualizaPaineis();
    void DBGrid1ColExit();
    void DBGrid1KeyPress(QObject *sender, QChar &key);
    void InstalaTratadorErros();

    QDate hoje_;
    // While the screen lives: a date the user typed wrongly on it ("… is not a valid date") is
    // "Data inválida." (information); every other error goes down to the handler below.
    std::unique_ptr<TTratadorExcecaoTela> tratadorErros_;
};

extern QPointer<TFormConcCartao> FormConcCartao;
