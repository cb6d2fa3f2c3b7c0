#pragma once

#include "platform/print/TReportDocument.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Reports the program draws itself. A report request ("ov_creceb_aberto" and its "NAME=value"
// parameters) whose name is registered here is drawn in the program, in the format asked, instead
// of going to the outside report viewer.

// The parameters of a request, read by kind. A parameter that is missing, "0" or "Todos" sets no
// filter. A value of the wrong kind, or a piece without "=", refuses the report with "Parâmetro
// inválido no relatório <report>: <piece>." (Exception) before any statement runs.
class TParametrosRelatorio
{
public:
    TParametrosRelatorio(const QString &relatorio, const QStringList &pecas);

    QString Relatorio() const { return relatorio_; }
    // Raises the refusal of the first piece without "=".
    void Verifica() const;

    // The value as sent (trimmed); empty when missing.
    QString Bruto(const QString &nome) const;
    // Whether the request sent the parameter at all.
    bool Presente(const QString &nome) const;
    // Whether the parameter sets a filter (present, not empty, "0" or "Todos").
    bool Filtra(const QString &nome) const;
    // The text; empty when it sets no filter.
    QString Texto(const QString &nome) const;
    std::optional<qint64> Inteiro(const QString &nome) const;
    // "3,7,12"; empty when no filter.
    QList<qint64> Inteiros(const QString &nome) const;
    // "'VE','BO'" (or unquoted "VE,BO"); empty when no filter.
    QStringList Textos(const QString &nome) const;
    // "yyyy-mm-dd" or "dd/mm/yyyy".
    std::optional<QDate> Data(const QString &nome) const;
    // "10.5" (a comma is taken as the decimal point too).
    std::optional<double> Valor(const QString &nome) const;
    // The item index of a choice; `padrao` when missing. A negative or non-numeric index refuses.
    int Indice(const QString &nome, int padrao = 0) const;
    // "S" (any case).
    bool Sim(const QString &nome) const;

private:
    [[noreturn]] void Recusa(const QString &nome) const;

    QString relatorio_;
    QList<QPair<QString, QString>> pares_;
    QStringList semIgual_;
};

// A report of the program: its pages and its spreadsheet for a request's parameters.
class TRelatorioPrograma
{
public:
    virtual ~TRelatorioPrograma() = default;
    // The pages. A refused parameter raises Exception.
    virtual TReportDocument Documento(const TParametrosRelatorio &parametros) const = 0;
    // The rows into a workbook at `arquivo`, written whole or not at all.
    virtual void Planilha(const TParametrosRelatorio &parametros, const QString &arquivo) const = 0;
};

// The registry by report name: lower case, without folder or extension ("relatorios/OV_X.jasper"
// finds "ov_x"); registering null takes a name out.
QString NomeRelatorioPrograma(const QString &nome);
void RegistrarRelatorioJasper(const QString &nome,
                              std::shared_ptr<const TRelatorioPrograma> relatorio);
std::shared_ptr<const TRelatorioPrograma> RelatorioJasperRegistrado(const QString &nome);
// Every registered name, sorted.
QStringList RelatoriosJasperRegistrados();

// Draws a registered report in a viewer format: "VIS" into the preview
// (TDMImpressao::MostraRelatorio); "PDF" and "XLS" into the Desktop folder as
// "<name> dd-mm-yyyy hhmmss.pdf" / ".xlsx" (the server's date and time), then "Arquivo gerado com
// sucesso na sua Área de trabalho."; "IMPR" printed on the printer the user chooses; any other
// format "Formato não disponível para este relatório: " + the format. A failure is a warning and
// gives false.
bool GeraRelatorioPrograma(const QString &nome, const TRelatorioPrograma &relatorio,
                           const QStringList &parametros, const QString &formato);

// "IMPR": prints the pages on a printer the user chooses; false when cancelled. Replaceable.
extern std::function<bool(const TReportDocument &documento)> ImprimeRelatorioPrograma;
// The file a "PDF" or "XLS" request writes (set by GeraRelatorioPrograma; empty before).
QString UltimoArquivoRelatorioPrograma();
