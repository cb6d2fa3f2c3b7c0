#pragma once

#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Colors.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class QBoxLayout;
class QGridLayout;
class QObject;
class QVBoxLayout;
class QWidget;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;
class TToolBar;
class TToolButton;

// The building blocks of the query screens.

// A query on the shared connection, named, with its statement.
TQuery *CriaConsulta(QObject *dono, const char *nome, const QString &sql = QString());
// The same, read-only: inserting aborts.
TQuery *ConsultaSomenteLeitura(QObject *dono, const char *nome, const QString &sql = QString());
// A source over the dataset, named when a name is given.
TDataSource *FonteConsulta(QObject *dono, TDataSet *dados, const char *nome = nullptr);
// A column of a query grid: field, title and, when not 0, width.
struct TColunaConsulta
{
    const char *Campo;
    const char *Titulo;
    int Largura = 0;
};
// A read-only grid over the source with its columns.
TDBGrid *GradeConsulta(QWidget *pai, const char *nome, TDataSource *fonte,
                       const QList<TColunaConsulta> &colunas);
// A drop-down list with its items, the first chosen.
TComboBox *ComboConsulta(QWidget *pai, const char *nome, const QStringList &itens);
TCheckBox *CheckConsulta(QWidget *pai, const char *nome, const QString &texto,
                         bool marcado = false);
// An edit; a read-only one is skipped by Tab.
TEdit *EditConsulta(QWidget *pai, const char *nome, bool somenteLeitura = false);
// The screen's toolbar ToolBar1, added to `coluna`: captions shown, buttons 80 × 36.
TToolBar *BarraConsulta(QWidget *pai, QVBoxLayout *coluna);
// The list button beside a code edit of the screen: "bb" + the edit's name.
TSpeedButton *BotaoLookup(QWidget *tela, QWidget *codigo);

// The value range of a filter: ">=", "<" or between two values; the second edit and its "e"
// are shown only for "Entre :".
struct TFaixaValor
{
    TComboBox *Condicao;
    TEdit *De;
    TLabel *E;
    TEdit *Ate;
};
// The condition list "Maior ou igual a :", "Inferior a   :", "Entre :", the first chosen.
TComboBox *ComboFaixaValor(QWidget *pai, const char *nome);
// The range's condition, edits and "e" (LabelE style names given), the second edit hidden.
TFaixaValor CriaFaixaValor(QWidget *pai, const char *condicao, const char *de, const char *e,
                           const char *ate);
// Shows the second edit and its "e" only while the condition is "Entre :".
void LigaFaixaValor(TComboBox *condicao, QWidget *e, QWidget *ate);

// The rows of a filter page on a grid: the caption in column 0, the controls after it.
class TLinhasFiltro
{
public:
    TLinhasFiltro(QWidget *pai, QGridLayout *grade) : Pai(pai), Grade(grade) {}

    QWidget *Pai;
    QGridLayout *Grade;
    int Linha = 0;

    void Rotulo(const QString &texto, int linha, int coluna);
    // A row: the caption and the code edit `nome` (up to 90 wide), its list button "bb" + nome
    // and, when `descricao` is given, the read-only description `nomeDescricao` from column 3
    // over `colunas` columns.
    TEdit *Lookup(const QString &titulo, const char *nome, TEdit **descricao,
                  const char *nomeDescricao, int colunas);
    // A row: the caption, the range's condition in column 1, its edits from column `coluna`.
    TFaixaValor Faixa(const QString &titulo, const char *condicao, const char *de, const char *e,
                      const char *ate, int coluna);
    // A row: the caption and the drop-down list in column 1.
    TComboBox *Combo(const QString &titulo, const char *nome, const QStringList &itens);
    // The row "Ordenar por": the sort list ComboBox1 in column 1, "Crescente" (cbCrescente) in
    // column `coluna`.
    struct TOrdem
    {
        TComboBox *Lista;
        TCheckBox *Crescente;
    };
    TOrdem Ordem(const QStringList &itens, int coluna);
};

// The page control `nome` with its pages "Filtros" (`nomeFiltros`) and "Resultado"
// (`nomeResultado`), added to `onde`.
void CriaPaginasConsulta(QWidget *pai, QBoxLayout *onde, const char *nome, TPageControl *&paginas,
                         const char *nomeFiltros, TTabSheet *&filtros, const char *nomeResultado,
                         TTabSheet *&resultado);

// Row `linha` of `grade`: the caption, a code edit `nome` (digits only, 80 wide) and, when
// `botao` is given, its list button `nomeBotao` and the description edit `nome` + "Des" taking
// the rest.
TEdit *LinhaCodigoConsulta(QGridLayout *grade, int linha, QWidget *pai, const QString &rotulo,
                           const QString &nome, const QString &nomeBotao, TSpeedButton **botao,
                           TEdit **descricao);
