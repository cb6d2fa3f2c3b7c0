#pragma once

// The filter items of a custom report's definition: one per filter control. Every property is a
// text; the designer edits them by name (DefinirValor/ObterValor) and the definition file lists
// them in declaration order. Itens and SQL are wide texts (stored as UTF-8, edited on several
// lines); the others are Windows-1252 texts.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TPropriedadeItem
{
    QString Nome;
    bool Larga = false; // a wide, multi-line text (Itens, SQL)
};

class TItemRelatorioJasper
{
public:
    TItemRelatorioJasper() = default;
    virtual ~TItemRelatorioJasper() = default;
    TItemRelatorioJasper(const TItemRelatorioJasper &) = delete;
    TItemRelatorioJasper &operator=(const TItemRelatorioJasper &) = delete;

    virtual QString ClassName() const { return QStringLiteral("TItemRelatorioJasper"); }
    // The properties in declaration order: the base's, then the class's own.
    virtual QList<TPropriedadeItem> Propriedades() const;
    // The same, in alphabetical order (the designer's grid).
    QList<TPropriedadeItem> PropriedadesAlfabeticas() const;
    bool TemPropriedade(const QString &propriedade) const;

    // Sets or reads a property by name; a name the class does not have raises Exception.
    virtual void DefinirValor(const QString &propriedade, const QString &valor);
    virtual QString ObterValor(const QString &propriedade) const;

    QString Nome() const { return Valor(QStringLiteral("Nome")); }
    void SetNome(const QString &v) { DefinirValor(QStringLiteral("Nome"), v); }
    QString PosX() const { return Valor(QStringLiteral("PosX")); }
    void SetPosX(const QString &v) { DefinirValor(QStringLiteral("PosX"), v); }
    QString PosY() const { return Valor(QStringLiteral("PosY")); }
    void SetPosY(const QString &v) { DefinirValor(QStringLiteral("PosY"), v); }
    QString Rotulo() const { return Valor(QStringLiteral("Rotulo")); }
    void SetRotulo(const QString &v) { DefinirValor(QStringLiteral("Rotulo"), v); }
    QString Largura() const { return Valor(QStringLiteral("Largura")); }
    void SetLargura(const QString &v) { DefinirValor(QStringLiteral("Largura"), v); }

protected:
    QString Valor(const QString &propriedade) const { return valores_.value(propriedade); }

private:
    void Verifica(const QString &propriedade) const;
    QMap<QString, QString> valores_;
};

class TItemCampoValor : public TItemRelatorioJasper
{
public:
    QString ClassName() const override { return QStringLiteral("TItemCampoValor"); }
    QList<TPropriedadeItem> Propriedades() const override;

    // Stored and shown; no control uses it.
    QString Cor() const { return Valor(QStringLiteral("Cor")); }
    void SetCor(const QString &v) { DefinirValor(QStringLiteral("Cor"), v); }
    // "S": digits only.
    QString SomenteNumero() const { return Valor(QStringLiteral("SomenteNumero")); }
    void SetSomenteNumero(const QString &v) { DefinirValor(QStringLiteral("SomenteNumero"), v); }
};

class TItemCampoData : public TItemRelatorioJasper
{
public:
    QString ClassName() const override { return QStringLiteral("TItemCampoData"); }
};

class TItemCampoSelecao : public TItemRelatorioJasper
{
public:
    QString ClassName() const override { return QStringLiteral("TItemCampoSelecao"); }
    QList<TPropriedadeItem> Propriedades() const override;

    // The options, one per line.
    QString Itens() const { return Valor(QStringLiteral("Itens")); }
    void SetItens(const QString &v) { DefinirValor(QStringLiteral("Itens"), v); }
};

class TItemCampoRadio : public TItemRelatorioJasper
{
public:
    QString ClassName() const override { return QStringLiteral("TItemCampoRadio"); }
    QList<TPropriedadeItem> Propriedades() const override;

    QString Itens() const { return Valor(QStringLiteral("Itens")); }
    void SetItens(const QString &v) { DefinirValor(QStringLiteral("Itens"), v); }
    // Height of the group (empty or not a number: 20) and its columns (empty or not a number: 1).
    QString Altura() const { return Valor(QStringLiteral("Altura")); }
    void SetAltura(const QString &v) { DefinirValor(QStringLiteral("Altura"), v); }
    QString QtdeColunas() const { return Valor(QStringLiteral("QtdeColunas")); }
    void SetQtdeColunas(const QString &v) { DefinirValor(QStringLiteral("QtdeColunas"), v); }
};

class TItemCampoBusca : public TItemRelatorioJasper
{
public:
    QString ClassName() const override { return QStringLiteral("TItemCampoBusca"); }
    QList<TPropriedadeItem> Propriedades() const override;

    // Width of the description edit.
    QString Largura2() const { return Valor(QStringLiteral("Largura2")); }
    void SetLargura2(const QString &v) { DefinirValor(QStringLiteral("Largura2"), v); }
    // The lookup's SELECT: its first item the code, the others descriptions.
    QString SQL() const { return Valor(QStringLiteral("SQL")); }
    void SetSQL(const QString &v) { DefinirValor(QStringLiteral("SQL"), v); }
};

// The kind name of an item: "Campo Valor", "Campo de Data ou Período", "ComboBox", "Radio",
// "LooKup de Busca"; "Indefinido" for anything else (the base class, none).
QString DescricaoTipoFiltro(const TItemRelatorioJasper *item);

// Item classes by name, for the definition file's class list. TDadosRelatorioJasper registers
// the base and the five kinds.
using TFabricaItem = std::function<std::unique_ptr<TItemRelatorioJasper>()>;
void RegistrarClasseItem(const QString &nomeClasse, TFabricaItem fabrica);
// A new item of the registered class; nullptr for a name not registered.
std::unique_ptr<TItemRelatorioJasper> CriaItemDaClasse(const QString &nomeClasse);
bool ClasseItemRegistrada(const QString &nomeClasse);
