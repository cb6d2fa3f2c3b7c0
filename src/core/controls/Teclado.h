#pragma once

#include <QList>

class TForm;

// Presses the keys (key codes, VK_…) in order on the focused control and releases them in
// reverse order, as if typed: PressionaTeclas({VK_CONTROL, 'C'}).
void PressionaTeclas(const QList<int> &teclas);
void PressionaTeclas(int tecla);

// Takes the focus away from the form's active control and gives it back, so its exit and
// enter handlers run once more.
void ReativaControleAtivo(TForm *form);
