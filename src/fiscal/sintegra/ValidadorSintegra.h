#pragma once

#include "fiscal/arquivos/ValidadorLarguraFixa.h"

#include <QHash>
#include <QMap>
#include <QSet>

// Our check of a Sintegra file (the authority's validation program runs on Windows only): lines
// of 126 bytes with CR LF; the layouts of records 10 to 90 read back field by field (digits in
// numeric fields, valid dates, the dates of 50, 53, 60 and 70 inside the period, states of two
// letters); 10 first with the period's dates, 11 second, the records in type order, one 90 last
// whose counts match the lines of each type ("60" all of 60M, 60A, 60D and 60I), "99" all of
// them, and whose CNPJ is 10's; every note of 54 has its 50, and every product code of 54, 60D,
// 60I and 74 its 75.
class TValidadorSintegra : public TValidadorLarguraFixa
{
public:
    TValidadorSintegra(const QDate &inicio, const QDate &fim);

protected:
    void Inicia() override;
    QString ConfereRegistro(const QByteArray &tipo, const QStringList &campos) override;
    QString ConfereArquivo() override;

private:
    QMap<QString, int> linhasPorTipo_; // by the two-digit type ("60" counts 60M, 60A …)
    QMap<QString, QString> totais90_;  // the pairs of record 90 as written
    int linhas_ = 0;
    int ultimoTipo_ = 0;
    int linha90_ = 0;
    QString cnpj10_;
    QString cnpj90_;
    QString quantidade90_;
    QSet<QString> notas50_;                  // the notes of record 50
    QHash<QString, int> notas54_;            // the notes of record 54, at their first line
    QHash<QString, int> produtosDeclarados_; // codes of 54, 60D, 60I, 74, at their first line
    QSet<QString> produtos75_;
};
