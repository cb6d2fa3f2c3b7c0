#pragma once

#include <QObject>
#include <QString>

class QWidget;
class TCriadorLookup;

// Wires the four code/description/list-button triples of a product classification (department
// > section > category > subcategory) in one call from a screen's creation handler. Each level
// is a TCriadorLookup whose listing shows only the children of the levels chosen above it;
// choosing a level from its list clears the levels below it and fills the levels above it from
// the tree. Code edits are plain (TEdit) or data-aware (TDBEdit); description edits plain.
// The builder belongs to the department code edit and goes with the screen.
class TCriadorLookUpDepartamentalizacao : public QObject
{
    Q_OBJECT
public:
    TCriadorLookUpDepartamentalizacao(QWidget *EditDepCod, QWidget *EditDepDes, QWidget *BtnDep,
                                      QWidget *EditSecCod, QWidget *EditSecDes, QWidget *BtnSec,
                                      QWidget *EditCatCod, QWidget *EditCatDes, QWidget *BtnCat,
                                      QWidget *EditSCatCod, QWidget *EditSCatDes, QWidget *BtnSCat);

    // The statement callback of the four lookups: tipo 1 the description by code (:0), tipo 2
    // the listing ("like :0"), each narrowed by the parent codes already filled; other kinds
    // and edits leave sql empty.
    void RetornaSQL(QObject *sender, int tipo, QString &sql) const;

    void ListarDepartamento(QObject *sender);
    void ListarSecao(QObject *sender);
    void ListarCategoria(QObject *sender);
    void ListarSubCategoria(QObject *sender);

private:
    enum Nivel { Departamento, Secao, Categoria, SubCategoria, Niveis };
    struct Trio
    {
        QWidget *codigo = nullptr;
        QWidget *descricao = nullptr;
        QWidget *botao = nullptr;
        TCriadorLookup *lookup = nullptr;
    };

    QString FiltroPais(Nivel nivel) const;
    // The level's listing (or, from its code edit, the code search); true when a row was
    // chosen from the listing. `preenche`: whether the levels above may be filled.
    bool Escolhido(Nivel nivel, QObject *sender, bool &preenche);
    void Limpa(Nivel nivel);
    // Fills the level above `filho` (and, through it, the ones above that) from the tree.
    void PreenchePai(Nivel filho);

    Trio trios_[Niveis];
};