// "Período" (gbPeriodo): `rotulo` first when given, Dti "a" Dtf and "Qualquer Data" (CheckQData).
TGroupBox *CriaPeriodoConsulta(QWidget *pai, const QString &rotulo, TDateTimePicker *&dti,
                               TDateTimePicker *&dtf, TCheckBox *&qualquerData);
// The status group (gbStatus) titled `titulo`: one ticked box a status (box, name, caption).
struct TStatusConsulta
{
    TCheckBox **Caixa;
    const char *Nome;
    const char *Texto;
};
TGroupBox *CriaStatusConsulta(QWidget *pai, const QString &titulo,
                              std::initializer_list<TStatusConsulta> caixas);
// The report output chosen by a radio group: "Visualização", "PDF", "Excel(XLS)".
TRadioGroup *FormatoRelatorioConsulta(QWidget *pai, const char *nome);

// What the query screens share: a filter page and a result page, the found rows opened from a
// statement with bound values, the rows of their detail tabs opened for the current one, the
// totals line, the export of the found rows, the copy of the current one ("Salvar Como"),
// the period starting on the server's today and the datasets closed with the screen. Each
// screen keeps its filters, statements, columns and its own buttons.
class TFormConsulta : public TFormBase
{
    Q_OBJECT
public:
    // The screen `nome` captioned `titulo`, `largura` × `altura`, with key preview.
    TFormConsulta(QWidget *parent, const QString &nome, const QString &titulo, int largura,
                  int altura);
    ~TFormConsulta() override;

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbSelecionar = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;
    // The period of the filters.
    TDateTimePicker *Dti = nullptr;
    TDateTimePicker *Dtf = nullptr;
    TCheckBox *CheckQData = nullptr; // "Qualquer Data"

    void FormClose(QObject *sender, TCloseAction &action) override;

    // Opens the query on the statement with its values (AbreTabela), the grids not drawn
    // meanwhile, and moves to the first row when `primeira`; `atual`, when given, names one more
    // value of the statement.
    static void AbreSelecao(TQuery &query, const TSQLParametrizado &sql, bool primeira = true,
                            const char *atual = nullptr, const Variant &valor = Variant());
    // Opens a detail query for the current row: its positional values in order; through
    // AbreTabela when `comAviso`, else as the data layer opens it.
    static void AbreDetalhe(TQuery &query, std::initializer_list<Variant> chaves,
                            bool comAviso = true);
    // The totals statement over the selection, opened.
    static std::unique_ptr<TQuery> TotaisSelecao(const QString &sql, const TSQLParametrizado &p);
    // The file `prefixo` + the server's date and time on the desktop.
    static QString ArquivoNaAreaDeTrabalho(const QString &prefixo);

    // A click on a title of the grid looks for a typed value in that column ("Busca de NF").
    static void BuscaPorTitulo(TDBGrid *grade);

protected:
    // The client area as one column without margins.
    QVBoxLayout *Coluna();
    // ToolBar1 at the top of the column with its buttons (member, name, caption) in order.
    struct TBotaoConsulta
    {
        TToolButton **Botao;
        const char *Nome;
        const char *Texto;
    };
    TToolBar *BarraConsulta(std::initializer_list<TBotaoConsulta> botoes);
    // ToolBar1 and the title panel PanelTitulo `titulo` above the client area.
    void BarraTopoConsulta(const QString &titulo);
    // PanelTitulo, 28 high, in the column.
    TPanel *TituloConsulta(const QString &texto);
    // Dti, Dtf and "Qualquer Data" (CheckQData, ticked or not).
    void CriaPeriodo(QWidget *pai, bool qualquerData);
    // The row "Data": the date list ComboData of `itens` in column 1, Dti and Dtf from column
    // `coluna`, "Qualquer Data" after them.
    TComboBox *LinhaDatas(TLinhasFiltro &linhas, const QStringList &itens, int coluna);
    // "Não há o que ser Exportado!" while nothing is found; else the rows to the file.
    void ExportaSelecao(TDataSet *dados, const QString &arquivo);
    // "Salvar Como": on Sim, `copia` runs; an error of it is shown as a warning.
    void ReaproveitaAtual(const QString &pergunta, const std::function<void()> &copia);
    // The grid's rows in the font colour `cor` gives; clNone leaves the grid's own drawing.
    void PintaGrade(TDBGrid *grade, const std::function<TColor()> &cor);
    // Dti and Dtf on the server's today.
    void PeriodoDeHoje();
    // The code lookups (code, description, list button) on one statement handler.
    struct TLookupConsulta
    {
        TEdit *Codigo;
        TEdit *Descricao;
        TSpeedButton *Botao;
    };
    void LigaLookups(std::initializer_list<TLookupConsulta> lookups,
                     const std::function<void(QObject *, int, QString &)> &sql);
    // The datasets the screen closes when it closes.
    void FechaAoSair(std::initializer_list<TQuery *> consultas);

private:
    QVBoxLayout *coluna_ = nullptr;
    QList<TQuery *> fechar_;
};
