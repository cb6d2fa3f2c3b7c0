#pragma once

// TFormPVServSefaz ("NF - e"): the modal dialog in which one service note is billed and its
// NF-e generated, sent, printed or consulted through TServicoPVServNFe, with a running log of
// what happens (one line per message: " [hh:mm:ss] " and the message in black, red or green).

#include "platform/ui/Form.h"

#include <QString>

#include <functional>
#include <memory>

class QTextEdit;
class TBitBtn;
class TServicoPVServNFe;

class TFormPVServSefaz : public TForm
{
public:
    // Empties the log, creates the service with the log as its message event and configures
    // its component (a configuration refused is the log's first, red, line).
    explicit TFormPVServSefaz(QWidget *parent = nullptr);
    ~TFormPVServSefaz() override;

    // The service note (`servcod`), given by the caller before the dialog is shown.
    int CodigoServico = 0;

    QTextEdit *RichEdit1;
    TBitBtn *bbEnviar;
    TBitBtn *bbGerarXml;
    TBitBtn *bbImprimir;
    TBitBtn *bbConsultar;
    TBitBtn *bbFechar; // Esc too

    TServicoPVServNFe &Servico() const { return *servico_; }

    // One log line; tipo 0 black, 1 red, 3 green (any other black). Repaints at once, so the
    // lines appear while a long operation runs.
    void RegistraMensagemSefaz(const QString &mensagem, int tipo);

    // Bills the note (nothing when it is billed already), sends it, then replaces the day's
    // log file with the log, also after a failure.
    void bbEnviarClick(QObject *sender);
    // Bills the note, then generates its XML.
    void bbGerarXmlClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    void bbConsultarClick(QObject *sender);

    // The day's log file: "yyyy_mm_dd.log" in the program folder.
    static QString ArquivoLogDoDia();

    // Called while a command runs, after the buttons were disabled (tests look at them there).
    std::function<void()> DuranteComando;

private:
    // Disables the five buttons, empties the log, runs `passos` and enables the buttons again
    // whatever happened; an exception becomes one red line.
    void Executa(const std::function<void()> &passos);
    void HabilitaBotoes(bool habilitar);
    void Fatura();
    void GravaLog();

    std::unique_ptr<TServicoPVServNFe> servico_;
};
