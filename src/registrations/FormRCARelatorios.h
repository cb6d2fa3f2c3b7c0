#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TCheckBox;
class TComboBox;
class TDataSet;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFormRCA;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TButton;

// One statement of a report page with its bound values (:0, :1 … in order).
struct TSelecaoRCA
{
    QString SQL;
    QList<Variant> Parametros;

    // Appends " and " + condicao, where each "?" of condicao becomes the next parameter.
    void E(const QString &condicao, const QList<Variant> &valores);
    // The next parameter's placeholder (":n") for `valor`.
    QString Parametro(const Variant &valor);
};

// What a page's last selection found: rows, totals and the representative it was made for,
// which is the one its print names.
struct TResultadoPaginaRCA
{
    int Quantidade = 0;
    double Total = 0;
    double Desconto = 0;
    double Percentual = 0;
    int RcaCod = 0;
    QString RcaDes;
    QString RcaFone;
};

// The six report pages of the representative screen: their filters, the statements run into
// TDMRCA's datasets, the counts and totals, the prints of the stored projects and the exports.
class TFormRCARelatorios : public QObject
{
    Q_OBJECT
public:
    explicit TFormRCARelatorios(TFormRCA *tela);
    ~TFormRCARelatorios() override;

    // "Carteira de Clientes".
    TTabSheet *TabSheetCarteira;
    TEdit *EditLocCod;
    TSpeedButton *bbLoc;
    TEdit *EditLocDes;
    TRadioGroup *RadioGroupSitCli;
    TCheckBox *CheckBoxBloqueados;
    TRadioGroup *RadioGroupOrdemCli;
    TCheckBox *CheckBoxCrescenteCli;
    TButton *bbSelecionarCli;
    TPanel *PanelQtdeCli;
    TDBGrid *DBGridCli;
    TButton *bbImprimirCli;
    TButton *bbExportarCli;

    // "Títulos em Aberto".
    TTabSheet *TabSheetTitulos;
    TEdit *EditCliTitCod;
    TSpeedButton *bbCliTit;
    TEdit *EditCliTitDes;
    TEdit *EditTCTitCod;
    TSpeedButton *bbTCTit;
    TEdit *EditTCTitDes;
    TComboBox *ComboBoxStatusTit;
    TComboBox *ComboBoxDataTit;
    TDateTimePicker *DateIniTit;
    TDateTimePicker *DateFimTit;
    TCheckBox *CheckBoxQualquerDataTit;
    TRadioGroup *RadioGroupOrdemTit;
    TCheckBox *CheckBoxCrescenteTit;
    TButton *bbSelecionarTit;
    TPanel *PanelTotalTit;
    TPageControl *PageControlTit;
    TDBGrid *DBGridTit;
    TDBGrid *DBGridTitRes;
    TDBGrid *DBGridTitCob;
    TButton *bbImprimirTit;
    TButton *bbExportarTit;

    // "Devoluções".
    TTabSheet *TabSheetDevolucoes;
    TDateTimePicker *DateIniDev;
    TDateTimePicker *DateFimDev;
    TCheckBox *CheckBoxQualquerDataDev;
    TRadioGroup *RadioGroupOrdemDev;
    TCheckBox *CheckBoxCrescenteDev;
    TButton *bbSelecionarDev;
    TPanel *PanelTotalDev;
    TDBGrid *DBGridNFDev;
    TDBGrid *DBGridDevMot;
    TButton *bbImprimirDev;
    TButton *bbExportarDev;
    TButton *bbExportarDevMot;

    // "Trocas" and "Bonificações": the same filters.
    struct PaginaFaturas
    {
        TTabSheet *Pagina = nullptr;
        TComboBox *ComboBoxData = nullptr;
        TDateTimePicker *DateIni = nullptr;
        TDateTimePicker *DateFim = nullptr;
        TCheckBox *CheckBoxQualquerData = nullptr;
        TEdit *EditPercDesc = nullptr;
        TRadioGroup *RadioGroupOrdem = nullptr;
        TCheckBox *CheckBoxCrescente = nullptr;
        TButton *bbSelecionar = nullptr;
        TPanel *PanelTotal = nullptr;
        TDBGrid *DBGrid = nullptr;
        TButton *bbImprimir = nullptr;
    };
    PaginaFaturas Trocas;
    PaginaFaturas Bonificacoes;

