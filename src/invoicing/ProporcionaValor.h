#pragma once

// The share of a money value that a part of a quantity carries: `valor` × `qtde` ÷ `total`,
// to the cent with halves to the even cent. A share that takes everything still left
// (`qtde` equal to `restante`, with `jaTomado` the shares taken before) receives the value less
// those shares, so the shares of one value always add up to it. A `total` of 0 or less shares
// nothing.
double ProporcionaValor(double valor, double qtde, double total);
double ProporcionaValor(double valor, double qtde, double total, double restante, double jaTomado);
