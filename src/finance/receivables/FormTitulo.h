#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/db/TDataSet.h"
#include "platform/rtl/Variant.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TFormBuscaTitulo;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TParcelasTitulo;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TToolButton;
class TUpdateSQL;

// The renegotiation screen opened preset to a title: the partner, the document number and the
// launch date (both period dates), then "&Selecionar". The renegotiation screen's library fills
// it; while it is empty the title screen opens the renegotiation's form key through the menu
// dispatcher.
using TAbreRenegociacao =
    std::function<void(int parceiro, const QString &documento, const QDate &lancamento)>;

// What a title screen sets by value: its texts, statements and the rules in which the receivable
// and payable screens differ only by a value.
struct TConfiguracaoTitulo
{
    // The screen.
    QString Nome;    // object name, e.g. "FormCPRRec"
    QString Caption; // window caption
    QString Titulo;  // the title band above the toolbar
    QSize Tamanho;
    int Ajuda = 54;           // help context of F1 (and of "A&juda" when AjudaNoBotao)
    bool AjudaNoBotao = true; // false: "A&juda" does nothing
    // The header's labels the screen names otherwise (the base's text → the screen's).
    QHash<QString, QString> Rotulos;

    // The title row.
    QString SQLTitulo;                   // QueryCPR: every column shown, ":0" code, ":1" company
    QString TipoNovo;                    // cprtipo of a new title ("CRO", "CPO")
    bool CentroCustoObrigatorio = false; // cpr_cc_id among the required fields
    QStringList CamposGeradores;         // a title with one of these > 0 came from another routine
    QString SQLDescricoes;               // one row for Descricoes (":0" code, ":1" company)

    // Instalments and split.
    bool VerificaPrazoCliente = true;         // a client partner's maximum term is asked about
    bool GeraSoComQuantidadeAlterada = false; // Enter in "Qt.Parcelas" needs a changed count
    bool RotuloParcelaComQuantidade = false;  // cprpgparc "2 / 3" instead of "2"
    QStringList ColunasRateio;                // rateio_conta columns read and written (rc_id first)
    bool RotuloTotalRateio = false;           // "Total:" beside the totals (else in their captions)

    // Save.
    bool ConfirmaGravacao = false; // "Tem certeza que deseja continuar?" before "&Gravar"
    bool AguardeGravacao = false;  // the wait window ("Processando Dados") while it saves
    // A new title like one that exists: asked about ("Gostaria de lançar mesmo assim?"), or
    // refused with the text that names it.
    bool PerguntaDuplicidade = true;

    // "&Alterar": a title with one of these documents (a condition on docsta) goes to
    // renegotiation after the question; empty: every title goes to AlteraTitulo.
    QString DocumentosRenegociacao;
    QString PerguntaRenegociacao;
    TAbreRenegociacao *AbreRenegociacao = nullptr; // the renegotiation library's opener
    QString FormRenegociacao;                      // its form key while the opener is empty

    // "&Excluir": the refusal of a title with settled documents, shown with its flag; asked
    // before the question when RecusaAntesDaPergunta, otherwise by the delete itself.
    QString RecusaExclusao;
    int FlagRecusaExclusao = 4;
    bool RecusaAntesDaPergunta = false;

    // "Baixar": the settlement screen's mode, its question, the title's date handed to it and
    // whether "Qualquer Data" is ticked; the texts for settled and for not effectivated
    // documents (none said when empty).
    QString TipoBaixa;
    QString PerguntaBaixa;
    QString CampoDataBaixa;
    bool BaixaQualquerData = false;
    QString TextoJaBaixado;
    QString TextoNaoEfetivado;

    // "&Imprimir": the project and its datasets' prefix (prefix + "CPR", "CPRPG", "Rateio"),
    // the columns the printout adds to the title's and to the split's statements.
    QString Projeto;
    QString PrefixoImpressao;
    QString ColunasImpressaoTitulo;
    QString ColunasImpressaoRateio;
};

