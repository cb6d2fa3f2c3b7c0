#pragma once

#include "core/data/FiltrosConsulta.h"
#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstddef>

// Conditions the listings of this folder share.

// Date group k ("P_DTQD<k>", "P_DTDE<k>", "P_DTATE<k>") on `coluna`; none for "Qualquer data".
inline void PeriodoRelatorio(TConsultaRelatorio &c, const TParametrosRelatorio &p, const QString &k,
                             const QString &coluna)
{
    if (p.Sim(QStringLiteral("P_DTQD") + k))
        return;
    c.Periodo(coluna, p.Data(QStringLiteral("P_DTDE") + k), p.Data(QStringLiteral("P_DTATE") + k));
}

// A statement grouped over another: `externa` holds "%1" where the inner statement goes, with
// its conditions; the inner values keep their markers.
inline TConsultaRelatorio Agrega(const TConsultaRelatorio &interna, const QString &externa)
{
    TConsultaRelatorio c(externa.arg(interna.Sql(QString())));
    for (const Variant &v : interna.Valores())
        c.Valor(v);
    return c;
}

// The screen's statement inside `externa` ("%1" where it goes), its named values bound again
// as the listing's own, numbered in the order they first appear.
inline TConsultaRelatorio SobreConsultaTela(const TSQLParametrizado &tela, const QString &externa)
{
    QHash<QString, Variant> valores;
    for (const auto &[nome, valor] : tela.Parametros)
        valores.insert(nome, valor);
    TConsultaRelatorio c;
    QHash<QString, QString> marcas;
    QString texto;
    const QString original = tela.Texto();
    static const QRegularExpression marca(QStringLiteral("(?<![:\\w]):(\\w+)"));
    qsizetype fim = 0;
    for (auto it = marca.globalMatch(original); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString nome = m.captured(1);
        if (!valores.contains(nome))
            continue;
        if (!marcas.contains(nome))
            marcas.insert(nome, c.Valor(valores.value(nome)));
        texto += original.mid(fim, m.capturedStart() - fim) + marcas.value(nome);
        fim = m.capturedEnd();
    }
    texto += original.mid(fim);
    TConsultaRelatorio consulta(externa.arg(texto));
    for (const Variant &v : c.Valores())
        consulta.Valor(v);
    return consulta;
}

// Refuses the report over the parameter `nome` as it was sent.
[[noreturn]] inline void RecusaParametro(const TParametrosRelatorio &p, const QString &nome)
{
    throw Exception(QStringLiteral("Parâmetro inválido no relatório ") + p.Relatorio() +
                    QStringLiteral(": ") + nome + QLatin1Char('=') + p.Bruto(nome) +
                    QLatin1Char('.'));
}

// A choice by index among `n` items counted from 1; anything else refuses the report.
inline int Escolha1(const TParametrosRelatorio &p, const QString &nome, int n)
{
    const int i = p.Indice(nome, 1);
    if (i < 1 || i > n)
        RecusaParametro(p, nome);
    return i;
}

// A presentation of the accumulated listings (sales, purchases): the key of a line, its text and
// its description read once per key (over the grouped x.k, so that a name is never looked up
// line by line), the table the description comes from joined on the key ("d"), and whether the
// key itself orders the lines (dates and hours) rather than the description.
struct TApresentacao
{
    const char *Titulo;
    const char *Chave;
    const char *Texto;
    const char *Descricao;
    const char *Juncao;
    bool PelaChave;
};

// A presentation named by a table's code and name.
#define APR_NOME(titulo, chave, tabela, codigo, nome)                                              \
    {                                                                                              \
        titulo, chave, "cast(x.k as text)", "d." nome,                                             \
            "left join " tabela " d on d." codigo " = x.k", false                                  \
    }

template <std::size_t N> QStringList TitulosApresentacoes(const TApresentacao (&a)[N])
{
    QStringList t;
    for (const TApresentacao &x : a)
        t << QString::fromUtf8(x.Titulo);
    return t;
}

// The lines of `interna` (its first column the key "k", grouped by it) one per key of `a`, as
// "chave", "descricao" and "ordem" followed by `colunas` (over the grouped x).
inline TConsultaRelatorio AgregaApresentacao(const TConsultaRelatorio &interna,
                                             const TApresentacao &a, const QString &colunas)
{
    const QString texto = QString::fromUtf8(a.Texto);
    const QString descricao = QString::fromUtf8(a.Descricao);
    return Agrega(interna,
                  QStringLiteral("select * from (select %2 as chave, cast(%3 as text) as "
                                 "descricao,\n  cast(%4 as text) as ordem, %5\nfrom (%1\n "
                                 " group by 1) x\n%6) y")
                      .arg(QStringLiteral("%1"), texto, descricao, a.PelaChave ? texto : descricao,
                           colunas, QString::fromUtf8(a.Juncao)));
}

// Refuses a report drawn without something it cannot do without: "Informe <oQue> para o
// relatório <report>.".
[[noreturn]] inline void RecusaFalta(const TParametrosRelatorio &p, const QString &oQue)
{
    throw Exception(QStringLiteral("Informe ") + oQue + QStringLiteral(" para o relatório ") +
                    p.Relatorio() + QLatin1Char('.'));
}

// A code the report cannot be drawn without (the entry, the proposal, the company): above zero,
// or the report is refused (RecusaFalta) before any statement runs.
inline qint64 CodigoObrigatorio(const TParametrosRelatorio &p, const QString &nome,
                                const QString &oQue)
{
    const auto codigo = p.Inteiro(nome);
    if (!codigo || *codigo <= 0)
        RecusaFalta(p, oQue);
    return *codigo;
}

// A date the report cannot be drawn without; refused as CodigoObrigatorio.
inline QDate DataObrigatoria(const TParametrosRelatorio &p, const QString &nome,
                             const QString &oQue)
{
    const auto data = p.Data(nome);
    if (!data)
        RecusaFalta(p, oQue);
    return *data;
}
