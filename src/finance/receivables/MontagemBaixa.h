#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QGridLayout;
class QWidget;
class TCheckBox;
class TComboBox;
class TDBGrid;
class TDataSet;
class TDateTimePicker;
class TEdit;
class TForm;
class TGradeBaixa;
class TGridCustomizado;
class TDataSource;
class TFiltroSelecao;
class TQuery;
class QObject;
class TColumn;
class TProgressBar;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

// Building blocks shared by the settlement screens (TFormBaiRC, TFormBaixaCReceb): the filter
// rows, the grid's columns and the coupling of the grouping check boxes.

// One column of a settlement grid: its field, its title (also the field's label, which "Mesmo
// valor" and the title search show) and whether the user types into it.
struct TColunaGradeBaixa
{
    const char *campo;
    const char *titulo;
    bool editavel;
};

// The columns of the open documents' grid of TFormBaiRC, or, without the tick and the late
// fee, of the browser's window.
const QList<TColunaGradeBaixa> &ColunasDocumentosBaixa(bool titulos);

void AdicionaColunasBaixa(TDBGrid *grid, const QList<TColunaGradeBaixa> &colunas);
// The marking list of documents of the wallet and bordereau screens: the grid "DBGrid1" in
// `pai` on `fonte` with the columns, each row drawn in its status colour
// (CorSituacaoDocumento), and its marking on the first column (TGridCustomizado, the title
// search in "Busca de Documentos", only rows with an account marked by the title). The screen
// wires the clicks and the totals.
TGridCustomizado *CriaGradeDocumentosSituacao(TForm *tela, QWidget *pai, TDataSource *fonte,
                                              const QList<TColunaGradeBaixa> &colunas,
                                              TDBGrid *&grid);
// A marking list: the grid "DBGrid1" in `pai` on `fonte` with the columns and its marking on
// the first column (TGridCustomizado), the title search asking in `tituloBusca` and answering
// `naoEncontrado`. The marking takes the grid's clicks and key press; a screen with its own
// assigns them afterwards.
TGridCustomizado *CriaGradeMarcacao(QWidget *pai, TDataSource *fonte,
                                    const QList<TColunaGradeBaixa> &colunas,
                                    const QString &tituloBusca, const QString &naoEncontrado,
                                    TDBGrid *&grid);
// A marking list after each selection: ModoGradeLinhas, then only the editable columns typed
// into, the mark and the editable columns white with rows (info background without), no column
// wider than `larguraMaxima`.
void ConfiguraGradeMarcacao(TDBGrid *grid, const QList<TColunaGradeBaixa> &colunas, bool comLinhas,
                            int larguraMaxima = 220);
// A title click of a marking list with rows: on the mark column every row marked or unmarked
// under the wait window, back on the first row; on another column the title search.
void CliqueTituloMarcacao(TGridCustomizado &grade, TColumn *coluna);
// A title click on a grid of documents shown with a progress bar: nothing on an empty or closed
// `dados`; the bar shown while the ticking column's title (the first) marks or unmarks them.
void CliqueTituloComProgresso(TGridCustomizado &grade, TDataSet &dados, QWidget *progresso,
                              TColumn *coluna);
// The documents of a ticking screen opened on `sql` (its company the session's, then the
// filter's parameters), on the first row, the grid set up (`configuraGrade`, also when the
// opening fails) and focused when shown.
void AbreDocumentosMarcacao(TQuery &documentos, const QString &sql, const TFiltroSelecao &filtro,
                            TDBGrid *grid, const std::function<void()> &configuraGrade);
// The fields of the freshly opened dataset labelled with the columns' titles.
void RotulaCamposBaixa(TDataSet &dados, const QList<TColunaGradeBaixa> &colunas);
// A marking grid with rows edits cell by cell; without rows it is read-only with whole-row
// selection.
void ModoGradeLinhas(TDBGrid *grid, bool comLinhas);
// After every open of the grid's dataset: the labels, the field checks of the grid and the
// look: with rows the grid edits cell by cell, the editable columns white and the others
// read-only; without rows it is read-only with whole-row selection and the editable columns
// take the info-background colour.
void PreparaGradeBaixa(TGradeBaixa &grade, const QList<TColunaGradeBaixa> &colunas);

// "Agrupa Lançamento" visible with conf_agrup_doc_baixa and checked exactly when visible;
// "Permite Agrupamento com Cobranças Distintas" visible with conf_permite_agrup_cob_dist.
// Unchecking the first or "Desconto de Cheque" (when the screen has it) unchecks the second;
// checking the second checks the first.
void AcoplaChecksBaixa(TCheckBox *agrupa, TCheckBox *outras, TCheckBox *descontoCheque,
                       bool agrupaVisivel, bool outrasVisivel);

// The company's settlement flags in conf (each "S").
struct TConfBaixa
{
    bool SugDtPagVenc = false;        // conf_sug_dtpag_venc (payables)
    bool SugDtPagVencReceber = false; // conf_sug_dtpag_venc_receber
    bool AgrupDocBaixa = false;       // conf_agrup_doc_baixa
    bool PermiteAgrupCobDist = false; // conf_permite_agrup_cob_dist
    bool SugValorJuros = false;       // conf_sug_valor_juros
};
TConfBaixa LeConfBaixa();

// The logged user's register in the two edits; the code edit and its list button free only
// for a holder of the special privilege `privilegio` (and, unless `suporteLivre` is false, the
// support login).
void PreparaCaixaBaixa(TEdit *codigo, TEdit *descricao, QWidget *botao, const QString &privilegio,
                       bool suporteLivre = true);

