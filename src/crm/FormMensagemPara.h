#pragma once

#include "core/forms/FormBase.h"

class TButton;
class TCheckBox;
class TDBGrid;
class TDataSource;
class TFormMensagem;
class TQuery;

// "Destinatários": the candidates for a message's recipients — active supervisors ("SUP"),
// sales representatives ("RCA") and users ("USU"), by the kinds ticked (none ticked: all) —
// listed by "&Selecionar"; a double click marks or unmarks a row ("X"), a click on the "X"
// title marks every row (or clears them when all are marked); "&Incluir" writes the marked
// rows into the message screen (names joined by ";" in MemoPara, codes one per line in
// MemoParaCod) and closes. Shown modally by the message screen.
class TFormMensagemPara : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormMensagemPara(TFormMensagem *mensagem);
    ~TFormMensagemPara() override;

    TCheckBox *CheckBoxSupervisor;
    TCheckBox *CheckBoxVendedor;
    TCheckBox *CheckBoxOutros;
    TButton *BtnSelecionar;
    TQuery *QueryPara;
    TDataSource *DsPara;
    TDBGrid *DBGridPara;
    TButton *BtnIncluir;

    void BtnSelecionarClick(QObject *sender);
    void DBGridParaDblClick(QObject *sender);
    void DBGridParaTitleClick(class TColumn *column);
    void BtnIncluirClick(QObject *sender);

private:
    void Marca(bool marcado);

    TFormMensagem *mensagem_;
};
