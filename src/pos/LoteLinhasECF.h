#pragma once

#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class TDatabase;

// The rows of a fiscal-printer file read line by line, sent through one prepared insert per
// record in pipelined batches (inside the caller's transaction). Each row remembers its line and
// record, so that a refusal of the server names them as a refusal of the reader does.
class TLoteLinhasECF
{
public:
    explicit TLoteLinhasECF(TDatabase &banco) : lote_(banco) {}

    // A row of `linha`: the insert's text ($1 …) and the values of its columns.
    void Adiciona(const QByteArray &insercao, const QStringList &colunas, const Variant *valores,
                  qsizetype quantos, int linha, const QString &registro);
    // Sends the rows waiting when a trip is full.
    void EnviaSeCheio();
    // Sends the rows waiting; raises "Linha N, registro R: " + the server's reason.
    void Envia();

private:
    struct TOrigem
    {
        int Linha;
        QString Registro;
    };

    TCommandBatch lote_;
    std::vector<TOrigem> origens_;
};

// "o campo C (\"valor\") " + motivo + ".", the refusal of a field's value.
[[noreturn]] void RecusaCampoECF(const QString &campo, QStringView valor, const char *motivo);

// "Linha N, registro R: " + motivo, the refusal of a line.
[[noreturn]] void RecusaLinhaECF(int linha, const QString &registro, const QString &motivo);

// Each line of a file's text (ended by LF or CR LF; the last one may lack it), without its end.
void ParaCadaLinhaECF(QStringView texto, const std::function<void(QStringView linha)> &trata);
