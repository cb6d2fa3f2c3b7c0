#pragma once

#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TQuery;

// A report of the program written as data: one statement with bound filters, its columns, the
// groupings (subtotals) and orderings a request chooses by index, the filter line, the totals,
// the company header and "fl. n/N"; drawn on the band engine, or written to a workbook.

enum class TFormatoColunaRelatorio { Texto, Inteiro, Valor, Quantidade, Data, DataHora };

struct TColunaRelatorio
{
    QString Titulo;
    QString Campo;
    double Largura = 2; // cm
    TFormatoColunaRelatorio Formato = TFormatoColunaRelatorio::Texto;
    // Summed in the subtotals and the total.
    bool Total = false;
};

// A grouping: the rows of one value of `Campo` together, headed by `Rotulo` (Campo when empty)
// and closed by their subtotal. The first grouping of a listing is usually "Geral" (no Campo):
// no groups, the total only.
struct TAgrupamentoRelatorio
{
    QString Titulo;
    QString Campo;
    QString Rotulo;
    // The groups' order (an expression of the statement); Campo when empty.
    QString Ordem;
    // How the heading shows the group's value.
    TFormatoColunaRelatorio Formato = TFormatoColunaRelatorio::Texto;
};

// A printed line of a listing: a row of the statement, a group heading (one cell), a group's
// subtotal or the total (the label in the first cell, the sums in the total columns).
struct TLinhaListagem
{
    enum TTipo { Detalhe, Grupo, Subtotal, Total };
    TTipo Tipo = Detalhe;
    QStringList Celulas;
};

struct TOrdemRelatorio
{
    QString Titulo;
    QString Ordem;
};

// A filter shown on the filter line: "Rotulo: value"; for a choice, the item of the index sent.
// A parameter that sets no filter ("0", "Todos", empty) is left out.
struct TFiltroRelatorio
{
    QString Parametro;
    QString Rotulo;
    QStringList Itens;
};

// A date range on the filter line: "Rotulo: de a até", or nothing when "Qualquer data" is "S".
struct TPeriodoRelatorio
{
    QString Rotulo;
    QString Qualquer;
    QString De;
    QString Ate;
};

// The statement of a listing: a select without its where, the conditions added one by one with
// their values bound (":0", ":1" …), never pasted into the text.
class TConsultaRelatorio
{
public:
    TConsultaRelatorio() = default;
    explicit TConsultaRelatorio(QString select) : select_(std::move(select)) {}

    // A bound value's marker.
    QString Valor(const Variant &valor);
    // A condition "and"ed into the where.
    void Condicao(const QString &condicao);

    void Igual(const QString &expressao, const std::optional<qint64> &valor);
    void Igual(const QString &expressao, const QString &valor);
    void Em(const QString &expressao, const QList<qint64> &valores);
    void Em(const QString &expressao, const QStringList &valores);
    // The expression's date inside [de, ate], each side only when given.
    void Periodo(const QString &expressao, const std::optional<QDate> &de,
                 const std::optional<QDate> &ate);
    // The text contains `texto` ("%" and "_" match themselves); nothing when empty.
    void Contem(const QString &expressao, const QString &texto);

    // The statement with `ordem` (may be empty).
    QString Sql(const QString &ordem) const;
    QList<Variant> Valores() const { return valores_; }

private:
    QString select_;
    QStringList condicoes_;
    QList<Variant> valores_;
};

class TListagemRelatorio : public TRelatorioPrograma
{
public:
    QString Titulo;
    bool Paisagem = false;
    QList<TColunaRelatorio> Colunas;
    QList<TPeriodoRelatorio> Periodos;
    QList<TFiltroRelatorio> Filtros;
    QString ParametroAgrupamento;
    QList<TAgrupamentoRelatorio> Agrupamentos;
    QString ParametroOrdem;
    QList<TOrdemRelatorio> Ordens;
    // The parameter that turns the chosen ordering around: "D" descending, "A" (or missing) as
    // declared; the groups keep their own order. Empty: the orderings as declared.
    QString ParametroDirecao;
    // The statement and its conditions for a request; a refused parameter raises.
    std::function<TConsultaRelatorio(const TParametrosRelatorio &parametros)> Consulta;

    // The grouping and the ordering the request chose (a missing parameter: the first; an index
    // beyond the list refuses the report).
    const TAgrupamentoRelatorio *Agrupamento(const TParametrosRelatorio &parametros) const;
    const TOrdemRelatorio *Ordem(const TParametrosRelatorio &parametros) const;
    // Whether the request turned the ordering around (any other value than "A"/"D" refuses).
    bool Decrescente(const TParametrosRelatorio &parametros) const;
    // The statement as run: the grouping's order first, then the chosen ordering.
    QString Sql(const TParametrosRelatorio &parametros, QList<Variant> &valores) const;
    std::unique_ptr<TQuery> Abre(const TParametrosRelatorio &parametros) const;
    QString LinhaFiltros(const TParametrosRelatorio &parametros) const;
    // A cell's text as the listing prints it.
    static QString TextoCelula(const Variant &valor, TFormatoColunaRelatorio formato);

    // Every line as printed, headings, subtotals and the total included (no rows: none).
    QList<TLinhaListagem> Linhas(const TParametrosRelatorio &parametros) const;

    TReportDocument Documento(const TParametrosRelatorio &parametros) const override;
    void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const override;
};

// Registers a listing under its report name.
void RegistrarListagemRelatorio(const QString &nome, std::shared_ptr<TListagemRelatorio> listagem);
