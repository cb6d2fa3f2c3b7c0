#pragma once

// The filter definition of a custom report: the report file handed to the viewer and the
// ordered filter items, one per control, each sending one parameter. Entry i of ClasseItems is
// the class name of item i; adding appends to both, removing and moving rebuild the class list.
// The definition owns its items. Stored as the definition file of TJvAppXMLFileStorage:
// "Relatorio" (Nome, Arquivo, Jasper, ClasseItems) and "Items" (each item's properties in
// declaration order).

#include "reports/filters/ItemRelatorioJasper.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TDadosRelatorioJasper
{
public:
    // Registers the item classes by name; no items.
    TDadosRelatorioJasper();
    ~TDadosRelatorioJasper();
    TDadosRelatorioJasper(const TDadosRelatorioJasper &) = delete;
    TDadosRelatorioJasper &operator=(const TDadosRelatorioJasper &) = delete;

    // Stored empty: no screen fills it.
    QString Nome() const { return nome_; }
    void SetNome(const QString &v) { nome_ = v; }
    // The definition file's name: the menu key followed by ".xml".
    QString Arquivo() const { return arquivo_; }
    void SetArquivo(const QString &v) { arquivo_ = v; }
    // The report handed to the viewer.
    QString Jasper() const { return jasper_; }
    void SetJasper(const QString &v) { jasper_ = v; }

    const QStringList &ClasseItems() const { return classeItems_; }
    int Count() const { return int(items_.size()); }
    TItemRelatorioJasper *Item(int indice) const { return items_.at(indice).get(); }
    QList<TItemRelatorioJasper *> Items() const;

    // A new item of the registered class, all properties empty, appended to Items and its class
    // to ClasseItems. A name not registered raises "Classe Não Registrada. " + the name and
    // adds nothing.
    TItemRelatorioJasper *AdicionarItem(const QString &nomeClasse);
    TItemCampoValor *AdicionarCampoValor();
    TItemCampoData *AdicionarCampoData();
    TItemCampoBusca *AdicionarCampoBusca();
    TItemCampoSelecao *AdicionarCampoSelecao();
    TItemCampoRadio *AdicionarCampoRadio();

    // The first item whose Nome is the name (case counts); nullptr when none.
    TItemRelatorioJasper *ItemPorNome(const QString &nome) const;
    void RemoverItem(const QString &nome);
    // Swaps the first item of the name with the one before (direcao 0) or after (1); the first
    // moved up or the last moved down stays.
    void MoverItem(const QString &nome, int direcao);
    void SubirItem(const QString &nome) { MoverItem(nome, 0); }
    void DescerItem(const QString &nome) { MoverItem(nome, 1); }
    // ClasseItems := the class names of Items in order.
    void AtualizarClasses();
    // A new item of the class named by entry indice of ClasseItems (nullptr when that class is
    // not registered).
    std::unique_ptr<TItemRelatorioJasper> CriarItem(int indice) const;
    // No items, empty texts.
    void Limpar();

    // Writes the definition over the file (its other elements kept in their place); a failure
    // raises the file layer's error and leaves the file as it was.
    void Salvar(const QString &arquivo) const;
    // Reads the definition from the file. A file that cannot be opened or is no XML raises the
    // file layer's error; a class list that does not match the items (other count, a class that
    // is no item class) raises "Definição de filtros inválida: " + the file name. On any
    // failure the definition is left empty, never half filled.
    void Carregar(const QString &arquivo);

private:
    QString nome_;
    QString arquivo_;
    QString jasper_;
    QStringList classeItems_;
    std::vector<std::unique_ptr<TItemRelatorioJasper>> items_;
};
