#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct TChaveNotaPV;

class TDataSet;
class TImpressaoMatricial;

// Bank collection slips in text mode: the variable parts of the bank's pre-printed form (dates,
// document number, amount, instructions, payer) written line by line onto a dot-matrix printer
// through TImpressaoMatricial, one form per instalment, each ended by a form feed. Six layouts,
// chosen by the bank code of the instalment's collection type: 1, 104, 237, 356, 399 and 409.
//
// The slip dataset: the first four columns by position (due date, issue date, document number
// text, amount), the rest by name (`tcban`, `pardes`, `parcnpjcpf`, `cliruacob`, `clibaicob`,
// `clicepcob`, `mundes`, `munufsigla`; `nfrcaparcod`, `apelido`, `nfpvcarcod` on 237 and 409).

// The printer set-up of a slip run: draft, 12 cpi, condensed, 1/8" lines, 32-line page, no skip
// over perforation (1B 78 00 1B 21 01 1B 0F 1B 30 1B 43 20 1B 4F).
QByteArray ControleBoletos();

// Whether the Banco do Brasil instructions (bol2, row 1) exist. Without them shows "É necessário
// configurar o Layout Banco do Brasil." and returns false.
bool VerificaLayoutBancoBrasil();

// One slip: the dataset's current row onto the writer, then the form feed (in both outputs).
// The Banco do Brasil layout without its instructions shows the message and aborts silently
// before writing anything.
void ImprimeBoletoBancoBrasil(TImpressaoMatricial &saida, TDataSet &boletos);
void ImprimeBoleto104(TImpressaoMatricial &saida, TDataSet &boletos);
void ImprimeBoleto237(TImpressaoMatricial &saida, TDataSet &boletos);
void ImprimeBoleto356(TImpressaoMatricial &saida, TDataSet &boletos);
void ImprimeBoleto399(TImpressaoMatricial &saida, TDataSet &boletos);
void ImprimeBoleto409(TImpressaoMatricial &saida, TDataSet &boletos);

// Walks the dataset from its first row and prints, by `tcban`, each row that passes the mark
// rule: with an empty `colunaMarca` every row; otherwise rows whose mark column holds "X" and
// whose `tcban` is `banco`. A bank without a layout prints nothing for its row. When a row to
// print is of Banco do Brasil and its instructions are missing, the run aborts silently (after
// the message) before writing any slip. The dataset ends after its last row.
void ImprimeBoletosTexto(TImpressaoMatricial &saida, TDataSet &boletos, const QString &colunaMarca,
                         int banco);

// The slips of a loading's invoices, or of the given invoices (`notas`, keys of [SAL] billing;
// they take the place of the loading), bank by bank: one pass per bank, whatever the number of
// its slip collection types. With `avisos` the warning "Não existem parcelas a serem impressas!"
// when there is nothing, and before each bank "Coloque o Layout do "<types>" na impressora e
// clique "OK"". The printer is `impressora`, else the company's `esi` printer of the bank, else
// the one chosen in the dialog (cancelled: the run stops). A loading of 0 without invoices prints
// nothing. When a bank is Banco do Brasil and its instructions are missing nothing is printed.
void ImprimeBoletosCarregamentoNotas(int carregamento, const QString &impressora, bool avisos,
                                     const std::vector<TChaveNotaPV> &notas);
// The loading's slips alone (what the sales registry's slot of the same name reaches with no
// invoices).
void ImprimeBoletosCarregamento(int carregamento, const QString &impressora, bool avisos);

// One bank's slips of the loading (or of the invoices) onto `impressora`: the set-up of
// ControleBoletos, the slips, delivered whole ("<Arquivo>": "Boleto.txt" on the Desktop, opened).
void ImprimeBoletosCarregamentoBanco(int banco, const QString &impressora, int carregamento,
                                     const std::vector<TChaveNotaPV> &notas = {});

// The slips of the print screen: `bancos` lists the collection types of the selection (`tcban`,
// `tcdes`; a bank on several rows is one pass, its prompt naming the types joined by ", "), and
// for each bank, after the prompt, the rows of `boletos` marked "X" in `colunaMarca`. On a port
// each bank is sent with the set-up when its pass ends; "<Arquivo>" writes one "Boleto.txt" with
// every bank's slips in order, opened once at the end. No bank: "Não existem parcelas a serem
// impressas!".
void ImprimeBoletosBancos(TDataSet &bancos, TDataSet &boletos, const QString &colunaMarca,
                          const QString &destino);
