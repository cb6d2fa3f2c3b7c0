#pragma once

#include "core/forms/FormBase.h"
#include "invoicing/nfe/IObserverNFE.h"

#include <QList>

#include <functional>

#include <memory>

class QTextEdit;
class TDataSource;
class TDBGrid;
class TDMNFe;
class TEnvioNFe;
class TQuery;
class TTimer;
class TToolBar;
class TToolButton;

// "Envio de NF-e": the window of the NF-e sender program (`orvalek-nfe`), for the company of its
// command line. It lists the invoices still to be sent (TEnvioNFe), runs a sending cycle when it
// shows and every Intervalo seconds of the program's .ini ([Envio], 30 by default), and reports
// as the counter screen does: situation 6 answered yes and 7 answered without a dialog, every
// information, progress and log line in its log view, the result of each note as a coloured
// block. A configuration the module lacks to send (a folder, the certificate, the authority's
// addresses) stops the cycle and is reported once, in the log and the status bar. Commands:
// "Enviar" and "Consultar" (the marked rows, else the current one), "Imprimir DANFE" (an authorised
// invoice by number and series, from its saved XML), "Inutilizar" (the current row) and "Cancelar
// na receita" (an authorised invoice by number and series).
class TFormEnvioNFe : public TFormBase, public IObserverNFE
{
    Q_OBJECT
public:
    explicit TFormEnvioNFe(QWidget *parent = nullptr);
    ~TFormEnvioNFe() override;

    TToolBar *ToolBar1;
    TToolButton *tbEnviar, *tbConsultar, *tbImprimirDANFE, *tbInutilizar, *tbCancelarReceita;
    TToolButton *tbSair;
    TDBGrid *DBGrid1;
    QTextEdit *MemoLog;
    TQuery *QNotas;
    TDataSource *DsNotas;
    TTimer *Timer1;

    TDMNFe &DM() { return *dm_; }
    TEnvioNFe &Envio() { return *envio_; }
    // The interval of the automatic cycle, in seconds (the .ini's [Envio] Intervalo).
    int IntervaloSegundos() const { return intervalo_; }

    void FormShow(QObject *sender) override;
    // One automatic cycle, then the list again.
    void Timer1Timer(QObject *sender);
    void DBGrid1DblClick(QObject *sender);
    void tbEnviarClick(QObject *sender);
    void tbConsultarClick(QObject *sender);
    void tbImprimirDANFEClick(QObject *sender);
    void tbInutilizarClick(QObject *sender);
    void tbCancelarReceitaClick(QObject *sender);
    // The pending invoices again, marks cleared.
    void AtualizarLista();
    // The configuration fault that stops sending (TDMNFe::FalhaConfiguracao), shown in the
    // status bar; empty when none.
    QString FalhaConfiguracao() const { return falhaConfiguracao_; }

    // IObserverNFE
    int Mensagem(const QString &texto, int botoes, int situacao) override;
    void Informar(const QString &texto) override;
    void SelecionarNota(const QString &numero) override;
    void Progresso(const QString &texto) override;
    void ResultadoDPEC(const QString &numero, const QString &chave, const QString &status,
                       const QString &motivo) override;
    void ResultadoEnvio(const QString &numero, const QString &chave, const QString &status,
                        const QString &motivo, int cStat) override;
    void RegistrarLog(const QString &texto) override;
    void ResultadoConsulta(const QString &numero, const QString &chave, const QString &status,
                           const QString &motivo, const QString &protocolo, const QString &data,
                           const QString &retorno) override;

private:
    // The marked rows' invoices, else the current row's; empty when the list is empty.
    QList<int> NotasEscolhidas();
    // Asks "número-série" of an invoice; its code, 0 when the user gave up.
    int PerguntarNota(const QString &titulo);
    // Asks the justification; false when the user gave up.
    bool PerguntarJustificativa(const QString &titulo, QString &justificativa);
    void AdicionarLog(const QString &texto);
    void AdicionarResultado(const QString &numero, const QString &status, const QString &motivo);
    // Runs a command with the timer stopped; an exception is shown as a warning.
    void ExecutarComando(const std::function<void()> &comando);
    // Whether the module can send: the configuration checked again (read again first while a
    // fault stood, so a setting completed meanwhile counts); a new fault goes to the log once
    // and stays in the status bar, never in a dialog.
    bool ConfiguracaoPronta();

    std::unique_ptr<TDMNFe> dm_;
    std::unique_ptr<TEnvioNFe> envio_;
    int intervalo_ = 30;
    bool emExecucao_ = false;
    QString falhaConfiguracao_;
};
