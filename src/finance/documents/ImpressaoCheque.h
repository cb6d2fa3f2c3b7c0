#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class TDataSet;

// The company cheque on paper: the bank's pre-printed form filled in text mode through the one
// raw text sink (layouts by bank), and the copy of the cheque with the documents it paid
// ("CopiaCheque.RAV" and "CopiaChequeLogon.RAV").

// Whether the bank has a form layout (1, 3, 237, 399, 70, 341).
bool LayoutChequeConfigurado(int banco);

// The amount in words as the form takes it: `recuo` spaces and the words (with the currency)
// without accents in upper case, cut into `linhas` lines of exactly `largura` characters; every
// position past the text filled alternately with "-" and "x", each line starting again with "-".
QStringList MontaExtensoCheque(int recuo, int largura, int linhas, double valor);

// What one cheque form gets: the printer set-up when `porta`, then (layout D) ESC "1", then the
// layout's lines, each ending with CR LF, in Windows-1252. Empty for a bank without a layout.
QByteArray TextoCheque(int banco, double valor, const QString &nominal, const QString &municipio,
                       const QDate &data, bool porta);

// The text-mode print of the cheque of the dataset (null or empty: "Nenhum cheque para ser
// impresso!"): the output chosen in the printer dialog, a bank without a layout refused with "O
// Layout de cheque para este banco Não está configurado!"; "<Arquivo>" writes "cheque.txt" in
// the Desktop folder (without set-up) and opens it.
void ImprimeChequeTexto(TDataSet *cheque);

// The copy of the cheque of the dataset with the documents it paid (null or empty: "Nestas
// condições não há o que ser impresso."); `comLogo` chooses the project with the company's logo;
// `banco` is the register's description shown on the screen.
void ImprimeCopiaCheque(TDataSet *cheque, bool comLogo, const QString &banco);

// The statement of the copy's documents (the cheque's key as :0).
QString SQLCopiaCheque();

// Registers the two copy projects with the print module.
void RegistrarProjetosCheque();
