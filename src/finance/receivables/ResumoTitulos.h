#pragma once

#include "finance/receivables/FiltroSelecao.h"
#include "platform/ui/Frame.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TBitBtn;
class TComboBox;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBChart;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;
class TSpeedButton;

// The document statuses the summaries count as open; a settled document is "BA".
extern const QStringList StatusResumoAbertos;
// The kinds of each side's summary.
extern const QStringList TiposResumoReceber; // "CRC", "CRO", "CRV"
extern const QStringList TiposResumoPagar;   // "CPF", "CPO", "CPV"

// The groupings of "Agrupar", in the combo's order.
enum TAgrupamentoResumo { arTipoCobranca = 0, arDiaADia, arMesAMes, arAnoAAno };

// What a summary selects: the side's kinds, the collection type and partner as typed (empty: all),
// the period (whole days) and the grouping. Documents of every company are counted.
struct TFiltroResumoTitulos
{
    QStringList Tipos;
    QString TipoCobranca;
    QString Parceiro;
    QDate Inicio;
    QDate Fim;
    int Agrupamento = arTipoCobranca;
};

// The two statements of a summary, written for its filter: the grid's (the keys found among the
// open documents due in the period and the settled documents settled in it, each amount joined
// by key) and the chart's ("ABERTOS" / "QUITADOS" with their totals). The typed codes and the
// period are parameters; a code that is not a whole number is refused ("Código inválido: …").
class TSQLResumoTitulos
{
public:
    explicit TSQLResumoTitulos(const TFiltroResumoTitulos &filtro);

    // Columns by grouping: tipoCob, tcdes | Ano, Mes, dia | Ano, Mes | Ano; then valor_aberto
    // (the open documents' docv) and valor_recebido (the settled documents' value plus interest
    // minus discount), numeric(14,4), 0 when missing.
    QString Resumo() const;
    // docsta ("ABERTOS", "QUITADOS") and total: value plus interest minus discount.
    QString Grafico() const;
    // Binds the period and the typed codes (the statement already holds Resumo() or Grafico()).
    void AplicaParametros(TQuery &query) const;

private:
    TFiltroResumoTitulos filtro_;
    TFiltroSelecao codigos_;
    QString fragmentos_;
};

// The open and paid totals of the chart's rows: with two rows the first and the last; with one,
// its total is open when its label is "ABERTOS", paid otherwise; none gives zeros.
struct TTotaisResumo
{
    double Aberto = 0;
    double Pago = 0;
};
TTotaisResumo TotaisGraficoResumo(TDataSet &grafico);
// "Total de Resgistros: " n "         Total em Aberto: " open "        Total Pago: " paid.
QString TextoTotaisResumo(int registros, const TTotaisResumo &totais);

// The grid titles, widths and formats of the summary's columns for the grouping.
void FormataResumoTitulos(TDataSet &resumo, int agrupamento);

// The page "Resumo de Títulos" of the title screens: the filter box, the summary grid on
// TDMCPRRel's DsRes, the chart "Total do Resumo" on its own QResGrafico, the totals line
// (Label30) and "Exportar". The receivable and payable screens differ only by their kinds.
class TFrameResumoTitulos : public TFrame
{
    Q_OBJECT
public:
    TFrameResumoTitulos(const QStringList &tipos, QWidget *parent = nullptr);
    ~TFrameResumoTitulos() override;

    TGroupBox *GroupBoxFiltro;
    TEdit *EditResParCod;
    TSpeedButton *bbResPar;
    TEdit *EditResParDes;
    TEdit *EditResParDesFan;
    TEdit *EditResCobCod;
    TSpeedButton *bbResCob;
    TEdit *EditResCobDes;
    TDateTimePicker *DtiResI;
    TDateTimePicker *DtiResF;
    TComboBox *ComboResAgrupar;
    TBitBtn *bbResSel;
    TDBGrid *DBGrid2;
    TGroupBox *GroupBoxGrafico;
    TDBChart *DBChart1;
    TQuery *QResGrafico;
    TDataSource *DsResGrafico;
    TLabel *Label30;
    TBitBtn *BitBtn5;

    const QStringList &Tipos() const { return tipos_; }
    // The filter as the boxes hold it.
    TFiltroResumoTitulos Filtro() const;

    void bbResSelClick(QObject *sender);
    void BitBtn5Click(QObject *sender);
    // Closes the summary and the chart (the screen's close).
    void Fecha();

private:
    void MontaLayout();

    QStringList tipos_;
};

// The name of the summary's export on the user's desktop (without extension).
QString ArquivoExportacaoResumo();
