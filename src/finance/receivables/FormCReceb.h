#pragma once

#include "core/forms/FormBase.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"

#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFormCReceb;
class TFrameEditBusca;
class TFramePainelMeses;
class TFrameValorMinMax;
class TGridCustomizado;
class TGroupBox;
class TPainelResizer;
class TPanel;
class TSpeedButton;

// The worker of one selection of the receivables browser: the statement, built and bound on the
// GUI thread, runs on a thread of its own over the browser's own connection (opened with the
// shared connection's settings, the session's company set on it by AplicaEmpresaSessao, kept for
// the browser's next selections and closed with the browser), so the screen keeps painting and
// the program's connection stays free. Its result, or its failure, reaches the browser on the
// GUI thread (TFormCReceb::ConcluiSelecao) unless the run was cancelled or the browser is gone.
// The thread frees itself when done.
class TThreadSelecionar : public QThread
{
    Q_OBJECT
public:
    // `conexao` is the browser's selection connection: opened here when it is not (with the
    // shared connection's settings, the session's company set on it), never used by two runs
    // at once.
    TThreadSelecionar(TFormCReceb *form, std::shared_ptr<TDatabase> conexao,
                      const TBoundStatement &instrucao);
    ~TThreadSelecionar() override;

    // The browser whose list it selects.
    QPointer<TFormCReceb> Form;

    // Drops the completion and stops the running statement (from the GUI thread, at any time).
    void Cancelar();
    // Cancels and waits until the thread ended (the browser going away).
    void CancelarEEsperar();

protected:
    void run() override;

private:
    void Conclui();

    std::shared_ptr<TDatabase> conexao_;
    TBoundStatement instrucao_;
    TPgResult resultado_;
    std::exception_ptr erro_;
    std::mutex mutex_;
    std::unique_ptr<TStatementCanceller> cancelador_;
    std::atomic_bool cancelado_{false};
};

// "CONTAS A RECEBER [V15.07.17.01]" (form key "formcreceb"): the receivable documents of the
// company by period, status and the advanced filters, their count and total; "Novo (F1)" opens
// the account entry (TFormCRecebCad), "Baixar (F4)" the settlement window of the ticked
// documents, "Renegociar (F3)" the renegotiation of the current row's party. Every filter
// reaches the server as a bound parameter (TFiltroSelecao; the quick search its own). The
// selection runs on TThreadSelecionar, one at a time.
class TFormCReceb : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCReceb(QWidget *parent = nullptr);
    ~TFormCReceb() override;

    TPanel *PanelTitulo;
    TFramePainelMeses *FramePainelMeses1;
    TComboBox *CBData;
    TDateTimePicker *DTP1Ab;
    TDateTimePicker *DTP2Ab;
    TCheckBox *CBQData;
    TComboBox *cbStatus;
    TFrameEditBusca *FrameEditBusca1;
    TBitBtn *bbNovo;
    TBitBtn *bbSelecionar;
    TBitBtn *bbRenegociar;
    TBitBtn *bbBaixar;

    TGroupBox *GroupBoxBusca;
    TEdit *EditNF;
    TEdit *EditDoc;
    TEdit *EditNN;
    TEdit *EditArqRemessa;
    TEdit *EditObs;
    TEdit *EditObsBoleto;
    TFrameValorMinMax *FrVlNotaFiscal;
    TFrameValorMinMax *frDiasAtraso;
    TEdit *EditTC, *EditTCDes;
    TSpeedButton *bbTC;
    TEdit *EditParCod, *EditParDes;
    TSpeedButton *bbPar;
    TEdit *EditConta, *EditContaDes;
    TSpeedButton *bbConta;
    TEdit *editCart, *editCartDes;
    TSpeedButton *bbCart;
    TEdit *EditRca, *EditRcaDes;
    TSpeedButton *bbRca;
    TEdit *EditRota, *EditRotaDes;
    TSpeedButton *bbRota;
    TEdit *EditMun, *EditMunDes;
    TSpeedButton *bbMun;
    TEdit *EditGrupo, *EditGrupoDes;
    TSpeedButton *bbGrupo;
    TEdit *EditLoc, *EditLocDes;
    TSpeedButton *bbLoc;
    TComboBox *ComboBoxParceiro;
    TComboBox *ComboBoxTc;

    TQuery *QueryCR;
    TDataSource *DsCR;
    TDBGrid *DBGridDocAb;
    TGridCustomizado *GridDocAb;
    TPanel *PanelSumarioAb;

    void FormCreate(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;

    void bbNovoClick(QObject *sender);
    void bbSelecionarClick(QObject *sender);
    void bbRenegociarClick(QObject *sender);
    void bbBaixarClick(QObject *sender);
    void AoSelecionarMes(const QDate &inicio, const QDate &fim);

    // Starts a selection unless one runs: the controls disabled, the statement built and bound
    // here, the worker started.
    void IniciaSelecao();
    // The statement of the list with the filters (QueryCR's text and parameters).
    void MontaSelecao();
    // Back on the GUI thread: the list opened on the worker's rows (or its failure shown, with
    // AbreTabela's text), the summary and the controls.
    void ConcluiSelecao(TPgResult resultado, std::exception_ptr erro);
    // Step 1 (false) and step 7 (true) of a selection.
    void HabilitaControles(bool habilitar);
    void AtualizaSumario();
    // The doccod of the ticked rows, separated by commas.
    QString RetornaCodigosMarcados();
    // "Todos" and the collection types' document kinds, once.
    void PreencheTiposCobranca();

    bool Selecionando() const { return !selecao_.isNull(); }

private:
    void MontaTela();
    void MontaBuscaAvancada();
    void CriaLookups();

    QPointer<TThreadSelecionar> selecao_;
    // The selections' connection, touched only by the running worker.
    std::shared_ptr<TDatabase> conexaoSelecao_;
    QString statusSelecao_; // the status the list was selected with
    std::unique_ptr<TPainelResizer> resizer_;
    QPointer<QWidget> baixa_; // the settlement window while it is shown
};

extern QPointer<TFormCReceb> FormCReceb;
