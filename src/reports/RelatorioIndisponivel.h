#pragma once

#include "core/printing/RelatorioPrograma.h"
#include "platform/rtl/Exceptions.h"

// A report whose data no part of the program keeps yet: it says so, in any format, in the print
// manager's words.
class TRelatorioIndisponivel : public TRelatorioPrograma
{
public:
    explicit TRelatorioIndisponivel(QString nome) : nome_(std::move(nome)) {}
    TReportDocument Documento(const TParametrosRelatorio &) const override { Recusa(); }
    void Planilha(const TParametrosRelatorio &, const QString &) const override { Recusa(); }

private:
    [[noreturn]] void Recusa() const
    {
        throw Exception(QStringLiteral("Relatório ainda não disponível nesta versão: ") + nome_);
    }
    QString nome_;
};