// The cached list of a marking screen on the shared connection, with its data source: no row
// is inserted or deleted there (both refused silently).
void CriaListaDocumentos(QObject *dono, const char *nomeQuery, const char *nomeFonte,
                         TQuery *&query, TDataSource *&fonte);

// The list filtered to its ticked rows ("check = 'X'") while the object lives; the filter is
// taken off when it goes, whatever happened meanwhile.
class TFiltroMarcados
{
public:
    explicit TFiltroMarcados(TQuery *lista);
    ~TFiltroMarcados();
    TFiltroMarcados(const TFiltroMarcados &) = delete;
    TFiltroMarcados &operator=(const TFiltroMarcados &) = delete;

private:
    TQuery *lista_;
};

// Esc on a settlement screen: "Deseja realmente desistir da operação?" only while the grid has
// rows; the screen closes unless the user says No.
void SaidaTelaBaixa(TForm *tela, TDataSet *documentos);

// The ticks of a settlement grid ("check" holds "X"): the count and the sums of docv and
// valor_pag of the ticked rows, the tick of one row and of every row. Ticking a row gives it the
// payment date (docdpag) the screen chooses; unticking empties it. Only rows with an account
// (doc_conta_id above 0) can be ticked.
class TMarcacaoBaixa
{
public:
    TMarcacaoBaixa(TDataSet &documentos, TGradeBaixa &grade, TProgressBar *barra);

    int Quantidade() const { return quantidade_; }
    double Valor() const { return valor_; }
    double Pago() const { return pago_; }
    void Zera();
    // A ticked row's paid value typed again.
    void AjustaPago(double diferenca) { pago_ += diferenca; }
    bool PossuiConta() const;

    // A double click on the current row: a row without account says "Esse documento não possui
    // uma conta." and stays as it is (false); otherwise its tick flips (`pagamento` the date of
    // a ticked row), an empty docnum takes doc_notafiscal and the row is posted.
    bool AlternaLinha(const QDateTime &pagamento);
    // The mark column's title: every row unticked with its payment date emptied, then, when
    // `marcar`, every row with an account ticked with `pagamento()`; each row posted, the
    // progress bar advanced by 100 / rows a row; the totals counted again from the ticked rows.
    void MarcaTodas(bool marcar, const std::function<QDateTime()> &pagamento);

private:
    void Marca(bool marcar, const QDateTime &pagamento);

    TDataSet &documentos_;
    TGradeBaixa &grade_;
    TProgressBar *barra_;
    int quantidade_ = 0;
    double valor_ = 0;
    double pago_ = 0;
};

// The settlement screens' toolbar (the screen puts it at its top): "&Gravar" ("tbGravar",
// disabled until a selection lists rows), "&Selecionar" ("ToolButton3") and "&Sair" ("tbSair",
// closes the screen).
TToolBar *NovaBarraBaixa(TForm *tela, TToolButton *&gravar, TToolButton *&selecionar,
                         TToolButton *&sair);

// The bar of the ticked rows' totals: "Qt Documentos selecionados:", "Valor Total Documentos
// selecionados:" and "Valor Total Pago Documentos selecionados:", each followed by its figure;
// MostraTotaisBaixa writes the figures (count, then the sums as money).
TStatusBar *NovaBarraTotaisBaixa(QWidget *pai);
void MostraTotaisBaixa(TStatusBar *barra, const TMarcacaoBaixa &marcacao);
// The figures put back to "0", "00,00" and "00,00".
void ZeraTotaisBaixa(TStatusBar *barra);

// What the settlement screens on the ticking kit share besides their controls: the ticking
// (created by the screen once its documents and grid exist), the bar of its totals and the
// figures read from it.
class TTelaMarcacaoBaixa
{
public:
    TStatusBar *StatusLanc = nullptr;

    int QuantidadeMarcados() const { return marcacao_->Quantidade(); }
    double TotalMarcados() const { return marcacao_->Valor(); }
    double TotalPagoMarcados() const { return marcacao_->Pago(); }

protected:
    // The ticking back to nothing, with its bar.
    void ZeraTotais();
    // The bar showing the ticking's figures.
    void AtualizaTotais();

    std::unique_ptr<TMarcacaoBaixa> marcacao_;
};

// Labelled filter controls laid on a grid of rows and columns (label, then control).
class TLayoutFiltros
{
public:
    TLayoutFiltros(QWidget *pai, QGridLayout *grade) : pai_(pai), grade_(grade) {}

    TComboBox *Combo(int linha, int coluna, const char *nome, const char *rotulo,
                     const QStringList &itens);
    TDateTimePicker *Data(int linha, int coluna, const char *nome, const char *rotulo);
    TCheckBox *Check(int linha, int coluna, const char *nome, const char *titulo);
    TEdit *Edit(int linha, int coluna, const char *nome, const char *rotulo);
    // A code edit, its description and its list button (three grid columns after the label).
    void Codigo(int linha, int coluna, const char *rotulo, const char *nomeCodigo, TEdit *&codigo,
                const char *nomeDescricao, TEdit *&descricao, const char *nomeBotao,
                TSpeedButton *&botao);

private:
    void Rotulo(int linha, int coluna, const char *rotulo, QWidget *controle);

    QWidget *pai_;
    QGridLayout *grade_;
};
