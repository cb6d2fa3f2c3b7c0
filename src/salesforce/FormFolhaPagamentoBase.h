#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"
#include "core/forms/FormProcesso.h"

#include <QPointer>

class QGridLayout;
class QVBoxLayout;
class TComboBox;
class TDBGrid;
class TDMFolhaPagamentoBase;
class TDBEdit;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TToolButton;

// The header part of the payroll screens (simple and full): one payroll per month and year, kept
// in `folha` with the screen's kind (`folhatipo`); each screen lists, opens and generates only
// its own kind.
// - "&Novo": the months on which a payroll may be created (vw_folhasdisponiveis, by year, the
//   months of a year last first); the chosen month and year, the description ("Março de 2024",
//   "13º Dezembro de 2024"), the due date on the fourth working day after the first of the
//   following calendar month; the employee list loaded for that month.
// - "&Gravar" asks "Tem certeza que deseja salvar esta Folha de Pagamento?", then saves header and
//   list in one transaction (GravarFolha); a refusal is shown and the header stays as typed.
// - "&Excluir" asks and deletes the payroll with its rows; a generated one is refused.
// - "&Buscar" lists the screen's payrolls by description.
// - "&Gerar" asks "Tem certeza que deseja gerar esta Folha de Pagamento?" and runs the generation
//   in the processing window; then the header is read again and the success is shown.
// - "&Imprimir" requests the screen's report for the current payroll ("Informe a folha de
//   pagamento." without one).
// - Gerar, Alterar and Excluir only while browsing a saved payroll that is still open ("A"): a
//   generated payroll can only be browsed and printed.
class TFormFolhaPagamentoBase : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    TToolButton *tbGerar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TGroupBox *GroupFolha = nullptr;
    TDBEdit *DBEditCod = nullptr;
    TDBEdit *DBEditAno = nullptr;
    TComboBox *cbMes = nullptr; // hidden, never enabled: its index is the payroll month
    TEdit *EditMesDes = nullptr;
    TDBEdit *DBEditSta = nullptr;
    TDBEdit *DBEdit3 = nullptr; // description, upper case
    TDateTimePicker *DTPDtVenc = nullptr;
    TEdit *EditCodMes = nullptr; // the listing's choice ("2024 - 13"), hidden
    TEdit *EditAnoMes = nullptr; // hidden

    // The remembered payroll month and year (of the header shown, or of the month chosen).
    int Mes() const { return mes_; }
    int Ano() const { return ano_; }
    int CodigoFolha() const;
    bool FolhaAberta() const;
    // The processing window of the last generation (null once closed).
    TFormProcesso *JanelaProcessamento() const { return processo_; }

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbGerarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);

    void AtualizaBotoes(TEstadoTela estado) override;

    // The statement of "&Novo"'s listing and of "&Buscar".
    static QString SQLMesesDisponiveis();
    QString SQLBusca() const;

protected:
    // `tipoFolha` "S" or "C"; `titulo` the title panel; the screen's report and its parameter.
    TFormFolhaPagamentoBase(QWidget *parent, const QString &tipoFolha, const QString &titulo,
                            const QString &relatorio, const QString &parametroRelatorio);
    // Called by the screen's constructor once its data module exists (ObtemDataSource): builds
    // the toolbar and the header group, to which the screen adds its own rows.
    void MontaCabecalho();
    QVBoxLayout *LayoutTela() const { return layout_; }
    QGridLayout *LayoutCabecalho() const { return cabecalho_; }

    // The screen's data module and its generation.
    virtual TDMFolhaPagamentoBase *DMFolha() const = 0;
    virtual TFormProcesso *GerarEmProcessamento(int folhacod) = 0;
    void AbrirFolha(int folhacod);
    void CarregarFuncionarios(int mes, int ano);
    int GravarFolha();

    // The employee grid while inserting or altering only: editable, the check column too, and
    // the columns of `entradas` in the window colour (read-only and in the hint colour while
    // browsing).
    void HabilitaGrade(TDBGrid *grade, bool editando, const QStringList &entradas);

    // After every state change and every change of the current header.
    virtual void MudouEstado(TEstadoTela estado);
    virtual void MudouRegistro(TDataSet &dataSet);

private:
    QString tipoFolha_;
    QString titulo_;
    QString relatorio_;
    QString parametroRelatorio_;
    QVBoxLayout *layout_ = nullptr;
    QGridLayout *cabecalho_ = nullptr;
    int mes_ = 0;
    int ano_ = 0;
    QPointer<TFormProcesso> processo_;
};
