#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TDateTimePicker;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;

// "Ambiente Contábil": the parties export "Terceiros.txt" for the outside accounting system
// (TGeradorTerceiros), of the current company's invoices of a period, onto the Desktop. One
// instance (FormExportaTerceiros), opened by the classic item "UtiExportaContabil" (form key
// "formambientecontabil"). Both dates start on the server's day.
class TFormExportaTerceiros : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormExportaTerceiros(QWidget *parent = nullptr);
    ~TFormExportaTerceiros() override;

    TToolBar *ToolBar1;
    TToolButton *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TabTerceiros;
    TDateTimePicker *dtpi, *dtpf;
    TBitBtn *bbSelQui;

    void FormShow(QObject *sender) override;
    // "Gerar": the file, opened once written; "Arquivo gerado com sucesso em " + its path, or
    // "Ocorreu erro na geração do arquivo." (no file then).
    void bbSelQuiClick(QObject *sender);
    // The screen's help page on the database server's web port.
    void tbAjudaClick(QObject *sender);
    // The address tbAjudaClick opens.
    static QString EnderecoAjuda();
};

extern QPointer<TFormExportaTerceiros> FormExportaTerceiros;
