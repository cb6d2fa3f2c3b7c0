#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <vector>

class TDatabase;

// Electronic correction letters of an own invoice (`nf`) or of a billed service note (`serv`):
// what a letter corrects is collected from the document's current and new values, each
// correction is applied to the stored data (client or party register, header, items) and the
// letter is recorded as an `nfcce` row with one `nfccei` row per corrected value, numbered per
// document, all in one transaction.

enum class TDocumentoCarta { Nota, Servico };

// Header values of a document that a letter corrects. The freight is a letter: "C" (CIF) or
// "F" (FOB); among the new values an empty freight means none was chosen.
struct TValoresCarta
{
    QString Endereco;
    QString Bairro;
    QString CEP;
    QString Fone;
    QString Frete;
    QString Razao;
    QString Fantasia;
    QString Obs;
};

// An item of the document: the product (a service note's service) and packaging that key it,
// with its current and new CFOP and CST (a service note has no CST).
struct TItemCarta
{
    int Produto = 0;
    int Embalagem = 0;
    int CfopAtual = 0;
    int CfopNovo = 0;
    QString CstAtual;
    QString CstNovo;
};

struct TDadosCarta
{
    TDocumentoCarta Documento = TDocumentoCarta::Nota;
    int Codigo = 0; // nfcod or servcod
    TValoresCarta Atual;
    TValoresCarta Novo;
    std::vector<TItemCarta> Itens;
};

// One corrected value: the `nfccei` row (tag, kind, record code, old and new value, sentence)
// and the update that applies it.
struct TCorrecaoCarta
{
    QString Item;
    QString ItemDes;
    int ItemCod = 0;
    QString ValorAnterior;
    QString ValorAtual;
    QString Descricao;
    QString SQL;
    Variant Parametros;
};

// The corrections of a letter in the order they are recorded: street, district, postal code,
// phone (each only when the new value is filled and differs), the freight (whenever one is
// chosen, even the current one), company name, trade name, observation, then per item its
// CFOP (new one above 0 and different) and CST (new one filled and different as a number).
// `parceiro` is the document's party; `cliente` whether it is a client, whose delivery address
// is then corrected instead of the party's own.
std::vector<TCorrecaoCarta> ColetaCorrecoesCarta(const TDadosCarta &dados, int parceiro,
                                                 bool cliente);

// "CIF" or "FOB" for a stored freight type: an invoice's "C"; a service note's "0" or "C".
QString TextoFreteCarta(TDocumentoCarta documento, const QString &frete);
// The freight letter ("C", "F", or empty) of a freight text of the screens' lists.
QString LetraFreteCarta(const QString &texto);
// The value a service note stores for a freight letter: "0" for "C", "1" for "F".
QString FreteServicoCarta(const QString &letra);

struct TCartaGravada
{
    int Codigo = 0;    // nfccecod
    int Sequencia = 0; // number of the letter within its document
    int Itens = 0;     // nfccei rows written
};

// Applies the corrections and records the letter, in one transaction on `db` (on the program's
// connection a TControleTransacao transaction owned by `dono`): the document's row and its
// client's are locked in the program's lock order (a service note, then the client; the
// client, then the invoice) before the letter is numbered, so two stations saving letters of
// one document get consecutive numbers. Any failure rolls everything back and goes on to the
// caller; a cancelled service note, or a document that no longer exists, is refused.
TCartaGravada GravaCartaCorrecao(const TDadosCarta &dados, int usuario, TDatabase &db,
                                 const void *dono = nullptr);
TCartaGravada GravaCartaCorrecao(const TDadosCarta &dados, int usuario);

// The code of the document's latest letter; 0 when it has none.
int UltimaCartaCorrecao(TDocumentoCarta documento, int codigo);
