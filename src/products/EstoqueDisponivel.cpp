/*
 * Returns SQL text that divides the free stock by uvemult.
 */
#include "products/EstoqueDisponivel.h"

QString ExprQtdeDisponivelEmbalagem()
{
    return QStringLiteral(
        "((estqtde - estqtderes - estqtdebloq - estqtdepend - estqtdediverg)/uvemult) ");
}
