/*
 * Checks a file made of a single record type, "TRC", with 29 fields in 613 bytes. The constructor
 * gives the base class the layout, and the base hands the split fields to ConfereRegistro, which
 * tests seven of them by index through small predicates. The first field that fails decides the
 * message; an empty result means the record passed.
 */
#include "fiscal/exports/ValidadorTerceiros.h"

namespace {

constexpr int LarguraValidadorTerceiros = 613;

// The fields the record's own check reads, by their place in the layout (the type first).
enum CampoTerceiros {
    // Indexes count from 0 and include the blank fillers, so inserting or removing a layout field
    // shifts those after it and these values must follow.
    Personalidade = 2,
    Documento = 3,
    CEP = 9,
    UF = 12,
    Nascimento = 13,
    Fixo = 24,
    MunicipioIBGE = 28
};

} // namespace

TValidadorTerceiros::TValidadorTerceiros() : TValidadorLarguraFixa(LarguraValidadorTerceiros)
{
    // The index list at the end names the same seven fields that ConfereRegistro reads, so the two
    // go together.
    DefineRegistro("TRC",
                   {{"tipo", 3, 'T'},
                    {"brancos", 7, 'B'},
                    {"personalidade", 1, 'N'},
                    {"CNPJ/CPF", 14, 'X'},
                    {"razão social", 60, 'X'},
                    {"nome fantasia", 20, 'X'},
                    {"brancos", 10, 'B'},
                    {"endereço", 60, 'X'},
                    {"brancos", 30, 'B'},
                    {"CEP", 9, 'X'},
                    {"bairro", 30, 'X'},
                    {"município", 30, 'X'},
                    {"UF", 2, 'X'},
                    {"nascimento", 8, 'X'},
                    {"brancos", 5, 'B'},
                    {"telefone", 10, 'X'},
                    {"brancos", 5, 'B'},
                    {"fax", 10, 'X'},
                    {"e-mail", 50, 'X'},
                    {"site", 60, 'X'},
                    {"inscrição", 20, 'X'},
                    {"brancos", 30, 'B'},
                    {"RG", 18, 'X'},
                    {"brancos", 15, 'B'},
                    {"fixo", 1, 'X'},
                    {"país", 4, 'X'},
                    {"país IBGE", 5, 'X'},
                    {"brancos", 86, 'B'},
                    {"município IBGE", 10, 'X'}},
                   {Personalidade, Documento, CEP, UF, Nascimento, Fixo, MunicipioIBGE});
}

namespace {

bool DigitoTerceiros(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Digits from the left, then blanks only (all blanks too).
bool DigitosAEsquerda(const QString &texto)
{
    // "123  " passes; "12 3" stops at the 3 after the blank and fails.
    qsizetype i = 0;
    while (i < texto.size() && DigitoTerceiros(texto[i]))
        ++i;
    while (i < texto.size() && texto[i] == QLatin1Char(' '))
        ++i;
    return i == texto.size();
}

bool CEPValido(const QString &texto)
{
    // Position 5 must hold the hyphen and the others digits, as in "12345-678"; a blank CEP fails.
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (i == 5 ? texto[i] != QLatin1Char('-') : !DigitoTerceiros(texto[i]))
            return false;
    return texto.size() == 9;
}

bool UFValida(const QString &texto)
{
    // Two blanks pass as no state. The limit of 0x80 is needed because isUpper also accepts
    // accented capitals such as "É".
    return texto == QLatin1String("  ") ||
           (texto.size() == 2 && texto[0].isUpper() && texto[1].isUpper() &&
            texto[0].unicode() < 0x80 && texto[1].unicode() < 0x80);
}

// Digits without a leading zero ("0" alone allowed), then blanks.
bool IBGEValido(const QString &texto)
{
    // "1234567   " and "0         " pass; "0123456   " fails for its leading zero, and a blank
    // field fails for want of a first digit.
    return DigitosAEsquerda(texto) && DigitoTerceiros(texto[0]) &&
           (texto[0] != QLatin1Char('0') || texto.size() < 2 || texto[1] == QLatin1Char(' '));
}

} // namespace

QString TValidadorTerceiros::Valida(const QByteArray &dados)
{
    // A period without invoices produces an empty file, so that is accepted before the base class
    // sees it.
    return dados.isEmpty() ? QString() : TValidadorLarguraFixa::Valida(dados);
}

QString TValidadorTerceiros::ConfereRegistro(const QByteArray &, const QStringList &campos)
{
    // The table's order is the order of testing: with both a bad CEP and a bad UF, the CEP is
    // reported.
    const struct
    {
        int campo;
        bool (*confere)(const QString &);
        const char *nome;
    } regras[] = {{Documento, DigitosAEsquerda, "CNPJ/CPF"},
                  {CEP, CEPValido, "CEP"},
                  {UF, UFValida, "UF"},
                  {Nascimento, DigitosAEsquerda, "nascimento"},
                  {MunicipioIBGE, IBGEValido, "município IBGE"}};
    const auto erro = [&campos](int campo, const char *nome) {
        return QStringLiteral("campo \"%1\": \"%2\" fora do leiaute.")
            .arg(QString::fromUtf8(nome), campos.value(campo));
    };
    // These two fields admit fixed characters, so they are compared directly and ahead of the
    // table.
    const QString personalidade = campos.value(Personalidade);
    if (personalidade != QLatin1String("0") && personalidade != QLatin1String("1"))
        return erro(Personalidade, "personalidade");
    if (campos.value(Fixo) != QLatin1String("0"))
        return erro(Fixo, "fixo");
    for (const auto &r : regras)
        if (!r.confere(campos.value(r.campo)))
            return erro(r.campo, r.nome);
    return QString();
}