// The title screens of the finance (receivable and payable titles typed by hand): one cpr row
// (QueryCPR), its instalments (QueryCPRPg, the shared instalment panel TParcelasTitulo) and its
// cost-centre split (QueryRateio), all cached until "&Gravar" writes them in one transaction.
// The base holds what the twins share: the datasets, the header's company, dates, values and
// document, the instalment page, the search, the toolbar's events (new, alter, save, delete,
// settle, search, print), the keys and the printout's layout. A screen sets a
// TConfiguracaoTitulo, calls MontaTitulo() in its constructor and overrides the hooks below:
// its header codes, its split page, its lookups, what its rows add and how its documents are
// written.
class TFormTitulo : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    ~TFormTitulo() override;

    TToolButton *tbBaixar;
    TToolButton *tbImprimir;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TTabSheet *TabResumo;
    TPageControl *PageControl2;
    TTabSheet *TabParcelas;
    TTabSheet *TabRateio;

    TDBEdit *DBEditEmpCod;
    TEdit *EditEmpDes;
    TSpeedButton *bbEmp;
    TEdit *EditParDes;
    TEdit *EditParFan;
    TSpeedButton *bbPar = nullptr; // the screen's
    TEdit *EditContaDes;
    TSpeedButton *bbConta = nullptr; // the screen's
    TEdit *EditCCDes;
    TSpeedButton *bbCC = nullptr; // the screen's
    TEdit *EditCartDes;
    TDBEdit *DBEdit10; // cprtipo
    TDBEdit *DBEdit6;  // issue date
    TDBEdit *DBEdit7;  // launch date
    TDBEdit *DBEdit8;  // total
    TDBEdit *DBEdit4;  // document number
    TDBEdit *DBEdit9;  // series
    TDBEdit *DBEdit5;  // complementary number
    TEdit *EditQtdePar;

    TPanel *Panel1;
    TEdit *EditParcela;
    TEdit *Edit2;
    TEdit *EditTCCod;
    TEdit *EditTCDes;
    TSpeedButton *bbTC;
    TMaskEdit *MEditVenc;
    TMaskEdit *MkEditComp;
    TDBGrid *DBGridCP;
    TDBGrid *DBGrid1 = nullptr; // the split grid, the screen's
    TLabel *LblRateio;
    TLabel *LblValor;

    TQuery *QueryCPR;
    TUpdateSQL *UsCPR = nullptr;
    TDataSource *DsCPR;
    TQuery *QueryCPRPg;
    TUpdateSQL *UsCPRPg = nullptr;
    TDataSource *DsCPRPg;
    TQuery *QueryRateio;
    TUpdateSQL *USRateio = nullptr;
    TDataSource *DsRateio;

    TParcelasTitulo *Parcelas;

    // Opens the title of the company (the search dialog's hand-over).
    void AbreTitulo(int codigo, int empresa);

    void QueryCPRAfterScroll(TDataSet &dataSet);
    void QueryCPRNewRecord(TDataSet &dataSet);
    void QueryCPRBeforePost(TDataSet &dataSet);
    void DsCPRStateChange(QObject *sender);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBaixarClick(QObject *sender);
    void ToolButton3Click(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void DBEdit6Exit(QObject *sender);
    void DBEdit8Exit(QObject *sender);
    void EditQtdeParKeyDown(QObject *sender, int &key, TShiftState shift);
    void EditQtdeParExit(QObject *sender);
    void EditParcelaExit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);
    // Leaving the instalment panel (or another entry panel of the screen) clears the panels.
    void Panel1Exit(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // Generation of the instalments from the total (the division dialog's values).
    bool DividirParcelas(int quantidade, int tipoCobranca, const QDate &primeiroVencimento,
                         int intervalo, bool mesmoDia);
    void LancaParcela();
    bool ValidaParcela();
    void GravaParcela();
    // The split's totals into LblRateio and LblValor.
    virtual void AtualizaTotaisRateio() = 0;
    // The split's percentage total as shown (two decimals), read back.
    double TotalPercentualRateio();

    // Save steps: the new instalments numbered and labelled, the split rows keyed.
    void PreparaParcelas();
    void PreparaRateios();
    // Only for a new title: the question when a title like it exists; false when declined.
    bool VerificaDuplicidade();

    // The lookups' statements by control (kind 1 by code, kind 2 the listing): the company and
    // the collection type here, the rest by the screen (SQLLookup).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    static void SQLEmpresa(QObject *, int tipo, QString &sql);
    static void SQLTipoCobranca(QObject *, int tipo, QString &sql);

    // The kind's meaning shown as DBEdit10's hint.
    static QString DescricaoTipo(const QString &tipo);

protected:
    explicit TFormTitulo(const TConfiguracaoTitulo &configuracao, QWidget *parent = nullptr);

    // Builds the screen; the constructor of the screen calls it first (the hooks run in it).
    void MontaTitulo();

    // ---- hooks: what each title screen builds

    // The header rows between "Empresa" and the dates (partner, account, cost centre …): the
    // screen creates its code edits and list buttons (bbPar, bbConta, bbCC) and lays them with
    // the descriptions through AdicionaLinha.
    virtual void MontaCodigos(QWidget *pagina, QGridLayout *grade, int &linha) = 0;
    // The rows after the document's: the observation and what else the screen shows.
    virtual void MontaComplementos(QWidget *pagina, QGridLayout *grade, int &linha) = 0;
    // The page "Rateio" above its totals (DBGrid1 and any entry panel).
    virtual void MontaRateio(QWidget *aba, QVBoxLayout *layout) = 0;
    // Fields QueryCPR reads besides the shared ones.
    virtual void CamposTitulo() {}
    // Fields of QueryRateio besides the six shared ones (and its calculated fields).
    virtual void CamposRateio() = 0;
    // The screen's own lookups and events (and fixed update statements of UsCPR), after the
    // screen is built and before the shared events are wired.
    virtual void LigaControles() = 0;
    // The statements of the screen's own lookups (kind 1 by code, kind 2 the listing).
    virtual void SQLLookup(QObject *sender, int tipo, QString &sql) = 0;
    // The search dialog of "&Buscar".
    virtual TFormBuscaTitulo *CriaBusca() = 0;
    // "&Buscar" (default: the search dialog of CriaBusca).
    virtual void BuscaTitulo();

    // ---- hooks: what each title screen decides (defaults: the shared behaviour)

    // "&Novo": false (after its message) when the user may not enter a title.
    virtual bool PodeIncluir() { return true; }
    // The new title's values besides the shared ones.
    virtual void NovoTitulo(TDataSet &) {}
    // After a title is shown (descriptions, instalments, split and count loaded).
    virtual void AposMostrarTitulo(TDataSet &, bool /*linha*/) {}
    // The screen's controls by the title's state; `definicao`: its defining values writable.
    virtual void AtualizaControles(bool editando, bool inserindo, bool definicao) = 0;
    // "&Alterar" on a title without documents to renegotiate (default: nothing).
    virtual void AlteraTitulo() {}
    // The delete of the title (its documents and instalments), in one transaction.
    virtual void ExcluiTitulo(int conta, int empresa) = 0;
    // Before-post checks of the split after the instalments' (default: none).
    virtual void ConfereRateio(TDataSet &) {}
    // The required fields (and, for a title written by built statements, its statement).
    virtual void VerificaCamposTitulo(TDataSet &titulo) = 0;
    // Last step of the before-post checks.
    virtual void CompletaTitulo(TDataSet &) {}
    // A new instalment row at save, after its label and title number.
    virtual void CompletaParcela(TDataSet &) {}
    // In the save's transaction, before the title is written (default: nothing).
    virtual void AntesDeGravar(bool /*inserindo*/) {}
    // In the save's transaction, after the title, instalments and split were written.
    virtual void GeraDocumentos(bool inserindo, bool parcelasGravadas) = 0;
    // Clears the entry panels (default: the instalment panel).
    virtual void LimpaPaineis();

    // ---- helpers for the screens

    const TConfiguracaoTitulo &Configuracao() const { return config_; }
    bool Editando() const;
    bool TemTitulo() const;
    // A document of the title, reached through its instalments' links, with `condicao` (a
    // where clause on doc).
    bool ExisteDocumento(const QString &condicao) const;
    // One header row: the label, then the controls (plain edits take the spare width).
    void AdicionaLinha(QGridLayout *grade, int &linha, const QString &rotulo,
                       const QList<QWidget *> &controles);
    QLabel *Rotulo(QWidget *pai, const QString &texto);
    // A header label: the screen's name for the text (TConfiguracaoTitulo::Rotulos).
    QLabel *RotuloCabecalho(QWidget *pai, const QString &texto);
    // A plain edit named, at most `maximo` characters (when above 0) and `largura` wide.
    static TEdit *NovoEdit(QWidget *pai, const char *nome, int maximo, int largura);
    std::function<void(QObject *, int, QString &)> EventoLookup();
    // A calculated field's handler showing the description a statement (":0" the code) finds
    // for a code column: empty while the code is empty.
    TDataSetNotifyEvent DescricaoPorCodigo(const QString &codigo, const QString &descricao,
                                           const QString &sql);
    // Insert, update and delete of `tabela` over `colunas`, located by the old `chave`.
    static void DefineGravacao(TUpdateSQL *update, const QString &tabela,
                               const QStringList &colunas, const QStringList &chave);

    // The descriptions QueryCPRAfterScroll fills from SQLDescricoes, in its columns' order.
    QList<QWidget *> Descricoes;
    // Controls in which Enter is the control's own (not a move to the next control).
    QList<QWidget *> EnterProprio;

private:
    void MontaTela();
    void LigaEventos();
    void AbreDetalhes();
    void MostraQuantidade(int quantidade);
    // "Qt.Parcelas" needs a total above zero: else the total becomes 0, the count is emptied,
    // `mensagem` is shown and the total focused.
    bool TotalParaParcelas(const QString &mensagem);

    TConfiguracaoTitulo config_;
    Variant parceiroInicial_;
    QString quantidadeEntrada_;
};

// Registers a title's printout: the company header with `cabecalho`, the title (its "status"
// when the title's dataset has one), its instalments and its split (the value from "rc_vl" and
// the observation "rc_obs" when the split's dataset has them, otherwise from the percentage of
// the total), over the datasets prefix + "CPR", "CPRPG" and "Rateio".
void RegistrarProjetoTitulo(const QString &projeto, const QString &prefixo,
                            const QString &cabecalho);
