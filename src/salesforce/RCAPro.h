#pragma once

// The product restrictions of sales representatives (rcapro), apart from their screen: which
// products the filters offer for the chosen representatives, and the save of what was marked
// and unmarked.

#include <QList>
#include <QString>

class TSQLParametrizado;

// The filters of the restrictions screen; codes 0 (or an empty family) filter nothing.
struct TFiltroRCAPro
{
    QList<int> Representantes; // one, or the codes of "VÁRIOS"
    int Empresa = 0;
    QString Familia; // as typed: a text that is no code matches no product
    int SubCategoria = 0;
    int Categoria = 0;
    int Secao = 0;
    int Departamento = 0;
    int Marca = 0;
    int Fornecedor = 0;
};

// The selection of the product grid (estprocod, chk, prodes, proref, uvecod, uvedes,
// modificado): the company's products in line with their main packaging and main supplier link,
// "X" in chk when a chosen representative lists the product (with several representatives, when
// any of them does); every value bound.
void MontaSQLSelecaoRCAPro(const TFiltroRCAPro &filtro, TSQLParametrizado &sql);

// One grid row changed on the screen: its product and whether it ends marked.
struct TLinhaRCAPro
{
    int Produto = 0;
    bool Marcado = false;
};

// Writes the changed rows for every representative, in one transaction (TEscopoTransacao owned by
// `dono`): the representatives' rca rows locked in code order (the program's lock order:
// sellers), the changed products' rows deleted, then the marked ones inserted with the user and
// one server time. Rows not changed on the screen are never touched. Any refusal rolls everything
// back and is raised. Returns the number of rows inserted.
int GravaRestricoesRCAPro(const QList<int> &representantes, const QList<TLinhaRCAPro> &linhas,
                          int usuario, const void *dono = nullptr);

// The representatives of the code edit: one code, or the comma-separated codes of "VÁRIOS"
// (anything else in the list is left out).
QList<int> RepresentantesSelecao(const QString &codigo, const QString &lista);
