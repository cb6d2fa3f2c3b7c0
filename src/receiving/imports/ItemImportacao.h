#pragma once

// What the item editors of the import screens share: a packaging's information for the
// supplier, the declaration data remembered between items, the clearance states of the combo,
// and the item's tax arithmetic.

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;
class QWidget;
class TComboBox;
class TDataSet;
class TEdit;
class TSpeedButton;

namespace importacao {

// A product in one packaging, with the supplier's multiplier (fpemult; 0 when the supplier has
// no row for the product in the company).
struct TInfoProduto
{
    int Codigo = 0;
    QString Descricao, Referencia;
    int Embalagem = 0;
    QString DescricaoEmbalagem, Unidade;
    double Multiplicador = 0;
};

// The product and packaging as the supplier delivers them to the company; none when either
// code is not positive or the pair does not exist.
std::optional<TInfoProduto> RetornaInfoProduto(int produto, int embalagem, int empresa,
                                               int fornecedor);

// The declaration data of the last item written, in the order typed: DI number, registration
// date ("dd/mm/yyyy"), exporter, clearance state, place and date.
struct TDeclaracao
{
    QString Numero, DataRegistro, CodExportador, UF, Local, DataDesembaraco;
};
// One per program run: written by every item written, emptied by a new invoice.
extern TDeclaracao UltimaDeclaracao;

// The 27 clearance states, in the order the combo lists them.
const QStringList &UFsDesembaraco();
// The combo of the clearance state (drop-down list of UFsDesembaraco, nothing chosen).
TComboBox *NovoComboUF(QWidget *pai);
// The position of a state among the combo's items, -1 when absent.
int IndiceUF(TComboBox *combo, const QString &uf);

// The items numbered 1..n in the dataset's order in `coluna`.
void RenumeraItens(TDataSet &itens, const QString &coluna);

// A code typed in an editor; 0 when it is not a whole number.
int CodigoDigitado(const QString &texto);

// Two decimals, halves to even.
double RoundTo2(double valor);
// A tax of the item: rate × base ÷ 100, rounded once.
double ValorImposto(double aliquota, double base);
// The share of a header value (freight, insurance) an item of `valor` bears among products of
// `valorProdutos`; 0 without products.
double ParteDoCabecalho(double valorCabecalho, double valor, double valorProdutos);
// The part of the ICMS base that is neither goods, IPI nor other expenses.
// The item's three credit flags ("S"/"N"): ICMS and IPI from the product's stock row of the
// company, PIS/COFINS from the company.
struct TCreditosItem
{
    QString ICMS, IPI, PisCofins;
};
TCreditosItem CreditosItem(int produto, int empresa);

double OutrasDespesasFornecedor(double valorICMS, double baseICMS, double outrasDespesas,
                                double valor, double valorIPI);

// The product editors of an item: code, packaging code, and the descriptions the search and
// the packaging information fill.
struct TEditoresProduto
{
    TEdit *Codigo = nullptr, *Embalagem = nullptr, *Descricao = nullptr,
          *DescricaoEmbalagem = nullptr, *Unidade = nullptr, *Multiplicador = nullptr,
          *Referencia = nullptr;
};

// The typed product settled in its packaging, by the search mode (bbPro's caption) among the
// supplier's products released for entry: an empty code clears the editors; a known packaging
// only reads the description; a product of one packaging takes it, one of several lists them.
// A code that finds nothing opens the general listing: its choice counts as found when
// `listagemEncontra`. Nothing happens while a listing is open.
bool BuscaProdutoItem(const TEditoresProduto &e, const QString &modo, const QString &tipoOperacao,
                      int empresa, int fornecedor, bool listagemEncontra);
// The product code editor left: `confere` first (the owner's checks); a code unchanged since it
// was entered puts its descriptions back; otherwise the search, and `escolhido` when it settled
// a product. A failure empties the code and is shown as a warning.
void SaiCodigoProdutoItem(const TEditoresProduto &e, const std::function<void()> &confere,
                          const std::function<bool()> &busca,
                          const std::function<void()> &escolhido);
// bbPro: `confere`, then the product listing of the supplier into the code and packaging;
// `escolhido` on a choice. A failure empties the code and is shown as a warning.
void ListagemProdutoItem(const TEditoresProduto &e, int empresa, int fornecedor,
                         const std::function<void()> &confere,
                         const std::function<void()> &escolhido);
// An item or expense confirmed: `valida`, then `grava` when it passed. A refusal on an editor
// focuses it and shows its text; any other failure is shown as a warning.
void ValidaEGrava(const std::function<bool()> &valida, const std::function<void()> &grava);
// The key of a product code editor: a space opens bbPro's listing; in "Pro." mode only digits.
void TeclaCodigoProduto(QObject *editor, QChar &key, TSpeedButton *bbPro);
// bbseta: bbPro's caption turns to the next search mode.
void ProximoModoBusca(TSpeedButton *bbPro);

// The packaging's description, unit, the supplier's multiplier and the product's reference.
void PreencheEmbalagemItem(const TEditoresProduto &e, int empresa, int fornecedor);

// The product listing of the item editors: products the supplier delivers to the company in
// packagings released for entry; :0 the description pattern. The codes are numbers written in.
QString SQLListagemProdutos(int empresa, int fornecedor);

} // namespace importacao
