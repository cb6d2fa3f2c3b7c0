#pragma once

#include "fiscal/arquivos/ArquivoFiscal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TQuery;

// What the pipe-separated books (the electronic fiscal book and the LFPD-style file) share: the
// field and value formats, the line counter and the closing records of block 9.
//
// A line is "|" followed by every field, each followed by "|": |0000|LFPD|002|…|. Lines end
// with CR LF and the text goes in Windows-1252 (through the fiscal-file kit).

// The field as written: the text followed by "|". A "|" or a line break inside the text would
// split the line, so each becomes a blank.
QString Campo(const QString &texto);

// Value formats of the books (the decimal separator is always the comma).
// Money: two decimals, halves away from zero, no thousands separator, "-" when negative.
QString ValorLivro(double valor);
// Quantity: three decimals, the same rules.
QString QuantidadeLivro(double valor);
// Quantity or unit price with four decimals, the same rules.
QString QuatroCasasLivro(double valor);
// Date: ddmmyyyy.
QString DataLivro(const QDate &data);
// A code of digits with leading zeros to `largura`; a longer code keeps all its digits. Only the
// digits of `texto` count (an empty text gives zeros).
QString CodigoPreenchido(const QString &texto, int largura);
QString CodigoPreenchido(qint64 numero, int largura);
// The participant's code as every record that names it writes it: 11 digits.
QString CodigoParticipante(qint64 parcod);
// CNPJ and CPF of a party's document, decided by its count of digits (14 a CNPJ, 11 a CPF):
// the digits for the one it is, empty for the other (both empty for any other count).
QString CNPJDocumento(const QString &documento);
QString CPFDocumento(const QString &documento);

// An item's amount of `valor` (an SQL expression) rounded to two places, null counting as 0.
QString ItemArredondado(const QString &valor);
// A typed amount of the settlement tab: the regional decimal comma, 0 when it is not a number.
double ValorDigitado(const QString &texto);
// Other credits as adjustment "499" takes them: a whole number, else 0.
qint64 ValorInteiroDigitado(const QString &texto);
// The due date of the substitution tax of a period: the 21st of the month after its end.
QDate VencimentoSubstituicao(const QDate &fim);

// Record 0125, the software house that produced the file: the installation's settings
// ("Fiscal.ini" [LivroEletronico]: SoftwareHouseNome, …CNPJ, …CPFTecnico, …Fone, …Email), the
// documents as digits; empty when not set.
QStringList CamposSoftwareHouse();

// `sql` set on `consulta` (closed first), binding the run's values where the statement names
// them: :empresa the session's company, :inicio and :fim the period, :natureza the nature filter.
void PreparaConsultaLivro(TQuery &consulta, const QString &sql, const QDate &inicio,
                          const QDate &fim, const QString &natureza);

// A record's fields by number (the code is field 1): `quantidade` of them, each `vazio` until
// set, one by one or a run at once.
template <class T> class TCamposNumerados
{
public:
    TCamposNumerados(int quantidade, const T &vazio) : campos_(size_t(quantidade), vazio) {}
    TCamposNumerados &operator()(int numero, const T &valor)
    {
        campos_[size_t(numero - 1)] = valor;
        return *this;
    }
    TCamposNumerados &Todos(int de, int ate, const T &valor)
    {
        for (int n = de; n <= ate; ++n)
            campos_[size_t(n - 1)] = valor;
        return *this;
    }
    const std::vector<T> &Campos() const { return campos_; }

private:
    std::vector<T> campos_;
};

// One entry of the line counter.
struct TLista
{
    QString Bloco;
    QString Registro;
    int Quantidade = 0;
};

// The line counter of one run: an entry per record code, in the order the codes are first
// counted. An entry is found by its record code alone.
class TListaRegistros
{
public:
    // Starts an empty counter (a run's first step).
    void CriaListaRegistros() { lista_.clear(); }
    // One more line of `registro`; a new code gets an entry (bloco, registro, 1) at the end.
    void ContaRegistro(const QString &bloco, const QString &registro);
    // Lines counted in `bloco`.
    int TotalBloco(const QString &bloco) const;
    // Lines counted in the whole file.
    int TotalRegistros() const;
    // The 9900 lines: for each entry the counter holds when called, in order, one more "9900" is
    // counted and then its line (record code, quantity) is written through `grava`.
    void GravaRegistros9900(const std::function<void(const QStringList &)> &grava);
    // Frees every entry (a run's last step).
    void LiberaListaRegistros() { lista_.clear(); }

    const std::vector<TLista> &Entradas() const { return lista_; }

private:
    std::vector<TLista> lista_;
};

// One pipe-separated book being written: the file (through the kit, validated at Close) and its
// line counter. Every line is counted before it is written.
class TArquivoLivroPipe
{
public:
    TArquivoLivroPipe(const QString &caminho, std::unique_ptr<TValidadorArquivoFiscal> validador);

    // Counts the line in `bloco` under its record code (the first field) and writes it.
    void Grava(const QString &bloco, const QStringList &campos);
    // Writes a line that is not counted (the lines of block 9 counted ahead).
    void GravaSemContar(const QStringList &campos);
    // A block's closing line: counted, then written with the block's count (which includes it).
    void GravaEncerramento(const QString &bloco, const QString &registro);
    // Block 9: 9001, the 9900 lines (one per record code in order of first use, then 9990 and
    // 9999), 9990 with the lines of block 9, and 9999 with the lines of the file.
    void GravaBloco9();
    // Validates and delivers the file.
    void Close();

    TListaRegistros &Lista() { return lista_; }
    QByteArray Data() const { return arquivo_.Data(); }

private:
    TArquivoFiscal arquivo_;
    TListaRegistros lista_;
};

// The line of `campos` ("|" + each field through Campo), without its CR LF.
QString LinhaLivro(const QStringList &campos);
