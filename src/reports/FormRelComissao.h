#pragma once

#include "reports/FormRelBase.h"

#include <QPointer>

class TDataSource;
class TDBGrid;
class TLabel;
class TPageControl;
class TQuery;
class TTabSheet;

// "Relatório de Comissão por RCA" (form key "formrelcomissao"): on "Filtros" the period, the
// company and the supervisor; "&Selecionar" opens the commission of each representative on
// "Comissão", with the invoices of the current one below. "&Imprimir" sends the summary to the
// print manager ("RELATORIO_COMISSAO_VENDEDOR"), "&Imprimir Det." requests the current
// representative's invoices ("ov_comissao_vendedor_doc").
class TFormRelComissao : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelComissao(QWidget *parent = nullptr);
    ~TFormRelComissao() override;

    TPageControl *PageControl1;
    TTabSheet *tsFiltros, *tsComissao;
    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditSup;
    TBitBtn *bbSelecionar, *bbImprimirDoc;
    TQuery *QueryComissao, *QueryComissaoDoc;
    TDataSource *DsComissao, *DsComissaoDoc;
    TDBGrid *DBGridComissao, *DBGridComissaoDoc;
    // The totals of every representative, under the summary.
    TLabel *LabelTotais;

    QString NomeRelatorio() const override { return QStringLiteral("ov_comissao_vendedor"); }
    QString OperacaoGerenciador() const override
    {
        return QStringLiteral("RELATORIO_COMISSAO_VENDEDOR");
    }

    void FormShow(QObject *sender) override;
    void bbSelecionarClick(QObject *sender);
    void bbImprimirDocClick(QObject *sender);
    void QueryComissaoAfterScroll();
    // The summary and the current representative's invoices, opened on the filters.
    void Selecionar();
    void SelecionarDoc();

protected:
    void Parametros(TPedidoRelatorio &p) const override;

private:
    void MostraTotais();
    // Opens a statement on the selection's period and company and its fourth value.
    void Abre(TQuery &q, int quarto);

    QDate de_, ate_;
    int empresa_ = 0;
};

extern QPointer<TFormRelComissao> FormRelComissao;
