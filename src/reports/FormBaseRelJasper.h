#pragma once

#include "reports/FormRelVenda.h"

#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class TLabel;
class TPageControl;
class TPanel;
class TProgressBar;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Base Relatório": a report request whose result is shown inside the screen. Tabs "Filtros"
// (the member's filters and "Formato Saída") and "Resultado". "&Gerar" turns to "Resultado"
// and asks the member's report: one the program draws (RegistrarRelatorioJasper) shows its pages
// there as "PDF"/"Excel(XLS)" leave the file on the Desktop; any other goes to the report web
// page's address in the system's browser. The address is shown only to the support login.
class TFormBaseRelJasper : public TFormRelVendaBase
{
    Q_OBJECT
public:
    ~TFormBaseRelJasper() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabSheet1, *TabSheet2;
    TGroupBox *gbEndereco;
    TEdit *EditEndereco;
    TPanel *PanelInfo;
    TLabel *LabelInfo, *lbPerc;
    TProgressBar *ProgressBar1;
    // The pages of the report drawn, in the place of the web page.
    QScrollArea *sbResultado;

    void FormCreate(QObject *sender) override;
    // "Visualizar(HTML)", "PDF", "Excel(XLS)" as the web page takes them: pdf, xls, else html.
    TFormatoRelatorio FormatoSaida() const;
    virtual void tbGerarClick(QObject *sender);

    // The result's events: its status text, its progress, a new address, the page complete.
    void StatusTexto(const QString &texto);
    void Progresso(int posicao, int maximo);
    void AntesNavegar(const QString &endereco);
    void DocumentoCompleto();
    // The pages shown in "Resultado".
    int PaginasResultado() const;

protected:
    TFormBaseRelJasper(QWidget *parent, const QString &nomeObjeto, const QString &titulo);

private:
    void MostraPaginas(const TReportDocument &documento);
    QWidget *paginas_ = nullptr;
    QVBoxLayout *listaPaginas_ = nullptr;
};

// "Cliente Sem Vendas" (form key "formrelclisemven"): the clients of the client filters that
// bought nothing, under the sale filters, in the last "Dias Sem Venda" days; report
// "ov_cliente_sem_venda". A representative without the right to see others' sales finds his own
// code fixed.
class TFormRelCliSemVen : public TFormBaseRelJasper
{
    Q_OBJECT
public:
    explicit TFormRelCliSemVen(QWidget *parent = nullptr);
    ~TFormRelCliSemVen() override;

    TEdit *EditSup, *EditCR, *EditRca, *EditRcaDes, *EditAV, *EditGrupoCli, *EditLoc, *EditEmp,
        *EditForn, *EditMarca, *EditFam;
    TClassificacaoRel Classif;
    TComboBox *cbDiasSemVenda;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_cliente_sem_venda"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelCliSemVen> FormRelCliSemVen;
