#pragma once

#include "fiscal/arquivos/ValidadorLarguraFixa.h"

#include <QMap>

// Our check of an ROI file (the tax office's validator is a Windows program): lines of 126 bytes
// with CR LF; the layouts of records 10, 11, 50, 52, 53, 54, 75 and 90 read back field by field
// (digits in numeric fields, the literal fields as the layout fixes them, valid dates, the dates
// of 10 the period's and those of 50, 52 and 53 inside it, states of two letters); 10 first, 11
// second, the records in type order, one 90 last whose counts match the lines of each type, with
// 10 and 11 at 1 and the total the counts plus 3.
class TValidadorROI : public TValidadorLarguraFixa
{
public:
    TValidadorROI(const QDate &inicio, const QDate &fim);

protected:
    void Inicia() override;
    QString ConfereRegistro(const QByteArray &tipo, const QStringList &campos) override;
    QString ConfereArquivo() override;

private:
    QMap<QString, int> linhasPorTipo_;
    int ultimoTipo_ = 0;
    int linha90_ = 0;
    int linhas_ = 0;
};
