#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"
#include "registrations/MontagemTela.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class TCriadorLookup;
class TDBGrid;
class TEdit;
class TLabel;
class TPageControl;
class TQuery;
class TRadioGroup;
class TSpeedButton;
class TTabSheet;

// What sets the rules by product apart from the rules by NCM.
struct TDefinicaoTributacao
{
    const char *NomeForm;
    const char *Caption;
    const char *Titulo;
    const char *Tabela;       // trib, tribpro
    const char *ColunaGrupo;  // tribgtcod, tribprogtcod
    const char *ColunaMestre; // the rule rows' column of the master row: proncm, procod
    const char *ChaveFiltro;  // the rule rows' integer key of the master row (local filter)
    // The two statements; "%1" the product conditions, "%2" the rule conditions.
    QString SQLRegras;
    QString SQLMestre;
    QStringList CamposMestre; // the master columns shown: field, title, …
    // The rule grid's columns and the position of the group code among them.
    QList<TColunaGradeTela> ColunasRegras;
    int ColunaGrupoGrade = 4;
    // A rule row's key fields after regime, origin and destination (the benefit).
    QStringList ChaveExtra;
    // :0 regime, :1 origin, :2 destination, :3 the row's NCM/product, then the extra key
    QString SQLExclusao;
    QString SQLInclusao;      // the key as above, then the group
    QString TextoRepeteTodos; // Ctrl+F7 / Ctrl+F8
    QString TextoCtrl;        // the status bar's third panel
    QString TextoDesistir;    // Esc in editing mode
    bool SairNaEdicao;        // "&Sair" stays enabled while editing
    bool AlterarPorMestre;    // "&Alterar" follows the master list (else the rule rows)
    // No editing mode and no "&Gravar": every posted row is written at once.
    bool GravaAoPostar = false;

    // What the screens beyond the group rules set apart (each empty or default for those):
    // the filter inputs shown, by name (empty: all); no "Filtros" tab at all; the department,
    // section, category and subcategory inputs as one tree lookup.
    QStringList Filtros;
    bool SemFiltros = false;
    bool ArvoreDepartamentos = false;
    // The rule grid's editable columns (empty: the group's) and their lookups, each filling
    // the description field named (empty: the group's lookup).
    QList<int> ColunasEditaveis;
    struct LookupGrade
    {
        int Coluna;
        const char *Descricao;
        QString SQLCodigo;
        QString SQLListagem;
    };
    QList<LookupGrade> LookupsGrade;
    // The fields F7/F8 copy from the current row (empty: the group and its description; with
    // GravaAoPostar, the selected code column and its description).
    QStringList CamposRepetidos;
    // The fields that find a rule row again after a repeat (empty: regime, origin, destination
    // and the extra key).
    QStringList ChaveLinha;
    QString TextoRepete =
        QStringLiteral("Tem certeza que deseja repetir os valores desse estado para os demais "
                       "estados?");
    QString TextoSucesso = QStringLiteral("Tributação por Produto atualizada com sucesso!");
};

// The common screen of the tax rules by NCM and by product: the filters, "&Selecionar" (every
// combination of regime, company UF and price-list UF of the companies stocking the goods
// selected, with the rule each has, loaded at once; scrolling the master list only filters the
// loaded rows), the editing mode ("&Alterar") where the group of each combination is typed or
// repeated with F7/F8 (Ctrl: over every master row), and "&Gravar", which writes every changed
// combination in one transaction (a group of 0 removes the rule) and selects again.
class TFormTributacao : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    TPageControl *PageControl1;
    TTabSheet *TabSheetFiltros;
    TTabSheet *TabSheetResultado;
    TRadioGroup *RGSituacao;
    TQuery *QMestre; // QNCM or QPro
    TDataSource *DsMestre;
    TQuery *QTribUF;
    TDataSource *DsTribUF;
    TDBGrid *DBGridMestre;
    TDBGrid *DBGridTribUF;
    TLabel *LabelRegistros;

    bool EmEdicao() const { return editando_; }
    // A filter input by its name ("EditNCM", "EditUFOrig" …) and its description.
    TEdit *EditFiltro(const QString &nome) const;

    // The product conditions (both statements) and the rule conditions (rule rows only), each
    // " and …" with bound parameters whose values go to `valores`.
    // `tributacao` (when asked) repeats the situation and group conditions on their own.
    void MontaFiltros(QString &produtos, QString &regras, QHash<QString, Variant> &valores,
                      QString *tributacao = nullptr) const;
    void AlternaModoEdicao(bool editando);
    // The values of `campos` over the current master row's rule rows (those without a rule
    // unless `sobrescreve`), each row posted.
    void RepeteValores(bool sobrescreve, const QStringList &campos, const QList<Variant> &valores);
    // The current row's values of `campos` (the definition's when empty) over the master
    // row's rule rows, or over every master row's.
    void RepeteGrupoEstados(bool sobrescreve, const QStringList &campos = {});
    void RepeteGrupoTodos(bool sobrescreve, const QStringList &campos = {});
    // The current rule row's delete and insert, added to `lote`.
    virtual void GravaLinhaTributacao(class TCommandBatch &lote);

    virtual void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    virtual void QMestreAfterScroll(TDataSet &dataSet);
    virtual void QTribUFBeforePost(TDataSet &dataSet);
    void RGSituacaoClick(QObject *sender);
    void DBGridTribUFKeyDown(QObject *sender, int &key, TShiftState shift);

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

protected:
    TFormTributacao(const TDefinicaoTributacao &definicao, QWidget *parent);
    ~TFormTributacao() override;

    const TDefinicaoTributacao &Definicao() const { return definicao_; }
    // A grid over the rule rows with the definition's columns, red rows and the repeat keys;
    // every such grid gets the group's lookup once the rows' fields exist (CriaLookupGrupo).
    TDBGrid *NovaGradeRegras(QWidget *pai, const char *nome);
    void CriaLookupGrupo();
    // The number of master rows on the label and the "Resultado" tab shown.
    void MostraResultado();
    static void AbreComFiltros(TQuery *q, const QString &sql,
                               const QHash<QString, Variant> &valores);
    // The current rule row written at once: its delete and insert in one transaction, so an
    // error leaves the rule as it was (and the row in edit).
    void GravaLinhaAoPostar();
    // The values of the grid lookups' :1, :2 … (none by default).
    virtual QList<Variant> ParametrosLookupGrade() const { return {}; }
    QStringList CamposRepetidos() const;
    QStringList ChaveLinha() const;

private:
    struct Filtro;
    void MontaFiltrosTela();
    void MontaResultado();
    void AtualizaBotoes();
    int ChaveMestre() const;

    TDefinicaoTributacao definicao_;
    QList<Filtro *> filtros_;
    QHash<QString, int> chavesMestre_; // master value → key of its rule rows
    bool editando_ = false;
    QList<TDBGrid *> gradesRegras_;
    QList<TDBGrid *> gradesComLookup_;
};

// "Tributação" (form key "formtrib"): the rules by NCM (trib). One instance (FormTrib).
class TFormTrib : public TFormTributacao
{
    Q_OBJECT
public:
    explicit TFormTrib(QWidget *parent = nullptr);
};

// "Tributação por Produto" (form key "formtribpro"): the rules by product (tribpro). One
// instance (FormTribPro).
class TFormTribPro : public TFormTributacao
{
    Q_OBJECT
public:
    explicit TFormTribPro(QWidget *parent = nullptr);
};

extern QPointer<TFormTrib> FormTrib;
extern QPointer<TFormTribPro> FormTribPro;
