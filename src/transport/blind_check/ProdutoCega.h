#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>

class QWidget;
class TEdit;
class TLabel;
class TPanel;

// The product line of the blind-check screens (the goods receipt's, TFormEntrCega, and the
// loading's, TFormLancConfCega): the code typed or read, its description, its packaging and the
// packaging's bar code, the packaging found by code or bar code among those of the document.

// Panel1 with "Produto" (LabelProduto) and the code edit Editcodpro, 130 wide.
TPanel *CriaPainelProdutoCega(QWidget *pai, TLabel *&rotulo, TEdit *&codigo);
// A hidden edit named `nome` (the packaging's code, its bar code).
TEdit *EditOcultoCega(QWidget *pai, const char *nome);

// The save of a blind check: `grava` run, a refusal shown as a warning (a silent abort only
// stops); true when it saved.
bool GravaConferenciaCega(const std::function<void()> &grava);

// The edits of the product line and the text the last reading found.
struct TProdutoCega
{
    TEdit *Codigo;
    TEdit *Descricao;
    TEdit *Embalagem; // the packaging's code, hidden
    TEdit *EmbalagemDes;
    TEdit *CodigoBarras; // hidden
    QString *UltimoLido;
};
// What the document holds of a product: the statements and their values after the code
// (descriptions: product, packaging; found: the typed text; packagings: product, company,
// document written as numbers, the search bound).
struct TDocumentoCega
{
    QString SqlDescricao;
    Variant ValoresDescricao; // after the product and packaging codes
    QString SqlLocalizar;
    Variant ValoresLocalizar; // after the typed text
    QString SqlEmbalagens;
    int Empresa;
    int Documento;
    QString Ausente; // the description shown when the document lacks the product
};
// Leaving the code: nothing typed clears the line; the same text read again takes the
// descriptions of its packaging; a code or bar code the document holds in one packaging fills
// the line, in several opens their list; one it lacks shows `Ausente` and beeps. True when the
// line has its packaging.
bool LocalizaProdutoCega(const TProdutoCega &linha, const TDocumentoCega &documento);
