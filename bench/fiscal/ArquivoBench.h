#pragma once

// What the fiscal-file benchmarks share: a written file read back, the byte comparison of the
// writer's file with its floor's before the rounds, and the process CPU of a side.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <ctime>
#include <stdexcept>

inline QByteArray LeArquivoBench(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prints the file's size and lines; on the first differing byte prints both lines from it and
// throws, so the run stops.
inline void ComparaArquivosBench(const QByteArray &nosso, const QByteArray &nua)
{
    std::fprintf(stderr, "arquivo de %lld bytes, %lld linhas\n", qlonglong(nosso.size()),
                 qlonglong(nosso.count('\n')));
    if (nosso == nua)
        return;
    qsizetype i = 0;
    while (i < nosso.size() && i < nua.size() && nosso[i] == nua[i])
        ++i;
    const qsizetype inicio = nosso.lastIndexOf('\n', i) + 1;
    std::fprintf(stderr, "primeira diferença no byte %lld:\nnosso: %s\npiso:  %s\n", qlonglong(i),
                 nosso.mid(inicio, 160).constData(), nua.mid(inicio, 160).constData());
    throw std::runtime_error("o piso não escreve os mesmos bytes que o gerador");
}

inline double CpuProcessoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
