#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Small text routines shared by every screen and print layout. They are pure: plain text and
// numbers in, a new value out, no state. Positions are 1-based and 0 means "not found". The
// padding rules are relied on by the fixed-width print layouts.

// Position of the last occurrence of `procurado` in `texto`; 0 when absent.
int UltimaPosicao(const QString &procurado, const QString &texto);

// Mode 'u' removes the last word, any other letter (callers pass 'p') the first one. A word
// may hold spaces inside balanced parentheses ("coalesce(a, b)"); the stop character stays.
QString RemovePalavra(const QString &texto, QChar modo);

// Collapses every run of `caractere` to a single one: "a;;;b" -> "a;b".
QString RemoveRepeticaoCaractere(const QString &texto, QChar caractere);

// Letters and digits only, accents made plain, "ª"/"º" made "a"/"o".
QString ExtraiAlfanumericos(const QString &texto);

// Drops spaces, commas and dots and left-pads with "0" up to `tamanho` ("1.234,50" -> 0…123450).
QString PreencheZerosEsquerda(const QString &texto, int tamanho);

QString EscolheStr(bool condicao, const QString &seVerdadeiro, const QString &seFalso);
QString EscolheTextoNaoVazio(const QString &texto, const QString &padrao);
QString RemoveEspacos(const QString &texto);

// The character repeated `quantidade` times; never less than once.
QString RepeteCaractere(QChar caractere, int quantidade);

// Pads with spaces to `largura`: 'e' left, 'd' right, 'c' centre (the odd space goes right).
// A longer text is cut to the width only when `cortar` is set ('e'/'c' keep the start,
// others keep the end); any other alignment letter returns the text as it is.
QString AlinhaTexto(const QString &texto, int largura, QChar alinhamento, bool cortar);

// Breaks a text into lines of up to `largura` characters at spaces (a longer word is never
// split). CR forces a break; with `juntarLinhas` CR LF pairs become spaces first. Lines are
// trimmed; empty lines are kept only with `manterVazias`.
QStringList QuebraTextoLinhas(const QString &texto, int largura, bool juntarLinhas,
                              bool manterVazias);

// The digits 0-9 of the text, in order (both names are used by callers).
QString SomenteNumeros(const QString &texto);
QString ExtraiDigitos(const QString &texto);

// ASCII letters and digits, letters upper-cased; everything else (accents too) dropped.
QString ExtraiAlfanumericosMaiusculos(const QString &texto);

bool ContemLetra(const QString &texto);
// Not empty and only the digits 0 to 9.
bool SoDigitos(const QString &texto);
bool ContemVirgula(const QString &texto);

// Accents made plain and characters outside the printable set made spaces. "%" and "." become
// spaces only when their flag is set.
QString RemoveAcentos(const QString &texto, bool percentualParaEspaco, bool pontoParaEspaco);

// Leading zeros removed; "" stays "", "000" gives "0".
QString RemoveZerosEsquerda(const QString &texto);

// Amount typed by a user: keeps digits, "," and "-" (so "." is read as a thousands separator)
// and converts with the decimal comma; 0 when nothing sensible is left.
double ExtraiValor(const QString &texto);

// The value's decimal text: 15 significant digits and the decimal comma, in exponent notation
// only for magnitudes of 10^15 and above or below 10^-5 (1e-05 -> "0,00001", 2.3e-05 ->
// "0,000023", 1e-06 -> "1E-6"). The money cuts and ParteInteira read this text.
QString TextoDecimal(double valor);

// Integer part of a number as its decimal text shows it. A text in exponent notation gives the
// value's own integer part (0 below 1); 0 when it does not fit 64 bits or is not finite.
qint64 ParteInteira(double valor);

// The code in front of "code - description": '0123 - CLIENTE' -> "0123".
QString ExtraiCodigoTexto(const QString &texto);
