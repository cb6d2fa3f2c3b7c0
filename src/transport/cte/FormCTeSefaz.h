#pragma once

#include "platform/ui/Form.h"

#include <functional>
#include <memory>

class QTextEdit;
class TBitBtn;
class TServicoCTe;

// "CT- e [v16.08.24.01]": the dialog in which one CT-e is generated, sent, consulted, printed
// or cancelled through TServicoCTe, with its running log (core/forms/LogSefaz.h). Every command
// disables the seven buttons while it runs and empties the log; "&Enviar" sends, consults and
// replaces the day's log file with the log.
class TFormCTeSefaz : public TForm
{
    Q_OBJECT
public:
    explicit TFormCTeSefaz(QWidget *parent = nullptr);
    ~TFormCTeSefaz() override;

    // The CT-e (`ctecod`), given by the opener before the dialog is shown.
    int CodigoCTe = 0;

    QTextEdit *RichEdit1;
    TBitBtn *bbConfig;
    TBitBtn *bbGerarXml;
    TBitBtn *bbImprimir;
    TBitBtn *bbCancelar;
    TBitBtn *bbConsultar;
    TBitBtn *bbEnviar;
    TBitBtn *bbFechar; // Esc too

    TServicoCTe &Servico() const { return *servico_; }

    void RegistraMensagem(const QString &mensagem, int tipo);

    void bbConfigClick(QObject *sender);
    void bbGerarXmlClick(QObject *sender);
    void bbImprimirClick(QObject *sender);
    void bbCancelarClick(QObject *sender);
    void bbConsultarClick(QObject *sender);
    void bbEnviarClick(QObject *sender);

    // Called while a command runs, after the buttons were disabled (tests look at them there).
    std::function<void()> DuranteComando;

private:
    // Disables the buttons, empties the log and the service's list (adding the dialog's CT-e
    // when `adicionar`), runs `passos` and enables the buttons again whatever happened; an
    // exception becomes one red line.
    void Executa(bool adicionar, const std::function<void()> &passos);
    void HabilitaBotoes(bool habilitar);

    std::unique_ptr<TServicoCTe> servico_;
};
