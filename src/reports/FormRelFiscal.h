#pragma once

#include "core/forms/FormBase.h"
#include "platform/db/DBTypes.h"
#include "reports/FormRelBase.h"

#include <QPointer>

class TDataSource;
class TDBGrid;
class TQuery;
class TToolBar;
class TToolButton;

// The fiscal, transport and other report requests: the PIS/COFINS summary (a plain form), the
// analytic ICMS, IPI, entries and exits by product, service invoices (print manager), outgoing
// CT-e, freight, loading position, the consolidated separation map (loadings marked in a grid),
// access control, the annual mining report and the funding contracts.

// "Apuração de PIS/COFINS" (form key "formlfappiscofins"): a plain form with "&Gerar" and
// "&Sair" that keeps the base form's window behaviour itself; the report always to the preview.
class TFormLFApPISCOFINS : public TForm
{
    Q_OBJECT
public:
    explicit TFormLFApPISCOFINS(QWidget *parent = nullptr);
    ~TFormLFApPISCOFINS() override;

    TToolBar *ToolBar1;
    TToolButton *tbGerar, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxPeriodo;
    TDateTimePicker *Dti, *Dtf;

    void FormCreate(QObject *sender);
    void FormShow(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action);
    void FormDestroy(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);
    void FormPaint(QObject *sender);
    void tbGerarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    // The request as the pickers stand.
    TPedidoRelatorio Pedido() const;
};

// A request of a company and a period (analytic ICMS, IPI, entries and exits), its members a row
// of differences: the date kinds ("P_DTQD", "P_TPDT" plus one), the period's parameter names
// and the presentation ("P_APR", index plus one).
struct TFormaRelFiscal
{
    const char *Objeto, *Titulo, *Relatorio;
    QStringList TiposData; // none: the period alone, without "Qualquer data"
    const char *De, *Ate;
    QStringList Apresentacoes; // none: no "P_APR"
};

class TFormRelFiscalBase : public TFormRelBase
{
    Q_OBJECT
public:
    ~TFormRelFiscalBase() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp;
    TComboBox *cbApresentacao = nullptr;

    QString NomeRelatorio() const override;

protected:
    explicit TFormRelFiscalBase(QWidget *parent, const TFormaRelFiscal &forma);
    void Parametros(TPedidoRelatorio &p) const override;

private:
    TFormaRelFiscal forma_;
};

// "Relatório Apuração de ICMS Analítico" (form key "formrelapuracaoicmsanalitico").
class TFormRelApuracaoICMSAnalitico : public TFormRelFiscalBase
{
    Q_OBJECT
public:
    explicit TFormRelApuracaoICMSAnalitico(QWidget *parent = nullptr);
};

// "Relatório Apuração de IPI" (form key "formrelapuracaoipi").
class TFormRelApuracaoIPI : public TFormRelFiscalBase
{
    Q_OBJECT
public:
    explicit TFormRelApuracaoIPI(QWidget *parent = nullptr);
};

// "Relatório Entrada/Saida por Produto" (form key "formrelentrsaiproduto").
class TFormRelEntrSaiProduto : public TFormRelFiscalBase
{
    Q_OBJECT
public:
    explicit TFormRelEntrSaiProduto(QWidget *parent = nullptr);
};

