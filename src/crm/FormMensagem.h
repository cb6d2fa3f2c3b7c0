#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TButton;
class TDBGrid;
class TDataSet;
class TDataSource;
class TEdit;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TQuery;
class TTabSheet;

// "Mensagem": the logged user's internal messages. "Recebidas" lists what the user received and
// did not delete, newest first, unread rows in bold; a row becoming current is marked read (its
// own transaction); "&Excluir" hides it from the user alone. "Enviadas" lists the recipients of
// the user's last twenty sent rows, so the sender sees who read what. The new-message page sends
// through TMensagem to the codes of MemoParaCod (filled by TFormMensagemPara; a line that is not
// a positive code is skipped). Closing counts the user's unread messages on the main screen at
// once. Opened by the form key "formmensagem" (classic item "UtilMensagem"); one instance
// (FormMensagem).
class TFormMensagem : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMensagem(QWidget *parent = nullptr);
    ~TFormMensagem() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabSheetRecebidas;
    TTabSheet *TabSheetEnviadas;
    TTabSheet *TabSheetNova;

    TQuery *QueryRecebida;
    TDataSource *DsRecebida;
    TDBGrid *DBGridRecebidas;
    TMemo *MemoRecebidaPara;
    TMemo *MemoRecebidaTexto;
    TButton *BtnExcluirRecebida;

    TQuery *QueryEnviadas;
    TDataSource *DsEnviadas;
    TLabel *LabelEnviadas;
    TDBGrid *DBGridEnviadas;
    TMemo *MemoEnviadaPara;
    TMemo *MemoEnviadaTexto;
    TButton *BtnExcluirEnviada;

    TButton *BtnPara;
    TMemo *MemoPara;
    TMemo *MemoParaCod;
    TEdit *EditAssunto;
    TEdit *EditTexto1;
    TEdit *EditTexto2;
    TEdit *EditTexto3;
    TEdit *EditTexto4;
    TEdit *EditTexto5;
    TButton *BtnEnviar;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    // Reloads the received list, the row of the current message found again.
    void AbreRecebidas();
    void AbreEnviadas();
    void QueryRecebidaAfterScroll(TDataSet &dataSet);
    void QueryEnviadasAfterScroll(TDataSet &dataSet);
    void PageControl1Change(QObject *sender);
    void BtnExcluirRecebidaClick(QObject *sender);
    void BtnParaClick(QObject *sender);
    void BtnEnviarClick(QObject *sender);

private:
    bool recarregando_ = false;
};

extern QPointer<TFormMensagem> FormMensagem;
