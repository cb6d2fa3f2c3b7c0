#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TQuery;

// Complementary invoices of ICMS, ICMS-ST and DIFAL without the screen: the base invoice's
// items copied with quantity and value 0, the typed tax values, and the save of the edited
// items as one numbered invoice tied to its base invoice.

// Direction of a complement; the operations' nature follows it ("E" / "S").
constexpr int ComplEntrada = 0;
constexpr int ComplSaida = 1;

// One item of a complement: the nfi columns it writes (product, packaging, the base item's
// fiscal data and the typed tax values), what the grid shows besides, and whether it was edited.
struct TItemComplICMS
{
    QHash<QString, Variant> Campos;
    QString Referencia, Descricao, CodigoFornecedor; // proref, prodes, fpecodproforn
    bool Alterado = false;

    Variant Valor(const QString &coluna) const { return Campos.value(coluna, Variant::Null()); }
};

// The base invoice's items in their order, as complement items: quantity and values 0, the
// packaging and fiscal data of the base item, nothing edited yet.
std::vector<TItemComplICMS> CarregaItensNotaBase(int nfcod);

// The tax value of a base and a rate, to the cent, halves to the even cent.
double ValorImpostoComplICMS(double base, double aliquota);

// Types `valor` into `coluna` of the item. Changing a rate ("nfialiqicms", "nfialiqicmsst")
// recomputes its tax value from the item's base; nothing else recomputes anything. The item
// counts as edited while one of its tax bases, rates or values differs from the copy.
void DigitaValorComplICMS(TItemComplICMS &item, const QString &coluna, const Variant &valor,
                          const TItemComplICMS &copia);

// The columns whose change marks an item as edited.
const QStringList &ColunasAlteracaoComplICMS();

// The complement's header as typed (or read from a supplier's XML).
struct TDadosComplICMS
{
    int Direcao = ComplSaida;
    int Empresa = 0;
    int Usuario = 0;
    int Operacao = 0;
    int Parceiro = 0;
    int NotaBase = 0; // nfdevolnfcod
    int Numero = 0;   // typed: an operation issued by the other party keeps them
    QString Serie;
    QDateTime Emissao, Saida;
    QString Observacao;
    // columns of the complement's nfe row read from a supplier's XML (key, protocol …)
    QHash<QString, Variant> NFe;
};

struct TComplICMSGravado
{
    int Codigo = 0;
    int Numero = 0;
    QString Serie;
    double Total = 0;
};

// Saves the edited items as a complement in one transaction owned by `dono` (joining an open
// one), in the program's lock order: the base invoice's row (a cancelled one is refused), then,
// for an operation of own issue, the number drawn by "f_seqnf" under its sequence's lock. Items
// are numbered 1..n in their order; the totals are the sums of the items' ICMS and ICMS-ST, the
// invoice's value their ICMS-ST. Any refusal rolls everything back, the number included.
TComplICMSGravado GravaComplementoICMS(const TDadosComplICMS &d,
                                       const std::vector<TItemComplICMS> &itens, const void *dono);

// The invoices a complement of the direction may refer to (the picker's list), newest first:
// the company's stored invoices other than cancelled, awaiting-update or work copies, of
// operations not of type "AJ" or "IC", with the operation status `statusOperacao` (none: any),
// the operation's nature of the direction (another direction: any), own issue only when asked.
std::unique_ptr<TQuery> AbreNotasComplICMS(int direcao, bool somentePropria,
                                           const QString &statusOperacao, int empresa);
// The items of one of those invoices, with what is still free to return ("qtde_disp_devol").
std::unique_ptr<TQuery> AbreItensNotaComplICMS(int nfcod);

// One line of a supplier's complement note, its product and packaging already found in the base
// invoice through the supplier's product code.
struct TLinhaXMLComplICMS
{
    int Produto = 0, Embalagem = 0;
    QString CodigoFornecedor;
    QString CST;
    int CSOSN = 0;
    double vProd = 0, pRedBC = 0, pRedBCST = 0, pICMS = 0, vBC = 0, vICMS = 0;
    double pICMSST = 0, vBCST = 0, vICMSST = 0, pCredSN = 0, vCredICMSSN = 0, pIPI = 0, vIPI = 0;
};

// Puts the note's tax values on the complement items of the same product and packaging, line by
// line in the note's order: base reductions and rates set, bases and tax values added, so lines
// of one product add up. A supplier of Simples Nacional fills the CSOSN and its credit and no
// exempt value; any other fills the ICMS, and a line of CST 41 adds its product value to the
// exempt value. The ICMS-ST only from a line with an ST rate. Every item touched counts as edited.
void ImportaItensXML(std::vector<TItemComplICMS> &itens,
                     const std::vector<TLinhaXMLComplICMS> &linhas, bool simplesNacional);

// The checks of a supplier's complement note before anything is read from it. The emitter: a
// stored note of that CNPJ/CPF, number and series (not cancelled) raises "! NOTA: …"; the
// supplier of that CNPJ/CPF (digits only), none raising "! Fornecedor: …"; answers its code.
int ValidaEmitenteXML(const QString &cnpjCpf, const QString &nome, int numero,
                      const QString &serie);
// The recipient must be the company's CNPJ/CPF.
void ValidaDestinatarioXML(const QString &cnpjCpf, const QString &nome, int empresa);
// The product and packaging of a supplier's product code that the base invoice holds, available
// for entry; {0, 0} when none.
std::pair<int, int> ProdutoXMLComplICMS(const QString &codigo, int fornecedor, int empresa,
                                        int notaBase);

// The observation line a chosen base invoice gives the complement.
QString ObservacaoComplICMS(int numero, const QString &serie, const QDate &emissao);

inline const QString MensagemSemItensComplICMS = QStringLiteral(
    "É necessário informar pelo menos um item para lançamento da Nota de Complemento");
inline const QString MensagemNotaCadastradaComplICMS =
    QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS.");