// "Relação de Nota Fiscal de Serviço" (form key "formrelnfserv"): to the print manager
// ("REL_NF_SERV"), the situation and freight pairs last; no format choice.
class TFormRelNFServ : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelNFServ(QWidget *parent = nullptr);
    ~TFormRelNFServ() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditCli, *EditPrest, *EditProServ, *EditOpnf;
    TComboBox *cbAgrup, *cbTipoFrete, *cbOrdem;
    TRadioGroup *rgSta;

    QString NomeRelatorio() const override { return QStringLiteral("ov_rel_nf_serv"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("REL_NF_SERV"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório - Listagem de CTe de Saída" (form key "formrelctesaida"): "P_STA" only for a
// situation other than "Todos".
class TFormRelCTeSaida : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelCTeSaida(QWidget *parent = nullptr);
    ~TFormRelCTeSaida() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditCli;
    TComboBox *cbOrdem, *cbSta;

    QString NomeRelatorio() const override { return QStringLiteral("ov_cte_saida"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Frete" (form key "formrelfrete").
class TFormRelFrete : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelFrete(QWidget *parent = nullptr);
    ~TFormRelFrete() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditEmpDes, *EditForn, *EditCob, *EditOpnf;
    TRadioGroup *RGFrete;

    QString NomeRelatorio() const override { return QStringLiteral("ov_relacao_frete"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Posição de Carregamento" (form key "formrelposicaocarreg"): each status checked
// sends its parameter "1"; an unchecked one sends nothing.
class TFormRelPosicaoCarreg : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelPosicaoCarreg(QWidget *parent = nullptr);
    ~TFormRelPosicaoCarreg() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditMot;
    QList<TCheckBox *> Status; // MT, MP, Pendente, Efetivado, EX
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_posicao_carregamento"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// Screens that list rows with "&Selecionar" (company and period bound), let the user mark them
// by double click (in the cached query only) and request the report over the marked rows: "0"
// followed by their codes in grid order. "&Imprimir" with none marked shows the screen's message
// and requests nothing; the filter of the marked rows is removed afterwards in every case.
class TFormRelSelecaoMarcada : public TFormRelBase
{
    Q_OBJECT
public:
    ~TFormRelSelecaoMarcada() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp;
    TBitBtn *bbSelecionar;
    TGroupBox *GroupBoxLista;
    TQuery *Query;
    TDataSource *Ds;
    TDBGrid *DbGrid;

    void bbSelecionarClick(QObject *sender);
    void DbGridDblClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    // "0" and the codes of the marked rows, joined by commas.
    QString Marcados() const;

protected:
    struct TColunaMarcada
    {
        const char *Campo;
        TFieldType Tipo;
        int Tamanho;
        QString Titulo;
        int Largura;
    };
    struct TSelecaoMarcada
    {
        QString NomeQuery, NomeGrupo, TituloGrupo;
        QString Selecao;       // "select …" and "from …" (and a "where" of its own)
        QString ColunaData;    // compared as a date with the period
        QString ColunaEmpresa; // compared with the company
        QString Codigo;        // the column whose values are sent
        QString Mensagem;      // none marked
        QList<TColunaMarcada> Colunas;
    };
    TFormRelSelecaoMarcada(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                           const QString &tituloPainel, const TSelecaoMarcada &selecao);

    bool Verifica() const override;

private:
    TSelecaoMarcada selecao_;
};

// "Relatório Mapa de Separação - Consolidado" (form key "formrelmapasepconsolidado"): the
// loadings of the filters listed by "&Selecionar", marked by a double click (in the cache only),
// the marked ones printed together.
class TFormRelMapaSepConsolidado : public TFormRelSelecaoMarcada
{
    Q_OBJECT
public:
    explicit TFormRelMapaSepConsolidado(QWidget *parent = nullptr);
    ~TFormRelMapaSepConsolidado() override;

    TGroupBox *GroupBoxCarregamentos; // "Ordens de Produção"
    TQuery *QueryMP;
    TDataSource *DsMP;

    QString NomeRelatorio() const override { return QStringLiteral("ov_mapa_sep_consolidado"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Controle de Acesso" (form key "formrelcontroleacesso").
class TFormRelControleAcesso : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelControleAcesso(QWidget *parent = nullptr);
    ~TFormRelControleAcesso() override;

    TEdit *EditEmp, *EditUsu, *EditAmb, *EditRot;
    TComboBox *cbGrupo;

    QString NomeRelatorio() const override { return QStringLiteral("ov_controle_acesso"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "RELATÓRIO ANUAL DE LAVRA (RAL)" (form key "formrelanuallavra").
class TFormRelAnualLavra : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelAnualLavra(QWidget *parent = nullptr);
    ~TFormRelAnualLavra() override;

    TGrupoDataRel Periodo;
    TEdit *EditCli, *EditEmp, *EditEmpDes;

    QString NomeRelatorio() const override { return QStringLiteral("ov_anual_lavra"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "RELAÇÃO DE CONTRATO VERBA" (form key "formrelcontratoverba", no window caption): the dates
// as dd/mm/yyyy text, the supplier as a number (0 when empty or not a number).
class TFormRelContratoVerba : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelContratoVerba(QWidget *parent = nullptr);
    ~TFormRelContratoVerba() override;

    TGrupoDataRel Periodo;
    TEdit *EditForn;
    TRadioGroup *RGEx;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_contrato_verba"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormLFApPISCOFINS> FormLFApPISCOFINS;
extern QPointer<TFormRelApuracaoICMSAnalitico> FormRelApuracaoICMSAnalitico;
extern QPointer<TFormRelApuracaoIPI> FormRelApuracaoIPI;
extern QPointer<TFormRelEntrSaiProduto> FormRelEntrSaiProduto;
extern QPointer<TFormRelNFServ> FormRelNFServ;
extern QPointer<TFormRelCTeSaida> FormRelCTeSaida;
extern QPointer<TFormRelFrete> FormRelFrete;
extern QPointer<TFormRelPosicaoCarreg> FormRelPosicaoCarreg;
extern QPointer<TFormRelMapaSepConsolidado> FormRelMapaSepConsolidado;
extern QPointer<TFormRelControleAcesso> FormRelControleAcesso;
extern QPointer<TFormRelAnualLavra> FormRelAnualLavra;
extern QPointer<TFormRelContratoVerba> FormRelContratoVerba;
