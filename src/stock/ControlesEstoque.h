#pragma once

#include <QString>

class QWidget;
class TEdit;
class TSpeedButton;

// Small controls the stock screens build alike.

// An edit named `nome`, at most `largura` pixels wide (0: any); read-only ones are grey and
// never take the focus.
TEdit *EditEstoque(QWidget *pai, const QString &nome, int largura, bool somenteLeitura);

// A list button named `nome` with its caption ("..." when none is given).
TSpeedButton *BotaoEstoque(QWidget *pai, const QString &nome, const QString &texto = QString());

// The product search mode after `modo` on the mode button: "Pro." → "Ref." → "C.B." → "Pro.".
QString ProximoModoProduto(const QString &modo);