    // "Cobrança Em Carteira".
    TTabSheet *TabSheetCarteiraCob;
    TEdit *EditCliCartCod;
    TSpeedButton *bbCliCart;
    TEdit *EditCliCartDes;
    TEdit *EditTCCartCod;
    TSpeedButton *bbTCCart;
    TEdit *EditTCCartDes;
    TRadioGroup *RadioGroupSitCart;
    TComboBox *ComboBoxDataCart;
    TDateTimePicker *DateIniCart;
    TDateTimePicker *DateFimCart;
    TCheckBox *CheckBoxQualquerDataCart;
    TRadioGroup *RadioGroupOrdemCart;
    TCheckBox *CheckBoxCrescenteCart;
    TButton *bbSelecionarCart;
    TPanel *PanelTotalCart;
    TDBGrid *DBGridCart;
    TButton *bbImprimirCart;

    // The statements of each page from its filters (exposed for the tests).
    TSelecaoRCA SQLCarteira() const;
    TSelecaoRCA SQLTitulos() const;
    TSelecaoRCA SQLTitulosCobranca() const;
    TSelecaoRCA SQLDevolucoes() const;
    TSelecaoRCA SQLDevolucoesMotivo() const;
    TSelecaoRCA SQLFaturas(const PaginaFaturas &pagina, bool bonificacao) const;
    TSelecaoRCA SQLCobrancaCarteira() const;

    void SelecionaCarteira();
    void SelecionaTitulos();
    void SelecionaDevolucoes();
    void SelecionaTrocas();
    void SelecionaBonificacoes();
    void SelecionaCobrancaCarteira();

    void ImprimeCarteira();
    // The detailed list, the summary or the list by collection type, by the inner page shown.
    void ImprimeTitulos();
    void ImprimeDevolucoes();
    void ImprimeTrocas();
    void ImprimeBonificacoes();
    void ImprimeCobrancaCarteira();

    void ExportaCarteira();
    // The detailed list or the list by collection type, by the inner page shown.
    void ExportaTitulos();
    void ExportaDevolucoes();
    void ExportaDevolucoesMotivo();
    // The listing of every representative (TDMRCA::QRelacao), to ArquivoRelacao().
    void ExportaRelacao();
    // "Relacao_de_RCAs " and the server's time "dd-mm-yyyy hhmmss" in the Desktop folder.
    static QString ArquivoRelacao();

    TResultadoPaginaRCA ResultadoCarteira;
    TResultadoPaginaRCA ResultadoTitulos;
    TResultadoPaginaRCA ResultadoTitulosCob;
    TResultadoPaginaRCA ResultadoDevolucoes;
    TResultadoPaginaRCA ResultadoTrocas;
    TResultadoPaginaRCA ResultadoBonificacoes;
    TResultadoPaginaRCA ResultadoCobrancaCarteira;

    // The filter edits' lookup statements; true when `sender` is one of them.
    bool MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    // The dates back to the server's date (the screen's show).
    void IniciaDatas();

private:
    void MontaPaginas();
    void Abre(TQuery &query, const TSelecaoRCA &selecao);
    TResultadoPaginaRCA NovoResultado() const;
    // The page's project with the header and the representative the selection was made for,
    // the page's dataset handed to it under `conexao`.
    void Imprime(TDataSet *dados, const QString &projeto, const QString &conexao,
                 const TResultadoPaginaRCA &resultado, const QStringList &nomes,
                 const QStringList &valores);
    void Exporta(TDataSet *dados, const QString &nome);
    void SelecionaFaturas(PaginaFaturas &pagina, bool bonificacao, TResultadoPaginaRCA &resultado);
    void ImprimeFaturas(TDataSet *dados, const QString &projeto, const QString &conexao,
                        const TResultadoPaginaRCA &resultado);

    TFormRCA *tela_;
};
