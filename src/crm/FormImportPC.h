#pragma once

#include "core/forms/FormBase.h"
#include "platform/net/LineClient.h"

#include <QPointer>
#include <QStringList>

class TMemo;
class TRadioGroup;
class TToolBar;
class TToolButton;

// "Importadora PC" (menu key "formimportpc", item "utilimportpc"): asks the import service
// (the company's `conf_importpc_host`, port 45256) to import clients, products, prices or
// stock, and shows its answer lines as they arrive until "fim". "&Executar" is disabled while
// the service works; Esc cancels the exchange. A failure is shown in our words and the memo
// keeps what came.
class TFormImportPC : public TFormBase
{
    Q_OBJECT
public:
    static constexpr int Porta = 45256;

    explicit TFormImportPC(QWidget *parent = nullptr);
    ~TFormImportPC() override;

    TToolBar *ToolBar1;
    TToolButton *tbExecutar, *tbAjuda, *tbSair;
    TRadioGroup *RGOpcao;
    TMemo *Memo1;
    TLineClient ClienteTCP;

    // The two lines of a choice (0 "Cliente 69/73" … 4 "Estoque 69/73").
    static QStringList LinhasPedido(int opcao);
    void tbExecutarClick(QObject *sender);
    bool Executando() const { return executando_; }

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    bool executando_ = false;
};

extern QPointer<TFormImportPC> FormImportPC;
