#pragma once

// Concurrency tests where each workstation is a child process of the test program (the program's
// shared connection, dbvux(), is one per process): the parent starts one child per workstation
// on its own database, holds a barrier (an advisory lock) until every child waits at it, then
// lets them all go at once and collects what each printed after "RESULTADO:".
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace estacoes_teste {

// The child's database (the parent's), or empty when the test runs on its own.
inline QByteArray BancoEstacao()
{
    return qgetenv("ORVALEK_ESTACAO_BANCO");
}

// In the child: waits on `db` until the parent opens the barrier. From then on the station
// waits for locks up to a minute: the stations queue behind each other's whole transactions,
// which on a loaded machine can pass the workstation's usual five seconds.
inline void EsperaBarreira(TDatabase &db, int barreira)
{
    db.StartTransaction();
    TQuery espera(&db);
    espera.SQL().SetText(QStringLiteral("select set_config('lock_timeout', '0', true), "
                                        "pg_advisory_xact_lock_shared(%1)")
                             .arg(barreira));
    espera.Open();
    db.Commit();
    TQuery prazo(&db);
    prazo.SQL().SetText(QStringLiteral("select set_config('lock_timeout', '60s', false)"));
    prazo.Open();
}

// In the child: the result the parent collects, on one line (a message's line breaks become
// spaces, so the parent sees all of it).
inline void InformaResultado(QString resultado)
{
    resultado.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("RESULTADO:%s\n", resultado.toUtf8().constData());
    std::fflush(stdout);
}

// In the child: `vezes` saves, `grava(i)` returning the number the i-th drew (a save that throws
// counts as a failure); the result "<failures> <number>,<number>,…".
template <typename Grava> QString SerieDeGravacoes(int vezes, Grava grava)
{
    QStringList numeros;
    int falhas = 0;
    for (int i = 0; i < vezes; ++i) {
        try {
            numeros << QString::number(grava(i));
        } catch (const std::exception &) {
            ++falhas;
        }
    }
    return QString::number(falhas) + QLatin1Char(' ') + numeros.join(QLatin1Char(','));
}

// In the parent: the stations' `SerieDeGravacoes` results each had `falhas` failures, and their
// numbers together run from `primeiro` to `ultimo` with no gap and no repeat.
inline void ConfereNumerosSemLacunas(const QStringList &resultados, int falhas, int primeiro,
                                     int ultimo)
{
    QList<int> numeros;
    for (const QString &s : resultados) {
        EXPECT_TRUE(s.startsWith(QString::number(falhas) + QLatin1Char(' '))) << s.toStdString();
        for (const QString &n : s.section(QLatin1Char(' '), 1).split(QLatin1Char(',')))
            numeros << n.toInt();
    }
    std::sort(numeros.begin(), numeros.end());
    ASSERT_EQ(numeros.size(), ultimo - primeiro + 1);
    for (int i = 0; i < numeros.size(); ++i)
        EXPECT_EQ(numeros[i], primeiro + i);
}

// In the parent: one child per environment (variables added to this process's, with
// ORVALEK_ESTACAO_BANCO set to `banco`) running the test `teste` ("Suite.Caso"); all released at
// once from the barrier, held through `outra` (a connection to `banco` of this process's own);
// the results in start order.
inline QStringList RodaEstacoes(const QString &teste, int barreira,
                                const QList<QMap<QString, QString>> &ambientes, TDatabase &outra,
                                const QByteArray &banco)
{
    const auto executa = [&outra](const QString &sql) {
        TQuery q(&outra);
        q.SQL().SetText(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    };
    executa(QStringLiteral("select 1 from pg_advisory_lock(%1)").arg(barreira));
    std::vector<std::unique_ptr<QProcess>> estacoes;
    for (const auto &variaveis : ambientes) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("ORVALEK_ESTACAO_BANCO"), QString::fromUtf8(banco));
        for (auto v = variaveis.begin(); v != variaveis.end(); ++v)
            ambiente.insert(v.key(), v.value());
        p->setProcessEnvironment(ambiente);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + teste});
        estacoes.push_back(std::move(p));
    }
    // every child waits at the barrier before it opens
    QDeadlineTimer limite(120000);
    int esperando = 0;
    while (esperando < int(estacoes.size()) && !limite.hasExpired()) {
        esperando = executa(QStringLiteral("select count(*)::integer from pg_locks where locktype "
                                           "= 'advisory' and objid = %1 and not granted")
                                .arg(barreira));
        if (esperando < int(estacoes.size()))
            QThread::msleep(20);
    }
    EXPECT_EQ(esperando, int(estacoes.size()));
    executa(QStringLiteral("select 1 from pg_advisory_unlock(%1)").arg(barreira));
    QStringList resultados;
    for (const auto &p : estacoes) {
        EXPECT_TRUE(p->waitForFinished(120000));
        const QString saida = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype inicio = saida.indexOf(QStringLiteral("RESULTADO:"));
        resultados << (inicio < 0
                           ? saida + QString::fromUtf8(p->readAllStandardError())
                           : saida.mid(inicio + 10, saida.indexOf(u'\n', inicio) - inicio - 10));
    }
    return resultados;
}

// The same on this process's test database.
inline QStringList RodaEstacoes(const QString &teste, int barreira,
                                const QList<QMap<QString, QString>> &ambientes)
{
    return RodaEstacoes(teste, barreira, ambientes, TestDatabase::OutraEstacao(),
                        TestDatabase::DatabaseName());
}

} // namespace estacoes_teste
