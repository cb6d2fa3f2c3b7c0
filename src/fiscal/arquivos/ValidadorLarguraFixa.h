#pragma once

#include "fiscal/arquivos/ArquivoFiscal.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QStringList>

#include <vector>

// One field of a record's layout, as a validator reads it back.
struct TCampoLayout
{
    const char *Nome;
    int Largura;
    // 'T' the record's type (the table's key), 'N' digits only, 'X' any text, 'B' blanks only,
    // 'D' a date yyyymmdd, 'P' a date yyyymmdd inside the file's period, 'U' a state ("SP",
    // "EX": two capital letters).
    char Tipo;
};

// The common reading of a fixed-width fiscal file: every line ends with CR LF and has the
// layout's width in bytes, holds no control byte nor a code Windows-1252 leaves unassigned, and
// has a known record type whose fields each pass their kind's check. A file type's validator
// declares its record table and adds its own checks of a record and of the whole file.
class TValidadorLarguraFixa : public TValidadorArquivoFiscal
{
public:
    QString Valida(const QByteArray &dados) override;

protected:
    explicit TValidadorLarguraFixa(int larguraLinha);

    // The layout of the records whose type is `tipo` (the line's first two bytes, or its first
    // three where no two-byte type is declared: "60M"). The widths add up to the line's.
    // `conferidos`, when given, are the places (the type is 0) of the only fields ConfereRegistro
    // reads: the others reach it empty, so a file of many lines is not decoded field by field.
    void DefineRegistro(const QByteArray &tipo, std::vector<TCampoLayout> campos,
                        std::vector<int> conferidos = {});
    // The period the 'P' fields must fall in.
    void DefinePeriodo(const QDate &inicio, const QDate &fim);
    QDate Inicio() const { return inicio_; }
    QDate Fim() const { return fim_; }

    // Before the first line.
    virtual void Inicia() {}
    // A line whose fields passed, its fields decoded in layout order (the type first; only the
    // record's `conferidos` when it named them, the others empty): a finding about it, or empty.
    virtual QString ConfereRegistro(const QByteArray &tipo, const QStringList &campos)
    {
        Q_UNUSED(tipo);
        Q_UNUSED(campos);
        return QString();
    }
    // After the last line: a finding about the whole file, or empty.
    virtual QString ConfereArquivo() { return QString(); }

    // The 1-based number of the line being read (for the hooks' own texts).
    int LinhaAtual() const { return linha_; }

private:
    QString ConfereCampo(const TCampoLayout &campo, const QByteArray &bytes) const;

    struct TRegistroLayout
    {
        std::vector<TCampoLayout> campos;
        // Per field: whether ConfereRegistro reads it (decoded for it).
        std::vector<bool> decodificados;
    };

    int largura_;
    QHash<QByteArray, TRegistroLayout> registros_;
    QDate inicio_;
    QDate fim_;
    int linha_ = 0;
};
