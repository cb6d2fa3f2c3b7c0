#include "fiscal/exports/ValidadorTerceiros.h"

#include <QRegularExpression>

namespace {

constexpr int LarguraValidadorTerceiros = 613;

// The fields the record's own check reads, by their place in the layout (the type first).
enum CampoTerceiros {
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
    DefineRegistro("TRC", {{"tipo", 3, 'T'},         {"brancos", 7, 'B'},
                           {"personalidade", 1, 'N'}, {"CNPJ/CPF", 14, 'X'},
                           {"razão social", 60, 'X'}, {"nome fantasia", 20, 'X'},
                           {"brancos", 10, 'B'},      {"endereço", 60, 'X'},
                           {"brancos", 30, 'B'},      {"CEP", 9, 'X'},
                           {"bairro", 30, 'X'},       {"município", 30, 'X'},
                           {"UF", 2, 'X'},            {"nascimento", 8, 'X'},
                           {"brancos", 5, 'B'},       {"telefone", 10, 'X'},
                           {"brancos", 5, 'B'},       {"fax", 10, 'X'},
                           {"e-mail", 50, 'X'},       {"site", 60, 'X'},
                           {"inscrição", 20, 'X'},    {"brancos", 30, 'B'},
                           {"RG", 18, 'X'},           {"brancos", 15, 'B'},
                           {"fixo", 1, 'X'},          {"país", 4, 'X'},
                           {"país IBGE", 5, 'X'},     {"brancos", 86, 'B'},
                           {"município IBGE", 10, 'X'}});
}

QString TValidadorTerceiros::ConfereRegistro(const QByteArray &, const QStringList &campos)
{
    static const QRegularExpression documento(QStringLiteral("^[0-9]* *$"));
    static const QRegularExpression cep(QStringLiteral("^[0-9]{5}-[0-9]{3}$"));
    static const QRegularExpression uf(QStringLiteral("^([A-Z]{2}|  )$"));
    static const QRegularExpression nascimento(QStringLiteral("^[0-9]* *$"));
    static const QRegularExpression ibge(QStringLiteral("^(0|[1-9][0-9]*) *$"));
    const struct
    {
        int campo;
        const QRegularExpression &padrao;
        const char *nome;
    } regras[] = {{Documento, documento, "CNPJ/CPF"},
                  {CEP, cep, "CEP"},
                  {UF, uf, "UF"},
                  {Nascimento, nascimento, "nascimento"},
                  {MunicipioIBGE, ibge, "município IBGE"}};
    const auto erro = [&campos](int campo, const char *nome) {
        return QStringLiteral("campo \"%1\": \"%2\" fora do leiaute.")
            .arg(QString::fromUtf8(nome), campos.value(campo));
    };
    const QString personalidade = campos.value(Personalidade);
    if (personalidade != QLatin1String("0") && personalidade != QLatin1String("1"))
        return erro(Personalidade, "personalidade");
    if (campos.value(Fixo) != QLatin1String("0"))
        return erro(Fixo, "fixo");
    for (const auto &r : regras)
        if (!r.padrao.match(campos.value(r.campo)).hasMatch())
            return erro(r.campo, r.nome);
    return QString();
}
