#pragma once

#include <QString>

// The SQL expression of the stock free for sale in packages of the joined packaging (uve), as
// the stock listings and the price quotation embed it:
// "((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ".
QString ExprQtdeDisponivelEmbalagem();
