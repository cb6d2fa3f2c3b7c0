#pragma once

#include "platform/ui/Form.h"

class TCheckBox;
class TLabel;
class TMemo;
class TPanel;

// "Novidades no Sistema" (guest from customer relations: the main screen opens it): one of the
// system's news notes (novidades) for the logged user, shown modally with the code the main
// screen gives. The memo greets the user and shows the note's text; "X - Fechar" closes, first
// taking the note off the user's pending ones (novusu) when "Não mostrar novamente" is ticked;
// Esc closes and leaves it pending.
class TFormNovidades : public TForm
{
    Q_OBJECT
public:
    explicit TFormNovidades(QWidget *parent = nullptr);
    ~TFormNovidades() override;

    TPanel *PanelMoldura;
    TMemo *MemoNovidade;
    TCheckBox *CheckBoxNaoMostrar;
    TLabel *LabelFechar;

    int CodigoNovidade = 0;

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void LabelFecharClick(QObject *sender);
};
