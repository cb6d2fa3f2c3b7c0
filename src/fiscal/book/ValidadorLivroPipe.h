#pragma once

#include "fiscal/arquivos/ArquivoFiscal.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// One field of a pipe-separated record, as a validator reads it back.
struct TCampoPipe
{
    const char *Nome;
    // 'T' the record code; 'F' exactly `Valor`; 'E' empty; 'X' any text (may be empty);
    // 'N' digits (at least one); 'n' digits or empty; 'C' a padded code of at least `Largura`
    // digits; 'V' money (digits, a comma and two decimals, "-" allowed); 'Q' a quantity (three
    // decimals); 'q' a quantity or unit price with four decimals; 'D' a date ddmmyyyy; 'd' a
    // date or empty; 'U' a state (two capital letters).
    char Tipo;
    const char *Valor = nullptr;
    int Largura = 0;
};

// The common reading of a pipe-separated book: every line ends with CR LF, begins and ends with
// "|", holds no control byte, and is a known record whose fields (counted, and each checked by
// its kind) match the book's table; the blocks come in the book's order, each opened by its
// x001 line and closed by its x990 line, whose count is the block's lines; block 9 lists every
// record code once in 9900 lines (in the order of first use, with its count of lines), ends that
// list with 9900, 9990 and 9999, and 9990 and 9999 count block 9's lines and the file's. A
// book's validator declares its records and its blocks' order.
class TValidadorLivroPipe : public TValidadorArquivoFiscal
{
public:
    QString Valida(const QByteArray &dados) override;

protected:
    // `blocos`: the block letters or digits in file order, "9" last.
    explicit TValidadorLivroPipe(const QString &blocos);

    // The fields of record `codigo`, the code first; the record's block is its first character.
    void DefineRegistro(const QString &codigo, std::vector<TCampoPipe> campos);
    // The records both books write alike: 0001, 0005 (the company's complement), 0100 (the
    // accountant) and 0125 (the software house).
    void DefineRegistrosDoContribuinte();
    // A record that completes the line before it (as "REG4" completes a 0200): it belongs to
    // that line's block and counts in it.
    void DefineRegistroComplementar(const QString &codigo, std::vector<TCampoPipe> campos);

    // A record that passed its table, its fields in order (the code first): a finding, or empty.
    virtual QString ConfereRegistro(const QStringList &campos)
    {
        Q_UNUSED(campos);
        return QString();
    }

private:
    QString ConfereCampo(const TCampoPipe &campo, const QString &valor) const;

    QString blocos_;
    QHash<QString, std::vector<TCampoPipe>> registros_;
    QSet<QString> complementares_;
};

// The electronic fiscal book of the Federal District (plain or TARE, whose documents carry the
// added fields): its record table, the period of its header, and the cross-checks: every
// participant of a document in 0150, every item of a document in 0200, the partial values of an
// entry (E025) summing to the entry's (E020), the totals by CFOP (E310) to the entries'
// accounting values, and the settlement's arithmetic (E360).
class TValidadorLivroEletronico : public TValidadorLivroPipe
{
public:
    TValidadorLivroEletronico(const QDate &inicio, const QDate &fim, bool tare = false);

protected:
    QString ConfereRegistro(const QStringList &campos) override;

private:
    QDate inicio_;
    QDate fim_;
    // The entry being read (E020) and the sums of its partial values (E025) so far.
    QString ConfereLancamento();

    QSet<qint64> participantes_; // 0150
    QSet<QString> itens_;        // 0200
    QStringList lancamento_;     // the last E020, until its partial values are checked
    std::vector<qint64> parciais_;
    qint64 contabilLancamentos_ = 0; // Σ E020 field 12
    qint64 contabilCFOP_ = 0;        // Σ E310 field 3
};
