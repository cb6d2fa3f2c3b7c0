#pragma once

#include "platform/ui/Form.h"

class TDataSource;
class TDBGrid;

// "Cadastros Já Existentes": the parties that already have the typed document (the screen's
// Qcpf), so the agent picks the existing party instead of registering it twice. Double click or
// Enter on the grid takes the row's parcod (Escolhido) and closes; Esc closes without a choice.
class TFrmApoioViewCad : public TForm
{
    Q_OBJECT
public:
    TFrmApoioViewCad(QWidget *parent, TDataSource *fonte);

    int Escolhido = 0;
    TDBGrid *DBGrid1;

    void Escolhe();

    // Shows the dialog over `fonte` (modal); the party chosen, 0 for none.
    static int Escolha(TDataSource *fonte);
};
