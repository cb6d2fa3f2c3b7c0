#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QList>

#include <memory>

class QVBoxLayout;
class TDBGrid;
class TDataSource;
class TEdicaoEmCache;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;

// The base of the two screens that keep the commissions of one representative category as a
// table edited in the cache (TFormCRCE by product commission category, TFormCRTC by collection
// type). "&Buscar" chooses the category (its code in a hidden edit, its description in
// EditRCADes, the code in PanelCodigo) and opens its rows; "&Alterar" enters the editing mode,
// where the entry strip adds, changes and deletes rows in the cache only; "&Gravar" writes them
// all in one short transaction of its own and returns to consulting; a refused save is shown
// and keeps the cache and the editing mode. No transaction is open while the user types, so
// nothing another screen or workstation writes meanwhile waits for it or joins it. Esc while
// editing asks "Deseja realmente desistir da operação?" and gives the cache up; closing while
// editing asks "Deseja salvar alterações antes de sair?". Help topic 88 (F1).
class TFormComissaoCategoria : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    // What tells the two screens apart at construction.
    struct TDefinicao
    {
        QString Nome; // objectName
        QString Caption;
        QString Banner;
        QString NomeCodigo;        // the hidden category code edit ("EditCatCom", "EditAux")
        QString SQLBusca;          // the category listing ("like :0")
        QString MensagemSemRegras; // "&Gravar" with no rows: followed by the description
        bool AjudaNoBotao = true;
        TDataSource *Fonte = nullptr;
    };

    TFormComissaoCategoria(const TDefinicao &definicao, QWidget *parent);
    ~TFormComissaoCategoria() override;

    TDataSource *Fonte;
    TQuery *Dados;
    TEdit *EditCodigoCategoria; // hidden
    TEdit *EditRCADes;
    TDBGrid *DBGridCol = nullptr;
    TGroupBox *GroupBoxEntrada = nullptr;

    bool EmEdicao() const;
    int Categoria() const;

    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void DBGridColDblClick(QObject *sender);

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

protected:
    // The screen's rows of the category, opened again.
    virtual void AbreRegras() = 0;
    // The entry strip: input edits (window colour), description edits (tooltip colour), the
    // rest (labels, list buttons) enabled with it; the first control takes the focus.
    virtual QList<QWidget *> Entradas() const = 0;
    virtual QList<QWidget *> Descricoes() const = 0;
    virtual QList<QWidget *> ControlesEntrada() const = 0;
    virtual QWidget *UltimaEntrada() const = 0;
    // Enter in the last input: the row checked and stored in the cache.
    virtual void ConfirmaLinha() = 0;
    // A double click on the grid while editing: the row's key into the strip.
    virtual void CarregaLinhaGrade() = 0;

    // The layout under the category row: the screen adds its grid and strip.
    QVBoxLayout *Coluna() const { return coluna_; }
    // Sets the grid (read-only, double click wired) into the layout.
    void ColocaGrade(TDBGrid *grade);
    void ColocaEntrada(TGroupBox *entrada);
    // The strip emptied; the focus on its first input.
    void LimpaEntrada();
    void FocaPrimeiraEntrada();
    // The state shown by the controls (after construction and every change of mode).
    void HabilitaEdicao(bool habilita);

private:
    void AtualizaBotoes();

    TDefinicao definicao_;
    QVBoxLayout *coluna_;
    std::unique_ptr<TEdicaoEmCache> edicao_;
};

// The entry strip's pieces: a named label; a named input of `maximo` characters; a percentage
// input (FiltraTeclaPercentual).
TLabel *RotuloEntrada(QWidget *pai, const char *nome, const char *texto);
TEdit *EditEntrada(QWidget *pai, const char *nome, int maximo);
TEdit *PercentualEntrada(QWidget *pai, const char *nome);

// A percentage typed into an entry edit: digits, one decimal separator ("," or "."), "-",
// Backspace and Enter.
void FiltraTeclaPercentual(QObject *sender, QChar &key);
// The value of a percentage edit (ExtraiValor: only digits, "," and "-" count; empty is 0).
double ValorPercentual(const TEdit *edit);
// A stored percentage as the entry edits show it ("4,5").
QString TextoPercentual(double valor);
