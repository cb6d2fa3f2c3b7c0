#pragma once

#include "core/listings/CriadorSQL.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QGridLayout;
class QObject;
class QWidget;
class TBitBtn;
class TDBEdit;
class TDataSource;
class TEdit;
class TLabel;

// The pieces the small product registers lay their fields out with, each named as the screen's
// code and tests find it.

// A label in column 0 of the grid's row.
TLabel *CriaRotuloGrade(QGridLayout *grade, int linha, const QString &nome, const QString &texto);
// A data-aware edit of the field (maxLength 0: the field's own).
TDBEdit *CriaDBEditCampo(QWidget *pai, TDataSource *fonte, const QString &nome,
                         const QString &campo, int maxLength = 0);
// The "..." list button of a code edit.
TBitBtn *CriaBotaoLista(QWidget *pai, const QString &nome, const QString &hint);
// Code edit, list button, "+" button and description in column 1 of the grid's row (any of the
// last three may be nullptr).
void PoeLinhaCodigo(QGridLayout *grade, int linha, QWidget *codigo, QWidget *botao, QWidget *mais,
                    QWidget *descricao);
// The callback of a lookup with fixed statements: kind 1 by code, kind 2 the listing.
TSQLLookupEvent ConsultasLookup(const QString &porCodigo, const QString &listagem);

// The product filters' lookups the product administration and the cost adjustment share: kind 1
// by code (":0" the code), kind 2 the listing (":0" the search text); empty for another kind.
// The supplier is one with products (fpe), the NCM one a product has.
enum class TLookupFiltroProduto {
    Fornecedor,
    Departamento,
    Secao,
    Categoria,
    SubCategoria,
    CatComissao,
    Familia,
    GrupoTrib,
    NCMDeProduto,
};
QString SQLLookupFiltroProduto(TLookupFiltroProduto lookup, int tipo);
// The same as a lookup's callback.
TSQLLookupEvent ConsultasLookupFiltroProduto(TLookupFiltroProduto lookup);

// A titled group (named `nome`) added to a page's column, with a grid inside.
QGridLayout *GrupoGradeProduto(QWidget *pai, QBoxLayout *coluna, const QString &titulo,
                               const QString &nome);

// The search edit of the price consultations: coloured on entry, upper case without accents
// (TCompCtrl), Enter runs `pesquisar` instead of moving on (the screen's own key preview leaves
// the edit alone).
void LigaEditPesquisa(TEdit *edit, QObject *dono, std::function<void()> pesquisar);

// The keys a grid's typed search takes, by the kind of the searched column: Backspace, Enter,
// Esc, digits, "," and "." always; on text columns also letters, the blank, '"', "&", "-",
// "/", "\" and "_".
bool TeclaBuscaGradeAceita(QChar c, bool colunaTexto);

// One key of a grid's typed search on `texto`: a key the column's kind refuses, Enter and a blank
// on an empty text do nothing; Esc asks the screen to close; Backspace drops the last character;
// any other key is appended in upper case ("," as "." on a numeric column), and the list is to be
// searched again.
enum class TAcaoTeclaBusca { Nenhuma, Fechar, Buscar };
TAcaoTeclaBusca TeclaBuscaGrade(QChar tecla, bool colunaTexto, QString &texto);
