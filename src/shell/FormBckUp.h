#pragma once

#include "core/forms/FormBase.h"
#include "shell/ServicoBackup.h"

#include <QPointer>

class TMemo;
class TPanel;
class TToolBar;
class TToolButton;

// "Aplicativo de Backup": asks the backup service of the database server to run a backup and
// shows the lines it reports (TServicoBackup). Opened by the form key "formbckup"; one
// instance (FormBckUp), cleared when it goes.
//
// While the request waits the screen keeps painting; closing the window cancels the waiting
// request and closes the screen once it has ended.
class TFormBckUp : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBckUp(QWidget *parent = nullptr);
    ~TFormBckUp() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbExecutar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TMemo *MemoLog;

    // The request (its time-outs can be adjusted before Executar).
    TServicoBackup &Servico() { return servico_; }
    bool Executando() const { return executando_; }

    // The host of the backup service: the database server of the shared connection's data
    // source.
    static QString HostBackup();

    void tbExecutarClick(QObject *sender);
    void tbAjudaClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void FormClose(QObject *sender, TCloseAction &action) override;

private:
    void MostraLog(const QStringList &log);

    TServicoBackup servico_;
    bool executando_ = false;
    bool fecharAoTerminar_ = false;
};

extern QPointer<TFormBckUp> FormBckUp;
